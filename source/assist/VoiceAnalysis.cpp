#include "VoiceAnalysis.h"

#include "ChainModel.h"
#include "PitchTracker.h"
#include "PowerSpectrum.h"

#include "../dsp/ToneSection.h"
#include "../parameters/ParameterIDs.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr double kPi = 3.14159265358979323846;

//==============================================================================
// The international long-term average speech spectrum (ILTASS): Byrne, D. et
// al. (1994), "An international comparison of long-term average speech
// spectra", J. Acoust. Soc. Am. 96 (4), 2108-2120; one-third-octave band
// levels in dB SPL, men and women of many languages together, normal vocal
// effort, 70 dB SPL overall (the bands add up to 70.0 dB). Only the shape is used: the voice's
// overall level is taken out before comparing.
struct ReferenceBand
{
    double centreHz, levelDB;
};

constexpr ReferenceBand iltass[] = {
    { 63, 38.6 },   { 80, 43.5 },   { 100, 54.4 },  { 125, 57.7 },  { 160, 56.8 },  { 200, 58.2 },  { 250, 59.7 },
    { 315, 60.0 },  { 400, 62.4 },  { 500, 62.6 },  { 630, 60.6 },  { 800, 55.7 },  { 1000, 53.1 }, { 1250, 53.7 },
    { 1600, 52.0 }, { 2000, 48.7 }, { 2500, 48.6 }, { 3150, 47.5 }, { 4000, 46.0 }, { 5000, 44.2 }, { 6300, 42.2 },
    { 8000, 41.3 }, { 10000, 42.1 }, { 12500, 40.8 }, { 16000, 37.9 }
};

// The region of the spectrum each tone band acts on, as reference bands with
// weights; the Mid peak (Q 0.9) acts most at its centre.
struct Region
{
    const char* parameterID;
    const char* name;
    std::vector<std::pair<int, double>> bands; // centre in Hz, weight
};

const Region toneRegions[] = {
    { ParamIDs::lowGain, "100-250 Hz", { { 100, 1 }, { 125, 1 }, { 160, 1 }, { 200, 1 }, { 250, 1 } } },
    { ParamIDs::midGain, "2-3.15 kHz", { { 2000, 0.5 }, { 2500, 1 }, { 3150, 0.5 } } },
    { ParamIDs::highGain, "5-8 kHz", { { 5000, 1 }, { 6300, 1 }, { 8000, 1 } } },
    { ParamIDs::airGain, "10-16 kHz", { { 10000, 1 }, { 12500, 1 }, { 16000, 1 } } },
};

//==============================================================================
// Tuning, in one place.
constexpr double kMinF0 = 55.0, kMaxF0 = 450.0;  // speaking and singing fundamentals considered
constexpr double kYinThreshold = 0.15;           // first dip of the normalised difference below this
constexpr double kVoicedAperiodicity = 0.2;      // voiced when the best dip is below this
constexpr double kActiveBelowTopDB = 45.0;       // frames this far below the loud end are pauses
constexpr double kSilenceDBFS = -70.0;
constexpr int kSustainedRun = 4;                 // voiced frames in a row (about 85 ms)
constexpr double kHpfShare = 0.7;                // of the lowest sustained fundamental
constexpr double kSibilantShare = 0.5;           // of a frame's energy above 3 kHz
constexpr double kMinSibilantSeconds = 0.2;
constexpr double kTargetReductionDB = 4.5;       // on the louder half of the voiced speech
constexpr double kBandTolerance = 2.0;           // departures within this are left alone
constexpr double kMaxBandGain = 6.0;

double roundTo (double v, double step) { return std::round (v / step) * step; }

double dBPower (double p) { return p > 1.0e-30 ? 10.0 * std::log10 (p) : -300.0; }

// Linear interpolation between ranks (of a sorted copy).
double percentile (std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    const double pos = p * (double) (v.size() - 1);
    const auto i = (size_t) std::floor (pos);
    const double f = pos - (double) i;
    return i + 1 < v.size() ? v[i] + f * (v[i + 1] - v[i]) : v[i];
}

juce::String hz (double f)
{
    return f >= 1000.0 ? juce::String (f / 1000.0, 1) + " kHz" : juce::String (juce::roundToInt (f)) + " Hz";
}

juce::String db (double v, int decimals = 1)
{
    return (v > 0.0 ? "+" : "") + juce::String (v, decimals) + " dB";
}

//==============================================================================
// Second-order sections in double precision for the analysis' own filters.
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;

    double process (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    static Biquad lowPass (double f, double fs, double q)
    {
        const double w = 2.0 * kPi * f / fs, c = std::cos (w), alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
        return { (1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0 };
    }

    static Biquad highPass (double f, double fs, double q)
    {
        const double w = 2.0 * kPi * f / fs, c = std::cos (w), alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
        return { (1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0 };
    }
};

} // namespace

//==============================================================================
std::optional<float> VoiceAnalysis::Result::valueOf (const juce::String& parameterID) const
{
    for (auto& c : choices)
        if (parameterID == c.parameterID)
            return c.value;
    return {};
}

void VoiceAnalysis::mixToMono (const float* const* channels, int numChannels, int numSamples, float* out) noexcept
{
    if (numChannels <= 0)
    {
        std::fill (out, out + numSamples, 0.0f);
        return;
    }
    if (numChannels == 1)
    {
        std::copy (channels[0], channels[0] + numSamples, out);
        return;
    }
    const float scale = 1.0f / (float) numChannels;
    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
            sum += channels[ch][i];
        out[i] = sum * scale;
    }
}

VoiceAnalysis::Result VoiceAnalysis::analyse (const float* mono, size_t numSamples, double fs, const Context& context)
{
    Result result;
    auto& m = result.measured;

    // Frames: a spectrum frame of about 85 ms every hop of about 21 ms; each
    // hop-long block is a frame for levels, voicing and sibilance.
    const int fftSize = juce::nextPowerOfTwo ((int) std::ceil (0.085 * fs));
    const int hop = fftSize / 4;
    const size_t numBlocks = numSamples / (size_t) hop;
    const double blockSeconds = hop / fs;

    if (numBlocks < 8)
    {
        result.error = "the audio is too short to listen to (" + juce::String ((double) numSamples / fs, 2) + " s)";
        return result;
    }

    //==========================================================================
    // Pass 1: level, share above 3 kHz and fundamental of every block.
    std::vector<double> level (numBlocks), hfShare (numBlocks), f0 (numBlocks, 0.0), aperiodicity (numBlocks, 1.0);
    bool silent = true;
    double activeFloor = kSilenceDBFS;
    {
        // The pitch tracker hears the voice low-passed at 1 kHz and decimated
        // to about 8 kHz, where the fundamental's harmonics are clear.
        const int decimation = juce::jmax (1, (int) std::floor (fs / 8000.0));
        std::vector<float> low;
        low.reserve (numSamples / (size_t) decimation + 1);
        Biquad lp1 = Biquad::lowPass (1000.0, fs, 0.5411961), lp2 = Biquad::lowPass (1000.0, fs, 1.3065630);
        Biquad hp1 = Biquad::highPass (3000.0, fs, 0.5411961), hp2 = Biquad::highPass (3000.0, fs, 1.3065630);

        for (size_t b = 0; b < numBlocks; ++b)
        {
            double all = 0.0, high = 0.0;
            for (size_t i = b * (size_t) hop; i < (b + 1) * (size_t) hop; ++i)
            {
                const double x = mono[i];
                const double h = hp2.process (hp1.process (x));
                const double l = lp2.process (lp1.process (x));
                all += x * x;
                high += h * h;
                if (i % (size_t) decimation == 0)
                    low.push_back ((float) l);
            }
            level[b] = dBPower (all / hop);
            hfShare[b] = all > 0.0 ? high / all : 0.0;
        }

        // The loud end of the recording, and the floor below which blocks
        // are pauses; pauses need no pitch.
        std::vector<double> audible;
        for (auto l : level)
            if (l > -120.0)
                audible.push_back (l);
        const double top = percentile (audible, 0.95);
        silent = audible.empty() || top < kSilenceDBFS;
        activeFloor = juce::jmax (top - kActiveBelowTopDB, kSilenceDBFS);

        PitchTracker pitch (low, fs / decimation, kMinF0, kMaxF0, kYinThreshold);
        for (size_t b = 0; b < numBlocks && ! silent; ++b)
        {
            if (level[b] <= activeFloor)
                continue;
            const auto e = pitch.at ((juce::int64) ((b * (size_t) hop + (size_t) hop / 2) / (size_t) decimation));
            f0[b] = e.f0;
            aperiodicity[b] = e.aperiodicity;
        }
    }

    //==========================================================================
    // Which blocks are speech, voiced, sibilant.
    if (silent)
    {
        result.error = "the audio is silent (nothing above " + juce::String (kSilenceDBFS, 0) + " dBFS)";
        return result;
    }

    std::vector<char> voiced (numBlocks, 0), speech (numBlocks, 0), sibilant (numBlocks, 0);
    for (size_t b = 0; b < numBlocks; ++b)
        voiced[b] = level[b] > activeFloor && aperiodicity[b] < kVoicedAperiodicity && f0[b] >= kMinF0 && f0[b] <= kMaxF0;

    // Sustained: runs of voiced blocks; isolated ones are octave slips or
    // chance periodicity in noise. Within a run, a median of five steadies
    // the fundamental.
    std::vector<double> sustainedF0;
    for (size_t b = 0; b < numBlocks;)
    {
        size_t end = b;
        while (end < numBlocks && voiced[end])
            ++end;
        if (end - b >= (size_t) kSustainedRun)
        {
            for (size_t i = b; i < end; ++i)
            {
                std::vector<double> around;
                for (size_t j = (i >= b + 2 ? i - 2 : b); j <= juce::jmin (i + 2, end - 1); ++j)
                    around.push_back (f0[j]);
                sustainedF0.push_back (percentile (around, 0.5));
            }
        }
        else
        {
            for (size_t i = b; i < end; ++i)
                voiced[i] = 0;
        }
        b = end + (end == b ? 1 : 0);
    }

    // Speech: audible blocks within 0.2 s of voicing (the consonants).
    const auto reach = (size_t) std::ceil (0.2 / blockSeconds);
    for (size_t b = 0; b < numBlocks; ++b)
        if (voiced[b])
            for (size_t j = (b > reach ? b - reach : 0); j <= juce::jmin (b + reach, numBlocks - 1); ++j)
                speech[j] = speech[j] || level[j] > activeFloor;

    size_t voicedCount = 0, speechCount = 0, sibilantCount = 0;
    for (size_t b = 0; b < numBlocks; ++b)
    {
        sibilant[b] = speech[b] && ! voiced[b] && hfShare[b] > kSibilantShare;
        voicedCount += voiced[b] ? 1u : 0u;
        speechCount += speech[b] ? 1u : 0u;
        sibilantCount += sibilant[b] ? 1u : 0u;
    }
    m.voicedSeconds = (double) voicedCount * blockSeconds;
    m.voiceSeconds = (double) speechCount * blockSeconds;
    m.sibilantSeconds = (double) sibilantCount * blockSeconds;

    if (voicedCount == 0)
    {
        result.error = "no voice found: nothing with a steady pitch (noise, hum or silence?)";
        return result;
    }
    if (m.voiceSeconds < minimumVoiceSeconds)
    {
        result.error = tooLittleVoice (m.voiceSeconds);
        return result;
    }
    if (m.voicedSeconds < 0.5)
    {
        result.error = "only " + juce::String (m.voicedSeconds, 1) + " s of the voice has a steady pitch; at least 0.5 s are needed";
        return result;
    }

    m.lowestFundamentalHz = percentile (sustainedF0, 0.05);
    m.medianFundamentalHz = percentile (sustainedF0, 0.5);

    std::vector<double> voicedLevels;
    for (size_t b = 0; b < numBlocks; ++b)
        if (voiced[b])
            voicedLevels.push_back (level[b]);
    m.speechLevelMedianDBFS = percentile (voicedLevels, 0.5);
    m.speechLevelLowDBFS = percentile (voicedLevels, 0.1);
    m.speechLevelHighDBFS = percentile (voicedLevels, 0.9);

    //==========================================================================
    // Pass 2: spectra. The long-term spectrum of the speech (every other
    // block: frames overlapping by half), of the sibilants and of the voiced
    // blocks. A sibilant's spectrum comes from frames that lie wholly in it
    // (its neighbours sibilant too), so that no vowel's upper formants blur
    // it, unless the sibilants are all too short for that.
    std::vector<char> sibilantFrame (numBlocks, 0);
    bool anyWholeSibilant = false;
    for (size_t b = 1; b + 1 < numBlocks; ++b)
    {
        sibilantFrame[b] = sibilant[b - 1] && sibilant[b] && sibilant[b + 1];
        anyWholeSibilant = anyWholeSibilant || sibilantFrame[b];
    }
    if (! anyWholeSibilant)
        sibilantFrame = sibilant;

    const size_t bins = (size_t) fftSize / 2 + 1;
    const double binHz = fs / fftSize;
    std::vector<double> speechSpectrum (bins), sibilantSpectrum (bins), voicedSpectrum (bins);
    size_t speechFrames = 0, sibilantFrames = 0, voicedFrames = 0;
    {
        PowerSpectrum spectrum (fftSize);
        std::vector<float> frame ((size_t) fftSize);
        std::vector<double> one (bins);
        for (size_t b = 0; b < numBlocks; ++b)
        {
            const bool forSpeech = speech[b] && b % 2 == 0, forVoiced = voiced[b] && b % 2 == 0;
            if (! forSpeech && ! sibilantFrame[b] && ! forVoiced)
                continue;

            const auto start = (juce::int64) (b * (size_t) hop) + hop / 2 - fftSize / 2;
            for (int i = 0; i < fftSize; ++i)
            {
                const auto at = start + i;
                frame[(size_t) i] = at >= 0 && at < (juce::int64) numSamples ? mono[(size_t) at] : 0.0f;
            }
            std::fill (one.begin(), one.end(), 0.0);
            spectrum.addPower (frame.data(), one);

            auto add = [&] (std::vector<double>& to, size_t& count)
            {
                for (size_t k = 0; k < bins; ++k)
                    to[k] += one[k];
                ++count;
            };
            if (forSpeech)
                add (speechSpectrum, speechFrames);
            if (sibilantFrame[b])
                add (sibilantSpectrum, sibilantFrames);
            if (forVoiced)
                add (voicedSpectrum, voicedFrames);
        }
    }

    //==========================================================================
    // High-pass: below the lowest sustained fundamental.
    const double hpf = juce::jlimit (20.0, 500.0, roundTo (kHpfShare * m.lowestFundamentalHz, 1.0));
    result.choices.push_back ({ ParamIDs::hpfFreq, (float) hpf,
                                "lowest sustained fundamental " + hz (m.lowestFundamentalHz) + " (median "
                                    + hz (m.medianFundamentalHz) + "): high-pass at " + hz (hpf)
                                    + " keeps it and removes rumble and plosives below" });

    //==========================================================================
    // Tone bands: the voice's one-third-octave band powers against the
    // reference's. One voice's harmonics fall into some low bands and miss
    // others, so levels are compared over groups of bands in power: three
    // neighbours for the overall level (the median difference over 160 Hz to
    // 8 kHz, so that one region's fault does not move the others), a band's
    // whole region for its departure.
    const double measurableTop = 0.45 * fs;
    const size_t numBands = std::size (iltass);
    std::vector<double> voicePower (numBands, 0.0), referencePower (numBands, 0.0);
    std::vector<char> measurable (numBands, 0);
    for (size_t i = 0; i < numBands; ++i)
    {
        const double lo = iltass[i].centreHz * std::pow (2.0, -1.0 / 6.0), hi = iltass[i].centreHz * std::pow (2.0, 1.0 / 6.0);
        // Below its fundamental a voice has nothing by nature, and the band
        // that holds the fundamental itself says more about the speaker's
        // pitch (the reference mixes men and women) than about the sound: the
        // comparison starts half an octave above the lowest fundamental.
        measurable[i] = hi < measurableTop && lo >= 1.5 * m.lowestFundamentalHz;
        voicePower[i] = bandPower (speechSpectrum, binHz, lo, hi) / (double) speechFrames;
        referencePower[i] = std::pow (10.0, iltass[i].levelDB / 10.0);
    }
    // Voice over reference in dB, over bands with weights.
    auto departureOver = [&] (const std::vector<std::pair<size_t, double>>& bands)
    {
        double v = 0.0, r = 0.0;
        for (auto [i, w] : bands)
            if (measurable[i])
            {
                v += w * voicePower[i];
                r += w * referencePower[i];
            }
        return r > 0.0 ? std::optional<double> (dBPower (v) - dBPower (r)) : std::nullopt;
    };
    double offset = 0.0;
    {
        std::vector<double> differences;
        for (size_t i = 1; i + 1 < numBands; ++i)
            if (measurable[i] && iltass[i].centreHz >= 160.0 && iltass[i].centreHz <= 8000.0)
                if (auto d = departureOver ({ { i - 1, 1.0 }, { i, 1.0 }, { i + 1, 1.0 } }))
                    differences.push_back (*d);
        offset = percentile (differences, 0.5);
    }

    ToneSection::Settings tone { (float) hpf, context.lpfFreq, 0.0f, 0.0f, 0.0f, 0.0f };
    for (const auto& region : toneRegions)
    {
        std::vector<std::pair<size_t, double>> bands;
        for (auto [centre, weight] : region.bands)
            for (size_t i = 0; i < numBands; ++i)
                if (juce::roundToInt (iltass[i].centreHz) == centre)
                    bands.push_back ({ i, weight });
        const auto departure = departureOver (bands);

        const juce::String id (region.parameterID);
        auto& slot = id == ParamIDs::lowGain ? m.lowDepartureDB
                   : id == ParamIDs::midGain ? m.midDepartureDB
                   : id == ParamIDs::highGain ? m.highDepartureDB : m.airDepartureDB;
        if (! departure)
            continue; // above the recording's bandwidth or below its voice: left as it is

        const double d = roundTo (*departure - offset, 0.1);
        slot = d;
        // Beyond the tolerance the band moves back by twice the excess until
        // it makes up the whole departure: no jump where a departure crosses
        // the tolerance, so a second more or less of voice moves it little.
        const double size = juce::jmin (kMaxBandGain, std::abs (d), 2.0 * (std::abs (d) - kBandTolerance));
        const double gain = size > 0.0 ? roundTo (d > 0.0 ? -size : size, 0.1) : 0.0;
        const auto reason = std::abs (d) > kBandTolerance
                                ? juce::String (region.name) + " sits " + juce::String (std::abs (d), 1) + " dB" + (d > 0 ? " above" : " below")
                                      + " the long-term average speech spectrum"
                                : juce::String (region.name) + " within " + db (kBandTolerance, 0).trimCharactersAtStart ("+")
                                      + " of the long-term average speech spectrum (" + db (d) + ")";
        result.choices.push_back ({ region.parameterID, (float) gain, reason });

        (id == ParamIDs::lowGain ? tone.lowGain : id == ParamIDs::midGain ? tone.midGain
                                              : id == ParamIDs::highGain ? tone.highGain : tone.airGain) = (float) gain;
    }

    //==========================================================================
    // Compression: what the compressor will hear (input gain, then the Tone
    // section as assisted), its envelope, and the threshold that takes about
    // 4.5 dB off the louder half of the voiced speech.
    {
        const double spread = m.speechLevelHighDBFS - m.speechLevelLowDBFS;
        const double ratio = juce::jlimit (2.0, 4.0, roundTo (1.5 + spread / 8.0, 0.1));
        const double slope = 1.0 - 1.0 / ratio;

        // One pass of the Tone section and the envelope over the voice, kept
        // in groups of 8 samples (the envelope moves over milliseconds):
        // each group's energy and its mean envelope level.
        const size_t group = hop % 8 == 0 ? 8 : 1, groupsPerBlock = (size_t) hop / group;
        std::vector<float> groupEnergy (numBlocks * groupsPerBlock), groupEnvelopeDB (numBlocks * groupsPerBlock);
        {
            const size_t used = numBlocks * (size_t) hop;
            const auto y = assist::toned (mono, used, fs, tone, context.inputGain, context.toneBypassed);
            assist::Envelope env (fs, context.compAttack, context.compRelease);
            for (size_t g = 0; g < used / group; ++g)
            {
                double energy = 0.0, envelope = 0.0;
                for (size_t i = g * group; i < (g + 1) * group; ++i)
                {
                    energy += (double) y[i] * y[i];
                    envelope += env.next (y[i]);
                }
                groupEnergy[g] = (float) energy;
                groupEnvelopeDB[g] = (float) (20.0 * std::log10 (juce::jmax (envelope / (double) group, 1.0e-9)));
            }
        }

        // Energy before and after a hard-knee compressor, over some blocks.
        auto energies = [&] (size_t b, double threshold, double& in, double& out)
        {
            for (size_t g = b * groupsPerBlock; g < (b + 1) * groupsPerBlock; ++g)
            {
                const double over = groupEnvelopeDB[g] - threshold;
                in += groupEnergy[g];
                out += over > 0.0 ? groupEnergy[g] * std::exp (-slope * over * (std::log (10.0) / 10.0)) : groupEnergy[g];
            }
        };

        // The louder half of the voiced speech, and the envelope level of each block.
        std::vector<size_t> loud;
        std::vector<double> loudEnvelopeLevel;
        for (size_t b = 0; b < numBlocks; ++b)
            if (voiced[b] && level[b] >= m.speechLevelMedianDBFS)
            {
                double sum = 0.0;
                for (size_t g = b * groupsPerBlock; g < (b + 1) * groupsPerBlock; ++g)
                    sum += groupEnvelopeDB[g];
                loud.push_back (b);
                loudEnvelopeLevel.push_back (sum / (double) groupsPerBlock);
            }

        auto medianReduction = [&] (double threshold)
        {
            std::vector<double> r;
            for (auto b : loud)
            {
                double in = 0.0, out = 0.0;
                energies (b, threshold, in, out);
                r.push_back (in > 0.0 && out > 0.0 ? 10.0 * std::log10 (in / out) : 0.0);
            }
            return percentile (r, 0.5);
        };

        // The envelope's median less the reduction wanted, then a few steps
        // that correct for the envelope's movement within each block.
        double threshold = percentile (loudEnvelopeLevel, 0.5) - kTargetReductionDB / slope;
        for (int step = 0; step < 4; ++step)
            threshold += (medianReduction (threshold) - kTargetReductionDB) / slope;
        threshold = juce::jlimit (-60.0, 0.0, roundTo (threshold, 0.1));
        m.loudHalfReductionDB = medianReduction (threshold);

        // Makeup: the speech's energy before and after the compressor.
        double in = 0.0, out = 0.0;
        for (size_t b = 0; b < numBlocks; ++b)
            if (speech[b])
                energies (b, threshold, in, out);
        const double makeup = juce::jlimit (0.0, 24.0, roundTo (in > 0.0 && out > 0.0 ? 10.0 * std::log10 (in / out) : 0.0, 0.1));

        result.choices.push_back ({ ParamIDs::compThresh, (float) threshold,
                                    "voiced speech at " + juce::String (m.speechLevelMedianDBFS, 1) + " dBFS median: the louder half gets "
                                        + juce::String (m.loudHalfReductionDB, 1) + " dB of gain reduction (median)" });
        result.choices.push_back ({ ParamIDs::compRatio, (float) ratio,
                                    juce::String (spread, 1) + " dB between the quiet and the loud voiced speech (10th to 90th percentile)" });
        result.choices.push_back ({ ParamIDs::compMakeup, (float) makeup,
                                    "brings the compressed speech back to the loudness it had" });
    }

    //==========================================================================
    // De-esser: where the sibilant blocks' spectrum peaks in 3-10 kHz (the
    // centroid of what stands within 6 dB of the peak, smoothed over a sixth
    // of an octave), and how far they stand above the voiced blocks there.
    const double sibilantTop = juce::jmin (10000.0, measurableTop);
    if (m.sibilantSeconds >= kMinSibilantSeconds && sibilantTop > 3000.0 && voicedFrames > 0 && sibilantFrames > 0)
    {
        std::vector<double> prefix (bins + 1, 0.0);
        for (size_t k = 0; k < bins; ++k)
            prefix[k + 1] = prefix[k] + sibilantSpectrum[k] / (double) sibilantFrames;

        const auto firstBin = (size_t) std::ceil (3000.0 / binHz), lastBin = (size_t) std::floor (sibilantTop / binHz);
        std::vector<double> smooth (bins, 0.0);
        double peak = 0.0;
        for (size_t k = firstBin; k <= lastBin; ++k)
        {
            const auto halfWidth = (size_t) std::ceil (0.06 * (double) k);
            const size_t lo = k - halfWidth, hi = juce::jmin (bins - 1, k + halfWidth);
            smooth[k] = (prefix[hi + 1] - prefix[lo]) / (double) (hi + 1 - lo);
            peak = juce::jmax (peak, smooth[k]);
        }
        double weighted = 0.0, weights = 0.0;
        for (size_t k = firstBin; k <= lastBin; ++k)
        {
            const double w = juce::jmax (0.0, smooth[k] - 0.25 * peak);
            weighted += w * (double) k * binHz;
            weights += w;
        }
        const double centre = weights > 0.0 ? weighted / weights : 6000.0;
        const double freq = juce::jlimit (3000.0, 10000.0, roundTo (centre, 10.0));
        m.sibilanceHz = freq;

        const double lo = freq / std::sqrt (2.0), hi = juce::jmin (freq * std::sqrt (2.0), measurableTop);
        const double s = bandPower (sibilantSpectrum, binHz, lo, hi) / (double) sibilantFrames;
        const double v = bandPower (voicedSpectrum, binHz, lo, hi) / (double) voicedFrames;
        m.sibilanceExcessDB = roundTo (dBPower (s) - dBPower (v), 0.1);
        const double amount = juce::jlimit (0.0, 60.0, roundTo (2.0 * (m.sibilanceExcessDB - 6.0), 1.0));

        result.choices.push_back ({ ParamIDs::deEssFreq, (float) freq,
                                    "sibilance centres on " + hz (freq) + " (" + juce::String (m.sibilantSeconds, 1) + " s of sibilant frames)" });
        result.choices.push_back ({ ParamIDs::deEssAmount, (float) amount,
                                    "sibilant frames stand " + juce::String (m.sibilanceExcessDB, 1) + " dB above the voiced ones around "
                                        + hz (freq) });
    }
    else
    {
        result.choices.push_back ({ ParamIDs::deEssAmount, 0.0f, "no sibilance found" });
    }

    // In parameter order, as the host lists them.
    std::vector<Choice> ordered;
    for (auto* id : ParamIDs::all)
        for (auto& c : result.choices)
            if (juce::String (id) == c.parameterID)
                ordered.push_back (c);
    result.choices = std::move (ordered);
    return result;
}

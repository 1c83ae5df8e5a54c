#include "VoiceAnalysis.h"

#include "ChainModel.h"
#include "PitchTracker.h"
#include "PowerSpectrum.h"
#include "SpeechSpectrum.h"

#include "../dsp/ToneBands.h"
#include "../dsp/ToneSection.h"
#include "../parameters/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr const auto& reference = SpeechSpectrum::bands;

//==============================================================================
// Tuning, in one place.

// Framing: a spectrum frame resolves a low voice's harmonics; a block (a
// quarter frame, about 21 ms) is the step for levels, voicing and sibilance.
constexpr double kFrameSeconds = 0.085;
constexpr int kBlocksPerFrame = 4;
constexpr size_t kMinimumBlocks = 8;              // fewer is too short to listen to
constexpr size_t kLongTermStride = 2;             // long-term spectra from every other block: frames overlapping by half

// Levels.
constexpr double kSilenceDBFS = -70.0;            // a loud end below this is silence
constexpr double kDigitalSilenceDBFS = -120.0;    // blocks at or below this do not count toward the loud end
constexpr double kLoudEndPercentile = 0.95;       // of the block levels: the loud end of the recording
constexpr double kActiveBelowTopDB = 45.0;        // blocks this far below the loud end are pauses

// Fundamental.
constexpr double kMinF0 = 55.0, kMaxF0 = 450.0;   // speaking and singing fundamentals considered
constexpr double kPitchRateHz = 8000.0;           // the pitch tracker hears the voice decimated to about this
constexpr double kPitchLowPassHz = 1000.0;        // and low-passed here, where the fundamental's harmonics are clear
constexpr double kYinThreshold = 0.15;            // first dip of the normalised difference below this
constexpr double kVoicedAperiodicity = 0.2;       // voiced when the best dip is below this
constexpr size_t kSustainedRun = 4;               // voiced blocks in a row (about 85 ms)
constexpr size_t kSteadyingReach = 2;             // a run's fundamental: the median of this many blocks either side
constexpr double kLowestFundamentalPercentile = 0.05; // of the steadied fundamentals: the lowest sustained one
constexpr double kMinVoicedSeconds = 0.5;         // of steady pitch, needed to judge a voice

// Speech and sibilance.
constexpr double kConsonantReachSeconds = 0.2;    // audible blocks this near voicing are speech
constexpr double kSibilanceSplitHz = 3000.0;      // sibilant blocks have most of their energy above this
constexpr double kSibilantShare = 0.5;            // of a block's energy, above the split
constexpr double kMinSibilantSeconds = 0.2;       // less is no sibilance

// The spread of the voiced speech's levels.
constexpr double kQuietPercentile = 0.1, kLoudPercentile = 0.9;

// High-pass.
constexpr double kHpfShare = 0.7;                 // of the lowest sustained fundamental

// Tone.
constexpr double kMeasurableShareOfRate = 0.45;   // the spectrum is trusted below this share of the rate
constexpr double kToneFromFundamental = 1.5;      // bands count from this multiple of the lowest fundamental
constexpr double kOverallFromHz = 160.0, kOverallToHz = 8000.0; // where the overall level is measured
constexpr double kBandTolerance = 2.0;            // departures within this are left alone
constexpr double kBandCatchUp = 2.0;              // dB of gain per dB beyond the tolerance
constexpr double kMaxBandGain = 6.0;              // a starting point, not a repair

// The region of the spectrum each tone band acts on: reference bands around
// the one nearest the band's centre.
struct Region
{
    const char* parameterID;
    ToneBands::Band band;
    size_t below, above; // reference bands under and over the nearest one
    double edgeWeight;   // of the region's outer bands
    std::optional<double> VoiceAnalysis::Measurements::*departure;
    float ToneSection::Settings::*gain;
};

using M = VoiceAnalysis::Measurements;
using T = ToneSection::Settings;

const Region toneRegions[] = {
    // A voice has little below its fundamental, so the Low shelf is judged
    // where it still acts on one: from just under its corner up an octave
    // (100-250 Hz).
    { ParamIDs::lowGain, ToneBands::low, 1, 3, 1.0, &M::lowDepartureDB, &T::lowGain },
    // The Mid peak (Q 0.9) acts most at its centre (2-3.15 kHz).
    { ParamIDs::midGain, ToneBands::mid, 1, 1, 0.5, &M::midDepartureDB, &T::midGain },
    // The shelves above: their corner and its neighbours (5-8 kHz, 10-16 kHz).
    { ParamIDs::highGain, ToneBands::high, 1, 1, 1.0, &M::highDepartureDB, &T::highGain },
    { ParamIDs::airGain, ToneBands::air, 1, 1, 1.0, &M::airDepartureDB, &T::airGain },
};

// Compression.
constexpr double kTargetReductionDB = 4.5;        // on the louder half of the voiced speech
constexpr double kRatioBase = 1.5, kSpreadPerRatioDB = 8.0; // ratio = base + level spread / this
constexpr double kMinRatio = 2.0, kMaxRatio = 4.0;
constexpr size_t kEnvelopeGroup = 8;              // samples per group of the envelope pass
constexpr double kEnvelopeFloor = 1.0e-9;
constexpr int kThresholdSteps = 4;                // corrections for the envelope's movement within a block

// De-esser.
constexpr double kSmoothingShare = 0.06;          // half-width of the smoothing, of the frequency: a sixth of an octave
constexpr double kNearPeakShare = 0.25;           // in power: what stands within 6 dB of the peak
constexpr double kSibilanceToleranceDB = 6.0;     // sibilant frames this far above the voiced ones are left alone
constexpr double kAmountPerDB = 2.0;              // % of de-essing per dB beyond that
constexpr double kMaxDeEssAmount = 60.0;

// The grid the choices are rounded to, so that the last bit of a sum cannot
// move them.
constexpr double kHertzStep = 1.0, kDeEssHertzStep = 10.0, kDecibelStep = 0.1, kRatioStep = 0.1, kPercentStep = 1.0;

// The assistant's filters: a fourth-order Butterworth as two sections.
constexpr double kButterworthQ1 = 0.5411961, kButterworthQ2 = 1.3065630;

constexpr double kPowerFloor = 1.0e-30, kPowerFloorDB = -300.0;

//==============================================================================
double roundTo (double v, double step) { return std::round (v / step) * step; }

double dBPower (double p) { return p > kPowerFloor ? 10.0 * std::log10 (p) : kPowerFloorDB; }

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

double median (std::vector<double> v) { return percentile (std::move (v), 0.5); }

// A parameter's range and default, as the host has it.
const ParameterInfo& parameter (const char* id) { return ParameterTable::get (id); }

double clampToRange (const char* id, double v)
{
    const auto& p = parameter (id);
    return juce::jlimit ((double) p.minimum, (double) p.maximum, v);
}

juce::String hz (double f)
{
    return f >= 1000.0 ? juce::String (f / 1000.0, 1) + " kHz" : juce::String (juce::roundToInt (f)) + " Hz";
}

juce::String db (double v, int decimals = 1)
{
    return (v > 0.0 ? "+" : "") + juce::String (v, decimals) + " dB";
}

// "100-250 Hz", "2-3.15 kHz".
juce::String span (double lo, double hi)
{
    auto kilo = [] (double f) { return juce::String (f / 1000.0, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); };
    if (lo >= 1000.0)
        return kilo (lo) + "-" + kilo (hi) + " kHz";
    return juce::String (juce::roundToInt (lo)) + "-" + (hi >= 1000.0 ? kilo (hi) + " kHz" : juce::String (juce::roundToInt (hi)) + " Hz");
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

//==============================================================================
// How the recording is cut up.
struct Framing
{
    double fs;
    int fftSize, hop;
    size_t numBlocks;
    double blockSeconds;

    Framing (size_t numSamples, double rate)
        : fs (rate),
          fftSize (juce::nextPowerOfTwo ((int) std::ceil (kFrameSeconds * rate))),
          hop (fftSize / kBlocksPerFrame),
          numBlocks (numSamples / (size_t) hop),
          blockSeconds (hop / rate)
    {
    }
};

// What is known of each block.
struct Blocks
{
    std::vector<double> level, hfShare, f0, aperiodicity;
    std::vector<char> voiced, speech, sibilant;
    double activeFloor = kSilenceDBFS;
    bool silent = true;
    size_t voicedCount = 0, speechCount = 0, sibilantCount = 0;
};

// Long-term power spectra, summed over frames.
struct Spectra
{
    size_t bins;
    double binHz;
    std::vector<double> speech, sibilant, voiced;
    size_t speechFrames = 0, sibilantFrames = 0, voicedFrames = 0;
};

//==============================================================================
// Pass 1: each block's level, its share of energy above the sibilance split,
// and, where it is not a pause, its fundamental.
Blocks listen (const float* mono, size_t numSamples, const Framing& f)
{
    const size_t n = f.numBlocks, hop = (size_t) f.hop;
    Blocks b;
    b.level.resize (n);
    b.hfShare.resize (n);
    b.f0.assign (n, 0.0);
    b.aperiodicity.assign (n, 1.0);

    // The pitch tracker hears the voice low-passed and decimated, where the
    // fundamental's harmonics are clear.
    const int decimation = juce::jmax (1, (int) std::floor (f.fs / kPitchRateHz));
    std::vector<float> low;
    low.reserve (numSamples / (size_t) decimation + 1);
    Biquad lp1 = Biquad::lowPass (kPitchLowPassHz, f.fs, kButterworthQ1), lp2 = Biquad::lowPass (kPitchLowPassHz, f.fs, kButterworthQ2);
    Biquad hp1 = Biquad::highPass (kSibilanceSplitHz, f.fs, kButterworthQ1), hp2 = Biquad::highPass (kSibilanceSplitHz, f.fs, kButterworthQ2);

    for (size_t k = 0; k < n; ++k)
    {
        double all = 0.0, high = 0.0;
        for (size_t i = k * hop; i < (k + 1) * hop; ++i)
        {
            const double x = mono[i];
            const double h = hp2.process (hp1.process (x));
            const double l = lp2.process (lp1.process (x));
            all += x * x;
            high += h * h;
            if (i % (size_t) decimation == 0)
                low.push_back ((float) l);
        }
        b.level[k] = dBPower (all / f.hop);
        b.hfShare[k] = all > 0.0 ? high / all : 0.0;
    }

    // The loud end of the recording, and the floor below which blocks are
    // pauses; pauses need no pitch.
    std::vector<double> audible;
    for (auto l : b.level)
        if (l > kDigitalSilenceDBFS)
            audible.push_back (l);
    const double top = percentile (audible, kLoudEndPercentile);
    b.silent = audible.empty() || top < kSilenceDBFS;
    b.activeFloor = juce::jmax (top - kActiveBelowTopDB, kSilenceDBFS);

    PitchTracker pitch (low, f.fs / decimation, kMinF0, kMaxF0, kYinThreshold);
    for (size_t k = 0; k < n && ! b.silent; ++k)
    {
        if (b.level[k] <= b.activeFloor)
            continue;
        const auto e = pitch.at ((juce::int64) ((k * hop + hop / 2) / (size_t) decimation));
        b.f0[k] = e.f0;
        b.aperiodicity[k] = e.aperiodicity;
    }
    return b;
}

//==============================================================================
// Fundamental: blocks with a clear pitch are voiced, but only in runs: an
// isolated one is an octave slip or chance periodicity in noise. Within a
// run a running median steadies the fundamental. Returns the steadied
// fundamentals of the sustained runs.
std::vector<double> findSustainedFundamentals (Blocks& b, size_t numBlocks)
{
    for (size_t k = 0; k < numBlocks; ++k)
        b.voiced[k] = b.level[k] > b.activeFloor && b.aperiodicity[k] < kVoicedAperiodicity && b.f0[k] >= kMinF0 && b.f0[k] <= kMaxF0;

    std::vector<double> sustained;
    for (size_t k = 0; k < numBlocks;)
    {
        size_t end = k;
        while (end < numBlocks && b.voiced[end])
            ++end;
        if (end - k >= kSustainedRun)
        {
            for (size_t i = k; i < end; ++i)
            {
                std::vector<double> around;
                for (size_t j = (i >= k + kSteadyingReach ? i - kSteadyingReach : k); j <= juce::jmin (i + kSteadyingReach, end - 1); ++j)
                    around.push_back (b.f0[j]);
                sustained.push_back (median (std::move (around)));
            }
        }
        else
        {
            for (size_t i = k; i < end; ++i)
                b.voiced[i] = 0;
        }
        k = end + (end == k ? 1 : 0);
    }
    return sustained;
}

// Sibilance, where it is heard: speech is the voiced blocks and the audible
// ones near them (the consonants); a sibilant block is speech without a
// pitch and with most of its energy high up.
void markSpeechAndSibilants (Blocks& b, const Framing& f)
{
    const size_t n = f.numBlocks;
    const auto reach = (size_t) std::ceil (kConsonantReachSeconds / f.blockSeconds);
    for (size_t k = 0; k < n; ++k)
        if (b.voiced[k])
            for (size_t j = (k > reach ? k - reach : 0); j <= juce::jmin (k + reach, n - 1); ++j)
                b.speech[j] = b.speech[j] || b.level[j] > b.activeFloor;

    for (size_t k = 0; k < n; ++k)
    {
        b.sibilant[k] = b.speech[k] && ! b.voiced[k] && b.hfShare[k] > kSibilantShare;
        b.voicedCount += b.voiced[k] ? 1u : 0u;
        b.speechCount += b.speech[k] ? 1u : 0u;
        b.sibilantCount += b.sibilant[k] ? 1u : 0u;
    }
}

// Empty when there is enough voice to judge; otherwise why not.
juce::String lackOfVoice (const Blocks& b, const VoiceAnalysis::Measurements& m)
{
    if (b.voicedCount == 0)
        return "no voice found: nothing with a steady pitch (noise, hum or silence?)";
    if (m.voiceSeconds < VoiceAnalysis::minimumVoiceSeconds)
        return VoiceAnalysis::tooLittleVoice (m.voiceSeconds);
    if (m.voicedSeconds < kMinVoicedSeconds)
        return "only " + juce::String (m.voicedSeconds, 1) + " s of the voice has a steady pitch; at least "
               + juce::String (kMinVoicedSeconds, 1) + " s are needed";
    return {};
}

void measureLevels (const Blocks& b, size_t numBlocks, VoiceAnalysis::Measurements& m)
{
    std::vector<double> voicedLevels;
    for (size_t k = 0; k < numBlocks; ++k)
        if (b.voiced[k])
            voicedLevels.push_back (b.level[k]);
    m.speechLevelMedianDBFS = median (voicedLevels);
    m.speechLevelLowDBFS = percentile (voicedLevels, kQuietPercentile);
    m.speechLevelHighDBFS = percentile (voicedLevels, kLoudPercentile);
}

//==============================================================================
// Pass 2: the long-term spectrum of the speech (every other block: frames
// overlapping by half), of the sibilants and of the voiced blocks. A
// sibilant's spectrum comes from frames that lie wholly in it (its neighbours
// sibilant too), so that no vowel's upper formants blur it, unless the
// sibilants are all too short for that.
Spectra longTermSpectra (const float* mono, size_t numSamples, const Framing& f, const Blocks& b)
{
    const size_t n = f.numBlocks;
    std::vector<char> sibilantFrame (n, 0);
    bool anyWholeSibilant = false;
    for (size_t k = 1; k + 1 < n; ++k)
    {
        sibilantFrame[k] = b.sibilant[k - 1] && b.sibilant[k] && b.sibilant[k + 1];
        anyWholeSibilant = anyWholeSibilant || sibilantFrame[k];
    }
    if (! anyWholeSibilant)
        sibilantFrame = b.sibilant;

    Spectra s;
    s.bins = (size_t) f.fftSize / 2 + 1;
    s.binHz = f.fs / f.fftSize;
    s.speech.resize (s.bins);
    s.sibilant.resize (s.bins);
    s.voiced.resize (s.bins);

    PowerSpectrum spectrum (f.fftSize);
    std::vector<float> frame ((size_t) f.fftSize);
    std::vector<double> one (s.bins);
    for (size_t k = 0; k < n; ++k)
    {
        const bool everyOther = k % kLongTermStride == 0;
        const bool forSpeech = b.speech[k] && everyOther, forVoiced = b.voiced[k] && everyOther;
        if (! forSpeech && ! sibilantFrame[k] && ! forVoiced)
            continue;

        const auto start = (juce::int64) (k * (size_t) f.hop) + f.hop / 2 - f.fftSize / 2;
        for (int i = 0; i < f.fftSize; ++i)
        {
            const auto at = start + i;
            frame[(size_t) i] = at >= 0 && at < (juce::int64) numSamples ? mono[(size_t) at] : 0.0f;
        }
        std::fill (one.begin(), one.end(), 0.0);
        spectrum.addPower (frame.data(), one);

        auto add = [&] (std::vector<double>& to, size_t& count)
        {
            for (size_t i = 0; i < s.bins; ++i)
                to[i] += one[i];
            ++count;
        };
        if (forSpeech)
            add (s.speech, s.speechFrames);
        if (sibilantFrame[k])
            add (s.sibilant, s.sibilantFrames);
        if (forVoiced)
            add (s.voiced, s.voicedFrames);
    }
    return s;
}

//==============================================================================
// High-pass: below the lowest sustained fundamental, so the fundamental stays
// and rumble and plosives below it go.
VoiceAnalysis::Choice chooseHighPass (const VoiceAnalysis::Measurements& m)
{
    const double hpf = clampToRange (ParamIDs::hpfFreq, roundTo (kHpfShare * m.lowestFundamentalHz, kHertzStep));
    return { ParamIDs::hpfFreq, (float) hpf,
             "lowest sustained fundamental " + hz (m.lowestFundamentalHz) + " (median " + hz (m.medianFundamentalHz)
                 + "): high-pass at " + hz (hpf) + " keeps it and removes rumble and plosives below" };
}

//==============================================================================
// The voice's one-third-octave band powers beside the reference's.
struct ToneComparison
{
    std::vector<double> voicePower, referencePower;
    std::vector<char> measurable;
    double offset = 0.0; // the voice's overall level over the reference's, dB

    // Voice over reference in dB, over bands with weights; none where no band
    // is measurable.
    std::optional<double> departureOver (const std::vector<std::pair<size_t, double>>& bands) const
    {
        double v = 0.0, r = 0.0;
        for (auto [i, w] : bands)
            if (measurable[i])
            {
                v += w * voicePower[i];
                r += w * referencePower[i];
            }
        return r > 0.0 ? std::optional<double> (dBPower (v) - dBPower (r)) : std::nullopt;
    }
};

// One voice's harmonics fall into some low bands and miss others, so levels
// are compared over groups of bands in power: three neighbours for the
// overall level (the median difference over the speech's main range, so
// that one region's fault does not move the others), a band's whole region
// for its departure.
ToneComparison compareWithReference (const Spectra& s, double fs, double lowestFundamentalHz)
{
    const double measurableTop = kMeasurableShareOfRate * fs;
    ToneComparison c;
    c.voicePower.assign (SpeechSpectrum::numBands, 0.0);
    c.referencePower.assign (SpeechSpectrum::numBands, 0.0);
    c.measurable.assign (SpeechSpectrum::numBands, 0);
    for (size_t i = 0; i < SpeechSpectrum::numBands; ++i)
    {
        const double lo = reference[i].centreHz * std::pow (2.0, -1.0 / 6.0), hi = reference[i].centreHz * std::pow (2.0, 1.0 / 6.0);
        // Below its fundamental a voice has nothing by nature, and the band
        // that holds the fundamental itself says more about the speaker's
        // pitch (the reference mixes men and women) than about the sound: the
        // comparison starts above the lowest fundamental.
        c.measurable[i] = hi < measurableTop && lo >= kToneFromFundamental * lowestFundamentalHz;
        c.voicePower[i] = bandPower (s.speech, s.binHz, lo, hi) / (double) s.speechFrames;
        c.referencePower[i] = std::pow (10.0, reference[i].levelDB / 10.0);
    }

    std::vector<double> differences;
    for (size_t i = 1; i + 1 < SpeechSpectrum::numBands; ++i)
        if (c.measurable[i] && reference[i].centreHz >= kOverallFromHz && reference[i].centreHz <= kOverallToHz)
            if (auto d = c.departureOver ({ { i - 1, 1.0 }, { i, 1.0 }, { i + 1, 1.0 } }))
                differences.push_back (*d);
    c.offset = median (std::move (differences));
    return c;
}

// The reference bands of a region, with their weights.
std::vector<std::pair<size_t, double>> bandsOf (const Region& region)
{
    size_t nearest = 0;
    for (size_t i = 1; i < SpeechSpectrum::numBands; ++i)
        if (std::abs (std::log (reference[i].centreHz / region.band.centreHz))
            < std::abs (std::log (reference[nearest].centreHz / region.band.centreHz)))
            nearest = i;

    const size_t first = nearest - juce::jmin (nearest, region.below);
    const size_t last = juce::jmin (nearest + region.above, SpeechSpectrum::numBands - 1);
    std::vector<std::pair<size_t, double>> bands;
    for (size_t i = first; i <= last; ++i)
        bands.push_back ({ i, i == first || i == last ? region.edgeWeight : 1.0 });
    return bands;
}

// Tone: each band moves its region back toward the reference's shape. Small
// departures are a voice's own colour and stay; beyond the tolerance the band
// moves back by more than the excess until it makes up the whole departure,
// so nothing jumps where a departure crosses the tolerance and a second more
// or less of voice moves it little. A region beyond the recording's
// bandwidth or below the voice is left as it is. Returns the Tone section as
// assisted, for the compressor's decision.
ToneSection::Settings chooseTone (const Spectra& s, double fs, float hpf, const VoiceAnalysis::Context& context,
                                  VoiceAnalysis::Measurements& m, std::vector<VoiceAnalysis::Choice>& choices)
{
    const auto comparison = compareWithReference (s, fs, m.lowestFundamentalHz);
    ToneSection::Settings tone { hpf, context.lpfFreq, 0.0f, 0.0f, 0.0f, 0.0f };
    for (const auto& region : toneRegions)
    {
        const auto bands = bandsOf (region);
        const auto departure = comparison.departureOver (bands);
        if (! departure)
            continue;

        const double d = roundTo (*departure - comparison.offset, kDecibelStep);
        m.*region.departure = d;
        const double size = juce::jmin (kMaxBandGain, std::abs (d), kBandCatchUp * (std::abs (d) - kBandTolerance));
        const double gain = size > 0.0 ? roundTo (d > 0.0 ? -size : size, kDecibelStep) : 0.0;
        const auto name = span (reference[bands.front().first].centreHz, reference[bands.back().first].centreHz);
        const auto reason = std::abs (d) > kBandTolerance
                                ? name + " sits " + juce::String (std::abs (d), 1) + " dB" + (d > 0 ? " above" : " below")
                                      + " the long-term average speech spectrum"
                                : name + " within " + db (kBandTolerance, 0).trimCharactersAtStart ("+")
                                      + " of the long-term average speech spectrum (" + db (d) + ")";
        choices.push_back ({ region.parameterID, (float) gain, reason });
        tone.*region.gain = (float) gain;
    }
    return tone;
}

//==============================================================================
// The compressor's view of the voice: one pass of the Tone section (as
// assisted, after the input gain) and the compressor's envelope, kept in
// groups of samples (the envelope moves over milliseconds): each group's
// energy and its mean envelope level.
struct CompressorView
{
    size_t group, groupsPerBlock;
    std::vector<float> groupEnergy, groupEnvelopeDB;

    CompressorView (const float* mono, const Framing& f, const ToneSection::Settings& tone, const VoiceAnalysis::Context& context)
        : group ((size_t) f.hop % kEnvelopeGroup == 0 ? kEnvelopeGroup : 1),
          groupsPerBlock ((size_t) f.hop / group),
          groupEnergy (f.numBlocks * groupsPerBlock),
          groupEnvelopeDB (f.numBlocks * groupsPerBlock)
    {
        const size_t used = f.numBlocks * (size_t) f.hop;
        const auto y = assist::toned (mono, used, f.fs, tone, context.inputGain, context.toneBypassed);
        assist::Envelope env (f.fs, context.compAttack, context.compRelease);
        for (size_t g = 0; g < used / group; ++g)
        {
            double energy = 0.0, envelope = 0.0;
            for (size_t i = g * group; i < (g + 1) * group; ++i)
            {
                energy += (double) y[i] * y[i];
                envelope += env.next (y[i]);
            }
            groupEnergy[g] = (float) energy;
            groupEnvelopeDB[g] = (float) (20.0 * std::log10 (juce::jmax (envelope / (double) group, kEnvelopeFloor)));
        }
    }

    // A block's energy before and after a hard-knee compressor, added to in and out.
    void energies (size_t block, double threshold, double slope, double& in, double& out) const
    {
        for (size_t g = block * groupsPerBlock; g < (block + 1) * groupsPerBlock; ++g)
        {
            const double over = groupEnvelopeDB[g] - threshold;
            in += groupEnergy[g];
            out += over > 0.0 ? groupEnergy[g] * std::exp (-slope * over * (std::log (10.0) / 10.0)) : groupEnergy[g];
        }
    }

    double meanEnvelopeDB (size_t block) const
    {
        double sum = 0.0;
        for (size_t g = block * groupsPerBlock; g < (block + 1) * groupsPerBlock; ++g)
            sum += groupEnvelopeDB[g];
        return sum / (double) groupsPerBlock;
    }
};

double decibelsOf (double in, double out) { return in > 0.0 && out > 0.0 ? 10.0 * std::log10 (in / out) : 0.0; }

// Dynamics: the ratio grows with the spread of the voiced speech's levels; the
// threshold is where the compressor, as the voice will reach it, takes a set
// reduction off the louder half of the voiced speech (so its effect is the
// same on a quiet and a loud recording); the makeup gives the speech back the
// energy the compressor took, so that switching it on and off compares at
// the same loudness.
void chooseCompressor (const float* mono, const Framing& f, const Blocks& b, const ToneSection::Settings& tone,
                       const VoiceAnalysis::Context& context, VoiceAnalysis::Measurements& m,
                       std::vector<VoiceAnalysis::Choice>& choices)
{
    const double spread = m.speechLevelHighDBFS - m.speechLevelLowDBFS;
    const double ratio = juce::jlimit (kMinRatio, kMaxRatio, roundTo (kRatioBase + spread / kSpreadPerRatioDB, kRatioStep));
    const double slope = 1.0 - 1.0 / ratio;
    const CompressorView view (mono, f, tone, context);

    // The louder half of the voiced speech, and the envelope level of each block.
    std::vector<size_t> loud;
    std::vector<double> loudEnvelopeLevel;
    for (size_t k = 0; k < f.numBlocks; ++k)
        if (b.voiced[k] && b.level[k] >= m.speechLevelMedianDBFS)
        {
            loud.push_back (k);
            loudEnvelopeLevel.push_back (view.meanEnvelopeDB (k));
        }

    auto medianReduction = [&] (double threshold)
    {
        std::vector<double> r;
        for (auto k : loud)
        {
            double in = 0.0, out = 0.0;
            view.energies (k, threshold, slope, in, out);
            r.push_back (decibelsOf (in, out));
        }
        return median (std::move (r));
    };

    // The envelope's median less the reduction wanted, then a few steps that
    // correct for the envelope's movement within each block.
    double threshold = median (std::move (loudEnvelopeLevel)) - kTargetReductionDB / slope;
    for (int step = 0; step < kThresholdSteps; ++step)
        threshold += (medianReduction (threshold) - kTargetReductionDB) / slope;
    threshold = clampToRange (ParamIDs::compThresh, roundTo (threshold, kDecibelStep));
    m.loudHalfReductionDB = medianReduction (threshold);

    double in = 0.0, out = 0.0;
    for (size_t k = 0; k < f.numBlocks; ++k)
        if (b.speech[k])
            view.energies (k, threshold, slope, in, out);
    const double makeup = clampToRange (ParamIDs::compMakeup, roundTo (decibelsOf (in, out), kDecibelStep));

    choices.push_back ({ ParamIDs::compThresh, (float) threshold,
                         "voiced speech at " + juce::String (m.speechLevelMedianDBFS, 1) + " dBFS median: the louder half gets "
                             + juce::String (m.loudHalfReductionDB, 1) + " dB of gain reduction (median)" });
    choices.push_back ({ ParamIDs::compRatio, (float) ratio,
                         juce::String (spread, 1) + " dB between the quiet and the loud voiced speech (10th to 90th percentile)" });
    choices.push_back ({ ParamIDs::compMakeup, (float) makeup, "brings the compressed speech back to the loudness it had" });
}

//==============================================================================
// De-esser: where the sibilant frames' spectrum peaks within the de-esser's
// range (the centroid of what stands near the peak, smoothed, so that one
// strong bin does not decide), and as much as they stand above the voiced
// frames there beyond what any voice's sibilants do; none without sibilance.
void chooseDeEsser (const Spectra& s, double fs, VoiceAnalysis::Measurements& m, std::vector<VoiceAnalysis::Choice>& choices)
{
    const auto& range = parameter (ParamIDs::deEssFreq);
    const double measurableTop = kMeasurableShareOfRate * fs;
    const double sibilantTop = juce::jmin ((double) range.maximum, measurableTop);
    if (m.sibilantSeconds < kMinSibilantSeconds || sibilantTop <= range.minimum || s.voicedFrames == 0 || s.sibilantFrames == 0)
    {
        choices.push_back ({ ParamIDs::deEssAmount, 0.0f, "no sibilance found" });
        return;
    }

    std::vector<double> prefix (s.bins + 1, 0.0);
    for (size_t k = 0; k < s.bins; ++k)
        prefix[k + 1] = prefix[k] + s.sibilant[k] / (double) s.sibilantFrames;

    const auto firstBin = (size_t) std::ceil (range.minimum / s.binHz), lastBin = (size_t) std::floor (sibilantTop / s.binHz);
    std::vector<double> smooth (s.bins, 0.0);
    double peak = 0.0;
    for (size_t k = firstBin; k <= lastBin; ++k)
    {
        const auto halfWidth = (size_t) std::ceil (kSmoothingShare * (double) k);
        const size_t lo = k - halfWidth, hi = juce::jmin (s.bins - 1, k + halfWidth);
        smooth[k] = (prefix[hi + 1] - prefix[lo]) / (double) (hi + 1 - lo);
        peak = juce::jmax (peak, smooth[k]);
    }
    double weighted = 0.0, weights = 0.0;
    for (size_t k = firstBin; k <= lastBin; ++k)
    {
        const double w = juce::jmax (0.0, smooth[k] - kNearPeakShare * peak);
        weighted += w * (double) k * s.binHz;
        weights += w;
    }
    const double centre = weights > 0.0 ? weighted / weights : (double) range.defaultValue;
    const double freq = clampToRange (ParamIDs::deEssFreq, roundTo (centre, kDeEssHertzStep));
    m.sibilanceHz = freq;

    // The octave around it.
    const double lo = freq / std::sqrt (2.0), hi = juce::jmin (freq * std::sqrt (2.0), measurableTop);
    const double sibilant = bandPower (s.sibilant, s.binHz, lo, hi) / (double) s.sibilantFrames;
    const double voiced = bandPower (s.voiced, s.binHz, lo, hi) / (double) s.voicedFrames;
    m.sibilanceExcessDB = roundTo (dBPower (sibilant) - dBPower (voiced), kDecibelStep);
    const double amount = juce::jlimit ((double) parameter (ParamIDs::deEssAmount).minimum, kMaxDeEssAmount,
                                        roundTo (kAmountPerDB * (m.sibilanceExcessDB - kSibilanceToleranceDB), kPercentStep));

    choices.push_back ({ ParamIDs::deEssFreq, (float) freq,
                         "sibilance centres on " + hz (freq) + " (" + juce::String (m.sibilantSeconds, 1) + " s of sibilant frames)" });
    choices.push_back ({ ParamIDs::deEssAmount, (float) amount,
                         "sibilant frames stand " + juce::String (m.sibilanceExcessDB, 1) + " dB above the voiced ones around " + hz (freq) });
}

// In parameter order, as the host lists them.
std::vector<VoiceAnalysis::Choice> inParameterOrder (const std::vector<VoiceAnalysis::Choice>& choices)
{
    std::vector<VoiceAnalysis::Choice> ordered;
    for (auto* id : ParamIDs::all)
        for (auto& c : choices)
            if (juce::String (id) == c.parameterID)
                ordered.push_back (c);
    return ordered;
}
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

    const Framing framing (numSamples, fs);
    if (framing.numBlocks < kMinimumBlocks)
    {
        result.error = "the audio is too short to listen to (" + juce::String ((double) numSamples / fs, 2) + " s)";
        return result;
    }

    auto blocks = listen (mono, numSamples, framing);
    if (blocks.silent)
    {
        result.error = "the audio is silent (nothing above " + juce::String (kSilenceDBFS, 0) + " dBFS)";
        return result;
    }

    blocks.voiced.assign (framing.numBlocks, 0);
    blocks.speech.assign (framing.numBlocks, 0);
    blocks.sibilant.assign (framing.numBlocks, 0);
    const auto sustainedF0 = findSustainedFundamentals (blocks, framing.numBlocks);
    markSpeechAndSibilants (blocks, framing);
    m.voicedSeconds = (double) blocks.voicedCount * framing.blockSeconds;
    m.voiceSeconds = (double) blocks.speechCount * framing.blockSeconds;
    m.sibilantSeconds = (double) blocks.sibilantCount * framing.blockSeconds;

    result.error = lackOfVoice (blocks, m);
    if (! result.ok())
        return result;

    m.lowestFundamentalHz = percentile (sustainedF0, kLowestFundamentalPercentile);
    m.medianFundamentalHz = median (sustainedF0);
    measureLevels (blocks, framing.numBlocks, m);

    const auto spectra = longTermSpectra (mono, numSamples, framing, blocks);

    std::vector<Choice> choices;
    const auto highPass = chooseHighPass (m);
    choices.push_back (highPass);
    const auto tone = chooseTone (spectra, fs, highPass.value, context, m, choices);
    chooseCompressor (mono, framing, blocks, tone, context, m, choices);
    chooseDeEsser (spectra, fs, m, choices);
    result.choices = inParameterOrder (choices);
    return result;
}

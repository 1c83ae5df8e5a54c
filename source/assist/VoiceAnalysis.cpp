#include "VoiceAnalysisParts.h"

namespace
{
using namespace VoiceAnalysisParts;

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
} // namespace

using namespace VoiceAnalysisParts;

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

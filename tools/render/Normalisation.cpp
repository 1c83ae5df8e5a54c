#include "Normalisation.h"

#include "Loudness.h"
#include "../common/ToolSettings.h"
#include "dsp/TruePeakLimiter.h"

#include <cmath>

LoudnessTarget LoudnessTarget::parse (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    if (t == "podcast")
        return { -19.0, -16.0 };
    if (t == "broadcast")
        return { -23.0, -23.0 };

    const double lufs = tool::parseNumber (text, "the loudness target (podcast, broadcast or LUFS)");
    if (lufs < -60.0 || lufs > 0.0)
        tool::fail ("the loudness target must be between -60 and 0 LUFS, got " + text);
    return { lufs, lufs };
}

NormalisationGain normalisationGain (const Loudness& measured, double targetLUFS, double ceilingDBTP)
{
    const double wanted = targetLUFS - measured.integrated;
    const double room = ceilingDBTP - measured.truePeak;
    return room < wanted ? NormalisationGain { room, true } : NormalisationGain { wanted, false };
}

namespace
{
// `source` times the gain through a fresh limiter into `destination`, both
// numSamples long, the look-ahead trimmed: the limiter runs on until every
// input sample has come out.
LimiterActivity limit (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination, int numSamples,
                       double sampleRate, float gain, float ceilingDB)
{
    const int numChannels = source.getNumChannels();
    const int stretch = juce::jmax (1, (int) std::lround (0.01 * sampleRate));

    TruePeakLimiter limiter;
    limiter.prepare ({ sampleRate, (juce::uint32) stretch, (juce::uint32) numChannels });
    const int latency = limiter.getLatencySamples();

    juce::AudioBuffer<float> chunk (numChannels, stretch);
    LimiterActivity activity;
    int stretches = 0, limited = 0;
    for (int pos = 0; pos < numSamples + latency; pos += stretch)
    {
        const int n = juce::jmin (stretch, numSamples + latency - pos);
        chunk.clear();
        const int fromSource = juce::jlimit (0, n, numSamples - pos);
        for (int ch = 0; ch < numChannels; ++ch)
            if (fromSource > 0)
                chunk.copyFrom (ch, 0, source.getReadPointer (ch, pos), fromSource, gain);

        juce::AudioBuffer<float> block (chunk.getArrayOfWritePointers(), numChannels, n);
        limiter.process (block, { ceilingDB });

        const double reduction = limiter.getLargestReductionDB();
        activity.largestReductionDB = juce::jmax (activity.largestReductionDB, reduction);
        ++stretches;
        limited += reduction > 0.0 ? 1 : 0;

        // What comes out at pos is the input of pos - latency.
        const int skip = juce::jlimit (0, n, latency - pos);
        const int at = pos + skip - latency;
        const int count = juce::jmin (n - skip, numSamples - at);
        for (int ch = 0; ch < numChannels && count > 0; ++ch)
            destination.copyFrom (ch, at, chunk, ch, skip, count);
    }
    activity.limitingShare = stretches > 0 ? (double) limited / stretches : 0.0;
    return activity;
}
} // namespace

LimitedNormalisation normaliseWithLimiter (juce::AudioBuffer<float>& audio, int numSamples, double sampleRate,
                                           const Loudness& measured, double targetLUFS, double ceilingDBTP)
{
    const int numChannels = audio.getNumChannels();
    juce::AudioBuffer<float> original (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        original.copyFrom (ch, 0, audio, ch, 0, numSamples);

    // The limiter may hold the peaks down by so much and no more: beyond it
    // a voice is crushed (and silence between words raised to the ceiling).
    const double mostGainDB = ceilingDBTP - measured.truePeak + LimitedNormalisation::mostLimitingDB;

    LimitedNormalisation result;
    result.gainDB = juce::jmin (targetLUFS - measured.integrated, mostGainDB);
    // Each pass's gain from the last two by the secant: the harder the
    // limiter works, the less of a gain step reaches the loudness, so the
    // step grows with it (a slope of 1 is the gain alone).
    double previousGain = 0.0, previousLoudness = measured.integrated;
    for (result.passes = 1;; ++result.passes)
    {
        result.limiter = limit (original, audio, numSamples, sampleRate,
                                (float) std::pow (10.0, result.gainDB / 20.0), (float) ceilingDBTP);
        LoudnessMeter meter (numChannels, sampleRate);
        meter.add (audio, numSamples);
        result.loudness = meter.result();

        const double shortBy = targetLUFS - result.loudness.integrated;
        result.reachedTarget = std::abs (shortBy) <= 0.05;
        if (result.reachedTarget || ! std::isfinite (shortBy) || result.passes == LimitedNormalisation::maxPasses
            || (shortBy > 0.0 && result.gainDB >= mostGainDB))
            break;
        const double slope = juce::jlimit (0.05, 1.0, (result.loudness.integrated - previousLoudness)
                                                          / (result.gainDB - previousGain));
        previousGain = result.gainDB;
        previousLoudness = result.loudness.integrated;
        result.gainDB = juce::jmin (result.gainDB + shortBy / slope, mostGainDB);
    }
    return result;
}

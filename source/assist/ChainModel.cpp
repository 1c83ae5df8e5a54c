// The Tone section over a whole voice, for the analysis.
#include "ChainModel.h"

namespace assist
{
std::vector<float> toned (const float* mono, size_t numSamples, double rate, const ToneSection::Settings& settings,
                          float inputGainDB, bool bypassed)
{
    const float gain = juce::Decibels::decibelsToGain (inputGainDB);
    std::vector<float> out (numSamples);
    // Bypassed, the Tone section is left out entirely and only the input gain is applied.
    if (bypassed)
    {
        for (size_t i = 0; i < numSamples; ++i)
            out[i] = mono[i] * gain;
        return out;
    }

    constexpr int chunk = 4096;
    ToneSection tone;
    tone.prepare ({ rate, (juce::uint32) chunk, 2 });

    // preRoll is half a second, capped at half so the second start never falls below zero; e.g. 10
    // s at 48 kHz gives half 240000 and a second start of 216000.
    const size_t half = numSamples / 2, preRoll = juce::jmin (half, (size_t) std::ceil (0.5 * rate));
    const size_t starts[2] = { 0, half - preRoll }, ends[2] = { half, numSamples };
    juce::AudioBuffer<float> buffer (2, chunk);
    // The loop runs over the second channel's span, which is never shorter than the first's; once
    // past half, the first channel is fed zeros.
    for (size_t pos = 0; starts[1] + pos < ends[1]; pos += (size_t) chunk)
    {
        const int n = (int) juce::jmin ((size_t) chunk, ends[1] - starts[1] - pos);
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* d = buffer.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
            {
                const size_t at = starts[ch] + pos + (size_t) i;
                d[i] = at < ends[ch] ? mono[at] * gain : 0.0f;
            }
        }
        // A view of the first n samples of each channel, so a short last chunk is processed at its
        // own length.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
        tone.process (block, settings);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const size_t at = starts[ch] + pos + (size_t) i;
                // The second channel's pre-roll output is discarded: from it only samples at or
                // after half are kept.
                if (at < ends[ch] && (ch == 0 || at >= half))
                    out[at] = block.getSample (ch, i);
            }
    }
    return out;
}
} // namespace assist

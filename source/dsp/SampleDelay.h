#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// A fixed whole-sample delay per channel, in place: the dry paths of the
// crossfades around the limiter run through one, so that they stay aligned
// with its look-ahead and nothing combs.
class SampleDelay
{
public:
    // Allocates: call it from the host's prepare only.
    void prepare (int numChannels, int delaySamples)
    {
        delay = juce::jmax (0, delaySamples);
        const int size = juce::nextPowerOfTwo (delay + 1);
        lines.assign ((size_t) juce::jmax (1, numChannels), std::vector<float> ((size_t) size, 0.0f));
        mask = size - 1;
        reset();
    }

    void reset() noexcept
    {
        for (auto& line : lines)
            std::fill (line.begin(), line.end(), 0.0f);
        write = 0;
    }

    int getDelaySamples() const noexcept { return delay; }

    // Channels beyond the prepared ones are left as they are.
    void process (juce::AudioBuffer<float>& buffer) noexcept
    {
        const int numSamples = buffer.getNumSamples();
        const int numChannels = juce::jmin (buffer.getNumChannels(), (int) lines.size());
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* data = buffer.getWritePointer (ch);
            auto& line = lines[(size_t) ch];
            int w = write;
            for (int i = 0; i < numSamples; ++i)
            {
                line[(size_t) w] = data[i];
                data[i] = line[(size_t) ((w - delay) & mask)];
                w = (w + 1) & mask;
            }
        }
        write = (write + numSamples) & mask;
    }

private:
    std::vector<std::vector<float>> lines;
    int delay = 0, mask = 0, write = 0;
};

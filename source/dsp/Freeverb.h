#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// The framework's reverb (juce::Reverb: Freeverb's eight damped combs in
// parallel and four all-passes in series per channel, its tunings, parameter
// smoothing and reset) computed in short runs of samples instead of one sample
// at a time: every comb reads a whole run of what it wrote a delay ago before
// it writes, so the sixteen combs' damping filters step side by side in
// vector lanes and the all-passes run over the run as plain loops. Each
// sample's arithmetic and the order of its sums are the framework's, so the
// output is the framework's.
class Freeverb
{
public:
    using Parameters = juce::Reverb::Parameters;

    Freeverb();

    const Parameters& getParameters() const noexcept { return parameters; }
    // Sets the levels and the room; they glide there over 10 ms.
    void setParameters (const Parameters&);

    // Sizes the delay lines for the rate (allocates: call from prepare only),
    // clears them and snaps the levels to their targets.
    void prepare (const juce::dsp::ProcessSpec&);
    // Clears the delay lines and the combs' damping filters.
    void reset() noexcept;

    // In place; one channel or two (any other layout passes unchanged, as the
    // framework's wrapper does). Nothing happens before prepare.
    void process (const juce::dsp::ProcessContextReplacing<float>&) noexcept;
    void processStereo (float* left, float* right, int numSamples) noexcept;
    void processMono (float* samples, int numSamples) noexcept;

private:
    static constexpr int numCombs = 8, numAllPasses = 4, numChannels = 2;
    static constexpr int numLanes = numCombs * numChannels;
    // Samples per run: the scratch arrays live on the stack.
    static constexpr int maxRun = 128;

    // A ring buffer of `size` samples, read and written at `pos`.
    struct DelayLine
    {
        float* data = nullptr;
        int size = 0, pos = 0;
    };

    void setSampleRate (double sampleRate);
    template <int channelsUsed>
    void processRun (float* const* channels, int numSamples) noexcept;
    // The combs of the channels used, fed the channels' sum: their outputs
    // summed per channel.
    template <int channelsUsed>
    void runCombs (const float* const* channels, float (*sum)[maxRun], int numSamples) noexcept;
    void runAllPasses (int channel, float* io, int numSamples) noexcept;
    int runLength (int samplesLeft, int combsUsed) const noexcept;
    void updateDamping() noexcept;

    Parameters parameters;
    float gain = 0.0f;

    // Comb k of channel c is combs[c * numCombs + k], likewise the all-passes.
    std::vector<float> storage;
    std::array<DelayLine, numLanes> combs;
    std::array<DelayLine, numAllPasses * numChannels> allPasses;
    alignas (16) std::array<float, numLanes> combDamped {};

    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};

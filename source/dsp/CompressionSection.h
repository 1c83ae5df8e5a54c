#pragma once

#include "CompressorLaw.h"
#include "CrossfadeSwitch.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// Compression: one compressor per channel, unlinked, each a peak envelope and
// the gain law on it. The makeup gain is applied by the chain after Space.
class CompressionSection
{
public:
    struct Settings
    {
        float threshold, ratio, attack, release;
    };

    void prepare (const juce::dsp::ProcessSpec&);
    void reset();
    // Applies all four settings when any of them moved since last applied.
    void update (const Settings&);
    // The next update applies every setting.
    void forgetAppliedSettings();
    void process (juce::AudioBuffer<float>&, const Settings&);

    // The smallest gain (linear, at most 1) either compressor applied during
    // the last process(): the gain of the largest reduction.
    float smallestGain() const noexcept { return smallestGainOfLastBlock; }

    CrossfadeSwitch compMix;

private:
    double sampleRate = 44100.0;
    std::array<PeakEnvelope<float>, 2> envelopes {}; // [channel]
    CompressorGainLaw<float> gainLaw;
    float smallestGainOfLastBlock = 1.0f;

    float lastCompThresh = 999.0f, lastCompRatio = 999.0f, lastCompAttack = 999.0f, lastCompRelease = 999.0f;
};

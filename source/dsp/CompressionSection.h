#pragma once

#include "CrossfadeSwitch.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// Compression: one framework compressor per channel, unlinked. The makeup
// gain is applied by the processor after Space.
class CompressionSection
{
public:
    struct Settings
    {
        float threshold, ratio, attack, release;
    };

    void prepare (const juce::dsp::ProcessSpec& monoSpec);
    // Pushes all four settings when any of them moved since last applied.
    void update (const Settings&);
    void forgetAppliedSettings();
    void process (juce::AudioBuffer<float>&);
    void reset();

    // The smallest gain (linear, at most 1) either compressor applied during
    // the last process(): the gain of the largest reduction.
    float smallestGain() const noexcept { return smallestGainOfLastBlock; }

    CrossfadeSwitch compMix;

private:
    // The compressor's gain law on an envelope value, with the same
    // operations as the framework's compressor, so it gives the very gain
    // the compressor applied at that envelope value.
    float gainForEnvelope (float envelope) const noexcept;

    std::array<juce::dsp::Compressor<float>, 2> compressors; // [channel]

    // The framework's compressor keeps its envelope and gain to itself. A
    // twin of its peak envelope follower per channel (the framework's
    // ballistics filter, same constants, same input, reset together), inline
    // so that it costs a few operations a sample, reads the envelope it sees;
    // the largest value of a block gives the block's largest reduction.
    void updateTwinConstants();
    std::array<float, 2> envelopeTwins {}; // [channel]
    double twinExpFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / 44100.0;
    float twinAttackMs = 1.0f, twinReleaseMs = 100.0f, twinAttack = 0.0f, twinRelease = 0.0f;
    float threshold = 1.0f, thresholdInverse = 1.0f, ratioInverse = 1.0f;
    float smallestGainOfLastBlock = 1.0f;

    float lastCompThresh = 999.0f, lastCompRatio = 999.0f, lastCompAttack = 999.0f, lastCompRelease = 999.0f;
};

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

    CrossfadeSwitch compMix;

private:
    std::array<juce::dsp::Compressor<float>, 2> compressors; // [channel]

    float lastCompThresh = 999.0f, lastCompRatio = 999.0f, lastCompAttack = 999.0f, lastCompRelease = 999.0f;
};

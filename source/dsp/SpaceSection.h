#pragma once

#include "CrossfadeSwitch.h"
#include "Freeverb.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

// Space: the stereo-width stage (mid/side, with a decorrelated side added
// above 100 % where the source is narrow), then the framework's reverb (as
// Freeverb computes it) with a constant-power wet/dry balance.
class SpaceSection
{
public:
    struct Settings
    {
        float width, reverbSize, reverbDamping, reverbMix;
    };

    SpaceSection();

    // Sizes the reverb and the delay line (allocates: call from prepareToPlay
    // only) and clears them.
    void prepare (const juce::dsp::ProcessSpec&);
    // Clears the reverb and the width stage, which then stands at its target
    // without a glide.
    void reset();
    // The width stage stands at width (limited to 0..200) without a glide.
    void snapWidth (float width);
    // Applies the settings at once, as a fresh instance starts on them: the
    // reverb's level smoothing and the width without a glide, every state
    // cleared. Allocates nothing at the prepared rate.
    void startAt (const Settings&);
    // Pushes the reverb settings when any moved; the width glides to its new
    // value over 25 ms.
    void update (const Settings&);
    void forgetAppliedSettings();
    void process (juce::AudioBuffer<float>&, const Settings&);

    void processStereoWidth (juce::AudioBuffer<float>&);

    int getWidthDelayLength() const noexcept { return widthDelayLength; }
    int getWidthRampSteps() const noexcept { return widthRampSteps; }

    CrossfadeSwitch spaceMix;

private:
    static float widthTarget (float width) noexcept { return juce::jlimit (0.0f, 200.0f, width); }
    void updateReverb (const Settings&);

    double sampleRate = 44100.0;
    juce::dsp::ProcessSpec preparedSpec { 44100.0, 0, 2 };
    float targetWidth = 100.0f;

    Freeverb reverb;
    juce::Reverb::Parameters reverbParams;
    float lastReverbSize = -1.0f, lastReverbDamping = -1.0f, lastReverbMix = -1.0f;

    std::vector<float> widthDelayLine;
    int widthDelayWritePos = 0;
    int widthDelayLength = 0;
    int widthRampSteps = 0;
    juce::LinearSmoothedValue<float> widthSmoothed;
    float midEnergy = 0.0f, sideEnergy = 0.0f, widthEnergyCoeff = 0.0f;
};

#pragma once

#include "BiquadDesigns.h"
#include "CrossfadeSwitch.h"

// Character: a de-esser (a high-passed detector of both channels, one
// envelope, one gain for both) followed by a tanh saturation mixed with the
// dry signal.
class CharacterSection
{
public:
    struct Settings
    {
        float deEssFreq, deEssAmount, satDrive, satMix;
    };

    CharacterSection();

    void prepare (double sampleRate, const juce::dsp::ProcessSpec& monoSpec);
    // Redesigns the detector when its frequency moved; takes the levels as
    // they are.
    void update (const Settings&);
    void forgetAppliedSettings();
    void process (juce::AudioBuffer<float>&);
    void reset();

    void processDeEsser (juce::AudioBuffer<float>&);
    void processSaturation (juce::AudioBuffer<float>&);

    // The smallest gain (linear, at most 1) the de-esser applied during the
    // last processDeEsser(): 1 when it did nothing.
    float smallestDeEssGain() const noexcept { return smallestDeEssGainOfLastBlock; }

    CrossfadeSwitch characterMix;

private:
    float sampleRate = 44100.0f;
    Settings settings {};

    BiquadDesigns::FilterPair deEssDetectorFilters;
    std::array<BiquadDesigns::State, 2> deEssDetectorStates {}; // [channel]

    float deEssEnvelope = 0.0f;
    float deEssAttackCoeff = 0.0f;
    float deEssReleaseCoeff = 0.0f;
    float lastDeEssFreq = -1.0f;
    float smallestDeEssGainOfLastBlock = 1.0f;
};

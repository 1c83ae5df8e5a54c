#pragma once

#include "BiquadDesigns.h"
#include "CrossfadeSwitch.h"
#include "OversampledSaturation.h"

// Character: a de-esser (a high-passed detector of both channels, one
// envelope, one gain for both) followed by a tanh saturation mixed with the
// dry signal. On request ("HQ saturation") the saturation runs oversampled,
// without aliasing; switching between the two ways, or into and out of the
// oversampled one as the saturation starts and stops, is a crossfade.
class CharacterSection
{
public:
    struct Settings
    {
        float deEssFreq, deEssAmount, satDrive, satMix;
    };

    CharacterSection();

    void prepare (const juce::dsp::ProcessSpec&);
    void reset();
    // Redesigns the detector when its frequency moved; takes the levels as
    // they are.
    void update (const Settings&);
    void forgetAppliedSettings();
    void process (juce::AudioBuffer<float>&, const Settings&);

    void processDeEsser (juce::AudioBuffer<float>&);
    void processSaturation (juce::AudioBuffer<float>&);

    // The smallest gain (linear, at most 1) the de-esser applied during the
    // last processDeEsser(): 1 when it did nothing.
    float smallestDeEssGain() const noexcept { return smallestDeEssGainOfLastBlock; }
    // The "HQ saturation" setting, read once per block.
    void setHqSaturation (bool on) noexcept { hqSaturation = on; }
    // The oversampled way is in use: HQ is on and the saturation is active.
    bool wantsOversampling() const noexcept;

    CrossfadeSwitch characterMix;
    // 1 = the oversampled saturation, 0 = the plain one.
    CrossfadeSwitch oversampledMix;

private:
    void processPlainSaturation (juce::AudioBuffer<float>&);

    float sampleRate = 44100.0f;
    Settings settings {};

    BiquadDesigns::FilterPair deEssDetectorFilters;
    std::array<BiquadDesigns::State, 2> deEssDetectorStates {}; // [channel]

    float deEssEnvelope = 0.0f;
    float deEssAttackCoeff = 0.0f;
    float deEssReleaseCoeff = 0.0f;
    float lastDeEssFreq = -1.0f;
    float smallestDeEssGainOfLastBlock = 1.0f;

    bool hqSaturation = false;
    OversampledSaturation oversampled;
    juce::AudioBuffer<float> plainScratch; // the plain saturation while the two are crossfaded
};

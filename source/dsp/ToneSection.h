#pragma once

#include "BiquadDesigns.h"
#include "CrossfadeSwitch.h"

// Tone: high-pass, low-pass, and the Low (120 Hz shelf), Mid (2.5 kHz peak),
// High (6.5 kHz shelf) and Air (12 kHz shelf) bands, in that order, each
// channel through its own filters.
class ToneSection
{
public:
    struct Settings
    {
        float hpfFreq, lpfFreq, lowGain, midGain, highGain, airGain;
    };

    ToneSection();

    // Clears the filters and forgets the applied settings; update must follow.
    void prepare (const juce::dsp::ProcessSpec&);
    void reset();
    // Redesigns each band whose setting moved since it was last applied.
    void update (const Settings&);
    // The next update redesigns every band.
    void forgetAppliedSettings();
    void process (juce::AudioBuffer<float>&, const Settings&);

    CrossfadeSwitch toneMix;

private:
    using FilterPair = BiquadDesigns::FilterPair;

    float sampleRate = 44100.0f;

    FilterPair hpfFilters, lpfFilters, lowShelfFilters, midPeakFilters, highShelfFilters, airShelfFilters;

    // The filters above hold the coefficients; the running state of each is
    // kept here so that the loop can run both channels of a stage side by side.
    std::array<std::array<BiquadDesigns::State, 2>, 6> toneStates {}; // [stage][channel], hpf .. air

    float lastHpfFreq = -1.0f, lastLpfFreq = -1.0f;
    float lastLowGain = -1000.0f, lastMidGain = -1000.0f, lastHighGain = -1000.0f, lastAirGain = -1000.0f;
};

/*
 * Filters up to two channels through six biquads in series: high-pass, low-pass and the four band
 * filters. update redesigns only the filters whose setting moved since it was last applied and
 * records the value it applied. process calls update, copies each stage's coefficients from its
 * left filter and runs them with the running state kept in toneStates, so the filter objects
 * supply coefficients only.
 */
#include "ToneSection.h"

#include "StereoBiquadCascade.h"

#include "ChangeRule.h"
#include "ToneBands.h"

using namespace BiquadDesigns;

ToneSection::ToneSection()
{
    for (auto* pair : { &hpfFilters, &lpfFilters, &lowShelfFilters, &midPeakFilters, &highShelfFilters, &airShelfFilters })
        for (auto& f : *pair)
            makeSecondOrder (f);
}

void ToneSection::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    // Each filter serves one channel.
    const juce::dsp::ProcessSpec monoSpec { spec.sampleRate, spec.maximumBlockSize, 1 };

    for (auto* pair : { &hpfFilters, &lpfFilters, &lowShelfFilters, &midPeakFilters, &highShelfFilters, &airShelfFilters })
        for (auto& f : *pair)
            f.prepare (monoSpec);
    for (auto& stage : toneStates)
        stage.fill ({});

    // The sample rate may have changed, so every design must be redone by the next update.
    forgetAppliedSettings();
}

void ToneSection::forgetAppliedSettings()
{
    lastHpfFreq = lastLpfFreq = -1.0f;
    lastLowGain = lastMidGain = lastHighGain = lastAirGain = -1000.0f;
}

// Designs use the rate stored by prepare; a setting equal to the last applied one costs no
// redesign.
void ToneSection::update (const Settings& s)
{
    const float fs = sampleRate;

    if (movedSinceApplied (s.hpfFreq, lastHpfFreq))
    {
        assign (hpfFilters, highPass (s.hpfFreq, fs));
        lastHpfFreq = s.hpfFreq;
    }
    if (movedSinceApplied (s.lpfFreq, lastLpfFreq))
    {
        assign (lpfFilters, lowPass (s.lpfFreq, fs));
        lastLpfFreq = s.lpfFreq;
    }
    if (movedSinceApplied (s.lowGain, lastLowGain))
    {
        assign (lowShelfFilters, lowShelf (bandAngle (ToneBands::low.angularCentre(), ToneBands::low.centreHz, fs), s.lowGain));
        lastLowGain = s.lowGain;
    }
    if (movedSinceApplied (s.midGain, lastMidGain))
    {
        assign (midPeakFilters, peak (bandAngle (ToneBands::mid.angularCentre(), ToneBands::mid.centreHz, fs), s.midGain));
        lastMidGain = s.midGain;
    }
    if (movedSinceApplied (s.highGain, lastHighGain))
    {
        assign (highShelfFilters, highShelf (bandAngle (ToneBands::high.angularCentre(), ToneBands::high.centreHz, fs), s.highGain));
        lastHighGain = s.highGain;
    }
    if (movedSinceApplied (s.airGain, lastAirGain))
    {
        assign (airShelfFilters, highShelf (bandAngle (ToneBands::air.angularCentre(), ToneBands::air.centreHz, fs), s.airGain));
        lastAirGain = s.airGain;
    }
}

void ToneSection::process (juce::AudioBuffer<float>& buffer, const Settings& s)
{
    update (s);

    const int numSamples = buffer.getNumSamples();
    // Channels past the second pass through unfiltered; with no channels, update has still run, so
    // the designs follow the settings.
    const int n = juce::jmin (buffer.getNumChannels(), 2);
    if (n == 0)
        return;

    const FilterPair* stages[6] = { &hpfFilters, &lpfFilters, &lowShelfFilters, &midPeakFilters, &highShelfFilters, &airShelfFilters };
    std::array<StereoBiquadCascade::Coefficients, 6> coefficients;
    for (size_t k = 0; k < 6; ++k)
    {
        // JUCE stores a second-order design normalised by a0, as b0, b1, b2, a1, a2.
        const float* c = (*stages[k])[0].coefficients->getRawCoefficients();
        coefficients[k] = { c[0], c[1], c[2], c[3], c[4] };
    }

    float* left = buffer.getWritePointer (0);
    if (n > 1)
    {
        // The cascade updates toneStates in place, so the next block continues from where this one
        // stopped.
        StereoBiquadCascade::process (coefficients, toneStates, left, buffer.getWritePointer (1), numSamples);
        return;
    }

    // One channel: the cascade is linear, so running it stage by stage over
    // the block gives each filter exactly the samples it would get sample by
    // sample.
    for (size_t k = 0; k < 6; ++k)
    {
        const auto [b0, b1, b2, a1, a2] = coefficients[k];
        // Mono blocks use and advance only the left state of each stage; the right state is left
        // as it was.
        auto& st = toneStates[k][0];
        float l1 = st.s1, l2 = st.s2;
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = left[i];
            const float y = b0 * x + l1;
            l1 = b1 * x - a1 * y + l2;
            l2 = b2 * x - a2 * y;
            left[i] = y;
        }
        st.s1 = l1;
        st.s2 = l2;
    }
}

void ToneSection::reset()
{
    // process takes its running state only from toneStates, which is cleared here along with the
    // filter objects.
    for (auto* pair : { &hpfFilters, &lpfFilters, &lowShelfFilters, &midPeakFilters, &highShelfFilters, &airShelfFilters })
        for (auto& f : *pair)
            f.reset();
    for (auto& stage : toneStates)
        stage.fill ({});
}

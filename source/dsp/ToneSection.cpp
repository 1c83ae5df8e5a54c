#include "ToneSection.h"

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

    forgetAppliedSettings();
}

void ToneSection::forgetAppliedSettings()
{
    lastHpfFreq = lastLpfFreq = -1.0f;
    lastLowGain = lastMidGain = lastHighGain = lastAirGain = -1000.0f;
}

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
    const int n = juce::jmin (buffer.getNumChannels(), 2);
    if (n == 0)
        return;

    // The cascade is linear, so running it stage by stage over the block gives
    // each filter exactly the samples it would get sample by sample. Within a
    // stage the two channels are independent chains, run side by side so that
    // one channel's arithmetic fills the other's latency.
    const FilterPair* stages[6] = { &hpfFilters, &lpfFilters, &lowShelfFilters, &midPeakFilters, &highShelfFilters, &airShelfFilters };
    float* left = buffer.getWritePointer (0);
    float* right = n > 1 ? buffer.getWritePointer (1) : nullptr;

    for (size_t k = 0; k < 6; ++k)
    {
        const float* c = (*stages[k])[0].coefficients->getRawCoefficients();
        const float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
        auto& st = toneStates[k];
        float l1 = st[0].s1, l2 = st[0].s2;

        if (right == nullptr)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const float x = left[i];
                const float y = b0 * x + l1;
                l1 = b1 * x - a1 * y + l2;
                l2 = b2 * x - a2 * y;
                left[i] = y;
            }
        }
        else
        {
            float r1 = st[1].s1, r2 = st[1].s2;
            for (int i = 0; i < numSamples; ++i)
            {
                const float xl = left[i], xr = right[i];
                const float yl = b0 * xl + l1;
                const float yr = b0 * xr + r1;
                l1 = b1 * xl - a1 * yl + l2;
                r1 = b1 * xr - a1 * yr + r2;
                l2 = b2 * xl - a2 * yl;
                r2 = b2 * xr - a2 * yr;
                left[i] = yl;
                right[i] = yr;
            }
            st[1].s1 = r1;
            st[1].s2 = r2;
        }
        st[0].s1 = l1;
        st[0].s2 = l2;
    }
}

void ToneSection::reset()
{
    for (auto* pair : { &hpfFilters, &lpfFilters, &lowShelfFilters, &midPeakFilters, &highShelfFilters, &airShelfFilters })
        for (auto& f : *pair)
            f.reset();
    for (auto& stage : toneStates)
        stage.fill ({});
}

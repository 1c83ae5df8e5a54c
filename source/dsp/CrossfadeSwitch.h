#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A bypass switch that never cuts: a 15 ms linear crossfade between the
// processed and the unprocessed signal, and one reset of the bypassed stage's
// state once it is fully off, so that it comes back clean. Used by each
// section and by the main switch.
class CrossfadeSwitch
{
public:
    static constexpr float fullyOn = 0.999999f;
    static constexpr float fullyOff = 1.0e-6f;

    void prepare (int rampSteps, bool bypassed)
    {
        mix.reset (rampSteps);
        snapTo (bypassed);
        resetDone = false;
    }

    // Jumps to the switch position without a fade.
    void snapTo (bool bypassed) { mix.setCurrentAndTargetValue (bypassed ? 0.0f : 1.0f); }

    void setBypassed (bool bypassed) { mix.setTargetValue (bypassed ? 0.0f : 1.0f); }

    bool isSettledOff() const noexcept { return ! mix.isSmoothing() && mix.getCurrentValue() <= fullyOff; }
    bool isSettledOn() const noexcept { return ! mix.isSmoothing() && mix.getCurrentValue() >= fullyOn; }

    // Runs a stage over the buffer in place: fully on, crossfading (the stage
    // runs on a copy in scratch, sized for the block in prepareToPlay) or
    // skipped, resetting it once when it has gone fully off.
    template <typename Process, typename Reset>
    void run (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& scratch, bool bypassed,
              Process&& process, Reset&& reset)
    {
        setBypassed (bypassed);

        if (bypassed && isSettledOff())
        {
            if (! resetDone)
            {
                reset();
                resetDone = true;
            }
            return;
        }

        resetDone = false;

        if (isSettledOn())
        {
            process (buffer);
            return;
        }

        const int numSamples = buffer.getNumSamples();
        const int numChannels = buffer.getNumChannels();

        scratch.setSize (numChannels, numSamples, false, false, true);
        for (int ch = 0; ch < numChannels; ++ch)
            scratch.copyFrom (ch, 0, buffer, ch, 0, numSamples);

        process (scratch);

        auto* const* data = buffer.getArrayOfWritePointers();
        auto* const* wet = scratch.getArrayOfReadPointers();
        for (int i = 0; i < numSamples; ++i)
        {
            const float v = mix.getNextValue();
            if (v <= fullyOff)
                continue;
            for (int ch = 0; ch < numChannels; ++ch)
            {
                const float in = data[ch][i];
                data[ch][i] = v >= fullyOn ? wet[ch][i] : in + v * (wet[ch][i] - in);
            }
        }
    }

    // The other way round, for a switch around a whole chain: the buffer
    // holds the processed signal and dry the unprocessed one.
    void mixWithDry (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry)
    {
        const int numSamples = buffer.getNumSamples();
        const int numChannels = buffer.getNumChannels();
        auto* const* data = buffer.getArrayOfWritePointers();
        auto* const* in = dry.getArrayOfReadPointers();

        for (int i = 0; i < numSamples; ++i)
        {
            const float v = mix.getNextValue();
            if (v >= fullyOn)
                continue;
            for (int ch = 0; ch < numChannels; ++ch)
            {
                const float d = in[ch][i];
                data[ch][i] = v <= fullyOff ? d : d + v * (data[ch][i] - d);
            }
        }
    }

    // Crossfade position, 1 = processed.
    juce::LinearSmoothedValue<float> mix;
    // The stage was reset since it last went fully off.
    bool resetDone = false;
};

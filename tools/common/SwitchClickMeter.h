#pragma once

// Measures what a switch does to a steady signal: a run of blocks in which a
// switch goes off at block `offBlock` and back on at block `onBlock`. It keeps
// the largest sample-to-sample step of channel 0 in the steady stretch before
// each switch and in the ten blocks after each one, so a test can ask that a
// switch steps no more than the signal itself does. Used by the unit tests
// and by the test host, which share no library.

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

struct SwitchClickMeter
{
    static constexpr int offBlock = 240, onBlock = 400;

    // Whether the switch moves at the start of this block, and to what.
    static bool switchesAt (int block) { return block == offBlock || block == onBlock; }
    static bool isOffAt (int block) { return block >= offBlock && block < onBlock; }

    // One processed block, in order.
    void add (const juce::AudioBuffer<float>& processed, int block)
    {
        const bool nearSwitch = (block >= offBlock && block < offBlock + 10) || (block >= onBlock && block < onBlock + 10);

        for (int i = 0; i < processed.getNumSamples(); ++i)
        {
            const float x = processed.getSample (0, i);
            const float step = std::abs (x - previous);
            previous = x;

            if (block > 100 && block < offBlock)
                steadyOn = std::max (steadyOn, step);
            if (block > 300 && block < onBlock)
                steadyOff = std::max (steadyOff, step);
            if (nearSwitch && step > switchStep)
            {
                switchStep = step;
                worstSample = samplesSeen + i;
            }
        }

        samplesSeen += processed.getNumSamples();
    }

    // The signal's own largest step, with the switch on or off.
    float steadyStep() const { return std::max (steadyOn, steadyOff); }

    float steadyOn = 0.0f, steadyOff = 0.0f, switchStep = 0.0f, previous = 0.0f;
    int worstSample = -1, samplesSeen = 0;
};

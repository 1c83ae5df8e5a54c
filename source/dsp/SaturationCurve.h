#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The Character section's saturation, y = x + (comp * tanh (drive * x) - x) * wet,
// written once for its plain and its oversampled way: the compensation takes
// back 0.65 dB for every dB of drive, and the mix blends with the dry signal.
// Each way brings its own tanh (the oversampled one a vectorisable
// approximation) and hands it to shape().
struct SaturationCurve
{
    float drive = 1.0f, comp = 1.0f, wet = 0.0f;

    // Below a hundredth of a dB of drive or of a percent of mix the
    // saturation does nothing at all.
    static bool isActive (float driveDb, float mixPercent) noexcept { return driveDb > 0.01f && mixPercent > 0.01f; }

    // The curve for the Drive (dB) and Mix (%) settings; wet 0 while inactive.
    static SaturationCurve forSettings (float driveDb, float mixPercent) noexcept
    {
        if (! isActive (driveDb, mixPercent))
            return {};
        return { juce::Decibels::decibelsToGain (driveDb), juce::Decibels::decibelsToGain (-0.65f * driveDb), mixPercent / 100.0f };
    }

    // One sample, given tanh (drive * x).
    float shape (float x, float tanhOfDriven) const noexcept { return x + (comp * tanhOfDriven - x) * wet; }
};

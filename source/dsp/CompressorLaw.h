#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// The compressor's two halves, written once for everything that needs them:
// the Compression section runs them, its reduction read-out is their gain at
// the block's largest envelope, and the vocal assistant models the section
// with them (in double). They are the framework's compressor operation for
// operation (its peak ballistics filter and its gain computer), so a section
// built on them sounds exactly as one built on juce::dsp::Compressor.

// Peak envelope follower: rises with the attack coefficient, falls with the
// release one.
template <typename T>
struct PeakEnvelope
{
    // The framework's one-pole coefficient for a time in milliseconds; 0
    // (instant) below a microsecond.
    static T coefficient (double sampleRate, T timeMs) noexcept
    {
        const double expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
        return timeMs < static_cast<T> (1.0e-3) ? T (0) : static_cast<T> (std::exp (expFactor / timeMs));
    }

    void setTimes (double sampleRate, T attackMs, T releaseMs) noexcept
    {
        attack = coefficient (sampleRate, attackMs);
        release = coefficient (sampleRate, releaseMs);
    }

    T next (T x) noexcept
    {
        const T a = std::abs (x);
        const T cte = a > value ? attack : release;
        value = a + cte * (value - a);
        return value;
    }

    T attack = 0, release = 0, value = 0;
};

// Gain for an envelope value: 1 under the threshold, above it the ratio's
// slope in the log domain.
template <typename T>
struct CompressorGainLaw
{
    void set (T thresholdDb, T ratio) noexcept
    {
        threshold = juce::Decibels::decibelsToGain (thresholdDb, static_cast<T> (-200.0));
        thresholdInverse = static_cast<T> (1.0) / threshold;
        ratioInverse = static_cast<T> (1.0) / ratio;
    }

    T gain (T envelope) const noexcept
    {
        return envelope < threshold ? static_cast<T> (1.0)
                                    : std::pow (envelope * thresholdInverse, ratioInverse - static_cast<T> (1.0));
    }

    T threshold = 1, thresholdInverse = 1, ratioInverse = 1;
};

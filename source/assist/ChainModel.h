#pragma once

#include "../dsp/ToneSection.h"

#include <cmath>
#include <vector>

// What the strip does to a voice before its compressor decides, as the
// analysis works it out: the Tone section over the whole voice and the
// compressor's envelope.
namespace assist
{
// The strip's own Tone section, as the compressor will hear it after the
// input gain, over the whole voice. Its two channels run side by side at
// the cost of one, so the voice goes through as two halves: the second
// starts half a second early, by which time the filters have forgotten
// their silent start (the slowest, a high-pass at 20 Hz, decays a
// thousandfold in under 0.1 s).
std::vector<float> toned (const float* mono, size_t numSamples, double rate, const ToneSection::Settings& settings,
                          float inputGainDB, bool bypassed);

// The framework compressor's peak envelope (its ballistics filter), in double.
struct Envelope
{
    Envelope (double fs, double attackMs, double releaseMs)
        : attack (coefficient (fs, attackMs)), release (coefficient (fs, releaseMs))
    {
    }

    double next (double x) noexcept
    {
        const double a = std::abs (x);
        value = a + (a > value ? attack : release) * (value - a);
        return value;
    }

    static double coefficient (double fs, double ms)
    {
        return std::exp (-2.0 * juce::MathConstants<double>::pi * 1000.0 / fs / ms);
    }

    double attack, release, value = 0.0;
};
} // namespace assist

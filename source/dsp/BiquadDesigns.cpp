/*
 * Computes single-precision biquad coefficients for Butterworth high- and low-passes, two shelves
 * and a peak, clamping each band below Nyquist first, and loads them into per-channel JUCE
 * filters. makeSecondOrder must run once per filter before assign, because assign only overwrites
 * the coefficient object the filter already holds.
 */
#include "BiquadDesigns.h"

namespace BiquadDesigns
{
namespace
{
constexpr float kSqrt2 = juce::MathConstants<float>::sqrt2;
constexpr float kPi = juce::MathConstants<float>::pi;

// The bilinear designs run past pi/2 in tan() and leave the unit circle once a
// band sits at or above Nyquist (the Air band at 22.05 kHz, the low-pass near
// 20 kHz at 32 kHz). Every band is therefore held just below Nyquist.
float limitToNyquist (float f, float fs) noexcept
{
    // At 44.1 kHz the ceiling is 0.49 * 44100 = 21609 Hz.
    return juce::jmin (f, 0.49f * fs);
}

float shelfA (float dB) noexcept
{
    // A is the square root of the linear gain, so +6 dB gives about 1.41; the floor keeps A and
    // its inverse finite for very low gains.
    return std::sqrt (juce::jmax (juce::Decibels::decibelsToGain (dB), 1.0e-15f));
}
} // namespace

Coeffs highPass (float f, float fs) noexcept
{
    const float K = std::tan (kPi * limitToNyquist (f, fs) / fs);
    // K is the prewarped tan of the cutoff; the sqrt2 terms give a Q of 1/sqrt2, and n scales
    // everything so that a0 comes out as 1.
    const float n = 1.0f / (1.0f + kSqrt2 * K + K * K);
    return { n, -2.0f * n, n, 1.0f, 2.0f * n * (K * K - 1.0f), n * (1.0f - kSqrt2 * K + K * K) };
}

Coeffs lowPass (float f, float fs) noexcept
{
    // D is the reciprocal of that tan, which turns the same prototype into a low-pass with unity
    // gain at DC.
    const float D = 1.0f / std::tan (kPi * limitToNyquist (f, fs) / fs);
    const float E = 1.0f / (1.0f + kSqrt2 * D + D * D);
    return { E, 2.0f * E, E, 1.0f, 2.0f * E * (1.0f - D * D), E * (1.0f - kSqrt2 * D + D * D) };
}

float bandAngle (float twoPiF0, float f0, float fs) noexcept
{
    const float limit = limitToNyquist (f0, fs);
    // Only a clamped band recomputes the angle from the limited frequency; otherwise the caller's
    // precomputed 2*pi*f0 is divided by fs.
    return limit < f0 ? 2.0f * kPi * limit / fs : twoPiF0 / fs;
}

Coeffs lowShelf (float w0, float dB) noexcept
{
    // J is sqrt(A)*sin(w0)/Q with Q = 0.707; these coefficients are left unnormalised, a0
    // included.
    const float A = shelfA (dB), c = std::cos (w0), J = std::sqrt (A) * std::sin (w0) / 0.707f;
    return { A * ((A + 1) - (A - 1) * c + J), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - J),
             (A + 1) + (A - 1) * c + J, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - J };
}

Coeffs highShelf (float w0, float dB) noexcept
{
    const float A = shelfA (dB), c = std::cos (w0), J = std::sqrt (A) * std::sin (w0) / 0.707f;
    return { A * ((A + 1) + (A - 1) * c + J), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - J),
             (A + 1) - (A - 1) * c + J, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - J };
}

Coeffs peak (float w0, float dB) noexcept
{
    // alpha is sin(w0)/(2Q) with Q = 0.9.
    const float A = shelfA (dB), c = std::cos (w0), alpha = std::sin (w0) / 1.8f;
    return { 1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A };
}

void makeSecondOrder (juce::dsp::IIR::Filter<float>& filter)
{
    // Allocates, so this belongs in construction or preparation, not in the audio callback.
    filter.coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    filter.reset();
}

void assign (FilterPair& pair, const Coeffs& c) noexcept
{
    for (auto& f : pair)
        *f.coefficients = c;
}
} // namespace BiquadDesigns

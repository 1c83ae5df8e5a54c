#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// The second-order designs of the Tone bands and the de-esser's detector, in
// single precision, as b0, b1, b2, a0, a1, a2 (the framework normalises by a0
// when they are assigned).
namespace BiquadDesigns
{
using Coeffs = std::array<float, 6>;
using FilterPair = std::array<juce::dsp::IIR::Filter<float>, 2>; // [channel]

Coeffs highPass (float f, float fs) noexcept;
Coeffs lowPass (float f, float fs) noexcept;
Coeffs lowShelf (float w0, float dB) noexcept;
Coeffs highShelf (float w0, float dB) noexcept;
Coeffs peak (float w0, float dB) noexcept;

// w0 of a fixed band: the constant 2*pi*f0 divided by fs, unless the band
// would sit above the Nyquist limit.
float bandAngle (float twoPiF0, float f0, float fs) noexcept;

// An order-2 pass-through with coefficient storage for every later design, so
// that redesigning a band on the audio thread never allocates.
void makeSecondOrder (juce::dsp::IIR::Filter<float>&);

// Writes into the coefficient objects the filters already own: no allocation.
void assign (FilterPair&, const Coeffs&) noexcept;

// Running state of one channel of a biquad in transposed direct form II.
struct State
{
    float s1 = 0.0f, s2 = 0.0f;
};
} // namespace BiquadDesigns

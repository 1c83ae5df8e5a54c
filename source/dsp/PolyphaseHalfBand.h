#pragma once

#include <vector>

// Half-band low-pass filters built from two branches of first-order all-pass
// sections in z^-2, H(z) = (A0(z^2) + z^-1 A1(z^2)) / 2, designed from the
// elliptic half-band prototype (Valenzuela and Constantinides). Raising or
// lowering the rate by two through one costs a multiplication per
// coefficient at the lower rate, with no latency.
namespace PolyphaseHalfBand
{
// The fewest coefficients that stop at least attenuationDb from
// (0.5 - transition / 2) of the higher rate on (and pass up to
// transition / 2 below its quarter). Branch 0 takes the coefficients at even
// indices, branch 1 those at odd ones.
std::vector<double> design (double transition, double attenuationDb);

// Stop-band attenuation of a design with numCoefficients, in dB.
double attenuationDb (int numCoefficients, double transition);

// Magnitude at f, relative to the higher rate, for checks.
double magnitude (const std::vector<double>& coefficients, double f);
} // namespace PolyphaseHalfBand

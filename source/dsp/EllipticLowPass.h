#pragma once

#include <vector>

// Elliptic (Cauer) low-pass designs as cascades of biquads, by the bilinear
// transform of the analogue prototype (after Orfanidis' Landen-transformation
// method). Elliptic because it is the shortest recursive filter for a given
// transition band, and recursive because it adds no latency.
namespace EllipticLowPass
{
// b0, b1, b2, a1, a2 with a0 = 1.
struct Section
{
    double b0, b1, b2, a1, a2;
};

struct Targets
{
    double passEdge;     // Hz, ripple at most passRippleDb below it
    double stopEdge;     // Hz, at least stopAttenuationDb above it
    double sampleRate;   // Hz
    double passRippleDb;
    double stopAttenuationDb;
};

// The lowest order that meets the targets; the stop edge moves down to where the
// order lands exactly on the attenuation. DC gain 1 (an even order has its
// ripple below DC, so its DC gain is scaled up to 1, and the passband lies
// between 1 and the ripple above it); the attenuation is counted from 1.
std::vector<Section> design (const Targets&);

// Magnitude of a cascade at f Hz, for checks.
double magnitude (const std::vector<Section>&, double f, double sampleRate);
} // namespace EllipticLowPass

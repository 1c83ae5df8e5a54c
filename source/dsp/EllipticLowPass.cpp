#include "EllipticLowPass.h"

#include <cmath>
#include <complex>

namespace EllipticLowPass
{
namespace
{
using Complex = std::complex<double>;
constexpr double pi = 3.14159265358979323846;

// Descending Landen moduli of k, down to where they no longer matter.
std::vector<double> landen (double k)
{
    std::vector<double> v;
    for (int i = 0; i < 16 && k > 1.0e-16; ++i)
    {
        k = k / (1.0 + std::sqrt (1.0 - k * k));
        k *= k;
        v.push_back (k);
    }
    return v;
}

double completeIntegral (double k)
{
    double K = pi / 2.0;
    for (auto v : landen (k))
        K *= 1.0 + v;
    return K;
}

// From the value of cd or sn at modulus 0 (a cosine or a sine) up through
// the Landen moduli to the value at modulus k.
Complex ascendLanden (Complex w, double k)
{
    const auto v = landen (k);
    for (auto i = v.size(); i-- > 0;)
        w = (1.0 + v[i]) * w / (1.0 + v[i] * w * w);
    return w;
}

// The Jacobi functions cd and sn at u*K(k), u in units of the quarter period.
Complex cde (Complex u, double k) { return ascendLanden (std::cos (u * (pi / 2.0)), k); }
Complex sne (Complex u, double k) { return ascendLanden (std::sin (u * (pi / 2.0)), k); }

// Inverse of sne: u with sn(u*K, k) = w.
Complex asne (Complex w, double k)
{
    const auto v = landen (k);
    double previous = k;
    for (auto vn : v)
    {
        w = w / (1.0 + std::sqrt (1.0 - w * w * previous * previous)) * 2.0 / (1.0 + vn);
        previous = vn;
    }
    return std::asin (w) * (2.0 / pi);
}

// The selectivity k that order n reaches for the ripple ratio k1.
double selectivityFor (int n, double k1)
{
    const double k1p = std::sqrt (1.0 - k1 * k1);
    double product = 1.0;
    for (int i = 1; i <= n / 2; ++i)
        product *= sne ((2.0 * i - 1.0) / n, k1p).real();
    const double kp = std::pow (k1p, n) * std::pow (product, 4.0);
    return std::sqrt (1.0 - kp * kp);
}
} // namespace

std::vector<Section> design (const Targets& targets)
{
    // Prewarped edges of the bilinear transform.
    const double wp = std::tan (pi * targets.passEdge / targets.sampleRate);
    const double ws = std::tan (pi * targets.stopEdge / targets.sampleRate);
    const double ep = std::sqrt (std::pow (10.0, targets.passRippleDb / 10.0) - 1.0);
    // With DC at 1 the passband may rise by the ripple, so the stopband is
    // designed that much lower still.
    const double es = std::sqrt (std::pow (10.0, (targets.stopAttenuationDb + targets.passRippleDb) / 10.0) - 1.0);
    const double k1 = ep / es;
    const double kSpec = wp / ws;

    const double ratio = completeIntegral (kSpec) * completeIntegral (std::sqrt (1.0 - k1 * k1))
                       / (completeIntegral (std::sqrt (1.0 - kSpec * kSpec)) * completeIntegral (k1));
    const int n = std::max (1, (int) std::ceil (ratio - 1.0e-9));
    const double k = selectivityFor (n, k1);

    std::vector<Section> sections;
    const auto addBilinear = [&sections] (double nb2, double nb1, double nb0, double da2, double da1, double da0)
    {
        // H(s) = (nb2 s^2 + nb1 s + nb0) / (da2 s^2 + da1 s + da0), s = (1 - 1/z) / (1 + 1/z).
        const double b0 = nb2 + nb1 + nb0, b1 = 2.0 * (nb0 - nb2), b2 = nb2 - nb1 + nb0;
        const double a0 = da2 + da1 + da0, a1 = 2.0 * (da0 - da2), a2 = da2 - da1 + da0;
        sections.push_back ({ b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 });
    };

    const Complex j (0.0, 1.0);
    const double v0 = (-j * asne (j / ep, k1) / (double) n).real();

    for (int i = 1; i <= n / 2; ++i)
    {
        const double u = (2.0 * i - 1.0) / n;
        const double zero = wp / (k * cde (u, k).real()); // on the imaginary axis
        const Complex pole = wp * j * cde (u - j * v0, k);
        const double z2 = zero * zero, p2 = std::norm (pole);
        // Unity gain at DC: (s^2 + z2) p2 / z2 over s^2 - 2 Re(p) s + p2.
        addBilinear (p2 / z2, 0.0, p2, 1.0, -2.0 * pole.real(), p2);
    }

    if (n % 2 == 1)
    {
        const double p = -(wp * j * sne (j * v0, k)).real(); // the real pole at -p
        addBilinear (0.0, 0.0, p, 0.0, 1.0, p);
    }

    return sections;
}

double magnitude (const std::vector<Section>& sections, double f, double sampleRate)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * f / sampleRate);
    const auto z2 = z1 * z1;
    double m = 1.0;
    for (const auto& s : sections)
        m *= std::abs ((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2));
    return m;
}
} // namespace EllipticLowPass

/*
 * Designs and checks the coefficients of the two-branch all-pass half-band filters.
 * transitionParameters turns a transition width into the prototype's selectivity k and nome q,
 * which the other functions share. design raises the coefficient count until attenuationDb reaches
 * the wanted figure, then derives each coefficient from the two theta series. magnitude evaluates
 * the finished branches at one frequency.
 */
#include "PolyphaseHalfBand.h"

#include <cmath>
#include <complex>

namespace PolyphaseHalfBand
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Selectivity k and nome q of the prototype for a transition width.
void transitionParameters (double transition, double& k, double& q)
{
    k = std::tan ((1.0 - 2.0 * transition) * pi / 4.0);
    k *= k;
    const double root = std::pow (1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - root) / (1.0 + root);
    const double e4 = e * e * e * e;
    // The nome comes from e by a power series in e^4, cut after four terms.
    q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));
}

// The two theta-function series of the all-pass poles.
double numeratorSeries (double q, int order, int c)
{
    double sum = 0.0, term = 0.0, sign = 1.0;
    int i = 0;
    do
    {
        term = std::pow (q, i * (i + 1)) * std::sin ((2 * i + 1) * c * pi / order) * sign;
        sum += term;
        sign = -sign;
        ++i;
    } while (std::abs (term) > 1.0e-100);
    return sum;
}

double denominatorSeries (double q, int order, int c)
{
    double sum = 0.0, term = 0.0, sign = -1.0;
    int i = 1;
    do
    {
        term = std::pow (q, i * i) * std::cos (2 * i * c * pi / order) * sign;
        sum += term;
        sign = -sign;
        ++i;
    } while (std::abs (term) > 1.0e-100);
    return sum;
}
} // namespace

double attenuationDb (int numCoefficients, double transition)
{
    double k, q;
    transitionParameters (transition, k, q);
    // a = 4 q^((2n+1)/2), formed through exp and log; the attenuation is -10 log10 (a / (1 + a)).
    const double a = 4.0 * std::exp ((2 * numCoefficients + 1) * 0.5 * std::log (q));
    return -10.0 * std::log10 (a / (1.0 + a));
}

std::vector<double> design (double transition, double wantedDb)
{
    int n = 1;
    // The count stops at 32: if even 32 coefficients fall short of wantedDb, the 32-coefficient
    // design is returned anyway.
    while (n < 32 && attenuationDb (n, transition) < wantedDb)
        ++n;

    double k, q;
    transitionParameters (transition, k, q);
    const int order = 2 * n + 1;
    std::vector<double> coefficients;
    for (int c = 1; c <= n; ++c)
    {
        const double w = numeratorSeries (q, order, c) * std::pow (q, 0.25) / (denominatorSeries (q, order, c) + 0.5);
        const double w2 = w * w;
        const double x = std::sqrt ((1.0 - w2 * k) * (1.0 - w2 / k)) / (1.0 + w2);
        coefficients.push_back ((1.0 - x) / (1.0 + x));
    }
    return coefficients;
}

double magnitude (const std::vector<double>& coefficients, double f)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * f);
    const auto z2 = z1 * z1;
    std::complex<double> a0 = 1.0, a1 = 1.0;
    for (size_t i = 0; i < coefficients.size(); ++i)
        (i % 2 == 0 ? a0 : a1) *= (coefficients[i] + z2) / (1.0 + coefficients[i] * z2);
    return std::abs (0.5 * (a0 + z1 * a1));
}
} // namespace PolyphaseHalfBand

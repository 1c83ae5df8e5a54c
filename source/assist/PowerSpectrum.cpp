// The analysis' FFT: a power spectrum of Hann-windowed real frames.
#include "PowerSpectrum.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <utility>

namespace
{
constexpr double kPi = 3.14159265358979323846;
}

// The size must be a power of two for the bit reversal and radix-2 stages. The Hann window divides
// by n, not n - 1. twiddles holds each stage's roots for widths 1, 2, 4 … below m, laid end to
// end; split holds e^(-2πik/n) for k = 0..m.
PowerSpectrum::PowerSpectrum (int size)
    : n (size), m (size / 2), re ((size_t) m), im ((size_t) m), window ((size_t) size)
{
    for (int i = 0; i < n; ++i)
        window[(size_t) i] = 0.5 - 0.5 * std::cos (2.0 * kPi * i / n);
    for (int half = 1; half < m; half *= 2)
        for (int k = 0; k < half; ++k)
            twiddles.emplace_back (std::cos (-kPi * k / half), std::sin (-kPi * k / half));
    for (int k = 0; k <= m; ++k)
        split.emplace_back (std::cos (-2.0 * kPi * k / n), std::sin (-2.0 * kPi * k / n));
}

void PowerSpectrum::addPower (const float* frame, std::vector<double>& power)
{
    // Even samples go to re and odd ones to im, each windowed at its own position in the full
    // frame.
    for (int i = 0; i < m; ++i)
    {
        re[(size_t) i] = frame[2 * i] * window[(size_t) (2 * i)];
        im[(size_t) i] = frame[2 * i + 1] * window[(size_t) (2 * i + 1)];
    }
    // In-place bit-reversal: j is i with its bits reversed, built by a carry running down from the
    // top bit; swapping only when i < j moves each pair once.
    for (int i = 1, j = 0; i < m; ++i)
    {
        int bit = m >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
        {
            std::swap (re[(size_t) i], re[(size_t) j]);
            std::swap (im[(size_t) i], im[(size_t) j]);
        }
    }
    size_t t = 0;
    // Butterflies of width 1, 2, 4 …; t is where the current width's twiddles begin (0, 1, 3, 7
    // …).
    for (int half = 1; half < m; t += (size_t) half, half *= 2)
        for (int start = 0; start < m; start += 2 * half)
            for (int k = 0; k < half; ++k)
            {
                const auto w = twiddles[t + (size_t) k];
                const auto a = (size_t) (start + k), b = a + (size_t) half;
                const double xr = re[b] * w.real() - im[b] * w.imag();
                const double xi = re[b] * w.imag() + im[b] * w.real();
                re[b] = re[a] - xr;
                im[b] = im[a] - xi;
                re[a] += xr;
                im[a] += xi;
            }
    // Bin k of the real frame comes from Z[k] and conj(Z[m-k]): their half-sum is the even
    // samples' spectrum and -i/2 times their difference the odd ones'. k % m lets k = m reuse Z[0]
    // for the Nyquist bin.
    for (int k = 0; k <= m; ++k)
    {
        const auto zk = std::complex<double> (re[(size_t) (k % m)], im[(size_t) (k % m)]);
        const auto zc = std::conj (std::complex<double> (re[(size_t) ((m - k) % m)], im[(size_t) ((m - k) % m)]));
        const auto even = 0.5 * (zk + zc), odd = std::complex<double> (0.0, -0.5) * (zk - zc);
        // Added, not assigned, so repeated calls sum frames; power needs at least m + 1 entries.
        power[(size_t) k] += std::norm (even + split[(size_t) k] * odd);
    }
}

// The power of an averaged spectrum between two frequencies, each bin counted
// with the share of its width inside them.
double bandPower (const std::vector<double>& spectrum, double binHz, double lo, double hi)
{
    double sum = 0.0;
    // Bin k spans k ± 0.5 bins, so a partly covered end bin still counts. Example: binHz 10, lo
    // 25, hi 42 gives bins 2 to 5, and the sum is bin 3 plus 0.7 of bin 4.
    const auto first = (size_t) juce::jmax (0.0, std::floor (lo / binHz - 0.5));
    const auto last = juce::jmin (spectrum.size() - 1, (size_t) std::ceil (hi / binHz + 0.5));
    for (size_t k = first; k <= last; ++k)
    {
        const double from = juce::jmax (lo, ((double) k - 0.5) * binHz), to = juce::jmin (hi, ((double) k + 0.5) * binHz);
        if (to > from)
            sum += spectrum[k] * (to - from) / binHz;
    }
    return sum;
}


#include "TruePeak.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using Phase = std::array<float, TruePeakMeter::taps>;
using Phases = std::array<Phase, TruePeakMeter::factor - 1>;

// The interpolator libebur128 uses, so that the two read alike: a 49-tap
// Hann-windowed sinc cut at the input's Nyquist frequency. Tap j belongs to
// phase j % 4; phase 0 is the input sample itself (its other taps are zeros
// of the sinc), so only phases 1 to 3 are filtered, 12 taps each.
Phases makePhases()
{
    constexpr int length = 49;
    constexpr double pi = 3.14159265358979323846;
    Phases phases {};
    for (int p = 1; p < TruePeakMeter::factor; ++p)
        for (int k = 0; k < TruePeakMeter::taps; ++k)
        {
            const int j = k * TruePeakMeter::factor + p;
            const double m = (j - (length - 1) / 2.0) * pi / TruePeakMeter::factor;
            const double hann = 0.5 * (1.0 - std::cos (2.0 * pi * j / (length - 1)));
            phases[(size_t) (p - 1)][(size_t) k] = (float) (std::sin (m) / m * hann);
        }
    return phases;
}

const Phases phases = makePhases();

// The largest of y[0, n), in lanes side by side so that it vectorises
// (a plain running maximum is a reduction the compiler keeps scalar).
float largest (const float* y, int n)
{
    constexpr int lanes = 8;
    float peak[(std::size_t) lanes] = {};
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        for (int l = 0; l < lanes; ++l)
            peak[l] = std::max (peak[l], y[i + l]);
    for (; i < n; ++i)
        peak[0] = std::max (peak[0], y[i]);
    return *std::max_element (peak, peak + lanes);
}
} // namespace

TruePeakMeter::TruePeakMeter (int numChannels)
    : work ((size_t) numChannels, std::vector<float> ((size_t) (history + chunk), 0.0f)),
      largestAt ((size_t) chunk), peaks ((size_t) numChannels, 0.0f)
{
}

void TruePeakMeter::add (const float* const* channels, int numSamples)
{
    for (size_t ch = 0; ch < work.size(); ++ch)
        for (int done = 0; done < numSamples; done += chunk)
            addChunk ((int) ch, channels[ch] + done, std::min (chunk, numSamples - done));
}

void TruePeakMeter::addChunk (int channel, const float* samples, int numSamples)
{
    float* w = work[(size_t) channel].data();
    float* x = w + history;
    std::copy (samples, samples + numSamples, x);

    // y[i]: the largest of |x[i]| (phase 0) and the three interpolated
    // values after it, each sum_k h[k] x[i - k]. One pass, vectorised over i.
    float* y = largestAt.data();
    const auto& h1 = phases[0];
    const auto& h2 = phases[1];
    const auto& h3 = phases[2];
    for (int i = 0; i < numSamples; ++i)
    {
        float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
#pragma GCC unroll 12
        for (int k = 0; k < taps; ++k)
        {
            const float v = x[i - k];
            a1 += h1[(size_t) k] * v;
            a2 += h2[(size_t) k] * v;
            a3 += h3[(size_t) k] * v;
        }
        y[i] = std::max (std::max (std::abs (x[i]), std::abs (a1)), std::max (std::abs (a2), std::abs (a3)));
    }
    const float peak = std::max (peaks[(size_t) channel], largest (y, numSamples));
    peaks[(size_t) channel] = peak;

    // The last `history` samples (with older ones if this chunk was short)
    // move to the front for the next chunk.
    std::copy (w + numSamples, w + numSamples + history, w);
}

double TruePeakMeter::peakDB() const
{
    const float peak = peaks.empty() ? 0.0f : *std::max_element (peaks.begin(), peaks.end());
    return peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -std::numeric_limits<double>::infinity();
}

// The fundamental of a stretch of voice (YIN).
#include "PitchTracker.h"

#include <cmath>

PitchTracker::PitchTracker (const std::vector<float>& low, double rate, double minF0, double maxF0, double dipThreshold)
    : x (low), fs (rate), threshold (dipThreshold),
      minLag ((int) std::floor (rate / maxF0)), maxLag ((int) std::ceil (rate / minF0)),
      window (maxLag), diff ((size_t) maxLag + 2)
{
}

// Centred on sample `centre` of the decimated signal.
PitchTracker::Estimate PitchTracker::at (juce::int64 centre)
{
    const auto start = centre - (window + maxLag) / 2;
    if (start < 0 || start + window + maxLag + 1 >= (juce::int64) x.size())
        return {};

    const float* s = x.data() + start;
    double energy = 0.0;
    for (int j = 0; j < window + maxLag; ++j)
        energy += (double) s[j] * s[j];
    if (energy < 1.0e-12)
        return {};

    // Four running sums, added in a fixed order: the same result on
    // every machine, and four times fewer waits on the adder.
    for (int lag = 1; lag <= maxLag + 1; ++lag)
    {
        double d[4] = {};
        int j = 0;
        for (; j + 4 <= window; j += 4)
            for (int k = 0; k < 4; ++k)
            {
                const double e = (double) s[j + k] - (double) s[j + k + lag];
                d[k] += e * e;
            }
        for (; j < window; ++j)
        {
            const double e = (double) s[j] - (double) s[j + lag];
            d[0] += e * e;
        }
        diff[(size_t) lag] = (d[0] + d[1]) + (d[2] + d[3]);
    }

    // Normalise by the running mean, in place.
    diff[0] = 1.0;
    double running = 0.0;
    for (int lag = 1; lag <= maxLag + 1; ++lag)
    {
        running += diff[(size_t) lag];
        diff[(size_t) lag] = running > 0.0 ? diff[(size_t) lag] * lag / running : 1.0;
    }

    int best = -1;
    for (int lag = juce::jmax (2, minLag); lag <= maxLag; ++lag)
        if (diff[(size_t) lag] < threshold)
        {
            while (lag < maxLag && diff[(size_t) lag + 1] < diff[(size_t) lag])
                ++lag;
            best = lag;
            break;
        }
    if (best < 0)
    {
        best = juce::jmax (2, minLag);
        for (int lag = best + 1; lag <= maxLag; ++lag)
            if (diff[(size_t) lag] < diff[(size_t) best])
                best = lag;
        if (best == maxLag) // still falling at the edge of the range
            return {};
    }

    const double a = diff[(size_t) best - 1], b = diff[(size_t) best], c = diff[(size_t) best + 1];
    const double curvature = a - 2.0 * b + c;
    const double shift = curvature > 0.0 ? juce::jlimit (-0.5, 0.5, 0.5 * (a - c) / curvature) : 0.0;
    return { fs / ((double) best + shift), b };
}

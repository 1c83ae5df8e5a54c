#include "TruePeakLimiter.h"

#include "Float4.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int historyLength = TruePeakLimiter::tapsPerPhase - 1;
// Each interval lies between the 8th and 9th of the 16 samples its taps read,
// so its peak is known 8 samples after its first sample arrives.
constexpr int centreTap = TruePeakLimiter::tapsPerPhase / 2 - 1;

constexpr double attackSeconds = 0.002;
constexpr double holdSeconds = 0.010;
// Samples before a peak interval whose gain is already down, for the few
// neighbours the interpolation of the interval reads.
constexpr int leadSamples = 4;

constexpr double fastReleaseSeconds = 0.040, slowReleaseSeconds = 1.5;
constexpr double limitingShareSeconds = 0.4;
// Closer than this to its target the release lands on it (a step 100 dB
// down), so that after limiting the gain comes back to rest, where a quiet
// chunk skips the detection and the gain computer.
constexpr double releaseLanding = 1.0e-5;

// Room for the reading's residual error (under 0.01 dB up to a quarter of the
// rate) and the rounding of the gain: the threshold sits 0.02 dB under the
// ceiling.
constexpr float thresholdMargin = 0.9977001f;

double kaiser (double x, double beta) // x in [-1, 1]
{
    const double t = 1.0 - x * x;
    if (t <= 0.0)
        return 0.0;
    // Modified Bessel function of the first kind, order 0, by its series.
    auto i0 = [] (double v)
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 40; ++k)
        {
            term *= (v / (2.0 * k)) * (v / (2.0 * k));
            sum += term;
        }
        return sum;
    };
    return i0 (beta * std::sqrt (t)) / i0 (beta);
}
} // namespace

TruePeakLimiter::Timing TruePeakLimiter::timingFor (double rate) noexcept
{
    Timing t {};
    t.attack = std::max (4, (int) std::lround (attackSeconds * rate));
    // Two averages whose cascade spans the attack: L1 + L2 - 1 = attack.
    t.average1 = (t.attack + 1) / 2;
    t.average2 = t.attack + 1 - t.average1;
    t.hold = (int) std::lround (holdSeconds * rate);
    t.latency = centreTap + t.attack + leadSamples;
    return t;
}

int TruePeakLimiter::latencySamplesFor (double rate) noexcept
{
    return timingFor (rate).latency;
}

void TruePeakLimiter::MovingAverage::prepare (int length)
{
    ring.assign ((size_t) length, 0.0);
    reset();
}

void TruePeakLimiter::MovingAverage::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0);
    sum = 0.0;
    position = nonZero = 0;
}

double TruePeakLimiter::MovingAverage::next (double deficit) noexcept
{
    auto& oldest = ring[(size_t) position];
    nonZero += (deficit != 0.0 ? 1 : 0) - (oldest != 0.0 ? 1 : 0);
    sum += deficit - oldest;
    oldest = deficit;
    if (++position == (int) ring.size())
        position = 0;
    if (nonZero == 0)
    {
        sum = 0.0; // no drift survives a window of zeros
        return 0.0;
    }
    return std::max (0.0, sum / (double) ring.size());
}

void TruePeakLimiter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    maxBlock = std::max (1, (int) spec.maximumBlockSize);
    timing = timingFor (sampleRate);
    latency = timing.latency;

    constexpr double beta = 5.5;
    for (int p = 1; p < oversampling; ++p)
    {
        auto& c = phases[(size_t) p - 1];
        double sum = 0.0;
        for (int k = 0; k < tapsPerPhase; ++k)
        {
            const double x = k - centreTap - (double) p / oversampling;
            const double sinc = std::sin (juce::MathConstants<double>::pi * x) / (juce::MathConstants<double>::pi * x);
            const double v = sinc * kaiser (x / (tapsPerPhase / 2), beta);
            c[(size_t) k] = (float) v;
            sum += v;
        }
        for (auto& v : c) // unity gain at DC
            v = (float) (v / sum);
    }
    float largestSum = 0.0f;
    for (const auto& c : phases)
    {
        float sum = 0.0f;
        for (auto v : c)
            sum += std::abs (v);
        largestSum = std::max (largestSum, sum);
    }
    quietFactor = 0.999f / largestSum;

    history.assign ((size_t) numChannels, std::vector<float> ((size_t) (historyLength + maxBlock), 0.0f));
    interpolated.assign ((size_t) ((oversampling - 1) * maxBlock), 0.0f);
    magnitudes.assign ((size_t) (oversampling * maxBlock + 2), 0.0f);
    peaks.assign ((size_t) maxBlock, 0.0f);
    gains.assign ((size_t) maxBlock, 1.0f);

    const int delaySize = juce::nextPowerOfTwo (latency + 1);
    delayLines.assign ((size_t) numChannels, std::vector<float> ((size_t) delaySize, 0.0f));
    delayMask = delaySize - 1;

    const int minimumSize = juce::nextPowerOfTwo (timing.attack + leadSamples + timing.hold + 1);
    minimumIndex.assign ((size_t) minimumSize, 0);
    minimumGain.assign ((size_t) minimumSize, 1.0f);
    minimumMask = minimumSize - 1;

    shareCoefficient = 1.0 / (limitingShareSeconds * sampleRate);
    fastReleaseSamples = fastReleaseSeconds * sampleRate;
    slowReleaseSamples = slowReleaseSeconds * sampleRate;

    average1.prepare (timing.average1);
    average2.prepare (timing.average2);
    reset();
}

void TruePeakLimiter::reset() noexcept
{
    for (auto& h : history)
        std::fill (h.begin(), h.end(), 0.0f);
    for (auto& d : delayLines)
        std::fill (d.begin(), d.end(), 0.0f);
    delayWrite = 0;
    lastMagnitude = 0.0f;
    minimumFront = minimumCount = 0;
    interval = 0;
    released = 1.0;
    limitingShare = 0.0;
    average1.reset();
    average2.reset();
    largestReductionDB = 0.0f;
}

void TruePeakLimiter::process (juce::AudioBuffer<float>& buffer, const Settings& settings) noexcept
{
    const float ceiling = juce::Decibels::decibelsToGain (juce::jlimit (-60.0f, 0.0f, settings.ceilingDB));
    const float threshold = ceiling * thresholdMargin;

    float smallestGain = 1.0f;
    const int total = buffer.getNumSamples();
    for (int start = 0; start < total; start += maxBlock)
    {
        const int n = std::min (maxBlock, total - start);
        processChunk (buffer, start, n, threshold);
        smallestGain = std::min (smallestGain, *std::min_element (gains.begin(), gains.begin() + n));
    }
    largestReductionDB = smallestGain < 1.0f ? -juce::Decibels::gainToDecibels (smallestGain, -200.0f) : 0.0f;
}

void TruePeakLimiter::processChunk (juce::AudioBuffer<float>& buffer, int start, int n, float threshold) noexcept
{
    const bool quiet = detect (buffer, start, n, threshold);
    const bool atRest = released == 1.0 && average1.nonZero == 0 && average2.nonZero == 0
                        && minimumGain[(size_t) minimumFront] == 1.0f;
    if (quiet && atRest)
    {
        // What nextGain would do with a need of 1 throughout: the averages'
        // rings hold zeros wherever they stand.
        std::fill (gains.begin(), gains.begin() + n, 1.0f);
        interval += n;
        minimumFront = 0;
        minimumCount = 1;
        minimumIndex[0] = interval - 1;
        minimumGain[0] = 1.0f;
        limitingShare *= std::pow (1.0 - shareCoefficient, (double) n);
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const float peak = peaks[(size_t) i];
            gains[(size_t) i] = nextGain (peak > threshold ? threshold / peak : 1.0f);
        }
    }

    const int channels = std::min (numChannels, buffer.getNumChannels());
    int write = delayWrite;
    for (int c = 0; c < channels; ++c)
    {
        auto* d = buffer.getWritePointer (c, start);
        auto* line = delayLines[(size_t) c].data();
        write = delayWrite;
        for (int i = 0; i < n; ++i)
        {
            line[write] = d[i];
            // Exactly the delayed sample where the gain is 1.
            d[i] = line[(write - latency) & delayMask] * gains[(size_t) i];
            write = (write + 1) & delayMask;
        }
    }
    delayWrite = (delayWrite + n) & delayMask;
}

bool TruePeakLimiter::detect (juce::AudioBuffer<float>& buffer, int start, int n, float threshold) noexcept
{
    const int channels = std::min (numChannels, buffer.getNumChannels());

    // No interpolated point can exceed the threshold where every sample its
    // taps read stays under threshold / (the largest sum of |coefficients|).
    bool quiet = true;
    for (int c = 0; c < channels; ++c)
    {
        auto* h = history[(size_t) c].data();
        std::copy_n (buffer.getReadPointer (c, start), n, h + historyLength);
        const auto range = juce::FloatVectorOperations::findMinAndMax (h, n + historyLength);
        quiet = quiet && std::max (-range.getStart(), range.getEnd()) <= threshold * quietFactor;
    }
    if (quiet)
    {
        float last = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            auto* h = history[(size_t) c].data();
            const auto& coefficients = phases[oversampling - 2];
            float v = 0.0f;
            for (int k = 0; k < tapsPerPhase; ++k)
                v += coefficients[(size_t) k] * h[n - 1 + k];
            last = std::max (last, std::abs (v));
            std::copy_n (h + n, historyLength, h);
        }
        lastMagnitude = last;
        std::fill (peaks.begin(), peaks.begin() + n, 0.0f);
        return true;
    }

    // magnitudes[0] is the previous chunk's last point; the chunk's 4n points
    // follow; the last entry is the sample that ends the chunk's last
    // interval.
    auto* m = magnitudes.data();
    std::fill (m + 1, m + oversampling * n + 2, 0.0f);
    m[0] = lastMagnitude;

    // The coefficients in every lane, for the interpolation below.
    Float4 taps[oversampling - 1][tapsPerPhase];
    for (int p = 0; p < oversampling - 1; ++p)
        for (int k = 0; k < tapsPerPhase; ++k)
            taps[p][k] = Float4::broadcast (phases[(size_t) p][(size_t) k]);

    for (int c = 0; c < channels; ++c)
    {
        auto* h = history[(size_t) c].data();
        float* out[oversampling - 1] = { interpolated.data(), interpolated.data() + maxBlock,
                                         interpolated.data() + 2 * maxBlock };

        // Four intervals at a time, each tap's samples loaded once for the
        // three phases; every point sums its taps in tap order, so the result
        // is that of one tap after another, bit for bit.
        int at = 0;
        for (; at + 4 <= n; at += 4)
        {
            const auto first = Float4::load (h + at);
            Float4 a0 = first * taps[0][0], a1 = first * taps[1][0], a2 = first * taps[2][0];
            for (int k = 1; k < tapsPerPhase; ++k)
            {
                const auto x = Float4::load (h + at + k);
                a0 = a0 + x * taps[0][k];
                a1 = a1 + x * taps[1][k];
                a2 = a2 + x * taps[2][k];
            }
            a0.store (out[0] + at);
            a1.store (out[1] + at);
            a2.store (out[2] + at);
        }
        for (; at < n; ++at)
            for (int p = 0; p < oversampling - 1; ++p)
            {
                const auto& coefficients = phases[(size_t) p];
                float v = h[at] * coefficients[0];
                for (int k = 1; k < tapsPerPhase; ++k)
                    v = v + h[at + k] * coefficients[(size_t) k];
                out[p][at] = v;
            }

        const auto* i1 = interpolated.data();
        const auto* i2 = i1 + maxBlock;
        const auto* i3 = i2 + maxBlock;
        for (int i = 0; i < n; ++i)
        {
            auto* point = m + 1 + oversampling * i;
            point[0] = std::max (point[0], std::abs (h[i + centreTap]));
            point[1] = std::max (point[1], std::abs (i1[i]));
            point[2] = std::max (point[2], std::abs (i2[i]));
            point[3] = std::max (point[3], std::abs (i3[i]));
        }
        auto& end = m[oversampling * n + 1];
        end = std::max (end, std::abs (h[n + centreTap]));

        std::copy_n (h + n, historyLength, h);
    }
    lastMagnitude = m[oversampling * n];

    // Each local maximum refined by its parabola: the vertex lies within half
    // a point of it and rises above it by at most an eighth of the drop to
    // its neighbours.
    for (int i = 0; i < n; ++i)
    {
        float peak = 0.0f;
        for (int k = 1 + oversampling * i; k <= oversampling * (i + 1); ++k)
        {
            const float left = m[k - 1], centre = m[k], right = m[k + 1];
            float value = centre;
            const float curvature = 2.0f * centre - left - right;
            if (centre >= left && centre >= right && curvature > 0.0f)
                value += (right - left) * (right - left) / (8.0f * curvature);
            peak = std::max (peak, value);
        }
        peaks[(size_t) i] = peak;
    }
    return false;
}

float TruePeakLimiter::nextGain (float needed) noexcept
{
    // Sliding minimum over the look-ahead, the lead and the hold.
    while (minimumCount > 0 && minimumGain[(size_t) ((minimumFront + minimumCount - 1) & minimumMask)] >= needed)
        --minimumCount;
    const int back = (minimumFront + minimumCount) & minimumMask;
    minimumIndex[(size_t) back] = interval;
    minimumGain[(size_t) back] = needed;
    ++minimumCount;
    const std::int64_t oldest = interval - (timing.attack + leadSamples + timing.hold) + 1;
    while (minimumIndex[(size_t) minimumFront] < oldest)
    {
        minimumFront = (minimumFront + 1) & minimumMask;
        --minimumCount;
    }
    ++interval;
    const double held = minimumGain[(size_t) minimumFront];

    // The longer limiting has gone on, the slower the release.
    limitingShare += ((held < 1.0 ? 1.0 : 0.0) - limitingShare) * shareCoefficient;
    if (held <= released)
    {
        released = held;
    }
    else
    {
        const double share = limitingShare;
        const double samples = fastReleaseSamples + share * share * (slowReleaseSamples - fastReleaseSamples);
        released += (held - released) / samples;
        if (held - released < releaseLanding)
            released = held;
    }

    return (float) (1.0 - average2.next (average1.next (1.0 - released)));
}

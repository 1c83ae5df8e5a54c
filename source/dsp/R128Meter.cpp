#include "R128Meter.h"

#include <algorithm>
#include <cmath>

namespace
{
// The K-weighting's two stages from BS.1770-4's analogue prototypes (a high
// shelf of +4 dB around 1.7 kHz for the head, and the RLB high-pass at 38 Hz),
// digitised with the bilinear transform pre-warped at each stage's own
// frequency; at 48 kHz they give the standard's published coefficients, and
// from 44.1 to 192 kHz the same response within 0.006 dB up to 15 kHz.
constexpr double shelfFrequency = 1681.974450955533, shelfGainDB = 3.999843853973347, shelfQ = 0.7071752369554196;
constexpr double highPassFrequency = 38.13547087602444, highPassQ = 0.5003270373238773;
} // namespace

double R128Meter::loudnessOf (double energy) noexcept
{
    return energy > 0.0 ? -0.691 + 10.0 * std::log10 (energy) : (double) noReading;
}

void R128Meter::prepare (double sampleRate)
{
    const double pi = juce::MathConstants<double>::pi;

    {
        const double K = std::tan (pi * shelfFrequency / sampleRate);
        const double Vh = std::pow (10.0, shelfGainDB / 20.0);
        const double Vb = std::pow (Vh, 0.4996667741545416);
        const double a0 = 1.0 + K / shelfQ + K * K;
        shelf = { (Vh + Vb * K / shelfQ + K * K) / a0, 2.0 * (K * K - Vh) / a0, (Vh - Vb * K / shelfQ + K * K) / a0,
                  2.0 * (K * K - 1.0) / a0, (1.0 - K / shelfQ + K * K) / a0 };
    }
    {
        // The published 48 kHz high-pass has numerator (1, -2, 1), a gain of
        // 1 + K48/Q + K48^2 (+0.04 dB) over the unit high-pass: kept at every
        // rate, so that the response is the standard's wherever it runs.
        auto kOf = [pi] (double rate) { return std::tan (pi * highPassFrequency / rate); };
        const double K48 = kOf (48000.0), K = kOf (sampleRate);
        const double a0 = 1.0 + K / highPassQ + K * K;
        const double g = (1.0 + K48 / highPassQ + K48 * K48) / a0;
        highPass = { g, -2.0 * g, g, 2.0 * (K * K - 1.0) / a0, (1.0 - K / highPassQ + K * K) / a0 };
    }

    stepLength = juce::jmax (1, (int) std::lround (sampleRate / 10.0));
    bins.assign ((size_t) numBins, Bin {});
    reset();
}

void R128Meter::reset() noexcept
{
    clearWindows();
    resetIntegrated();
}

void R128Meter::pause() noexcept
{
    clearWindows();
}

void R128Meter::clearWindows() noexcept
{
    state = {};
    steps = {};
    stepEnergy = 0.0;
    stepPosition = 0;
    newestStep = 0;
    // A gating block holds measured audio only.
    stepsSinceIntegratedReset = 0;
    momentary = shortTerm = noReading;
}

void R128Meter::resetIntegrated() noexcept
{
    std::fill (bins.begin(), bins.end(), Bin {});
    gatedEnergy = 0.0;
    gatedBlocks = 0;
    // The step under way began before the reset: the first block counted is
    // the first that lies wholly after it.
    stepsSinceIntegratedReset = stepPosition > 0 ? -1 : 0;
    integrated = noReading;
}

bool R128Meter::process (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (stepLength <= 0)
        return false;

    const int numChannels = juce::jmin (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();
    if (numChannels == 0)
        return false;
    bool stepped = false;

    for (int start = 0; start < numSamples;)
    {
        const int n = juce::jmin (numSamples - start, stepLength - stepPosition);

        // Both channels in one pass: their filters' recursions are
        // independent, so the processor overlaps them.
        const float* x0 = buffer.getReadPointer (0, start);
        const float* x1 = numChannels > 1 ? buffer.getReadPointer (1, start) : nullptr;
        auto [s1, s2, t1, t2] = state[0];
        auto [r1, r2, q1, q2] = state[1];
        double sum = 0.0, sum1 = 0.0;

        auto weigh = [this] (double in, double& a1, double& a2, double& c1, double& c2)
        {
            const double u = shelf.b0 * in + a1;
            a1 = shelf.b1 * in - shelf.a1 * u + a2;
            a2 = shelf.b2 * in - shelf.a2 * u;
            const double y = highPass.b0 * u + c1;
            c1 = highPass.b1 * u - highPass.a1 * y + c2;
            c2 = highPass.b2 * u - highPass.a2 * y;
            return y;
        };

        if (x1 != nullptr)
        {
            for (int i = 0; i < n; ++i)
            {
                const double y0 = weigh ((double) x0[i], s1, s2, t1, t2);
                const double y1 = weigh ((double) x1[i], r1, r2, q1, q2);
                sum += y0 * y0;
                sum1 += y1 * y1;
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                const double y0 = weigh ((double) x0[i], s1, s2, t1, t2);
                sum += y0 * y0;
            }
        }

        state[0] = { s1, s2, t1, t2 };
        state[1] = { r1, r2, q1, q2 };
        stepEnergy += sum + sum1;

        // A NaN or infinity would stay in the filters and the windows for ever.
        if (! std::isfinite (stepEnergy))
        {
            state = {};
            stepEnergy = 0.0;
        }

        start += n;
        stepPosition += n;
        if (stepPosition == stepLength)
        {
            endStep();
            stepped = true;
        }
    }

    return stepped;
}

void R128Meter::endStep() noexcept
{
    newestStep = (newestStep + 1) % shortTermSteps;
    steps[(size_t) newestStep] = stepEnergy;
    stepEnergy = 0.0;
    stepPosition = 0;

    double lastFour = 0.0, all = 0.0;
    for (int k = 0; k < shortTermSteps; ++k)
    {
        const double e = steps[(size_t) ((newestStep - k + shortTermSteps) % shortTermSteps)];
        all += e;
        if (k < momentarySteps)
            lastFour += e;
    }

    const double blockEnergy = lastFour / (momentarySteps * (double) stepLength);
    momentary = (float) loudnessOf (blockEnergy);
    shortTerm = (float) loudnessOf (all / (shortTermSteps * (double) stepLength));

    stepsSinceIntegratedReset = juce::jmin (stepsSinceIntegratedReset + 1, momentarySteps);
    if (stepsSinceIntegratedReset == momentarySteps)
    {
        addGatingBlock (blockEnergy);
        updateIntegrated();
    }
}

void R128Meter::addGatingBlock (double energy) noexcept
{
    const double loudness = loudnessOf (energy);
    if (! (loudness > lowestBin)) // the absolute gate
        return;

    const int index = juce::jlimit (0, numBins - 1, (int) std::floor ((loudness - lowestBin) * binsPerLU));
    bins[(size_t) index].energy += energy;
    ++bins[(size_t) index].count;
    gatedEnergy += energy;
    ++gatedBlocks;
}

void R128Meter::updateIntegrated() noexcept
{
    if (gatedBlocks == 0)
    {
        integrated = noReading;
        return;
    }

    // The relative gate, 10 LU under the mean of the blocks above the absolute one.
    const double mean = gatedEnergy / (double) gatedBlocks;
    const double threshold = 0.1 * mean;
    const int thresholdBin = (int) std::floor ((loudnessOf (threshold) - lowestBin) * binsPerLU);

    double energy = 0.0;
    std::uint64_t count = 0;
    for (int i = juce::jmax (thresholdBin, 0); i < numBins; ++i)
    {
        const auto& bin = bins[(size_t) i];
        if (bin.count == 0)
            continue;

        // The bin the gate falls in goes as its blocks' mean does.
        if (i == thresholdBin && ! (bin.energy / (double) bin.count > threshold))
            continue;

        energy += bin.energy;
        count += bin.count;
    }

    integrated = count > 0 ? (float) loudnessOf (energy / (double) count) : noReading;
}

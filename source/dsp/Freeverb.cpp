#include "Freeverb.h"

#include "Float4.h"

#include <algorithm>

namespace
{
// The framework's guard against denormals (a no-op where the CPU has none to
// fear), applied where the framework's reverb applies it.
template <typename T>
T undenormalised (T x) noexcept
{
    JUCE_UNDENORMALISE (x);
    return x;
}

constexpr double smoothTime = 0.01;

void resetSmoothing (juce::SmoothedValue<float>& v, double sampleRate) { v.reset (sampleRate, smoothTime); }

// The next n values of a smoothed level, one per sample.
void nextValues (juce::SmoothedValue<float>& v, float* out, int n) noexcept
{
    if (! v.isSmoothing())
        std::fill (out, out + n, v.getTargetValue());
    else
        for (int i = 0; i < n; ++i)
            out[i] = v.getNextValue();
}

// An all-pass over a run no longer than its delay: each sample reads what was
// written a delay ago, never what this run writes.
void runAllPass (float* __restrict line, float* __restrict io, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float buffered = line[i];
        line[i] = undenormalised (io[i] + buffered * 0.5f);
        io[i] = buffered - io[i];
    }
}
} // namespace

Freeverb::Freeverb()
{
    setParameters (Parameters());
    for (auto* v : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        resetSmoothing (*v, 44100.0);
}

void Freeverb::setParameters (const Parameters& newParams)
{
    const float wetScaleFactor = 3.0f;
    const float dryScaleFactor = 2.0f;

    const float wet = newParams.wetLevel * wetScaleFactor;
    dryGain.setTargetValue (newParams.dryLevel * dryScaleFactor);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParams.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParams.width));

    const bool frozen = newParams.freezeMode >= 0.5f;
    gain = frozen ? 0.0f : 0.015f;
    parameters = newParams;
    updateDamping();
}

void Freeverb::updateDamping() noexcept
{
    const float roomScaleFactor = 0.28f;
    const float roomOffset = 0.7f;
    const float dampScaleFactor = 0.4f;

    if (parameters.freezeMode >= 0.5f)
    {
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
    }
    else
    {
        damping.setTargetValue (parameters.damping * dampScaleFactor);
        feedback.setTargetValue (parameters.roomSize * roomScaleFactor + roomOffset);
    }
}

void Freeverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    setSampleRate (spec.sampleRate);
}

void Freeverb::setSampleRate (double sampleRate)
{
    jassert (sampleRate > 0);

    // Freeverb's tunings at 44.1 kHz; the right channel's lines are longer.
    static constexpr short combTunings[numCombs] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    static constexpr short allPassTunings[numAllPasses] = { 556, 441, 341, 225 };
    const int stereoSpread = 23;
    const int intSampleRate = (int) sampleRate;
    auto length = [intSampleRate] (int tuning) { return juce::jmax (1, (intSampleRate * tuning) / 44100); };

    size_t total = 0;
    for (int c = 0; c < numChannels; ++c)
    {
        for (int k = 0; k < numCombs; ++k)
            total += (size_t) (combs[(size_t) (c * numCombs + k)].size = length (combTunings[k] + c * stereoSpread));
        for (int k = 0; k < numAllPasses; ++k)
            total += (size_t) (allPasses[(size_t) (c * numAllPasses + k)].size = length (allPassTunings[k] + c * stereoSpread));
    }

    storage.assign (total, 0.0f);
    float* next = storage.data();
    for (auto* lines : { combs.data(), allPasses.data() })
    {
        const size_t count = lines == combs.data() ? combs.size() : allPasses.size();
        for (size_t i = 0; i < count; ++i)
        {
            lines[i].data = next;
            next += lines[i].size;
        }
    }

    reset();
    for (auto* v : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        resetSmoothing (*v, sampleRate);
}

void Freeverb::reset() noexcept
{
    // Lines of silence read the same from any position, so starting them over
    // at 0 changes nothing.
    std::fill (storage.begin(), storage.end(), 0.0f);
    for (auto& line : combs)
        line.pos = 0;
    for (auto& line : allPasses)
        line.pos = 0;
    combDamped.fill (0.0f);
}

void Freeverb::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    if (context.isBypassed)
        return;

    const int numSamples = (int) block.getNumSamples();
    if (block.getNumChannels() == 1)
        processMono (block.getChannelPointer (0), numSamples);
    else if (block.getNumChannels() == 2)
        processStereo (block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
    else
        jassertfalse;
}

void Freeverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    if (storage.empty())
        return;

    for (int done = 0; done < numSamples;)
    {
        const int n = runLength (numSamples - done, numLanes);
        float* channels[] = { left + done, right + done };
        processRun<2> (channels, n);
        done += n;
    }
}

void Freeverb::processMono (float* samples, int numSamples) noexcept
{
    if (storage.empty())
        return;

    for (int done = 0; done < numSamples;)
    {
        const int n = runLength (numSamples - done, numCombs);
        float* channels[] = { samples + done };
        processRun<1> (channels, n);
        done += n;
    }
}

// A run ends where any comb in use wraps, so that each comb's part of it is
// one stretch of its line.
int Freeverb::runLength (int samplesLeft, int combsUsed) const noexcept
{
    int n = juce::jmin (samplesLeft, maxRun);
    for (int k = 0; k < combsUsed; ++k)
        n = juce::jmin (n, combs[(size_t) k].size - combs[(size_t) k].pos);
    return n;
}

template <int channelsUsed>
void Freeverb::processRun (float* const* channels, int n) noexcept
{
    alignas (16) float sum[(size_t) channelsUsed][maxRun];
    runCombs<channelsUsed> (channels, sum, n);

    for (int c = 0; c < channelsUsed; ++c)
        runAllPasses (c, sum[c], n);

    alignas (16) float dry[maxRun], wet1[maxRun];
    nextValues (dryGain, dry, n);
    nextValues (wetGain1, wet1, n);

    if constexpr (channelsUsed == 2)
    {
        alignas (16) float wet2[maxRun];
        nextValues (wetGain2, wet2, n);
        float* __restrict left = channels[0];
        float* __restrict right = channels[1];
        for (int i = 0; i < n; ++i)
        {
            const float outL = sum[0][i], outR = sum[1][i];
            left[i] = outL * wet1[i] + outR * wet2[i] + left[i] * dry[i];
            right[i] = outR * wet1[i] + outL * wet2[i] + right[i] * dry[i];
        }
    }
    else
    {
        // The framework's mono path leaves the second wet level where it is.
        float* __restrict samples = channels[0];
        for (int i = 0; i < n; ++i)
            samples[i] = sum[0][i] * wet1[i] + samples[i] * dry[i];
    }
}

template <int channelsUsed>
void Freeverb::runCombs (const float* const* channels, float (*sum)[maxRun], int n) noexcept
{
    constexpr int lanes = numCombs * channelsUsed;

    alignas (16) float input[maxRun], damp[maxRun], undamped[maxRun], feedbackLevel[maxRun];
    for (int i = 0; i < n; ++i)
        input[i] = (channelsUsed == 2 ? channels[0][i] + channels[channelsUsed - 1][i] : channels[0][i]) * gain;
    nextValues (damping, damp, n);
    nextValues (feedback, feedbackLevel, n);
    for (int i = 0; i < n; ++i)
        undamped[i] = 1.0f - damp[i];

    float* line[(size_t) lanes];
    for (int k = 0; k < lanes; ++k)
        line[k] = combs[(size_t) k].data + combs[(size_t) k].pos;

    // Four samples at a time: what four combs wrote a delay ago (their
    // output) is summed per channel in the framework's order, then turned so
    // that each sample's four combs lie side by side for their damping
    // filters and feedback, and turned back to be written.
    int t = 0;
    for (; t + 4 <= n; t += 4)
    {
        Float4 d[4], u[4], f[4], in[4];
        for (int s = 0; s < 4; ++s)
        {
            d[s] = Float4::broadcast (damp[t + s]);
            u[s] = Float4::broadcast (undamped[t + s]);
            f[s] = Float4::broadcast (feedbackLevel[t + s]);
            in[s] = Float4::broadcast (input[t + s]);
        }

        for (int c = 0; c < channelsUsed; ++c)
        {
            Float4 total = Float4::zero();
            for (int g = c * numCombs / 4; g < (c + 1) * numCombs / 4; ++g)
            {
                Float4 r[4];
                for (int j = 0; j < 4; ++j)
                {
                    r[j] = Float4::load (line[4 * g + j] + t);
                    total = total + r[j];
                }
                Float4::transpose (r[0], r[1], r[2], r[3]);

                Float4 last = Float4::load (combDamped.data() + 4 * g);
                for (int s = 0; s < 4; ++s)
                {
                    last = undenormalised (r[s] * u[s] + last * d[s]);
                    r[s] = undenormalised (in[s] + last * f[s]);
                }
                last.store (combDamped.data() + 4 * g);

                Float4::transpose (r[0], r[1], r[2], r[3]);
                for (int j = 0; j < 4; ++j)
                    r[j].store (line[4 * g + j] + t);
            }
            total.store (sum[c] + t);
        }
    }

    // The run's last few samples one at a time, with the same arithmetic.
    for (; t < n; ++t)
    {
        for (int c = 0; c < channelsUsed; ++c)
        {
            float total = 0.0f;
            for (int k = c * numCombs; k < (c + 1) * numCombs; ++k)
            {
                const float out = line[k][t];
                total += out;
                const float last = undenormalised (out * undamped[t] + combDamped[(size_t) k] * damp[t]);
                combDamped[(size_t) k] = last;
                line[k][t] = undenormalised (input[t] + last * feedbackLevel[t]);
            }
            sum[c][t] = total;
        }
    }

    for (int k = 0; k < lanes; ++k)
    {
        auto& comb = combs[(size_t) k];
        comb.pos += n;
        if (comb.pos == comb.size)
            comb.pos = 0;
    }
}

// The channel's all-passes in series, each over the whole run in stretches
// that end where its line wraps.
void Freeverb::runAllPasses (int channel, float* io, int n) noexcept
{
    for (int a = 0; a < numAllPasses; ++a)
    {
        auto& allPass = allPasses[(size_t) (channel * numAllPasses + a)];
        for (int done = 0; done < n;)
        {
            const int m = juce::jmin (n - done, allPass.size - allPass.pos);
            runAllPass (allPass.data + allPass.pos, io + done, m);
            done += m;
            allPass.pos += m;
            if (allPass.pos == allPass.size)
                allPass.pos = 0;
        }
    }
}

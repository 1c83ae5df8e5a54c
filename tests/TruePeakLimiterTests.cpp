// The true-peak limiter measured from its output: the peak between samples by
// a band-limited 16x reconstruction written here (not the limiter's own
// detector), distortion by removing the fitted fundamental, the delay by
// cross-correlation, and the bit-exact pass-through below the ceiling.
#include <gtest/gtest.h>

#include "SyntheticVoice.h"
#include "TestHelpers.h"
#include "dsp/TruePeakLimiter.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// The largest magnitude of the band-limited signal through the samples
// [start, start + n) of every channel, at 16 points per sample: a Kaiser-
// windowed sinc over 64 samples (flat within 10^-5 up to 0.45 of the rate).
// Samples outside the buffer count as silence.
double truePeak (const juce::AudioBuffer<float>& b, int start = 0, int n = -1)
{
    constexpr int factor = 16, half = 32;
    constexpr double beta = 9.0;
    if (n < 0)
        n = b.getNumSamples() - start;

    auto i0 = [] (double v)
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 60; ++k)
        {
            term *= (v / (2.0 * k)) * (v / (2.0 * k));
            sum += term;
        }
        return sum;
    };
    std::vector<std::vector<double>> taps (factor, std::vector<double> (2 * half));
    for (int f = 1; f < factor; ++f)
        for (int k = 0; k < 2 * half; ++k)
        {
            const double d = k - (half - 1) - (double) f / factor; // tap's distance from the point
            const double w = 1.0 - (d / half) * (d / half);
            taps[(size_t) f][(size_t) k] = std::sin (pi * d) / (pi * d) * (w > 0 ? i0 (beta * std::sqrt (w)) / i0 (beta) : 0.0);
        }

    double peak = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
    {
        const float* x = b.getReadPointer (ch);
        const int total = b.getNumSamples();
        for (int i = start; i < start + n; ++i)
        {
            peak = std::max (peak, (double) std::abs (x[i]));
            for (int f = 1; f < factor; ++f)
            {
                double v = 0.0;
                for (int k = 0; k < 2 * half; ++k)
                {
                    const int j = i - (half - 1) + k;
                    if (j >= 0 && j < total)
                        v += taps[(size_t) f][(size_t) k] * x[j];
                }
                peak = std::max (peak, std::abs (v));
            }
        }
    }
    return peak;
}

double samplePeak (const juce::AudioBuffer<float>& b, int start, int n)
{
    double peak = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        peak = std::max (peak, (double) b.getMagnitude (ch, start, n));
    return peak;
}

// Distortion plus noise against the fundamental, in dB: the residual after
// removing the least-squares fit of a sine and cosine at freq and a constant.
double thdPlusNoiseDB (const float* x, int start, int n, double freq, double sampleRate)
{
    double s[3][3] = {}, r[3] = {};
    for (int i = start; i < start + n; ++i)
    {
        const double w = 2.0 * pi * freq * i / sampleRate;
        const double basis[3] = { std::sin (w), std::cos (w), 1.0 };
        for (int a = 0; a < 3; ++a)
        {
            r[a] += basis[a] * x[i];
            for (int b = 0; b < 3; ++b)
                s[a][b] += basis[a] * basis[b];
        }
    }
    // Gaussian elimination on the 3x3 normal equations.
    for (int p = 0; p < 3; ++p)
        for (int q = p + 1; q < 3; ++q)
        {
            const double f = s[q][p] / s[p][p];
            for (int c = p; c < 3; ++c)
                s[q][c] -= f * s[p][c];
            r[q] -= f * r[p];
        }
    double coef[3];
    for (int p = 2; p >= 0; --p)
    {
        double v = r[p];
        for (int c = p + 1; c < 3; ++c)
            v -= s[p][c] * coef[c];
        coef[p] = v / s[p][p];
    }
    double fundamental = 0.0, residual = 0.0;
    for (int i = start; i < start + n; ++i)
    {
        const double w = 2.0 * pi * freq * i / sampleRate;
        const double f = coef[0] * std::sin (w) + coef[1] * std::cos (w);
        fundamental += f * f;
        residual += (x[i] - f - coef[2]) * (x[i] - f - coef[2]);
    }
    return 10.0 * std::log10 (residual / fundamental);
}

struct Limited
{
    TruePeakLimiter limiter;
    juce::AudioBuffer<float> output;
};

// The audio and 20 ms of silence through a freshly prepared limiter in blocks
// of varying size (1 to the prepared maximum, the same sequence every time).
// The output is as long: the silence carries the delayed end of the input
// out, so that what the truncation of the input makes between the samples
// is part of the output measured.
void limit (Limited& run, const juce::AudioBuffer<float>& input, double sampleRate, float ceilingDB, int maxBlock = 512)
{
    run.limiter.prepare ({ sampleRate, (juce::uint32) maxBlock, (juce::uint32) input.getNumChannels() });
    run.output.setSize (input.getNumChannels(), input.getNumSamples() + (int) (0.02 * sampleRate));
    run.output.clear();
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        run.output.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());
    std::mt19937 rng (7);
    std::uniform_int_distribution<int> size (1, maxBlock);
    for (int pos = 0; pos < run.output.getNumSamples();)
    {
        const int n = std::min (run.output.getNumSamples() - pos, pos < 4 * maxBlock ? size (rng) : maxBlock);
        juce::AudioBuffer<float> block (run.output.getArrayOfWritePointers(), run.output.getNumChannels(), pos, n);
        run.limiter.process (block, { ceilingDB });
        pos += n;
    }
}

float fromDB (double db) { return (float) std::pow (10.0, db / 20.0); }

struct Case
{
    double sampleRate;
    float ceilingDB;
};
} // namespace

// A tone at a quarter of the rate whose crests fall between the samples: at
// 45 degrees halfway (its samples at 0.707 of its true peak), at 56.25 degrees
// 3/8 of the way, between the points a plain 4x reading takes (0.17 dB low
// there). Driven 6 dB over the ceiling, the output's true peak stays at or
// under the ceiling and its samples 3 dB (1.6 dB) under: a limiter watching
// only the samples would stop them at the ceiling and leave the true peak
// 3.01 dB (1.6 dB) over it.
TEST (TruePeakLimiter, HoldsTheTruePeakBetweenSamples)
{
    struct Tone
    {
        double sampleRate;
        float ceilingDB;
        double phaseDegrees;
    };
    for (const auto& c : { Tone { 44100.0, -1.0f, 45.0 }, Tone { 48000.0, -6.0f, 45.0 }, Tone { 96000.0, 0.0f, 45.0 },
                           Tone { 48000.0, -12.0f, 45.0 }, Tone { 44100.0, -1.0f, 56.25 }, Tone { 96000.0, -3.0f, 56.25 } })
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, ceiling " << c.ceilingDB << ", phase " << c.phaseDegrees);
        const int n = (int) (0.4 * c.sampleRate);
        const float amplitude = fromDB (c.ceilingDB + 6.0);
        const double phase = c.phaseDegrees * pi / 180.0;
        juce::AudioBuffer<float> input (2, n);
        for (int i = 0; i < n; ++i)
        {
            const float v = amplitude * (float) std::sin (pi / 2.0 * i + phase);
            input.setSample (0, i, v);
            input.setSample (1, i, -v);
        }
        const double samplesUnderDB = test::dB (std::max (std::sin (phase), std::cos (phase)));
        ASSERT_NEAR (test::dB (samplePeak (input, 0, n) / amplitude), samplesUnderDB, 0.01);

        Limited run;
        limit (run, input, c.sampleRate, c.ceilingDB);
        const double peakDB = test::dB (truePeak (run.output));
        EXPECT_LE (peakDB, c.ceilingDB) << "true peak over the ceiling";

        // Settled: the true peak at the ceiling, the samples under it.
        const int settled = n / 2;
        EXPECT_GE (test::dB (truePeak (run.output, settled, n - settled)), c.ceilingDB - 0.1);
        EXPECT_NEAR (test::dB (samplePeak (run.output, settled, n - settled)), c.ceilingDB + samplesUnderDB, 0.1);
        std::printf ("[ figures  ] %.0f Hz, %.2f deg: true peak %.4f dB from the ceiling\n", c.sampleRate, c.phaseDegrees,
                     peakDB - c.ceilingDB);
    }

    // A lone click 6 dB over the ceiling (its true peak is the sample): the
    // gain is down before it arrives.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        juce::AudioBuffer<float> click (1, (int) (0.05 * rate));
        click.clear();
        click.setSample (0, click.getNumSamples() / 2, fromDB (-1.0 + 6.0));
        Limited run;
        limit (run, click, rate, -1.0f);
        EXPECT_LE (test::dB (truePeak (run.output)), -1.0) << rate << " Hz";
    }
}

// A steady 1 kHz sine 6 dB over the ceiling settles with its peak at the
// ceiling and a constant gain (distortion plus noise far down); the right
// channel, a quarter of the left, gets the same gain. White noise 6 dB over
// the ceiling comes out delayed by exactly the latency reported.
TEST (TruePeakLimiter, SteadySineAtTheCeilingAndTheLatencyReported)
{
    for (const auto& c : { Case { 44100.0, -1.0f }, Case { 48000.0, -3.0f }, Case { 96000.0, -1.0f } })
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, ceiling " << c.ceilingDB);
        const int n = (int) (1.0 * c.sampleRate);
        juce::AudioBuffer<float> input (2, n);
        for (int i = 0; i < n; ++i)
        {
            const float v = fromDB (c.ceilingDB + 6.0) * (float) std::sin (2.0 * pi * 1000.0 * i / c.sampleRate);
            input.setSample (0, i, v);
            input.setSample (1, i, 0.25f * v);
        }

        Limited run;
        limit (run, input, c.sampleRate, c.ceilingDB);
        const double peakDB = test::dB (truePeak (run.output));
        EXPECT_LE (peakDB, c.ceilingDB);

        const int settled = n / 2, length = n - settled;
        EXPECT_NEAR (test::dB (truePeak (run.output, settled, length)), c.ceilingDB, 0.1);
        const double thdN = thdPlusNoiseDB (run.output.getReadPointer (0), settled, length, 1000.0, c.sampleRate);
        EXPECT_LE (thdN, -50.0);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (run.output.getSample (1, i), 0.25f * run.output.getSample (0, i)) << "channels not linked at " << i;

        const int latency = run.limiter.getLatencySamples();
        EXPECT_LE (latency, (int) (0.005 * c.sampleRate)) << "look-ahead over 5 ms";
        auto noise = test::noise (2, n, fromDB (c.ceilingDB + 6.0), 3);
        limit (run, noise, c.sampleRate, c.ceilingDB);
        EXPECT_GT (run.limiter.getLargestReductionDB(), 1.0f) << "the noise was not limited";
        int bestLag = -1;
        double best = 0.0;
        for (int lag = 0; lag <= (int) (0.01 * c.sampleRate); ++lag)
        {
            double sum = 0.0;
            for (int i = lag; i < n; ++i)
                sum += (double) run.output.getSample (0, i) * noise.getSample (0, i - lag);
            if (sum > best)
                best = sum, bestLag = lag;
        }
        EXPECT_EQ (bestLag, latency);
        std::printf ("[ figures  ] %.0f Hz: 1 kHz true peak %.4f dB from the ceiling, THD+N %.1f dB, latency %d samples (%.2f ms)\n",
                     c.sampleRate, peakDB - c.ceilingDB, thdN, latency, 1000.0 * latency / c.sampleRate);
    }
}

// A voice whose peaks stay under the ceiling comes out as it went in, delayed
// by the latency, bit for bit; so does one that follows a burst far over the
// ceiling, once the gain has come back (the gain lands on exactly 1).
TEST (TruePeakLimiter, UnderTheCeilingTheOutputIsTheDelayedInput)
{
    for (const auto& c : { Case { 44100.0, -1.0f }, Case { 48000.0, -1.0f }, Case { 96000.0, -3.0f } })
    {
        for (const bool burstFirst : { false, true })
            for (const int channels : { 1, 2 })
            {
                SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, " << channels << " channels, burst " << burstFirst);
                test::SyntheticVoice voice;
                voice.sampleRate = c.sampleRate;
                voice.seconds = 4.0;
                voice.channels = channels;
                auto speech = voice.make().audio;
                speech.applyGain (0.5f);
                ASSERT_LE (test::dB (truePeak (speech)), c.ceilingDB - 1.0) << "the voice itself reaches the ceiling";

                // Optionally 0.3 s of noise 12 dB over the ceiling, then 1 s of silence.
                const int lead = burstFirst ? (int) (1.3 * c.sampleRate) : 0;
                juce::AudioBuffer<float> input (channels, lead + speech.getNumSamples());
                input.clear();
                if (burstFirst)
                {
                    const auto noise = test::noise (channels, (int) (0.3 * c.sampleRate), fromDB (c.ceilingDB + 12.0), 5);
                    for (int ch = 0; ch < channels; ++ch)
                        input.copyFrom (ch, 0, noise, ch, 0, noise.getNumSamples());
                }
                for (int ch = 0; ch < channels; ++ch)
                    input.copyFrom (ch, lead, speech, ch, 0, speech.getNumSamples());

                Limited run;
                limit (run, input, c.sampleRate, c.ceilingDB);
                const int latency = run.limiter.getLatencySamples();
                int mismatches = 0;
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = lead + latency; i < input.getNumSamples(); ++i)
                        mismatches += run.output.getSample (ch, i) != input.getSample (ch, i - latency) ? 1 : 0;
                EXPECT_EQ (mismatches, 0);
                if (! burstFirst)
                {
                    for (int ch = 0; ch < channels; ++ch)
                        EXPECT_EQ (run.output.getMagnitude (ch, 0, latency), 0.0f);
                }
                EXPECT_EQ (run.limiter.getLargestReductionDB(), 0.0f);
            }
    }
}

// A 100 Hz tone held 6 dB over the ceiling: the gain holds still between the
// tone's peaks, so the tone comes out clean. Plosive-like pops (25 ms of 80 Hz,
// 9 dB over the ceiling, every 400 ms) over a steady 1 kHz bed 20 dB under
// it: after each pop the gain on the bed comes back within 0.5 dB in at most
// 200 ms, and fully (within 0.05 dB) before the next pop, the tenth as fast
// as the first: no pumping.
TEST (TruePeakLimiter, CleanOnALowToneAndQuickAfterPops)
{
    for (const auto& c : { Case { 44100.0, -1.0f }, Case { 48000.0, -1.0f }, Case { 96000.0, -6.0f } })
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, ceiling " << c.ceilingDB);
        const double fs = c.sampleRate;
        {
            const int n = (int) (2.0 * fs);
            const auto input = test::sine (2, n, 100.0, fs, fromDB (c.ceilingDB + 6.0));
            Limited run;
            limit (run, input, fs, c.ceilingDB);
            const double peakDB = test::dB (truePeak (run.output));
            EXPECT_LE (peakDB, c.ceilingDB);
            const int settled = n / 2;
            const double thdN = thdPlusNoiseDB (run.output.getReadPointer (0), settled, n - settled, 100.0, fs);
            EXPECT_LE (thdN, -60.0);
            std::printf ("[ figures  ] %.0f Hz: 100 Hz true peak %.4f dB from the ceiling, THD+N %.1f dB\n", fs, peakDB - c.ceilingDB, thdN);
        }

        const double bedDB = c.ceilingDB - 20.0;
        const int popLength = (int) (0.025 * fs), spacing = (int) (0.4 * fs), first = (int) (0.2 * fs);
        constexpr int pops = 10;
        const int n = first + pops * spacing;
        auto input = test::sine (2, n, 1000.0, fs, fromDB (bedDB));
        for (int k = 0; k < pops; ++k)
            for (int i = 0; i < popLength; ++i)
            {
                const double envelope = std::sin (pi * i / popLength);
                const float v = fromDB (c.ceilingDB + 9.0) * (float) (envelope * std::sin (2.0 * pi * 80.0 * i / fs));
                for (int ch = 0; ch < 2; ++ch)
                    input.addSample (ch, first + k * spacing + i, v);
            }

        Limited run;
        limit (run, input, fs, c.ceilingDB);
        const double peakDB = test::dB (truePeak (run.output));
        EXPECT_LE (peakDB, c.ceilingDB);
        const int latency = run.limiter.getLatencySamples();

        // The gain on the bed in 5 ms windows, from the output aligned by the latency.
        const int window = (int) (0.005 * fs);
        const double bed = fromDB (bedDB);
        auto gainDB = [&] (int inputStart)
        { return test::dB (test::toneAmplitude (run.output.getReadPointer (0), inputStart + latency, window, 1000.0, fs) / bed); };

        double slowest = 0.0;
        for (int k = 0; k < pops; ++k)
        {
            const int end = first + k * spacing + popLength;
            const int nextStart = end - popLength + spacing - window - latency;
            int back = end;
            for (int t = end; t + window <= std::min (nextStart, n - latency - window); t += window / 2)
                if (gainDB (t) < -0.5)
                    back = t + window;
            const double recovery = (double) (back - end) / fs;
            slowest = std::max (slowest, recovery);
            EXPECT_LE (recovery, 0.200) << "pop " << k;
            if (nextStart + window <= n - latency)
            {
                EXPECT_GE (gainDB (nextStart), -0.05) << "before pop " << k + 1;
            }
        }
        std::printf ("[ figures  ] %.0f Hz: pops' true peak %.4f dB from the ceiling, back within 0.5 dB %.0f ms after a pop (slowest of %d)\n",
                     fs, peakDB - c.ceilingDB, 1000.0 * slowest, pops);
    }
}

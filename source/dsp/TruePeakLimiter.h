#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <vector>

// A look-ahead limiter that holds the true peak (the peak of the band-limited
// signal between the samples, not only the samples) at or under a ceiling,
// one gain for all channels.
//
// Detection: each interval between two samples is interpolated 4x by a
// polyphase windowed-sinc filter (16 taps per phase), and each local maximum
// of the oversampled magnitude is refined by the parabola through it and its
// neighbours, which brings the reading within 0.05 dB of the continuous peak
// up to 0.45 of the sample rate (plain 4x reads up to 0.6 dB low there).
// Gain: the gain each interval needs is held over the look-ahead and a hold
// of 10 ms after it (a sliding minimum), released by a one-pole whose time
// constant grows from 40 ms to 1.5 s as limiting goes on (short for a pop in
// speech, long for a sustained tone), then smoothed by two moving averages
// spanning the look-ahead, so the gain reaches each peak's value before the
// peak with an S-shaped fall and never rises above it while it passes.
// Where nothing needs limiting the gain is exactly 1 and the output is the
// input delayed by the latency, bit for bit.
class TruePeakLimiter
{
public:
    struct Settings
    {
        float ceilingDB = -1.0f; // dBTP, -60 to 0 (the plug-in's dial: -12 to 0)
    };

    // Allocates: call it from the host's prepare only. Any rate, any number
    // of channels (linked), blocks up to spec.maximumBlockSize (longer ones
    // run in consecutive chunks).
    void prepare (const juce::dsp::ProcessSpec&);
    // Silence in the delay and the gain at rest, without allocating.
    void reset() noexcept;
    void process (juce::AudioBuffer<float>&, const Settings&) noexcept;

    // The delay from input to output: the look-ahead, fixed by the rate.
    int getLatencySamples() const noexcept { return latency; }
    static int latencySamplesFor (double sampleRate) noexcept;

    // The largest reduction the last process() applied, in dB (0 when none,
    // never negative).
    float getLargestReductionDB() const noexcept { return largestReductionDB; }

    static constexpr int tapsPerPhase = 16;
    static constexpr int oversampling = 4;

private:
    struct Timing
    {
        int attack;  // samples spanned by the two moving averages
        int average1, average2;
        int hold;    // samples the needed gain is held after its interval
        int latency;
    };
    static Timing timingFor (double sampleRate) noexcept;

    void processChunk (juce::AudioBuffer<float>&, int start, int numSamples, float threshold) noexcept;
    // The true peak of each interval that the chunk's samples complete
    // (linked over channels) into peaks[0, numSamples); true (and peaks of 0)
    // when no point of the chunk can reach the threshold.
    bool detect (juce::AudioBuffer<float>&, int start, int numSamples, float threshold) noexcept;
    float nextGain (float neededGain) noexcept;

    // Interpolation coefficients for the points 1/4, 2/4 and 3/4 of the way
    // from sample 7 to sample 8 of 16.
    std::array<std::array<float, tapsPerPhase>, oversampling - 1> phases {};
    float quietFactor = 0.0f; // 1 / the largest sum of |coefficients| of a phase

    double sampleRate = 44100.0;
    int numChannels = 0, maxBlock = 0;
    Timing timing {};
    int latency = 0;

    // Detection: per channel the last (tapsPerPhase - 1) input samples
    // followed by the chunk; the three interpolated points per sample.
    std::vector<std::vector<float>> history;
    std::vector<float> interpolated; // 3 x maxBlock, one channel at a time
    // The linked magnitudes of the oversampled chunk with one point of
    // context before and after; the true peak per interval; the gain per
    // sample.
    std::vector<float> magnitudes, peaks, gains;
    float lastMagnitude = 0.0f; // the last oversampled point of the previous chunk

    // Audio delay, per channel.
    std::vector<std::vector<float>> delayLines;
    int delayMask = 0, delayWrite = 0;

    // Sliding minimum of the needed gain over attack + hold intervals: a
    // ring of (interval index, gain) with increasing gains.
    std::vector<std::int64_t> minimumIndex;
    std::vector<float> minimumGain;
    int minimumMask = 0, minimumFront = 0, minimumCount = 0;
    std::int64_t interval = 0;

    // Release.
    double released = 1.0;
    double limitingShare = 0.0; // how much of the recent past was limited, 0..1
    double shareCoefficient = 0.0, fastReleaseSamples = 0.0, slowReleaseSamples = 0.0;

    // The two moving averages, over the deficit (1 - gain), with the count
    // of non-zero entries so that a window of zeros gives exactly 0.
    struct MovingAverage
    {
        std::vector<double> ring;
        double sum = 0.0;
        int position = 0, nonZero = 0;

        void prepare (int length);
        void reset() noexcept;
        double next (double deficit) noexcept;
    };
    MovingAverage average1, average2;

    float largestReductionDB = 0.0f;
};

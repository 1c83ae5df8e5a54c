// The loudness meter against the EBU test signals (Tech 3341 for loudness and
// true peak, Tech 3342 for loudness range), generated here, and against what
// a sine's level gives from first principles.
#include <gtest/gtest.h>

#include "RendererHelpers.h"

#include <vector>

using namespace test;

namespace
{
struct Segment
{
    double dBFS;    // sine peak level
    double seconds;
};

// A 1 kHz sine, both channels alike, whose level steps through the segments.
juce::AudioBuffer<float> steppedSine (int channels, double sampleRate, const std::vector<Segment>& segments)
{
    double total = 0.0;
    for (auto& s : segments)
        total += s.seconds;

    juce::AudioBuffer<float> b (channels, (int) std::llround (total * sampleRate));
    int i = 0;
    for (auto& s : segments)
    {
        const auto amplitude = std::pow (10.0, s.dBFS / 20.0);
        for (const int end = juce::jmin (b.getNumSamples(), i + (int) std::llround (s.seconds * sampleRate)); i < end; ++i)
            for (int ch = 0; ch < channels; ++ch)
                b.setSample (ch, i, (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / sampleRate)));
    }
    return b;
}
} // namespace

TEST (Loudness, IntegratedLoudnessOfTheTech3341Signals)
{
    // A 1 kHz sine at L dBFS in both channels reads L LUFS: the K-weighting is
    // +0.69 dB at 1 kHz, the offset -0.69, and two channels of mean square
    // A^2/2 add up to A^2. One channel alone reads 3.01 LU less.
    struct Case { const char* name; int channels; double sampleRate; std::vector<Segment> segments; double expected; };
    const Case cases[] = {
        { "3341 case 1", 2, 48000.0, { { -23.0, 20.0 } }, -23.0 },
        { "3341 case 2", 2, 48000.0, { { -33.0, 20.0 } }, -33.0 },
        { "3341 case 3: relative gate", 2, 48000.0, { { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 } }, -23.0 },
        { "3341 case 4: both gates", 2, 48000.0,
          { { -72.0, 10.0 }, { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 }, { -72.0, 10.0 } }, -23.0 },
        { "3341 case 5", 2, 48000.0, { { -26.0, 20.0 }, { -20.0, 20.1 }, { -26.0, 20.0 } }, -23.0 },
        { "case 1 at 44.1 kHz", 2, 44100.0, { { -23.0, 20.0 } }, -23.0 },
        { "mono is one channel, not dual mono", 1, 48000.0, { { -23.0, 20.0 } }, -23.0 - 3.0103 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto l = measure (steppedSine (c.channels, c.sampleRate, c.segments), c.sampleRate);
        EXPECT_NEAR (l.integrated, c.expected, 0.1);
    }
}

TEST (Loudness, LoudnessRangeOfTheTech3342Signals)
{
    // The range is the spread of the short-term loudness between its 10th and
    // 95th percentiles, after gating 20 LU below the mean: for two stretches of
    // steady sine it is their level difference. Tolerance as published: 1 LU.
    struct Case { const char* name; std::vector<Segment> segments; double expected; };
    const Case cases[] = {
        { "3342 case 1", { { -20.0, 20.0 }, { -30.0, 20.0 } }, 10.0 },
        { "3342 case 2", { { -20.0, 20.0 }, { -15.0, 20.0 } }, 5.0 },
        { "3342 case 3", { { -40.0, 20.0 }, { -20.0, 20.0 } }, 20.0 },
        { "3342 case 4: the -50 dBFS ends fall under the gate",
          { { -50.0, 20.0 }, { -35.0, 20.0 }, { -20.0, 20.0 }, { -35.0, 20.0 }, { -50.0, 20.0 } }, 15.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (measure (steppedSine (2, 48000.0, c.segments), 48000.0).range, c.expected, 1.0);
    }
}

TEST (Loudness, TruePeakOfTheTech3341Signals)
{
    // Cases 15 to 19: 48 kHz sines at Fs/4, Fs/6 and Fs/8 whose samples miss
    // the crest by the phase given. A sine's true peak is its amplitude; its
    // sample peak is the amplitude times the largest |sin| a sample lands on.
    // Published tolerance of the true peak: +0.2 / -0.4 dB. Each fades in
    // over 100 ms: a sine switched on at full level is not band-limited, and
    // its onset reads up to 0.65 dB over the steady sine's crest.
    struct Case { const char* name; double amplitude, cyclesPerSample, phaseDegrees, samplePeakDB, truePeakDB; };
    const Case cases[] = {
        { "3341 case 15: Fs/4, 0 deg", 0.5, 1.0 / 4.0, 0.0, -6.02, -6.02 },
        { "3341 case 16: Fs/4, 45 deg", 0.5, 1.0 / 4.0, 45.0, -9.03, -6.02 },
        { "3341 case 17: Fs/6, 60 deg", 0.5, 1.0 / 6.0, 60.0, -7.27, -6.02 },
        { "3341 case 18: Fs/8, 67.5 deg", 0.5, 1.0 / 8.0, 67.5, -6.71, -6.02 },
        { "3341 case 19: Fs/4, 45 deg, +3 dBFS", std::sqrt (2.0), 1.0 / 4.0, 45.0, 0.0, 3.01 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioBuffer<float> b (2, 48000 * 2);
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const double phase = juce::degreesToRadians (c.phaseDegrees) + 2.0 * juce::MathConstants<double>::pi * c.cyclesPerSample * i;
            const double fadeIn = juce::jmin (1.0, i / 4800.0);
            for (int ch = 0; ch < 2; ++ch)
                b.setSample (ch, i, (float) (fadeIn * c.amplitude * std::sin (phase)));
        }

        const auto l = measure (b, 48000.0);
        EXPECT_NEAR (l.samplePeak, c.samplePeakDB, 0.01);
        EXPECT_GE (l.truePeak, c.truePeakDB - 0.4);
        EXPECT_LE (l.truePeak, c.truePeakDB + 0.2);
    }
}

TEST (Loudness, SilenceHasNoLoudness)
{
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    const auto l = measure (silence, 48000.0);
    EXPECT_EQ (l.integrated, Loudness::minusInfinity);
    EXPECT_EQ (l.truePeak, Loudness::minusInfinity);
    EXPECT_EQ (l.describe(), "-inf LUFS, range 0.0 LU, sample peak -inf dBFS, true peak -inf dBTP");
}

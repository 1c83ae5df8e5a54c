// The live loudness meter against values worked out here from ITU-R
// BS.1770-4: the K-weighting's gain from the standard's own published 48 kHz
// filter coefficients (not from the code under test), the windows, both
// gates and the resets.
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "dsp/R128Meter.h"

#include <cmath>
#include <complex>
#include <optional>
#include <vector>

using namespace test;

namespace
{
// BS.1770-4, tables 1 and 2: the pre-filter (head shelf) and the RLB
// high-pass at 48 kHz, as published.
double kWeightingGainAt (double frequency)
{
    const double b1[] = { 1.53512485958697, -2.69169618940638, 1.19839281085285 };
    const double a1[] = { 1.0, -1.69065929318241, 0.73248077421585 };
    const double b2[] = { 1.0, -2.0, 1.0 };
    const double a2[] = { 1.0, -1.99004745483398, 0.99007225036621 };

    const auto zInv = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency / 48000.0);
    auto stage = [zInv] (const double* b, const double* a)
    { return (b[0] + b[1] * zInv + b[2] * zInv * zInv) / (a[0] + a[1] * zInv + a[2] * zInv * zInv); };

    return std::abs (stage (b1, a1) * stage (b2, a2));
}

// The standard's loudness of a steady sine of the given peak level in each
// of `channels` channels: -0.691 + 10 log10 of the channels' summed mean
// square after K-weighting, A^2/2 * G^2 each.
double sineLoudness (double dBFS, double frequency, int channels)
{
    const double a = std::pow (10.0, dBFS / 20.0) * kWeightingGainAt (frequency);
    return -0.691 + 10.0 * std::log10 (channels * a * a / 2.0);
}

// The K-weighted mean square (summed over channels) that the loudness stands for.
double energyOf (double loudness) { return std::pow (10.0, (loudness + 0.691) / 10.0); }

struct Segment
{
    double dBFS; // sine peak level
    double seconds;
};

// A sine whose level steps through the segments, in every channel, fed to
// the meter in blocks of an odd size so that blocks and 100 ms steps never align.
void feed (R128Meter& meter, int channels, double sampleRate, double frequency, const std::vector<Segment>& segments,
           int block = 333)
{
    std::vector<float> samples;
    for (const auto& s : segments)
    {
        const auto amplitude = std::pow (10.0, s.dBFS / 20.0);
        const auto n = (size_t) std::llround (s.seconds * sampleRate);
        for (size_t i = 0; i < n; ++i)
        {
            const auto t = (double) samples.size() / sampleRate;
            samples.push_back ((float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * t)));
        }
    }

    juce::AudioBuffer<float> b (channels, block);
    for (size_t pos = 0; pos < samples.size(); pos += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, samples.size() - pos);
        juce::AudioBuffer<float> part (b.getArrayOfWritePointers(), channels, 0, n);
        for (int ch = 0; ch < channels; ++ch)
            part.copyFrom (ch, 0, samples.data() + pos, n);
        meter.process (part);
    }
}
} // namespace

TEST (R128Meter, SteadySineReadsWhatTheStandardGives)
{
    // 1 kHz at -18 dBFS: -18 - 3.01 (a sine's mean square is half its peak
    // squared) + 0.698 (K-weighting at 1 kHz) - 0.691 = -21.004 LUFS in one
    // channel; two channels add 10 log10 2. The 997 Hz tone at three rates:
    // the standard defines the filter at 48 kHz, and the meter's filter
    // from 44.1 to 192 kHz keeps its gain there within 0.006 dB (the
    // bilinear transform's warping), well inside the 0.01 LU allowed.
    struct Case
    {
        double sampleRate, frequency;
        int channels;
    };
    const Case cases[] = {
        { 48000.0, 1000.0, 1 }, { 48000.0, 1000.0, 2 },
        { 44100.0, 997.0, 1 },  { 44100.0, 997.0, 2 },
        { 48000.0, 997.0, 2 },  { 96000.0, 997.0, 1 }, { 96000.0, 997.0, 2 },
        { 192000.0, 997.0, 2 },
    };

    EXPECT_NEAR (sineLoudness (-18.0, 1000.0, 1), -21.0036, 1e-4);
    EXPECT_NEAR (sineLoudness (-18.0, 1000.0, 2) - sineLoudness (-18.0, 1000.0, 1), 10.0 * std::log10 (2.0), 1e-12);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frequency) + " Hz at " + juce::String (c.sampleRate) + " Hz, "
                      + juce::String (c.channels) + " channel(s)");
        R128Meter meter;
        meter.prepare (c.sampleRate);
        feed (meter, c.channels, c.sampleRate, c.frequency, { { -18.0, 10.0 } });

        const auto expected = sineLoudness (-18.0, c.frequency, c.channels);
        EXPECT_NEAR (meter.getMomentary(), expected, 0.01);
        EXPECT_NEAR (meter.getShortTerm(), expected, 0.01);
        EXPECT_NEAR (meter.getIntegrated(), expected, 0.01);
    }
}

TEST (R128Meter, MomentaryIsFourHundredMillisecondsAndShortTermThreeSeconds)
{
    // Silence, then the tone for exactly 200 ms (two whole steps): the
    // momentary window holds it for 2 of its 4 steps (-3.01 LU), the
    // short-term window for 2 of 30 (-11.76 LU).
    R128Meter meter;
    meter.prepare (48000.0);
    feed (meter, 2, 48000.0, 1000.0, { { -200.0, 5.0 }, { -18.0, 0.2 } });

    const auto tone = sineLoudness (-18.0, 1000.0, 2);
    EXPECT_NEAR (meter.getMomentary(), tone + 10.0 * std::log10 (2.0 / 4.0), 0.02);
    EXPECT_NEAR (meter.getShortTerm(), tone + 10.0 * std::log10 (2.0 / 30.0), 0.02);

    // 500 ms of silence after it: nothing left in the momentary window but
    // what is left of the filters' ringing after 100 ms.
    feed (meter, 2, 48000.0, 1000.0, { { -200.0, 0.5 } });
    EXPECT_LT (meter.getMomentary(), -100.0f);
    EXPECT_NEAR (meter.getShortTerm(), tone + 10.0 * std::log10 (2.0 / 30.0), 0.02);

    // Pure silence has no loudness at all.
    R128Meter silent;
    silent.prepare (48000.0);
    juce::AudioBuffer<float> zeros (2, 48000);
    zeros.clear();
    silent.process (zeros);
    EXPECT_EQ (silent.getMomentary(), R128Meter::noReading);
    EXPECT_EQ (silent.getShortTerm(), R128Meter::noReading);
    EXPECT_EQ (silent.getIntegrated(), R128Meter::noReading);
}

TEST (R128Meter, GatesLeaveOutTheQuietPassage)
{
    // 20 s at -18 dBFS then 20 s at -45 dBFS, stereo 1 kHz, switching on a
    // step boundary. Gating blocks (400 ms, every 100 ms, the first ending
    // at 0.4 s): 197 wholly loud, three across the switch with 3, 2 and 1
    // loud steps of 4, 197 wholly quiet. All are above -70 LUFS; their mean
    // energy is about half the loud one, so the relative gate lies near
    // -31 LUFS: the quiet blocks (-45) fall under it, the three across the
    // switch (-19.3, -21.0 and -24.0) stay.
    const auto loud = energyOf (sineLoudness (-18.0, 1000.0, 2));
    const auto quiet = energyOf (sineLoudness (-45.0, 1000.0, 2));
    const double kept = 197.0 * loud + (3.0 * loud + quiet) / 4.0 + (2.0 * loud + 2.0 * quiet) / 4.0 + (loud + 3.0 * quiet) / 4.0;
    const double all = kept + 197.0 * quiet;
    const double relativeGate = -0.691 + 10.0 * std::log10 (all / 397.0) - 10.0;
    ASSERT_GT (R128Meter::loudnessOf ((loud + 3.0 * quiet) / 4.0), relativeGate);
    ASSERT_LT (R128Meter::loudnessOf (quiet), relativeGate);

    R128Meter meter;
    meter.prepare (48000.0);
    feed (meter, 2, 48000.0, 1000.0, { { -18.0, 20.0 }, { -45.0, 20.0 } });
    EXPECT_NEAR (meter.getIntegrated(), -0.691 + 10.0 * std::log10 (kept / 200.0), 0.01);
    // Without the relative gate it would read 2.9 LU lower.
    EXPECT_GT (meter.getIntegrated(), -0.691 + 10.0 * std::log10 (all / 397.0) + 2.5);

    // Blocks at or under -70 LUFS are left out by the absolute gate, even
    // when nothing else is there.
    R128Meter faint;
    faint.prepare (48000.0);
    feed (faint, 2, 48000.0, 1000.0, { { -75.0, 5.0 } });
    EXPECT_NEAR (faint.getMomentary(), sineLoudness (-75.0, 1000.0, 2), 0.01);
    EXPECT_EQ (faint.getIntegrated(), R128Meter::noReading);
}

TEST (R128Meter, IntegratedStartsOverFromTheFirstWholeBlockAfterAReset)
{
    // Loud for 5 s, a reset in the middle of a 100 ms step, then 5 s 13 dB
    // quieter: the integrated value is the quiet tone's alone. A single
    // block counted across the reset would lift it by 0.25 LU or more.
    R128Meter meter;
    meter.prepare (48000.0);
    feed (meter, 2, 48000.0, 1000.0, { { -18.0, 5.05 } }, 480);
    meter.resetIntegrated();
    EXPECT_EQ (meter.getIntegrated(), R128Meter::noReading);

    feed (meter, 2, 48000.0, 1000.0, { { -31.0, 0.1 } }, 480);
    // Momentary and short-term go on through the reset.
    EXPECT_GT (meter.getMomentary(), sineLoudness (-31.0, 1000.0, 2) + 3.0);

    feed (meter, 2, 48000.0, 1000.0, { { -31.0, 5.0 } }, 480);
    EXPECT_NEAR (meter.getIntegrated(), sineLoudness (-31.0, 1000.0, 2), 0.01);

    // reset() forgets everything; pause() keeps the integrated value.
    const auto before = meter.getIntegrated();
    meter.pause();
    EXPECT_EQ (meter.getMomentary(), R128Meter::noReading);
    EXPECT_EQ (meter.getShortTerm(), R128Meter::noReading);
    EXPECT_EQ (meter.getIntegrated(), before);
    meter.reset();
    EXPECT_EQ (meter.getIntegrated(), R128Meter::noReading);
}

TEST (R128Meter, NonFiniteInputDoesNotStick)
{
    R128Meter meter;
    meter.prepare (48000.0);
    auto bad = constant (2, 100, std::numeric_limits<float>::quiet_NaN());
    meter.process (bad);
    feed (meter, 2, 48000.0, 1000.0, { { -18.0, 4.0 } });
    EXPECT_NEAR (meter.getMomentary(), sineLoudness (-18.0, 1000.0, 2), 0.01);
    EXPECT_NEAR (meter.getShortTerm(), sineLoudness (-18.0, 1000.0, 2), 0.1);
}

//==============================================================================
// The processor's output loudness: what it measures, and its resets.

namespace
{
// A host's play head that says whether its transport is playing, or gives
// no position at all.
struct TransportPlayHead : juce::AudioPlayHead
{
    std::optional<bool> playing;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! playing.has_value())
            return {};

        PositionInfo info;
        info.setIsPlaying (*playing);
        return info;
    }
};

// Every section off, so the output is the input times the output gain.
Harness gainsOnlyHarness (int channels, float outputGain = 0.0f)
{
    Harness h (48000.0, 480, channels, false);
    for (auto* id : { ParamIDs::toneBypass, ParamIDs::compBypass, ParamIDs::characterBypass, ParamIDs::spaceBypass })
        h.set (id, 1.0f);
    h.set (ParamIDs::outputGain, outputGain);
    h.prepare();
    return h;
}

void play (Harness& h, double dBFS, double seconds)
{
    auto tone = sine (h.channels, (int) std::lround (seconds * h.sampleRate), 1000.0, h.sampleRate,
                      (float) std::pow (10.0, dBFS / 20.0));
    h.process (tone);
}
} // namespace

TEST (OutputLoudness, MeasuresTheFinalOutputAndPausesWhileBypassed)
{
    for (const int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        // A -12 dBFS tone through -6 dB of output gain reads as a -18 dBFS one.
        auto h = gainsOnlyHarness (channels, -6.0f);
        play (h, -12.0, 1.0);
        h.proc->resetIntegratedLoudness(); // past the gain stages' start-up ramp
        play (h, -12.0, 5.0);

        const auto expected = sineLoudness (-18.0, 1000.0, channels);
        EXPECT_NEAR (h.proc->momentaryLoudness.load(), expected, 0.01);
        EXPECT_NEAR (h.proc->shortTermLoudness.load(), expected, 0.01);
        EXPECT_NEAR (h.proc->integratedLoudness.load(), expected, 0.01);

        // Bypassed, nothing is measured: momentary and short-term read
        // nothing, the integrated value waits.
        h.set (ParamIDs::mainBypass, 1.0f);
        play (h, -30.0, 1.0);
        EXPECT_EQ (h.proc->momentaryLoudness.load(), R128Meter::noReading);
        EXPECT_EQ (h.proc->shortTermLoudness.load(), R128Meter::noReading);
        EXPECT_NEAR (h.proc->integratedLoudness.load(), expected, 0.01);
    }
}

TEST (OutputLoudness, IntegratedStartsOverWhenTheTransportStartsFromAStop)
{
    // Loud, then 13 dB quieter: kept together, the quiet blocks fall under
    // the relative gate and the integrated value stays near the loud one
    // (the blocks across each change lower it by up to 0.4 LU); started
    // over, it is the quiet one.
    const auto loud = sineLoudness (-18.0, 1000.0, 2), quiet = sineLoudness (-31.0, 1000.0, 2);

    auto h = gainsOnlyHarness (2);
    TransportPlayHead playHead;
    h.proc->setPlayHead (&playHead);

    playHead.playing = true;
    play (h, -18.0, 3.0);
    play (h, -31.0, 2.0); // still playing: no reset
    EXPECT_NEAR (h.proc->integratedLoudness.load(), loud, 0.5);

    playHead.playing = false;
    play (h, -18.0, 1.0); // a stop alone resets nothing
    EXPECT_NEAR (h.proc->integratedLoudness.load(), loud, 0.5);

    playHead.playing = true;
    play (h, -31.0, 5.0);
    EXPECT_NEAR (h.proc->integratedLoudness.load(), quiet, 0.01);

    // A host that gives no position says nothing about its transport: a
    // position that says "playing" after it is no start from a stop.
    playHead.playing.reset();
    play (h, -18.0, 3.0);
    playHead.playing = true;
    play (h, -31.0, 2.0);
    EXPECT_GT (h.proc->integratedLoudness.load(), quiet + 3.0);
    // Nor does a host without a play head.
    h.proc->setPlayHead (nullptr);
    play (h, -31.0, 1.0);
    EXPECT_GT (h.proc->integratedLoudness.load(), quiet + 3.0);
}

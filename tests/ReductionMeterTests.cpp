// The compressor's and the de-esser's reduction as the processor publishes
// it, against the static curve worked out by hand and against the gain
// measured from the rendered audio.
#include <gtest/gtest.h>

#include "TestHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace test;

namespace
{
constexpr double fs = 48000.0;
constexpr int block = 512;

Harness compressorOnly (float threshold, float ratio)
{
    Harness h (fs, block);
    h.set (ParamIDs::compThresh, threshold);
    h.set (ParamIDs::compRatio, ratio);
    // The fastest attack and the slowest release: the peak detector rides
    // on the sine's crests (below).
    h.set (ParamIDs::compAttack, 0.1f);
    h.set (ParamIDs::compRelease, 500.0f);
    h.set (ParamIDs::compMakeup, 0.0f);
    h.onlySection (ParamIDs::compBypass);
    return h;
}

Harness deEsserOnly (float amount)
{
    Harness h (fs, block);
    h.set (ParamIDs::deEssFreq, 6000.0f);
    h.set (ParamIDs::deEssAmount, amount);
    h.set (ParamIDs::satDrive, 0.0f);
    h.onlySection (ParamIDs::characterBypass);
    return h;
}

// The largest reduction (dB) the chain applied over [start, start + n) of
// channel 0, measured from the audio: the smallest output-to-input ratio
// over the samples loud enough to read it to float precision. With every
// other stage at unity it is the ratio of the stage under test.
double measuredReduction (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int start, int n,
                          float loudEnough)
{
    double smallest = 1.0;
    for (int i = start; i < start + n; ++i)
    {
        const double x = in.getSample (0, i);
        if (std::abs (x) > loudEnough)
            smallest = std::min (smallest, (double) out.getSample (0, i) / x);
    }
    return -dB (smallest);
}
} // namespace

TEST (ReductionMeters, SteadyToneAboveTheThresholdReadsTheStaticCurve)
{
    // A 100 Hz sine with a peak of 0.5 (-6.02 dBFS) into threshold -30 dB,
    // ratio 4. The compressor's envelope is a peak detector: with a 0.1 ms
    // attack (a per-sample coefficient of exp(-2 pi 1000 / (48000 * 0.1)) =
    // 0.27) it reaches the crest within a few samples, where a 100 Hz sine is
    // flat to 0.01 % (1 - cos(2 pi 100 / 48000 * 2)); a 500 ms release lets
    // it sag only 6 % between crests, and the crest is where the reduction is
    // largest. So the envelope reads the sine's peak, not its RMS, and the
    // hard-knee law takes (1 - 1/4) of the 23.98 dB by which the peak
    // exceeds the threshold: 17.98 dB.
    const double peakDb = 20.0 * std::log10 (0.5);
    const double worked = (peakDb - (-30.0)) * (1.0 - 1.0 / 4.0);
    EXPECT_NEAR (worked, 17.985, 0.001);

    auto h = compressorOnly (-30.0f, 4.0f);
    const auto in = sine (2, 72000, 100.0, fs, 0.5f);
    auto out = in;
    h.process (out);

    const double meter = h.proc->gainReduction.load();
    const double measured = measuredReduction (in, out, 72000 - 4 * block, 4 * block, 0.1f);

    EXPECT_NEAR (meter, worked, 0.02);
    EXPECT_NEAR (measured, worked, 0.02);
    EXPECT_NEAR (meter, measured, 0.01);
    EXPECT_EQ (h.proc->deEssReduction.load(), 0.0f); // the Character section is off

    // Mono: the one compressor reads the same.
    Harness mono (fs, block, 1);
    for (auto* id : { ParamIDs::compThresh, ParamIDs::compRatio, ParamIDs::compAttack, ParamIDs::compRelease })
        mono.set (id, h.get (id));
    mono.onlySection (ParamIDs::compBypass);
    auto monoOut = sine (1, 72000, 100.0, fs, 0.5f);
    mono.process (monoOut);
    EXPECT_NEAR (mono.proc->gainReduction.load(), meter, 1e-4);
}

TEST (ReductionMeters, TheCompressorReadsItsLoudestChannel)
{
    // Unlinked channels: a loud left and a quiet right. The meter shows the
    // left one's reduction: 10 dB over a -30 dB threshold at 2:1 takes 5 dB.
    auto h = compressorOnly (-30.0f, 2.0f);
    juce::AudioBuffer<float> in (2, 72000);
    in.copyFrom (0, 0, sine (1, 72000, 100.0, fs, 0.1f), 0, 0, 72000);  // -20 dBFS
    in.copyFrom (1, 0, sine (1, 72000, 100.0, fs, 0.02f), 0, 0, 72000); // -34 dBFS, below
    auto out = in;
    h.process (out);
    EXPECT_NEAR (h.proc->gainReduction.load(), 5.0, 0.02);
    EXPECT_NEAR (measuredReduction (in, out, 72000 - 4 * block, 4 * block, 0.02f), 5.0, 0.02);
}

TEST (ReductionMeters, BelowTheThresholdReadsZero)
{
    auto h = compressorOnly (-30.0f, 4.0f);
    auto in = sine (2, 48000, 100.0, fs, 0.02f); // -34 dBFS
    h.process (in);
    EXPECT_EQ (h.proc->gainReduction.load(), 0.0f);
}

TEST (ReductionMeters, BypassedSectionsReadZeroOnceTheirCrossfadeIsDone)
{
    auto h = compressorOnly (-30.0f, 4.0f);
    auto tone = sine (2, 48000, 100.0, fs, 0.5f);
    h.process (tone);
    const float settled = h.proc->gainReduction.load();
    ASSERT_GT (settled, 17.0f);

    // The 15 ms crossfade (720 samples) spans the next two blocks: the
    // reduction that gets through shrinks with it, then the meter is 0.
    h.set (ParamIDs::compBypass, 1.0f);
    auto more = sine (2, block, 100.0, fs, 0.5f);
    h.process (more);
    const float fading = h.proc->gainReduction.load();
    EXPECT_GT (fading, 0.0f);
    EXPECT_LT (fading, settled);

    for (int i = 0; i < 2; ++i)
    {
        auto next = sine (2, block, 100.0, fs, 0.5f);
        h.process (next);
    }
    EXPECT_EQ (h.proc->gainReduction.load(), 0.0f);

    // The whole strip off: both read 0 as the level meters do.
    auto d = deEsserOnly (100.0f);
    auto hiss = sine (2, 24000, 8000.0, fs, 0.5f);
    d.process (hiss);
    ASSERT_GT (d.proc->deEssReduction.load(), 5.0f);
    d.set (ParamIDs::mainBypass, 1.0f);
    auto after = sine (2, 4 * block, 8000.0, fs, 0.5f);
    d.process (after);
    EXPECT_EQ (d.proc->deEssReduction.load(), 0.0f);
}

TEST (ReductionMeters, DeEsserIgnoresALowToneAndReadsASibilantBurst)
{
    // 200 Hz through the detector's 6 kHz high-pass is about 60 dB down,
    // far below the detector's threshold of 0.03: the gain stays exactly 1.
    {
        auto h = deEsserOnly (100.0f);
        auto low = sine (2, 48000, 200.0, fs, 0.5f);
        h.process (low);
        EXPECT_EQ (h.proc->deEssReduction.load(), 0.0f);
    }

    // 100 ms of silence, then a 250 ms burst at 8 kHz. At amount 30 the
    // reduction stays above the gain floor (9.1 dB), so what the meter
    // reads is the detector's law, not the clamp.
    auto h = deEsserOnly (30.0f);
    const int onset = 4800, length = 12000;
    juce::AudioBuffer<float> in (2, onset + length);
    in.clear();
    const auto burst = sine (2, length, 8000.0, fs, 0.2f);
    for (int ch = 0; ch < 2; ++ch)
        in.copyFrom (ch, onset, burst, ch, 0, length);

    auto out = in;
    h.process (out);

    const double meter = h.proc->deEssReduction.load();
    const double measured = measuredReduction (in, out, onset + length - 4 * block, 4 * block, 0.05f);
    EXPECT_GT (meter, 3.0);
    EXPECT_LT (meter, 9.0);
    EXPECT_NEAR (meter, measured, 0.01);
    EXPECT_EQ (h.proc->gainReduction.load(), 0.0f); // the Compression section is off
}

TEST (ReductionMeters, RiseAndFallLikeTheLevelMeters)
{
    // One block's reduction R after none: the meter reads 0.55 R; then,
    // with nothing taken off, it falls by 8 % a block.
    auto h = compressorOnly (-30.0f, 4.0f);
    auto quiet = sine (2, 8 * block, 100.0, fs, 0.001f);
    h.process (quiet);
    ASSERT_EQ (h.proc->gainReduction.load(), 0.0f);

    // A full-scale constant: the envelope passes the threshold within the
    // first samples and ends the block at 1, whose reduction is
    // 30 dB * (1 - 1/4) = 22.5 dB.
    auto loud = constant (2, block, 1.0f);
    h.process (loud);
    EXPECT_NEAR (h.proc->gainReduction.load(), 0.55 * 22.5, 0.01);

    // The threshold raised to full scale: the same input is no longer
    // reduced (the compressor keeps computing its gain through its release,
    // so silence would still read its reduction for a while).
    h.set (ParamIDs::compThresh, 0.0f);
    float v = h.proc->gainReduction.load();
    for (int i = 0; i < 3; ++i)
    {
        auto again = constant (2, block, 1.0f);
        h.process (again);
        v *= 0.92f;
        EXPECT_NEAR (h.proc->gainReduction.load(), v, 1e-4f);
    }
}

TEST (ReductionMeters, AFallingToneIsFollowedNotUndershot)
{
    // The reading falls by at most 8 % a block, but never below the block's
    // own reduction. A 100 Hz tone at -6 dBFS that then dies away by 0.2 dB a
    // block (its reduction easing by 0.15 dB a block at 4:1, far less than
    // 8 %): after each block the meter reads that block's reduction as
    // measured from the audio, all the way down.
    auto h = compressorOnly (-30.0f, 4.0f);
    h.set (ParamIDs::compRelease, 5.0f); // the envelope follows the falling crests
    const int steady = 48000, falling = 60;
    const auto tone = sine (2, steady + falling * block, 100.0, fs, 0.5f);
    juce::AudioBuffer<float> in (2, tone.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < in.getNumSamples(); ++i)
        {
            const double blocksFalling = std::max (0, i - steady) / (double) block;
            in.setSample (ch, i, tone.getSample (ch, i) * (float) std::pow (10.0, -0.2 * blocksFalling / 20.0));
        }

    auto out = in;
    juce::AudioBuffer<float> first (out.getArrayOfWritePointers(), 2, 0, steady);
    h.process (first);
    EXPECT_NEAR (h.proc->gainReduction.load(), 17.98, 0.05);

    double smallestError = 100.0, largestError = 0.0;
    for (int b = 0; b < falling; ++b)
    {
        const int start = steady + b * block;
        juce::AudioBuffer<float> one (out.getArrayOfWritePointers(), 2, start, block);
        h.process (one);
        const double measured = measuredReduction (in, out, start, block, 0.05f);
        const double meter = h.proc->gainReduction.load();
        ASSERT_NEAR (meter, measured, 0.02) << "block " << b << " of the fall";
        smallestError = std::min (smallestError, meter - measured);
        largestError = std::max (largestError, meter - measured);
    }
    // The last block starts 11.8 dB down, with 9.1 dB of reduction left at
    // its first crest: where an 8 % fall alone would read 0.1 dB.
    EXPECT_NEAR (h.proc->gainReduction.load(), (20.0 * std::log10 (0.5) - 11.8 + 30.0) * 0.75, 0.1);
    std::printf ("falling tone: the meter within %+.4f .. %+.4f dB of the measured reduction\n", smallestError, largestError);
}

// The signal chain on its own, without the processor around it, and the
// compressor's envelope and gain law that the chain, its reduction meter and
// the assistant's model share.
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "dsp/CompressorLaw.h"
#include "dsp/SignalChain.h"

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

juce::AudioBuffer<float> voiceLike (int numSamples)
{
    // A tone with overtones and some noise, loud enough to reach the
    // compressor and the de-esser, long enough for the reverb to build.
    auto x = test::sine (2, numSamples, 220.0, rate, 0.4f);
    const auto hiss = test::noise (2, numSamples, 0.05f, 7);
    const auto high = test::sine (2, numSamples, 6100.0, rate, 0.1f);
    for (int ch = 0; ch < 2; ++ch)
    {
        x.addFrom (ch, 0, hiss, ch, 0, numSamples);
        x.addFrom (ch, 0, high, ch, 0, numSamples);
    }
    return x;
}

ChainSettings everyStage() { return test::everyStageSettings(); }

void render (SignalChain& chain, juce::AudioBuffer<float>& audio, const ChainSettings& s)
{
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        juce::AudioBuffer<float> b (audio.getArrayOfWritePointers(), 2, start, juce::jmin (block, audio.getNumSamples() - start));
        chain.process (b, s);
    }
}
} // namespace

// The rule the LV2 client relies on when a host sets its controls just
// before the first block: reset() starts the chain over on new settings
// exactly as preparing it again would, without allocating. Both chains have
// run on other settings first, so a reverb tail, envelopes, the width's delay
// line and every glide are somewhere; nothing of it may be left.
TEST (SignalChain, ResetOnNewSettingsSoundsAsPreparingAgain)
{
    const auto target = everyStage();
    auto other = ChainSettings::defaults();
    other.tone = { 300.0f, 8000.0f, 6.0f, -6.0f, 6.0f, -6.0f };
    other.characterBypass = true;
    other.inputGain = -6.0f;
    other.compMakeup = 12.0f;
    other.space = { 40.0f, 90.0f, 10.0f, 80.0f };

    const juce::dsp::ProcessSpec spec { rate, (juce::uint32) block, 2 };
    const auto input = voiceLike (48000);

    SignalChain prepared, restarted;
    for (auto* chain : { &prepared, &restarted })
    {
        chain->prepare (spec, other);
        auto before = input;
        render (*chain, before, other);
    }
    prepared.prepare (spec, target);
    restarted.reset (target);

    auto a = input, b = input;
    render (prepared, a, target);
    render (restarted, b, target);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (test::maxAbsDiff (a, b, ch, 0, a.getNumSamples()), 0.0f) << "channel " << ch;
    EXPECT_GT (a.getMagnitude (0, 24000, 24000), 0.1f); // it did sound
}

// Driven directly, the chain passes the signal through its gain stages and
// fills its meters: with every section off, +6 dB in and -6 dB out is the
// input back (after the 20 ms glide from silence) and the meters read its
// peak.
TEST (SignalChain, GainsAndMetersWithEverySectionOff)
{
    auto s = ChainSettings::defaults();
    s.toneBypass = s.compBypass = s.characterBypass = s.spaceBypass = true;
    s.inputGain = 6.0f;
    s.outputGain = -6.0f;

    SignalChain chain;
    chain.prepare ({ rate, (juce::uint32) block, 2 }, s);

    const auto input = test::sine (2, 9600, 1000.0, rate, 0.25f);
    auto out = input;
    render (chain, out, s);

    // 10^(6/20) * 10^(-6/20) is 1 within float rounding.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (test::maxAbsDiff (out, input, ch, 2400, 7200), 1.0e-6f);
    EXPECT_NEAR (chain.meters.outputLevelLeft.load(), 0.25f, 0.01f);
    EXPECT_NEAR (chain.meters.inputLevelLeft.load(), 0.25f * std::pow (10.0f, 6.0f / 20.0f), 0.01f);
    EXPECT_EQ (chain.meters.gainReduction.load(), 0.0f);
}

// The shared envelope and gain law against the compressor's reduction
// measured on the audio, and both against the value worked by hand: a steady
// sine of peak 0.5 (-6.02 dBFS) over a -18 dB threshold at 4:1 is 11.98 dB
// over and comes down by 3/4 of that, 8.99 dB. The model runs in double, as
// the assistant's does. The attack is the fastest there is (0.1 ms), so the
// envelope reaches each peak, and the release slow (300 ms), so it hardly
// falls between peaks: the hand-worked value holds within its ripple.
TEST (SignalChain, SharedEnvelopeMatchesTheCompressorsReductionOnATone)
{
    auto s = ChainSettings::defaults();
    s.toneBypass = s.characterBypass = s.spaceBypass = true;
    s.compression = { -18.0f, 4.0f, 0.1f, 300.0f };

    SignalChain chain;
    chain.prepare ({ rate, (juce::uint32) block, 2 }, s);

    const int n = 48000;
    const auto input = test::sine (2, n, 1000.0, rate, 0.5f);
    auto out = input;
    render (chain, out, s);

    // Measured: the settled output's level against the input's.
    const int tail = 4800; // the last 0.1 s
    const double measured = -test::dB (test::toneAmplitude (out.getReadPointer (0), n - tail, tail, 1000.0, rate)
                                       / test::toneAmplitude (input.getReadPointer (0), n - tail, tail, 1000.0, rate));

    // Modelled: the envelope's largest value over the last period gives the
    // gain there, as the reduction meter reads it.
    PeakEnvelope<double> env;
    env.setTimes (rate, 0.1, 300.0);
    CompressorGainLaw<double> law;
    law.set (-18.0, 4.0);
    double largest = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double e = env.next (input.getSample (0, i));
        if (i >= n - 48)
            largest = std::max (largest, e);
    }
    const double modelled = -test::dB (law.gain (largest));

    EXPECT_NEAR (measured, 8.99, 0.2);
    EXPECT_NEAR (modelled, 8.99, 0.1);
    EXPECT_NEAR (chain.meters.gainReduction.load(), modelled, 0.05);
}

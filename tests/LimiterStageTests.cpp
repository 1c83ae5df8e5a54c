// The limiter as the strip's last stage: what the rest of the chain, the two
// bypasses, the reported latency, the state and the presets do around it.
// Each output is compared with the same chain's output with the limiter off,
// shifted by the latency: below the ceiling the limiter must be a pure delay,
// and both dry paths must be delayed alike.
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "dsp/SignalChain.h"

namespace
{
constexpr int block = 480;

ChainSettings everyStage() { return test::everyStageSettings(); }

// A voice-like signal whose output stays far under 0 dBTP.
juce::AudioBuffer<float> quietVoice (int numSamples, double rate)
{
    auto x = test::sine (2, numSamples, 210.0, rate, 0.05f);
    x.addFrom (0, 0, test::noise (2, numSamples, 0.01f, 3), 0, 0, numSamples);
    x.addFrom (1, 0, test::sine (2, numSamples, 3100.0, rate, 0.02f), 1, 0, numSamples);
    return x;
}

// The settings for each block: `change` gives them from the block index.
template <typename Change>
juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, double rate, Change&& change)
{
    SignalChain chain;
    auto settings = change (0);
    chain.prepare ({ rate, (juce::uint32) block, 2 }, settings);
    auto audio = input;
    int index = 0;
    for (int start = 0; start < audio.getNumSamples(); start += block, ++index)
    {
        settings = change (index);
        juce::AudioBuffer<float> b (audio.getArrayOfWritePointers(), 2, start, juce::jmin (block, audio.getNumSamples() - start));
        chain.process (b, settings);
    }
    return audio;
}

// The number of samples where `late` differs from `early` delayed by
// `latency`, from `from` on, leaving out those `skip` names.
int mismatchesAfterDelay (const juce::AudioBuffer<float>& early, const juce::AudioBuffer<float>& late, int latency,
                          int from, std::function<bool (int)> skip = {})
{
    int count = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = juce::jmax (from, latency); i < late.getNumSamples(); ++i)
            if (! (skip && skip (i)))
                count += late.getSample (ch, i) != early.getSample (ch, i - latency) ? 1 : 0;
    return count;
}
} // namespace

// Below the ceiling the chain with the limiter on is the chain without it,
// delayed by the latency it reports, bit for bit: with every stage working,
// with the main switch off (the dry path delayed) and around the main
// switch's fades (which run when the switch moves, not delayed, and are
// checked on their own below). At 44.1, 48 and 96 kHz.
TEST (LimiterStage, BelowTheCeilingItIsAPureDelayOfTheWholeStrip)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const auto input = quietVoice ((int) rate, rate);
        const int latency = TruePeakLimiter::latencySamplesFor (rate);

        struct Case
        {
            const char* what;
            std::function<ChainSettings (int)> settings;
            std::vector<int> fadesAt; // blocks where a fade starts
        };
        const Case cases[] = {
            { "every stage", [] (int) { return everyStage(); }, {} },
            { "main switch off", [] (int) { auto s = everyStage(); s.mainBypass = true; return s; }, {} },
            { "main switch off and on again", [] (int b) { auto s = everyStage(); s.mainBypass = b >= 20 && b < 40; return s; }, { 20, 40 } },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            const auto off = run (input, rate, c.settings);
            const auto on = run (input, rate, [&] (int b) { auto s = c.settings (b); s.limiterOn = true; s.limiter.ceilingDB = 0.0f; return s; });
            ASSERT_LT (off.getMagnitude (0, input.getNumSamples()), 0.5f) << "the case reaches the ceiling";

            SignalChain prepared;
            prepared.prepare ({ rate, (juce::uint32) block, 2 }, everyStage());
            EXPECT_EQ (prepared.getLatencySamples (true), latency);
            EXPECT_EQ (prepared.getLatencySamples (false), 0);
            // Each fade moves the output for its 15 ms and the look-ahead after.
            auto inAFade = [&] (int i)
            {
                for (int fade : c.fadesAt)
                    if (i >= fade * block && i < fade * block + prepared.getCrossfadeRampSteps() + 2 * latency)
                        return true;
                return false;
            };
            EXPECT_EQ (mismatchesAfterDelay (off, on, latency, 0, inAFade), 0);
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (on.getMagnitude (ch, 0, latency), 0.0f) << "something came out before the look-ahead";
        }
    }
}

// The dry paths of both bypasses are delayed with the limiter's output: with
// every section off and the gains at 0 dB the processed signal is the input,
// so each crossfade (the main switch's, the host's) must give the input
// delayed, sample for sample. A dry path left undelayed combs: the sum of a
// 1 kHz tone and its copy 2 ms late cancels in the middle of the fade.
TEST (LimiterStage, BothBypassCrossfadesMixAlignedSignals)
{
    constexpr double rate = 48000.0;
    const auto input = test::sine (2, (int) rate, 1000.0 / 4.6, rate, 0.5f); // ~217 Hz: 2.2 ms is half a period
    const int latency = TruePeakLimiter::latencySamplesFor (rate);

    auto transparent = []
    {
        auto s = ChainSettings::defaults();
        s.toneBypass = s.compBypass = s.characterBypass = s.spaceBypass = true;
        s.limiterOn = true;
        s.limiter.ceilingDB = 0.0f;
        return s;
    };

    SignalChain chain;
    chain.prepare ({ rate, (juce::uint32) block, 2 }, transparent());
    auto audio = input;
    int index = 0;
    for (int start = 0; start < audio.getNumSamples(); start += block, ++index)
    {
        auto s = transparent();
        s.mainBypass = index >= 10 && index < 30;
        const bool hostBypassed = index >= 50 && index < 70;
        juce::AudioBuffer<float> b (audio.getArrayOfWritePointers(), 2, start, block);
        chain.process (b, s, hostBypassed);
    }

    // From where the input gain's first glide (up from silence) is over.
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = chain.getGainRampSteps() + latency; i < audio.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (audio.getSample (ch, i) - input.getSample (ch, i - latency)));
    EXPECT_LT (worst, 1.0e-6f);
}

// Switching the limiter on mid-stream crossfades into the delayed output and
// then is exactly it; switching it off crossfades back and then is exactly
// the undelayed output again. Nothing jumps during either fade: no step
// between neighbouring samples beyond the largest of the signal itself and
// its delayed copy.
TEST (LimiterStage, SwitchingItOnAndOffSettlesOnEachOutputExactly)
{
    constexpr double rate = 48000.0;
    const auto input = quietVoice (2 * (int) rate, rate);
    const int latency = TruePeakLimiter::latencySamplesFor (rate);
    const int fade = (int) (0.015 * rate);

    const auto off = run (input, rate, [] (int) { return everyStage(); });
    const auto switched = run (input, rate, [] (int b)
    {
        auto s = everyStage();
        s.limiterOn = b >= 40 && b < 120;
        s.limiter.ceilingDB = 0.0f;
        return s;
    });

    const int onAt = 40 * block, offAt = 120 * block;
    auto span = [&] (int from, int to, int delay)
    {
        int count = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < to; ++i)
                count += switched.getSample (ch, i) != off.getSample (ch, i - delay) ? 1 : 0;
        return count;
    };
    EXPECT_EQ (span (0, onAt, 0), 0) << "before switching on";
    EXPECT_EQ (span (onAt + fade, offAt, latency), 0) << "on, once faded in";
    EXPECT_EQ (span (offAt + fade, switched.getNumSamples(), 0), 0) << "off again, once faded out";

    float largestStep = 0.0f, largestSwitchedStep = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = latency + 1; i < switched.getNumSamples(); ++i)
        {
            largestStep = juce::jmax (largestStep, std::abs (off.getSample (ch, i) - off.getSample (ch, i - 1)));
            largestSwitchedStep = juce::jmax (largestSwitchedStep, std::abs (switched.getSample (ch, i) - switched.getSample (ch, i - 1)));
        }
    EXPECT_LE (largestSwitchedStep, 1.05f * largestStep);
}

// The latency the plug-in reports is the delay measured from its audio, and
// it follows the switch at once when the switch moves on the message thread;
// off, it is 0.
TEST (LimiterStage, TheProcessorReportsTheDelayItsAudioHas)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        test::Harness off (rate, 256), on (rate, 256);
        on.set (ParamIDs::limiterOn, 1.0f);
        on.set (ParamIDs::limiterCeiling, 0.0f);
        on.prepare();
        EXPECT_EQ (off.proc->getLatencySamples(), 0);
        const int reported = on.proc->getLatencySamples();
        ASSERT_GT (reported, 0);

        const auto input = quietVoice ((int) (rate / 2), rate);
        const auto a = off.render (input), b = on.render (input);
        int lag = -1;
        for (int candidate = 0; candidate < 1000 && lag < 0; ++candidate)
            if (mismatchesAfterDelay (a, b, candidate, candidate) == 0)
                lag = candidate;
        EXPECT_EQ (lag, reported) << rate;

        on.set (ParamIDs::limiterOn, 0.0f);
        EXPECT_EQ (on.proc->getLatencySamples(), 0);
        on.set (ParamIDs::limiterOn, 1.0f);
        EXPECT_EQ (on.proc->getLatencySamples(), reported);
    }
}

// A loud voice through the whole strip: the limiter's reduction meter reads
// while it works and the output's peaks stay under the ceiling; with the
// strip's main switch off the meter reads 0.
TEST (LimiterStage, ItsMeterReadsWhatItTakesOff)
{
    test::Harness h (48000.0, 512);
    h.set (ParamIDs::limiterOn, 1.0f);
    h.set (ParamIDs::limiterCeiling, -6.0f);
    h.set (ParamIDs::outputGain, 12.0f);
    h.prepare();
    auto loud = quietVoice (24000, 48000.0);
    loud.applyGain (8.0f);
    const auto out = h.render (loud);
    EXPECT_GT (h.proc->limiterReduction.load(), 3.0f);
    EXPECT_LE (out.getMagnitude (0, out.getNumSamples()), juce::Decibels::decibelsToGain (-6.0f));

    h.set (ParamIDs::mainBypass, 1.0f);
    h.render (loud);
    EXPECT_EQ (h.proc->limiterReduction.load(), 0.0f);
}

// A session saved before the limiter existed (a chunk from that build, with
// "Airy" and an output gain) loads with the limiter off and its ceiling at
// the default, even into an instance where it was on; a user preset from then
// leaves the limiter as it is, as factory presets do.
TEST (LimiterStage, StatesAndPresetsFromBeforeIt)
{
    test::Harness h (48000.0, 512);
    h.set (ParamIDs::limiterOn, 1.0f);
    h.set (ParamIDs::limiterCeiling, -3.0f);

    juce::MemoryBlock chunk;
    ASSERT_TRUE (juce::File (ONDREL_SOURCE_DIR "/tests/state/before-limiter.state").loadFileAsData (chunk));
    h.proc->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (h.get (ParamIDs::limiterOn), 0.0f);
    EXPECT_EQ (h.get (ParamIDs::limiterCeiling), -1.0f);
    EXPECT_EQ (h.get (ParamIDs::outputGain), -3.5f) << "the chunk itself did not load";
    EXPECT_EQ (h.proc->getLatencySamples(), 0);

    h.set (ParamIDs::limiterOn, 1.0f);
    h.set (ParamIDs::limiterCeiling, -3.0f);
    ASSERT_TRUE (h.proc->loadPresetFile (juce::File (ONDREL_SOURCE_DIR "/tests/state/before-limiter-preset.xml"), "Before Limiter"));
    EXPECT_EQ (h.get (ParamIDs::hpfFreq), 95.0f) << "the preset itself did not load";
    EXPECT_EQ (h.get (ParamIDs::limiterOn), 1.0f);
    EXPECT_EQ (h.get (ParamIDs::limiterCeiling), -3.0f);

    h.proc->applyFactoryPreset ("Dark");
    EXPECT_EQ (h.get (ParamIDs::limiterOn), 1.0f);
    EXPECT_EQ (h.get (ParamIDs::limiterCeiling), -3.0f);

    // Undo brings back the limiter with the rest of the state.
    h.set (ParamIDs::limiterOn, 0.0f);
    h.proc->beginUndoTransaction ("Limiter");
    h.set (ParamIDs::limiterOn, 1.0f);
    h.proc->commitUndoTransactionIfNeeded();
    h.proc->performUndo();
    EXPECT_EQ (h.get (ParamIDs::limiterOn), 0.0f);
}

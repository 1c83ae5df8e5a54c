// The built VST3 and LV2 binaries in a real host: what a strict plug-in
// validator checks, run against the bundles on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "HostedChecks.h"
#include "../common/SwitchClickMeter.h"

#include <random>

using namespace hostchecks;

TEST_P (Hosted, IdentityAndParameters)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getName(), "Ondrel");
    EXPECT_EQ (p->getLatencySamples(), 0);
    if (isVST3())
    {
        EXPECT_NEAR (p->getTailLengthSeconds(), 1.5, 1e-9);
    }

    const auto& params = p->getParameters();
    // Ours, and the host's own bypass (the VST3 wrapper's, last; the LV2's
    // enabled port, after the first 26).
    ASSERT_EQ (params.size(), numParams + 1);
    for (int i = 0; i < numParams; ++i)
    {
        const auto& e = expectedParams[i];
        SCOPED_TRACE (e.name);
        // Both keep the plug-in's order: the VST3's parameter indices, the
        // LV2's control ports (where the later ones follow enabled).
        auto* q = params[i < numFirstRelease || isVST3() ? i : i + 1];
        EXPECT_EQ (q->getName (100), juce::String (e.name));
        EXPECT_NEAR (q->getDefaultValue(), normalised (e, e.def, isVST3()), 1e-5);
        EXPECT_NEAR (q->getValue(), normalised (e, e.def, isVST3()), 1e-5);
        EXPECT_TRUE (q->isAutomatable());
    }
    ASSERT_NE (p->getBypassParameter(), nullptr);
    EXPECT_EQ (p->getBypassParameter(), params[isVST3() ? numParams : numFirstRelease]);
}

// The binary really loaded is the one in the bundle the host was pointed at:
// an LV2 host finds plug-ins by URI, and a copy installed elsewhere with the
// same URI could be picked instead.
TEST_P (Hosted, LoadsTheBundleItWasPointedAt)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    const auto sep = juce::File::getSeparatorString();
    const auto bundleMark = sep + (isVST3() ? "Ondrel.vst3" : "Ondrel.lv2") + sep;
    const auto expectedFolder = (isVST3() ? host::vst3Bundle() : host::lv2Folder()) + sep;

    juce::StringArray ours;
    for (const auto& path : host::mappedSharedObjects())
        if (path.contains (bundleMark))
            ours.add (path);

    ASSERT_FALSE (ours.isEmpty()) << "no binary of a " << bundleMark << " bundle is loaded";
    for (const auto& path : ours)
        EXPECT_TRUE (path.startsWith (expectedFolder)) << path << " is outside " << expectedFolder;
}

TEST_P (Hosted, BusLayouts)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    using S = juce::AudioChannelSet;
    auto supports = [&p] (S in, S out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return p->checkBusesLayoutSupported (l);
    };
    EXPECT_TRUE (supports (S::stereo(), S::stereo()));
    if (isVST3()) // an LV2 bundle publishes its stereo ports only
    {
        EXPECT_TRUE (supports (S::mono(), S::mono()));
    }
    EXPECT_FALSE (supports (S::mono(), S::stereo()));
    EXPECT_FALSE (supports (S::stereo(), S::mono()));
    EXPECT_FALSE (supports (S::create5point1(), S::create5point1()));
}

TEST_P (Hosted, ProcessesAtEveryRateAndBlockSize)
{
    for (double sr : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int block : { 1, 17, 512, 4096, 16384 })
        {
            SCOPED_TRACE (juce::String (sr) + " Hz, block " + juce::String (block));
            auto p = load (sr, block);
            ASSERT_NE (p, nullptr);
            prepare (*p, sr, block);
            auto audio = host::voiceLike (juce::jmax (block * 2, (int) (sr * 0.1)), sr);
            const auto in = audio;
            host::process (*p, audio, block);
            EXPECT_TRUE (host::allFinite (audio));
            EXPECT_GT (host::maxAbsDiff (audio, in), 1.0e-4f); // processed, not passed through
            EXPECT_LT (audio.getMagnitude (0, audio.getNumSamples()), 4.0f);
        }
    }
}

TEST_P (Hosted, StateRoundTripGivesTheSameSound)
{
    auto a = load();
    ASSERT_NE (a, nullptr);
    const std::pair<const char*, float> moves[] = { { "HPF", 0.4f }, { "Mid", 0.8f }, { "Saturation Drive", 0.5f },
                                                    { "Saturation Mix", 0.3f }, { "Reverb Mix", 0.25f } };
    // Set after the prepare: the framework's LV2 host makes a new instance
    // there from the ports' last values, dropping what the host set since.
    prepare (*a, 48000.0, 512);
    for (auto [name, v] : moves)
        param (*a, name)->setValueNotifyingHost (v);
    auto warm = host::voiceLike (24000, 48000.0);
    host::process (*a, warm, 512);

    juce::MemoryBlock state;
    a->getStateInformation (state);
    ASSERT_GT (state.getSize(), 100u);

    auto b = load();
    ASSERT_NE (b, nullptr);
    b->setStateInformation (state.getData(), (int) state.getSize());
    // (An LV2 host restores them as port values.)
    for (auto [name, v] : moves)
        EXPECT_NEAR (param (*b, name)->getValue(), v, 1e-3) << name;

    // Read back and saved again: byte for byte the same.
    juce::MemoryBlock again;
    b->getStateInformation (again);
    EXPECT_EQ (again, state);

    // Both fresh from a prepare: identical output.
    auto c = load();
    ASSERT_NE (c, nullptr);
    c->setStateInformation (state.getData(), (int) state.getSize());
    prepare (*b, 48000.0, 512);
    prepare (*c, 48000.0, 512);
    auto x = host::voiceLike (48000, 48000.0), y = x;
    host::process (*b, x, 512);
    host::process (*c, y, 512);
    EXPECT_EQ (host::maxAbsDiff (x, y), 0.0f);
}

TEST_P (Hosted, MatchesTheOfflineRenderer)
{
    // The same settings given to the renderer (--set) and to the hosted
    // plug-in (its host parameters), the same file, the same 512-sample blocks.
    const std::pair<const char*, const char*> settings[] = {
        { "hpfFreq", "HPF" }, { "midGain", "Mid" }, { "compRatio", "Comp Ratio" }, { "compMakeup", "Comp Makeup" },
        { "deEssAmount", "De-Esser Amount" }, { "satDrive", "Saturation Drive" }, { "satMix", "Saturation Mix" },
        { "width", "Width" }, { "reverbMix", "Reverb Mix" } };
    const float values[] = { 120.0f, 6.0f, 5.0f, 4.0f, 60.0f, 12.0f, 40.0f, 160.0f, 30.0f };

    const auto source = host::voiceLike (3 * 48000, 48000.0);
    juce::StringArray options;
    for (size_t i = 0; i < std::size (settings); ++i)
        options.addArray ({ "--set", juce::String (settings[i].first) + "=" + juce::String (values[i]) });
    auto expected = renderedByTheRenderer (source, options);
    ASSERT_EQ (expected.getNumSamples(), source.getNumSamples());

    auto p = load();
    ASSERT_NE (p, nullptr);
    auto setAll = [&]
    {
        for (size_t i = 0; i < std::size (settings); ++i)
            setReal (*p, settings[i].second, values[i]);
    };
    // The VST3 starts prepared on the settings, as the renderer does; the
    // framework's LV2 host makes a new instance at the prepare from the
    // ports' last values, so they are set after it.
    if (isVST3())
        setAll();
    prepare (*p, 48000.0, 512);
    if (! isVST3())
        setAll();
    auto audio = source;
    host::process (*p, audio, 512);

    if (! isVST3())
    {
        // The framework's LV2 host writes the control ports with the first
        // run, after activation, so the first moments glide from the
        // defaults (width, makeup) where the renderer starts from the
        // settings; once those transients have died away the two are the
        // same to float rounding.
        juce::AudioBuffer<float> a (audio.getArrayOfWritePointers(), 2, 2 * 48000, 48000);
        juce::AudioBuffer<float> e (expected.getArrayOfWritePointers(), 2, 2 * 48000, 48000);
        EXPECT_LT (host::maxAbsDiff (a, e), 1.0e-5f);
        return;
    }
    EXPECT_LT (host::maxAbsDiff (audio, expected), 1.0e-5f);
    EXPECT_GT (host::maxAbsDiff (audio, source), 0.01f);
}

// The limiter switched on from the host: the host learns the latency through
// the latency port it reads after each run, and switched off, that it is 0
// again. (That the audio is delayed by just that is the processor's tests'.)
// LV2 only: the framework's VST3 host, run here without a window system loop,
// asserts that the plug-in's restart comes from another thread than its own
// message thread; the VST3's latency change is checked in Ardour instead.
TEST_P (Hosted, TheLimitersLatencyReachesTheHost)
{
    if (isVST3())
        GTEST_SKIP() << "checked in Ardour (tests/daw)";
    auto p = load();
    ASSERT_NE (p, nullptr);
    prepare (*p, 48000.0, 512);
    const auto source = host::voiceLike (48000, 48000.0);
    auto plain = source;
    host::process (*p, plain, 512);
    EXPECT_EQ (p->getLatencySamples(), 0);

    setReal (*p, "Limiter", 1.0f);
    setReal (*p, "Limiter Ceiling", 0.0f);
    auto limited = source;
    host::process (*p, limited, 512);
    // The VST3's host hears of the change on the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    const int latency = p->getLatencySamples();
    EXPECT_EQ (latency, 107);

    setReal (*p, "Limiter", 0.0f);
    auto off = source;
    host::process (*p, off, 512);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (p->getLatencySamples(), 0);
}

TEST_P (Hosted, AutomationEvery32SamplesWhileProcessing)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    prepare (*p, 48000.0, 512);
    std::vector<juce::AudioProcessorParameter*> automated;
    for (int i = 1; i < 26; ++i) // never the main switch: keep the chain running
        automated.push_back (param (*p, expectedParams[i].name));
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    juce::MidiBuffer midi;
    auto audio = host::voiceLike (48000 * 4, 48000.0);

    for (int start = 0; start < audio.getNumSamples(); start += 32)
    {
        for (int k = 0; k < 3; ++k)
        {
            const auto i = (size_t) (unit (rng) * 24.99f);
            automated[i]->setValueNotifyingHost (unit (rng));
        }
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, 32);
        const juce::ScopedLock sl (p->getCallbackLock());
        p->processBlock (view, midi);
    }
    EXPECT_TRUE (host::allFinite (audio));
    // +48 dB input, up to +36 dB of EQ, makeup, +8.4 dB saturation, +48 dB output:
    // finite and far below what a runaway filter would give.
    EXPECT_LT (audio.getMagnitude (0, audio.getNumSamples()), 1.0e6f);
}

TEST_P (Hosted, NewRateWithoutReleaseAndBlocksTwiceThePreparedSize)
{
    auto p = load (44100.0, 512);
    ASSERT_NE (p, nullptr);
    prepare (*p, 44100.0, 512);
    auto a = host::voiceLike (8192, 44100.0);
    host::process (*p, a, 512);
    prepare (*p, 96000.0, 256); // no releaseResources in between
    auto b = host::voiceLike (16384, 96000.0);
    const auto bIn = b;
    host::process (*p, b, 256);
    EXPECT_TRUE (host::allFinite (b));
    EXPECT_GT (host::maxAbsDiff (b, bIn), 1.0e-4f);

    // LV2 hosts may run blocks up to twice the size they announced. (The
    // framework's VST3 host sizes its own buffers at prepare time, so the
    // check is for LV2.) A double-size block sounds as two blocks do.
    if (isVST3())
        return;
    auto q = load (96000.0, 256);
    ASSERT_NE (q, nullptr);
    prepare (*q, 96000.0, 256);
    auto c = bIn;
    host::process (*q, c, 256);
    auto r = load (96000.0, 256);
    ASSERT_NE (r, nullptr);
    prepare (*r, 96000.0, 256);
    auto d = bIn;
    host::process (*r, d, 512);
    EXPECT_TRUE (host::allFinite (d));
    EXPECT_LT (host::maxAbsDiff (c, d), 1.0e-6f);
}

TEST_P (Hosted, StateFromAnotherThreadWhileProcessing)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    prepare (*p, 48000.0, 512);
    juce::MemoryBlock state;
    p->getStateInformation (state);

    {
        const host::AudioThread audio (*p, 512);
        for (int i = 0; i < 100; ++i)
        {
            juce::MemoryBlock m;
            p->getStateInformation (m);
            p->setStateInformation (state.getData(), (int) state.getSize());
        }
    }
    juce::MemoryBlock last;
    p->getStateInformation (last);
    EXPECT_GT (last.getSize(), 100u);
}

// Opens the plug-in's own editor in a window, as a host does, while audio
// runs on another thread: shown, resized by the host, closed, ten times over.
TEST_P (Hosted, EditorOpensResizesAndClosesWhileProcessing)
{
   #if ! JUCE_WINDOWS
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display; scripts/test runs the suite under xvfb-run";
   #endif

    if (! isVST3() && ! ONDREL_LV2_WITH_UI)
        GTEST_SKIP() << "this build's LV2 has no editor (source/lv2/Lv2Ui.cpp)";

    auto p = load();
    ASSERT_NE (p, nullptr);
    prepare (*p, 48000.0, 512);
    ASSERT_TRUE (p->hasEditor());

    auto audio = std::make_unique<host::AudioThread> (*p, 512, 2);
    auto pump = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };

    for (int round = 0; round < 10; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << round;
        editor->addToDesktop (juce::ComponentPeer::windowIsResizable);
        editor->setVisible (true);
        pump (60);

        const auto before = editor->getBounds();
        EXPECT_GT (before.getWidth(), 100) << round;
        EXPECT_GT (before.getHeight(), 50) << round;

        // The host makes the window bigger, then smaller again.
        editor->setSize (before.getWidth() + 185, before.getHeight() + 100);
        pump (60);
        EXPECT_GT (editor->getWidth(), before.getWidth()) << round;
        editor->setSize (before.getWidth(), before.getHeight());
        pump (60);

        // Closed as a host closes it: the window first, then the editor once
        // the window's last events have been handled. (The framework's X11
        // embedding posts a call with a raw pointer on each configure event;
        // deleting the editor before it runs would crash the host itself.)
        editor->setVisible (false);
        editor->removeFromDesktop();
        pump (100);
        editor.reset();
        pump (20);
    }

    EXPECT_GT (audio->blocks(), 20);
    EXPECT_TRUE (audio->allOutputFinite());
    audio.reset();
}

#if JUCE_PLUGINHOST_LV2
INSTANTIATE_TEST_SUITE_P (Formats, Hosted, ::testing::Values ("VST3", "LV2"),
                          [] (const auto& testInfo) { return std::string (testInfo.param); });
#else // Windows: no LV2 is built
INSTANTIATE_TEST_SUITE_P (Formats, Hosted, ::testing::Values ("VST3"),
                          [] (const auto& testInfo) { return std::string (testInfo.param); });
#endif

TEST_P (Hosted, HostBypassCrossfades)
{
    // The host's own bypass button (the wrapper's bypass parameter, not Main
    // Bypass) on a steady tone through every section: the largest sample step
    // across each switch stays within 1.5 times the steady signal's own.
    auto p = load (48000.0, 256);
    ASSERT_NE (p, nullptr);
    auto* bypass = p->getBypassParameter();
    if (bypass == nullptr)
        GTEST_SKIP() << GetParam() << ": this format's host offers no bypass parameter here";

    prepare (*p, 48000.0, 256);
    setReal (*p, "Mid", 9.0f);
    setReal (*p, "Comp Threshold", -30.0f);
    setReal (*p, "Comp Makeup", 6.0f);
    setReal (*p, "Saturation Drive", 12.0f);
    setReal (*p, "Saturation Mix", 40.0f);
    setReal (*p, "Reverb Mix", 30.0f);

    const int block = 256, blocks = 560;
    juce::AudioBuffer<float> audio (2, block * blocks);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / 48000.0));

    const auto input = audio;
    juce::MidiBuffer midi;
    SwitchClickMeter meter;
    for (int b = 0; b < blocks; ++b)
    {
        if (SwitchClickMeter::switchesAt (b))
            bypass->setValueNotifyingHost (SwitchClickMeter::isOffAt (b) ? 1.0f : 0.0f);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, b * block, block);
        {
            const juce::ScopedLock sl (p->getCallbackLock());
            p->processBlock (view, midi);
        }
        meter.add (view, b);
    }

    // The host's switch really acted: bypassed, the tone comes out untouched.
    float bypassedDiff = 0.0f, processedDiff = 0.0f;
    for (int i = 0; i < block * 100; ++i)
    {
        bypassedDiff = std::max (bypassedDiff, std::abs (audio.getSample (0, block * 300 + i) - input.getSample (0, block * 300 + i)));
        processedDiff = std::max (processedDiff, std::abs (audio.getSample (0, block * 130 + i) - input.getSample (0, block * 130 + i)));
    }
    EXPECT_EQ (bypassedDiff, 0.0f);
    EXPECT_GT (processedDiff, 0.1f);

    EXPECT_GT (meter.steadyOn, 0.0f);
    EXPECT_GT (meter.steadyOff, 0.0f);
    EXPECT_LT (meter.switchStep, 1.5f * meter.steadyStep()) << "at sample " << meter.worstSample;
}

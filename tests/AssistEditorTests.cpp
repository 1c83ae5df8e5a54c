// The editor's "Assist": the processor listens to 15 s of its input in host
// blocks, the analysis runs on a thread of its own, and the result is one
// undo step; the menu bar offers it, shows it listening and cancels it.
#include <gtest/gtest.h>

#include "GuiTestHelpers.h"
#include "RendererHelpers.h"
#include "SyntheticVoice.h"
#include "TestHelpers.h"
#include "assist/ProcessorAssistant.h"
#include "assist/VoiceCapture.h"
#include "editor/MenuBar.h"
#include "editor/PluginEditor.h"
#include "editor/PresetMenuModel.h"

#include <chrono>
#include <thread>

using namespace test;

namespace
{
// Feeds the input to the harness in host blocks of `block` samples from
// `from`, as far as `to`; returns where it stopped.
int feed (Harness& h, const juce::AudioBuffer<float>& input, int from, int to, int block)
{
    // Kept from call to call: feeding allocates nothing once sized.
    static juce::AudioBuffer<float> b;
    if (b.getNumChannels() != input.getNumChannels() || b.getNumSamples() != block)
        b.setSize (input.getNumChannels(), block);
    juce::MidiBuffer midi;
    int pos = from;
    for (; pos + block <= to; pos += block)
    {
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            b.copyFrom (ch, 0, input, ch, pos, block);
        h.proc->processBlock (b, midi);
    }
    return pos;
}

// Polls the assistant until it is idle again (the analysis runs on its own
// thread); false if it takes unreasonably long.
bool waitUntilIdle (ProcessorAssistant& a)
{
    for (int i = 0; i < 3000 && a.getPhase() != Assistant::Phase::idle; ++i)
    {
        a.poll();
        if (a.getPhase() != Assistant::Phase::idle)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return a.getPhase() == Assistant::Phase::idle;
}

std::map<juce::String, float> allParameters (OndrelAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* id : ParamIDs::all)
        values[id] = real (p, id);
    return values;
}
} // namespace

TEST (AssistCapture, HostBlocksGiveTheRenderersSettingsAndOneUndoPutsEverythingBack)
{
    SyntheticVoice synth;
    synth.channels = 2;
    synth.seconds = 20.0;
    const auto voice = synth.make();

    Harness h (synth.sampleRate, 441, 2); // an uneven host block
    h.proc->applyFactoryPreset ("Warm");
    const auto before = allParameters (*h.proc);
    const auto nameBefore = h.proc->getCurrentPresetDisplayName();
    ASSERT_TRUE (h.proc->canUndo()); // the preset

    ProcessorAssistant assistant (*h.proc);
    juce::String finished = "<not called>";
    assistant.onFinished = [&finished] (const juce::String& problem) { finished = problem; };

    // A second of audio, then Assist: the window starts at the next block.
    int pos = feed (h, voice.audio, 0, 48000, 441);
    const int windowStart = pos;
    assistant.startListening();
    EXPECT_EQ (assistant.getPhase(), Assistant::Phase::listening);
    EXPECT_NEAR (assistant.getSecondsLeft(), 15.0, 0.01);

    pos = feed (h, voice.audio, pos, pos + 5 * 48000, 441);
    EXPECT_NEAR (assistant.getSecondsLeft(), 10.0, 441.0 / 48000.0 + 1e-9);
    assistant.poll(); // not full yet: still listening
    EXPECT_EQ (assistant.getPhase(), Assistant::Phase::listening);

    {
        AllocationCounter allocations; // the audio thread only copies
        pos = feed (h, voice.audio, pos, windowStart + 15 * 48000 + 441, 441);
        EXPECT_EQ (allocations.count(), 0);
    }
    ASSERT_TRUE (waitUntilIdle (assistant));
    EXPECT_EQ (finished, "");

    // The renderer on the same 15 s (float samples, as the host sent them).
    TempDir t;
    juce::AudioBuffer<float> window (2, 15 * 48000);
    for (int ch = 0; ch < 2; ++ch)
        window.copyFrom (ch, 0, voice.audio, ch, windowStart, window.getNumSamples());
    const auto in = t.dir.getChildFile ("window.wav");
    writeWav (in, window, synth.sampleRate, 32);
    const auto report = t.dir.getChildFile ("report.json");
    const auto r = runRenderer ({ "--quiet", "--preset", "Warm", "--assist", "--report", report.getFullPathName(),
                                  in.getFullPathName(), t.path ("out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto rendered = juce::JSON::parse (report.loadFileAsString())["settings"]["parameters"];

    // The report writes thousandths; every value sits on the parameters' 0.01 grid.
    for (auto* id : ParamIDs::all)
        EXPECT_NEAR (real (*h.proc, id), (double) rendered[id], 0.002) << id;
    EXPECT_NE (real (*h.proc, ParamIDs::hpfFreq), before.at (ParamIDs::hpfFreq));

    // Shown as a change of the preset, and one step undoes all of it.
    EXPECT_EQ (h.proc->getCurrentPresetDisplayName(), "Warm *");
    ASSERT_TRUE (h.proc->canUndo());
    h.proc->performUndo();
    EXPECT_EQ (allParameters (*h.proc), before);
    EXPECT_EQ (h.proc->getCurrentPresetDisplayName(), nameBefore);
    h.proc->performUndo(); // the step before it: the preset
    EXPECT_EQ (h.proc->getCurrentPresetDisplayName(), "Presets");
    h.proc->performRedo();
    h.proc->performRedo();
    EXPECT_NEAR (real (*h.proc, ParamIDs::compThresh), (double) rendered[ParamIDs::compThresh], 0.002);
}

// With no audio at all (a Standalone without input) or nothing but silence,
// listening ends after the give-up time with the too-little-voice message;
// something heard puts the give-up time off.
TEST (AssistCapture, NothingHeardForTheGiveUpTimeEndsListening)
{
    Harness h (48000.0, 512, 2);
    ProcessorAssistant assistant (*h.proc);
    assistant.giveUpSeconds = 1.0;
    juce::String finished = "<not called>";
    assistant.onFinished = [&finished] (const juce::String& problem) { finished = problem; };

    assistant.startListening();
    juce::Thread::sleep (700);
    assistant.poll();
    auto voice = sine (2, 4800, 200.0, 48000.0, 0.1f);
    h.process (voice, 512); // 0.1 s heard
    assistant.poll();
    juce::Thread::sleep (500); // 1.2 s since the start, 0.5 s since something was heard
    assistant.poll();
    EXPECT_EQ (assistant.getPhase(), Assistant::Phase::listening);
    EXPECT_NEAR (assistant.getSecondsHeard(), 0.1, 512.0 / 48000.0);
    EXPECT_EQ (finished, "<not called>");

    juce::Thread::sleep (600);
    assistant.poll();
    EXPECT_EQ (assistant.getPhase(), Assistant::Phase::idle);
    EXPECT_EQ (finished, "Nothing was changed: only 0.1 s of voice; at least 3 s are needed.");
    EXPECT_EQ (h.proc->getVoiceCapture().getState(), VoiceCapture::State::idle);
    EXPECT_FALSE (h.proc->canUndo());
}

TEST (AssistCapture, TooLittleVoiceChangesNothingAndSaysWhy)
{
    Harness h (48000.0, 512, 2);
    const auto before = allParameters (*h.proc);
    ProcessorAssistant assistant (*h.proc);
    juce::String finished = "<not called>";
    assistant.onFinished = [&finished] (const juce::String& problem) { finished = problem; };

    assistant.startListening();
    const auto hiss = noise (2, 16 * 48000, 0.1f);
    feed (h, hiss, 0, hiss.getNumSamples(), 512);
    ASSERT_TRUE (waitUntilIdle (assistant));

    EXPECT_TRUE (finished.contains ("no voice")) << finished;
    EXPECT_TRUE (finished.startsWith ("Nothing was changed")) << finished;
    EXPECT_EQ (allParameters (*h.proc), before);
    EXPECT_FALSE (h.proc->canUndo());
    EXPECT_EQ (h.proc->getCurrentPresetDisplayName(), "Presets");
}

TEST (AssistCapture, TheWindowIsTheInputSampleForSampleBeforeTheInputGain)
{
    // Two different channels at +9 dB of input gain, in an uneven host
    // block; the capture starts with the block after the start. The window
    // is those 15 s of the input as the host sent it, each sample the mean
    // of the two channels: the gain is not in it.
    const double rate = 44100.0;
    const int block = 441, length = (int) (VoiceCapture::seconds * rate);
    Harness h (rate, block, 2);
    h.set (ParamIDs::inputGain, 9.0f);
    juce::AudioBuffer<float> input (2, length + 10 * block);
    input.copyFrom (0, 0, sine (1, input.getNumSamples(), 233.0, rate, 0.3f), 0, 0, input.getNumSamples());
    input.copyFrom (1, 0, noise (1, input.getNumSamples(), 0.2f, 5), 0, 0, input.getNumSamples());

    int pos = feed (h, input, 0, 3 * block, block);
    ASSERT_TRUE (h.proc->getVoiceCapture().start());
    feed (h, input, pos, input.getNumSamples(), block);
    ASSERT_EQ (h.proc->getVoiceCapture().getState(), VoiceCapture::State::full);
    const auto captured = h.proc->getVoiceCapture().take();
    ASSERT_TRUE (captured.has_value());
    EXPECT_EQ (captured->sampleRate, rate);
    ASSERT_EQ ((int) captured->mono.size(), length);

    int mismatches = 0, first = -1;
    for (int i = 0; i < length; ++i)
    {
        const float fed = (input.getSample (0, pos + i) + input.getSample (1, pos + i)) / 2.0f;
        if (captured->mono[(size_t) i] != fed && mismatches++ == 0)
            first = i;
    }
    EXPECT_EQ (mismatches, 0) << "first at sample " << first << ": captured " << captured->mono[(size_t) std::max (first, 0)]
                              << ", fed " << (input.getSample (0, pos + std::max (first, 0)) + input.getSample (1, pos + std::max (first, 0))) / 2.0f;
    EXPECT_EQ (h.proc->getVoiceCapture().getState(), VoiceCapture::State::idle);
}

TEST (AssistCapture, CancelStopsListeningAndANewStartBeginsAfresh)
{
    SyntheticVoice synth;
    synth.seconds = 20.0;
    const auto voice = synth.make();
    Harness h (48000.0, 512, 1);
    const auto before = allParameters (*h.proc);
    ProcessorAssistant assistant (*h.proc);
    bool called = false;
    assistant.onFinished = [&called] (const juce::String&) { called = true; };

    assistant.startListening();
    int pos = feed (h, voice.audio, 0, 5 * 48000, 512);
    assistant.cancel();
    EXPECT_EQ (assistant.getPhase(), Assistant::Phase::idle);
    EXPECT_EQ (h.proc->getVoiceCapture().getState(), VoiceCapture::State::idle);
    feed (h, voice.audio, pos, voice.audio.getNumSamples(), 512);
    assistant.poll();
    EXPECT_FALSE (called);
    EXPECT_EQ (allParameters (*h.proc), before);

    // Started again: the full 15 s from the start, then a result.
    assistant.startListening();
    EXPECT_NEAR (assistant.getSecondsLeft(), 15.0, 0.01);
    feed (h, voice.audio, 0, voice.audio.getNumSamples(), 512);
    ASSERT_TRUE (waitUntilIdle (assistant));
    EXPECT_TRUE (called);
    EXPECT_NE (allParameters (*h.proc), before);
}

TEST (AssistMenu, TheEditorsPresetMenuOffersAssistAndTheBarShowsTheTimeLeft)
{
    ScopedFakeDisplay display;
    Harness h (48000.0, 512, 2);
    auto editor = std::make_unique<OndrelAudioProcessorEditor> (*h.proc);
    auto& bar = editor->getMenuBar();

    // The last item of the preset menu, after a separator. (The menus are
    // gone before the editor: a menu holds on to the bar's look.)
    juce::String lastText;
    int lastId = 0;
    bool separatorBefore = false, previousWasSeparator = false;
    {
        const auto menu = bar.createPresetMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            separatorBefore = previousWasSeparator;
            previousWasSeparator = it.getItem().isSeparator;
            lastText = it.getItem().text;
            lastId = it.getItem().itemID;
        }
    }
    EXPECT_EQ (lastText, "Assist");
    EXPECT_EQ (lastId, PresetMenuModel::assistItemId);
    EXPECT_TRUE (separatorBefore);
    EXPECT_EQ (PresetMenuModel::decode (PresetMenuModel::assistItemId).action, PresetMenuModel::Action::none);

    auto label = [&bar]
    {
        for (auto* c : bar.getChildren())
            if (c->getName() == "Preset")
                return dynamic_cast<IconButton&> (*c).text;
        return juce::String ("<no preset button>");
    };

    // Chosen: listening, saying what it waits for and how much it heard;
    // silence is not heard, a tone is.
    bar.handlePresetMenuResult (PresetMenuModel::assistItemId);
    EXPECT_EQ (editor->getAssistant().getPhase(), Assistant::Phase::listening);
    EXPECT_TRUE (label().startsWith ("Listening: play your voice, 0 s heard")) << label();
    juce::AudioBuffer<float> quiet (2, 512);
    quiet.clear();
    juce::MidiBuffer midi;
    for (int i = 0; i < 94 * 5; ++i) // about 5 s
        h.proc->processBlock (quiet, midi);
    bar.timerCallback();
    EXPECT_TRUE (label().startsWith ("Listening: play your voice, 0 s heard")) << label();
    auto tone = sine (2, 512, 200.0, 48000.0, 0.01f); // -40 dBFS
    for (int i = 0; i < 94 * 2; ++i) // about 2 s
    {
        auto block = tone;
        h.proc->processBlock (block, midi);
    }
    bar.timerCallback();
    EXPECT_TRUE (label().startsWith ("Listening: play your voice, 2 s heard")) << label();

    // While listening, the menu's item is off and a click on the button cancels.
    {
        const auto busyMenu = bar.createPresetMenu();
        for (juce::PopupMenu::MenuItemIterator it (busyMenu); it.next();)
        {
            if (it.getItem().itemID == PresetMenuModel::assistItemId)
            {
                EXPECT_FALSE (it.getItem().isEnabled);
            }
        }
    }
    for (auto* c : bar.getChildren())
        if (c->getName() == "Preset")
            dynamic_cast<juce::Button&> (*c).triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (editor->getAssistant().getPhase(), Assistant::Phase::idle);
    bar.timerCallback();
    EXPECT_EQ (label(), "Presets  " + juce::String::charToString ((juce::juce_wchar) 0x25be));

    // Listening to noise: the bar says what was wrong, nothing changes.
    const auto before = h.proc->getCurrentPresetDisplayName();
    bar.handlePresetMenuResult (PresetMenuModel::assistItemId);
    const auto hiss = noise (2, 16 * 48000, 0.1f);
    feed (h, hiss, 0, hiss.getNumSamples(), 512);
    editor->getAssistant().poll(); // the capture is full: analysing
    bar.timerCallback();
    EXPECT_TRUE (label().startsWith ("Analysing the voice")) << label();
    ASSERT_TRUE (waitUntilIdle (editor->getAssistant()));
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Assist");
    EXPECT_TRUE (dialog->getDescription().contains ("Nothing was changed: no voice found")) << dialog->getDescription();
    EXPECT_EQ (h.proc->getCurrentPresetDisplayName(), before);
    EXPECT_FALSE (h.proc->canUndo());

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    dispatchPendingMessages();
    editor.reset();
}

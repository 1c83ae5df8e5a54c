// Accessible controls: the names, descriptions and values a
// screen reader gets from the dials, lamps, meters and menu-bar buttons, the
// keyboard focus order, and keyboard control of a focused dial.
//
// Everything is read through the framework's accessibility handlers (which
// exist on every platform; a component has one once it is in a window, so
// the editor sits in a test window whose peer needs no display) and driven
// through key presses handed to that window as the platform hands them on.
// Expected texts and values are worked out by hand from the read-out rules
// and the parameter ranges.
#include <gtest/gtest.h>

#include "GuiTestHelpers.h"
#include "TestHelpers.h"
#include "editor/PluginEditor.h"
#include "gui/GUI.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Key = juce::KeyPress;

// The real editor, as a host opens it, in a window on a 1440 x 875 display,
// with a record of the undo steps the panel's gestures open and close.
struct OpenEditor
{
    test::ScopedDisplayList displays { juce::Array<juce::Displays::Display> {
        test::ScopedDisplayList::makeDisplay ({ 0, 0, 1440, 875 }, true) } };
    OndrelAudioProcessor proc;
    std::unique_ptr<OndrelAudioProcessorEditor> editor {
        dynamic_cast<OndrelAudioProcessorEditor*> (proc.createEditor())
    };
    std::unique_ptr<test::FakeWindow> window { std::make_unique<test::FakeWindow> (*editor) };
    std::vector<juce::String> stepsBegun;
    int commits = 0;

    OpenEditor()
    {
        panel().getUndoGestures().onBegin = [this] (const juce::String& name) { stepsBegun.push_back (name); };
        panel().getUndoGestures().onCommit = [this] { ++commits; };
    }

    OndrelGUI& panel() { return editor->getPanel(); }
    juce::Slider& dial (int i) { return panel().getDial (i); }
    float value (const char* id) { return test::real (proc, id); }
    void set (const char* id, float v) { test::setReal (proc, id, v); }

    // Undoes every recorded step; returns how many there were.
    int undoAll()
    {
        int n = 0;
        while (proc.canUndo() && n < 1000)
        {
            proc.performUndo();
            ++n;
        }
        return n;
    }
};

juce::AccessibilityHandler& handlerOf (juce::Component& c)
{
    auto* handler = c.getAccessibilityHandler();
    EXPECT_NE (handler, nullptr) << c.getName();
    static juce::AccessibilityHandler* none = nullptr;
    return handler != nullptr ? *handler : *none;
}

juce::String valueOf (juce::Component& c)
{
    auto* handler = c.getAccessibilityHandler();
    if (handler == nullptr || handler->getValueInterface() == nullptr)
        return "<no value>";
    return handler->getValueInterface()->getCurrentValueAsString();
}

// The titled elements a screen reader walks through, depth first from the window.
void collectTitles (juce::AccessibilityHandler& h, std::vector<juce::String>& titles)
{
    for (auto* child : h.getChildren())
    {
        if (child->getTitle().isNotEmpty())
            titles.push_back (child->getTitle());
        collectTitles (*child, titles);
    }
}

juce::String focusedTitle()
{
    auto* c = juce::Component::getCurrentlyFocusedComponent();
    return c == nullptr ? juce::String ("<nothing>") : c->getTitle();
}

std::vector<juce::String> strings (std::initializer_list<const char*> texts)
{
    std::vector<juce::String> v;
    for (auto* t : texts)
        v.emplace_back (t);
    return v;
}

// The panel's controls in reading order, as titled: the main switch, then
// the cards row by row, each lamp before its dials, then the Levels column.
const std::vector<juce::String> kPanelOrder = strings ({
    "Main power", "Input",
    "Tone section power", "Tone HPF", "Tone LPF", "Tone Low", "Tone Mid", "Tone High", "Tone Air",
    "Compression section power", "Compression Threshold", "Compression Ratio", "Compression Attack",
    "Compression Release", "Compression Makeup",
    "Character section power", "Character Freq", "Character Amount", "Character Drive", "Character Mix",
    "Space section power", "Space Width", "Space Size", "Space Damp", "Space Mix",
    "Output", "Limiter power", "Limiter Ceiling",
});
} // namespace

//==============================================================================
TEST (Accessibility, DialsReadTheirSectionNameAndValueAsTheReadOutShowsIt)
{
    struct Row
    {
        int index;
        const char* id;
        float set; // NAN: the default
        const char* title;
        const char* value;
        const char* description;
        double resolution;
    };

    const float dflt = std::numeric_limits<float>::quiet_NaN();

    const Row rows[] = {
        { OndrelGUI::inputDial,       ParamIDs::inputGain,     3.456f,   "Input",                 "+3.5 dB",  "Input section, from -48.0 dB to +48.0 dB",       0.1 },
        { OndrelGUI::hpfDial,         ParamIDs::hpfFreq,       dflt,     "Tone HPF",              "80 Hz",    "Tone section, from 20 Hz to 500 Hz",             1.0 },
        { OndrelGUI::lowDial,         ParamIDs::lowGain,       -2.24f,   "Tone Low",              "-2.2 dB",  "Tone section, from -18.0 dB to +18.0 dB",        0.1 },
        { OndrelGUI::midDial,         ParamIDs::midGain,       dflt,     "Tone Mid",              "0.0 dB",   "Tone section, from -18.0 dB to +18.0 dB",        0.1 },
        { OndrelGUI::highDial,        ParamIDs::highGain,      4.96f,    "Tone High",             "+5.0 dB",  "Tone section, from -18.0 dB to +18.0 dB",        0.1 },
        { OndrelGUI::airDial,         ParamIDs::airGain,       dflt,     "Tone Air",              "0.0 dB",   "Tone section, from -18.0 dB to +18.0 dB",        0.1 },
        { OndrelGUI::lpfDial,         ParamIDs::lpfFreq,       12345.67f, "Tone LPF",             "12346 Hz", "Tone section, from 4000 Hz to 20000 Hz",         1.0 },
        { OndrelGUI::thresholdDial,   ParamIDs::compThresh,    dflt,     "Compression Threshold", "-18.0 dB", "Compression section, from -60.0 dB to 0.0 dB",   0.1 },
        { OndrelGUI::ratioDial,       ParamIDs::compRatio,     4.26f,    "Compression Ratio",     "4.3 : 1",  "Compression section, from 1.0 : 1 to 20.0 : 1",  0.1 },
        // Halves away from zero, after taking the value to the 0.01 step.
        { OndrelGUI::attackDial,      ParamIDs::compAttack,    2.5f,     "Compression Attack",    "3 ms",     "Compression section, from 0 ms to 100 ms",       1.0 },
        { OndrelGUI::releaseDial,     ParamIDs::compRelease,   dflt,     "Compression Release",   "80 ms",    "Compression section, from 5 ms to 500 ms",       1.0 },
        { OndrelGUI::makeupDial,      ParamIDs::compMakeup,    12.0f,    "Compression Makeup",    "+12.0 dB", "Compression section, from 0.0 dB to +24.0 dB",   0.1 },
        { OndrelGUI::deEssFreqDial,   ParamIDs::deEssFreq,     dflt,     "Character Freq",        "6000 Hz",  "Character section, from 3000 Hz to 10000 Hz",    1.0 },
        { OndrelGUI::deEssAmountDial, ParamIDs::deEssAmount,   dflt,     "Character Amount",      "20 %",     "Character section, from 0 % to 100 %",           1.0 },
        { OndrelGUI::driveDial,       ParamIDs::satDrive,      dflt,     "Character Drive",       "0.0 dB",   "Character section, from 0.0 dB to +24.0 dB",     0.1 },
        { OndrelGUI::satMixDial,      ParamIDs::satMix,        40.0f,    "Character Mix",         "40 %",     "Character section, from 0 % to 100 %",           1.0 },
        { OndrelGUI::widthDial,       ParamIDs::width,         dflt,     "Space Width",           "100 %",    "Space section, from 0 % to 200 %",               1.0 },
        { OndrelGUI::sizeDial,        ParamIDs::reverbSize,    dflt,     "Space Size",            "18 %",     "Space section, from 0 % to 100 %",               1.0 },
        { OndrelGUI::dampDial,        ParamIDs::reverbDamping, dflt,     "Space Damp",            "35 %",     "Space section, from 0 % to 100 %",               1.0 },
        { OndrelGUI::reverbMixDial,   ParamIDs::reverbMix,     35.5f,    "Space Mix",             "36 %",     "Space section, from 0 % to 100 %",               1.0 },
        { OndrelGUI::outputDial,      ParamIDs::outputGain,    -6.26f,   "Output",                "-6.3 dB",  "Output section, from -48.0 dB to +48.0 dB",      0.1 },
        { OndrelGUI::ceilingDial,     ParamIDs::limiterCeiling, -2.54f,  "Limiter Ceiling",       "-2.5 dB",  "Limiter section, from -12.0 dB to 0.0 dB",       0.1 },
    };

    OpenEditor e;

    for (const auto& row : rows)
        if (! std::isnan (row.set))
            e.set (row.id, row.set);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.title);
        auto& dial = e.dial (row.index);
        auto& handler = handlerOf (dial);

        EXPECT_EQ (handler.getRole(), juce::AccessibilityRole::slider);
        EXPECT_EQ (handler.getTitle(), row.title);
        EXPECT_EQ (handler.getDescription(), row.description);
        EXPECT_EQ (valueOf (dial), row.value);

        // The read-out under the dial shows the same text.
        e.panel().timerCallback();
        EXPECT_EQ (e.panel().getValueLabel (row.index).getText(), row.value);

        const auto range = handler.getValueInterface()->getRange();
        EXPECT_DOUBLE_EQ (range.getInterval(), row.resolution);
        EXPECT_DOUBLE_EQ (range.getMinimumValue(), dial.getMinimum());
        EXPECT_DOUBLE_EQ (range.getMaximumValue(), dial.getMaximum());
        EXPECT_FALSE (handler.getValueInterface()->isReadOnly());
    }
}

TEST (Accessibility, AScreenReadersValueIsOneStepAsADragIs)
{
    OpenEditor e;
    auto& dial = e.dial (OndrelGUI::thresholdDial);
    auto* value = handlerOf (dial).getValueInterface();
    ASSERT_NE (value, nullptr);

    value->setValue (-24.0);
    EXPECT_NEAR (e.value (ParamIDs::compThresh), -24.0f, 1e-4);
    EXPECT_EQ (valueOf (dial), "-24.0 dB");

    // Text is read as the read-out's entry reads it, limited to the range.
    value->setValueAsString ("-70 dB");
    EXPECT_NEAR (e.value (ParamIDs::compThresh), -60.0f, 1e-4);
    value->setValueAsString ("  "); // no number: nothing happens
    EXPECT_NEAR (e.value (ParamIDs::compThresh), -60.0f, 1e-4);

    EXPECT_EQ (e.stepsBegun, strings ({ "Adjust threshold", "Adjust threshold" }));
    EXPECT_EQ (e.commits, 2);

    e.proc.performUndo();
    EXPECT_NEAR (e.value (ParamIDs::compThresh), -24.0f, 1e-4);
    e.proc.performUndo();
    EXPECT_NEAR (e.value (ParamIDs::compThresh), -18.0f, 1e-4);
    EXPECT_FALSE (e.proc.canUndo());
}

//==============================================================================
TEST (Accessibility, EachArrowPageHomeOrEndPressIsOneStepByTheReadOutsResolution)
{
    struct Case
    {
        int index;
        const char* id;
        float start;
        int key;
        float expected;
        const char* stepName;
    };

    const Case cases[] = {
        // Whole hertz: one step is 1 Hz, a page 10 Hz.
        { OndrelGUI::hpfDial,       ParamIDs::hpfFreq,    80.0f,   Key::upKey,       81.0f,    "Adjust hpf" },
        { OndrelGUI::hpfDial,       ParamIDs::hpfFreq,    80.0f,   Key::rightKey,    81.0f,    "Adjust hpf" },
        { OndrelGUI::hpfDial,       ParamIDs::hpfFreq,    80.0f,   Key::downKey,     79.0f,    "Adjust hpf" },
        { OndrelGUI::hpfDial,       ParamIDs::hpfFreq,    80.0f,   Key::leftKey,     79.0f,    "Adjust hpf" },
        { OndrelGUI::hpfDial,       ParamIDs::hpfFreq,    80.0f,   Key::pageUpKey,   90.0f,    "Adjust hpf" },
        { OndrelGUI::hpfDial,       ParamIDs::hpfFreq,    80.0f,   Key::pageDownKey, 70.0f,    "Adjust hpf" },
        { OndrelGUI::hpfDial,       ParamIDs::hpfFreq,    80.0f,   Key::homeKey,     20.0f,    "Adjust hpf" },
        { OndrelGUI::hpfDial,       ParamIDs::hpfFreq,    80.0f,   Key::endKey,      500.0f,   "Adjust hpf" },
        { OndrelGUI::lpfDial,       ParamIDs::lpfFreq,    20000.0f, Key::pageDownKey, 19990.0f, "Adjust lpf" },
        // Decibels to one decimal: 0.1 dB and 1 dB.
        { OndrelGUI::thresholdDial, ParamIDs::compThresh, -18.0f,  Key::upKey,       -17.9f,   "Adjust threshold" },
        { OndrelGUI::thresholdDial, ParamIDs::compThresh, -18.0f,  Key::pageDownKey, -19.0f,   "Adjust threshold" },
        { OndrelGUI::thresholdDial, ParamIDs::compThresh, -18.0f,  Key::homeKey,     -60.0f,   "Adjust threshold" },
        { OndrelGUI::thresholdDial, ParamIDs::compThresh, -18.0f,  Key::endKey,      0.0f,     "Adjust threshold" },
        { OndrelGUI::inputDial,     ParamIDs::inputGain,  47.5f,   Key::upKey,       47.6f,    "Adjust input" },
        { OndrelGUI::inputDial,     ParamIDs::inputGain,  47.5f,   Key::pageUpKey,   48.0f,    "Adjust input" }, // 48.5 limited
        { OndrelGUI::satMixDial,    ParamIDs::satMix,     0.0f,    Key::pageUpKey,   10.0f,    "Adjust mix" },
        // A ratio to one decimal: 0.1 and 1.
        { OndrelGUI::ratioDial,     ParamIDs::compRatio,  3.0f,    Key::rightKey,    3.1f,     "Adjust ratio" },
        { OndrelGUI::ratioDial,     ParamIDs::compRatio,  3.0f,    Key::pageUpKey,   4.0f,     "Adjust ratio" },
        { OndrelGUI::ratioDial,     ParamIDs::compRatio,  3.0f,    Key::homeKey,     1.0f,     "Adjust ratio" },
        // Whole milliseconds; 10 - 10 ms is below the range and stops at 0.1.
        { OndrelGUI::attackDial,    ParamIDs::compAttack, 10.0f,   Key::downKey,     9.0f,     "Adjust attack" },
        { OndrelGUI::attackDial,    ParamIDs::compAttack, 10.0f,   Key::pageDownKey, 0.1f,     "Adjust attack" },
        { OndrelGUI::attackDial,    ParamIDs::compAttack, 10.0f,   Key::endKey,      100.0f,   "Adjust attack" },
        // Whole percent.
        { OndrelGUI::widthDial,     ParamIDs::width,      100.0f,  Key::pageUpKey,   110.0f,   "Adjust width" },
        { OndrelGUI::reverbMixDial, ParamIDs::reverbMix,  35.0f,   Key::leftKey,     34.0f,    "Adjust mix" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.stepName) + " from " + juce::String (c.start) + ", key "
                      + Key (c.key).getTextDescription());
        OpenEditor e;
        e.set (c.id, c.start);
        auto& dial = e.dial (c.index);
        dial.grabKeyboardFocus();
        ASSERT_TRUE (dial.hasKeyboardFocus (false));

        EXPECT_TRUE (e.window->pressKey (Key (c.key)));

        EXPECT_NEAR (e.value (c.id), c.expected, 1e-4);
        EXPECT_EQ (e.stepsBegun, strings ({ c.stepName }));
        EXPECT_EQ (e.commits, 1);

        // One step, and undoing it restores the value.
        EXPECT_EQ (e.undoAll(), 1);
        EXPECT_NEAR (e.value (c.id), c.start, 1e-4);
        EXPECT_NEAR (dial.getValue(), c.start, 1e-4);
    }
}

TEST (Accessibility, EveryKeyPressIsItsOwnStepAndUndoesInTurn)
{
    OpenEditor e;
    auto& dial = e.dial (OndrelGUI::hpfDial);
    dial.grabKeyboardFocus();

    for (auto key : { Key::upKey, Key::upKey, Key::pageUpKey })
        e.window->pressKey (Key (key));

    EXPECT_NEAR (e.value (ParamIDs::hpfFreq), 92.0f, 1e-4);
    EXPECT_EQ (e.stepsBegun, strings ({ "Adjust hpf", "Adjust hpf", "Adjust hpf" }));
    EXPECT_EQ (e.commits, 3);

    for (const float before : { 82.0f, 81.0f, 80.0f })
    {
        ASSERT_TRUE (e.proc.canUndo());
        e.proc.performUndo();
        EXPECT_NEAR (e.value (ParamIDs::hpfFreq), before, 1e-4);
    }

    EXPECT_FALSE (e.proc.canUndo());
}

TEST (Accessibility, KeysThatChangeNothingLeaveNoStep)
{
    OpenEditor e;
    auto& dial = e.dial (OndrelGUI::lpfDial); // at its top, 20000 Hz
    dial.grabKeyboardFocus();

    // Already at the end: the press is the dial's, but nothing is recorded.
    EXPECT_TRUE (e.window->pressKey (Key (Key::endKey)));
    EXPECT_TRUE (e.window->pressKey (Key (Key::upKey)));
    EXPECT_FLOAT_EQ (e.value (ParamIDs::lpfFreq), 20000.0f);
    EXPECT_FALSE (e.proc.canUndo());

    // With a modifier, or another key, the dial leaves the key alone.
    EXPECT_FALSE (e.window->pressKey (Key (Key::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (e.window->pressKey (Key ('a')));
    EXPECT_FLOAT_EQ (e.value (ParamIDs::lpfFreq), 20000.0f);
    EXPECT_FALSE (e.proc.canUndo());
    EXPECT_TRUE (dial.hasKeyboardFocus (false));
}

//==============================================================================
TEST (Accessibility, LampsAreNamedTogglesAndEachToggleIsOneStep)
{
    struct Row
    {
        OndrelGUI::Section section;
        const char* id;
        const char* title;
        const char* description;
        const char* stepName;
        bool startsOn = true; // at the switch's default; a press sets the switch to 1
    };

    const Row rows[] = {
        { OndrelGUI::mainSection, ParamIDs::mainBypass, "Main power",
          "Switches the whole strip on and off; off passes the signal through unprocessed", "Ondrel Power" },
        { OndrelGUI::toneSection, ParamIDs::toneBypass, "Tone section power",
          "Switches the Tone section on and off; off passes the signal round it", "Tone Power" },
        { OndrelGUI::compSection, ParamIDs::compBypass, "Compression section power",
          "Switches the Compression section on and off; off passes the signal round it", "Compression Power" },
        { OndrelGUI::characterSection, ParamIDs::characterBypass, "Character section power",
          "Switches the Character section on and off; off passes the signal round it", "Character Power" },
        { OndrelGUI::spaceSection, ParamIDs::spaceBypass, "Space section power",
          "Switches the Space section on and off; off passes the signal round it", "Space Power" },
        // The limiter's switch turns it on: its lamp starts dark.
        { OndrelGUI::limiterSection, ParamIDs::limiterOn, "Limiter power",
          "Switches the output's true-peak limiter on and off; on, it holds the peaks under the ceiling and delays "
          "the output by its look-ahead", "Limiter Power", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.title);
        OpenEditor e;
        auto& lamp = e.panel().getPowerButton (row.section);
        auto& handler = handlerOf (lamp);

        EXPECT_EQ (handler.getRole(), juce::AccessibilityRole::toggleButton);
        EXPECT_EQ (handler.getTitle(), row.title);
        EXPECT_EQ (handler.getDescription(), row.description);
        EXPECT_EQ (valueOf (lamp), row.startsOn ? "On" : "Off");
        EXPECT_TRUE (handler.getCurrentState().isCheckable());
        EXPECT_EQ (handler.getCurrentState().isChecked(), row.startsOn);

        // A screen reader's press: the switch flips (a section's to bypassed,
        // the limiter's to on), one step.
        ASSERT_TRUE (handler.getActions().invoke (juce::AccessibilityActionType::press));
        EXPECT_EQ (e.value (row.id), 1.0f);
        EXPECT_EQ (valueOf (lamp), row.startsOn ? "Off" : "On");
        EXPECT_EQ (handler.getCurrentState().isChecked(), ! row.startsOn);

        // Space and Return on the focused lamp: one step each.
        lamp.grabKeyboardFocus();
        ASSERT_TRUE (lamp.hasKeyboardFocus (false));
        EXPECT_TRUE (e.window->pressKey (Key (Key::spaceKey)));
        EXPECT_EQ (e.value (row.id), 0.0f);
        EXPECT_TRUE (e.window->pressKey (Key (Key::returnKey)));
        EXPECT_EQ (e.value (row.id), 1.0f);

        EXPECT_EQ (e.stepsBegun, strings ({ row.stepName, row.stepName, row.stepName }));
        EXPECT_EQ (e.commits, 3);

        for (const float before : { 0.0f, 1.0f, 0.0f })
        {
            ASSERT_TRUE (e.proc.canUndo());
            e.proc.performUndo();
            EXPECT_EQ (e.value (row.id), before);
        }

        EXPECT_FALSE (e.proc.canUndo());
    }
}

TEST (Accessibility, MetersReadBothChannelsInDecibels)
{
    OpenEditor e;
    auto& in = e.panel().getInputMeter();
    auto& out = e.panel().getOutputMeter();

    EXPECT_EQ (handlerOf (in).getRole(), juce::AccessibilityRole::progressBar);
    EXPECT_EQ (handlerOf (in).getTitle(), "Input level");
    EXPECT_EQ (handlerOf (in).getDescription(), "Stereo level meter of the signal after the input gain");
    EXPECT_EQ (handlerOf (out).getTitle(), "Output level");
    EXPECT_EQ (handlerOf (out).getDescription(), "Stereo level meter of the signal after the output gain");
    EXPECT_TRUE (handlerOf (in).getValueInterface()->isReadOnly());

    // 20 log10 (0.5) = -6.02 dB, 20 log10 (2) = +6.02 dB; silence is below the scale.
    e.proc.inputLevelLeft.store (0.5f);
    e.proc.inputLevelRight.store (0.0f);
    e.proc.outputLevelLeft.store (2.0f);
    e.proc.outputLevelRight.store (1.0f);

    EXPECT_EQ (valueOf (in), "Left -6.0 dB, right below -60 dB");
    EXPECT_EQ (valueOf (out), "Left +6.0 dB, right 0.0 dB");

    // Dim while the whole strip is bypassed.
    e.set (ParamIDs::mainBypass, 1.0f);
    e.panel().timerCallback();
    EXPECT_EQ (valueOf (in), "Off");
    EXPECT_EQ (valueOf (out), "Off");
}

TEST (Accessibility, ReductionMetersReadTheirReductionInDecibels)
{
    OpenEditor e;
    auto& gr = e.panel().getGainReductionMeter();
    auto& ds = e.panel().getDeEssMeter();

    EXPECT_EQ (handlerOf (gr).getRole(), juce::AccessibilityRole::progressBar);
    EXPECT_EQ (handlerOf (gr).getTitle(), "Gain reduction");
    EXPECT_EQ (handlerOf (gr).getDescription(), "How much the compressor takes off, in dB");
    EXPECT_EQ (handlerOf (ds).getTitle(), "De-esser reduction");
    EXPECT_EQ (handlerOf (ds).getDescription(), "How much the de-esser takes off, in dB");
    EXPECT_TRUE (handlerOf (gr).getValueInterface()->isReadOnly());
    EXPECT_FALSE (gr.getWantsKeyboardFocus());

    e.proc.gainReduction.store (6.04f);
    e.proc.deEssReduction.store (0.0f);
    EXPECT_EQ (valueOf (gr), "6.0 dB");
    EXPECT_EQ (valueOf (ds), "0.0 dB");

    // Dim while their section is off.
    e.set (ParamIDs::characterBypass, 1.0f);
    e.panel().timerCallback();
    EXPECT_EQ (valueOf (gr), "6.0 dB");
    EXPECT_EQ (valueOf (ds), "Off");
}

TEST (Accessibility, MenuBarButtonsAreNamedAndThePresetButtonReadsThePreset)
{
    OpenEditor e;
    auto& bar = e.editor->getMenuBar();

    struct Row
    {
        const char* name;
        const char* title;
        const char* description;
    };

    const Row rows[] = {
        { "Undo", "Undo", "Takes back the last change" },
        { "Redo", "Redo", "Makes the last undone change again" },
        { "Preset", "Preset", "Opens the preset menu: factory and user presets, rename and delete" },
        { "Save", "Save preset", "Saves the current settings as a user preset" },
        { "A/B", "A/B slot", "Shows the other of the two settings slots, A and B" },
        { "Copy slot", "Copy slot", "Copies the shown slot's settings to the other slot" },
        { "Settings", "Display size", "Opens the display size menu" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        juce::Button* button = nullptr;

        for (auto* child : bar.getChildren())
            if (child->getName() == row.name)
                button = dynamic_cast<juce::Button*> (child);

        ASSERT_NE (button, nullptr);
        auto& handler = handlerOf (*button);
        EXPECT_EQ (handler.getRole(), juce::AccessibilityRole::button);
        EXPECT_EQ (handler.getTitle(), row.title);
        EXPECT_EQ (handler.getDescription(), row.description);
        EXPECT_TRUE (handler.getActions().contains (juce::AccessibilityActionType::press));

        // Only the preset button and the A/B switch have a value: the preset
        // shown, without its arrow, and the slot shown.
        if (juce::String (row.name) == "Preset")
            EXPECT_EQ (valueOf (*button), "Presets");
        else if (juce::String (row.name) == "A/B")
            EXPECT_EQ (valueOf (*button), "A");
        else
            EXPECT_EQ (handler.getValueInterface(), nullptr);
    }
}

//==============================================================================
TEST (Accessibility, AScreenReaderMeetsTheMenuBarThenThePanelInReadingOrder)
{
    OpenEditor e;

    // Something to undo: the undo button is enabled; redo stays disabled,
    // and the framework leaves disabled components out.
    e.set (ParamIDs::hpfFreq, 100.0f);
    e.proc.beginUndoTransaction ("test");
    e.set (ParamIDs::hpfFreq, 120.0f);
    e.proc.commitUndoTransactionIfNeeded();
    e.editor->getMenuBar().timerCallback();

    auto* windowHandler = e.window->getAccessibilityHandler();
    ASSERT_NE (windowHandler, nullptr);

    std::vector<juce::String> titles;
    collectTitles (*windowHandler, titles);

    auto expected = strings ({ "Ondrel", "Menu bar", "Undo", "Preset", "Save preset", "A/B slot", "Copy slot", "Display size",
                               "Channel strip" });
    expected.insert (expected.end(), kPanelOrder.begin(), kPanelOrder.end());
    // The reduction meters are read after their section's dials (they are
    // not Tab stops).
    expected.insert (std::find (expected.begin(), expected.end(), "Compression Makeup") + 1, "Gain reduction");
    expected.insert (std::find (expected.begin(), expected.end(), "Character Mix") + 1, "De-esser reduction");
    expected.insert (std::find (expected.begin(), expected.end(), "Limiter Ceiling") + 1, "Limiter reduction");
    expected.push_back ("Input level");
    expected.push_back ("Output level");
    // The loudness read-outs under the output meter, in their group.
    for (const auto* title : { "Output loudness", "Momentary loudness", "Short-term loudness", "Integrated loudness" })
        expected.push_back (title);

    EXPECT_EQ (titles, expected);

    // The bar and the panel are the groups that hold their controls.
    auto& bar = handlerOf (e.editor->getMenuBar());
    auto& panel = handlerOf (e.panel());
    EXPECT_EQ (bar.getChildren().size(), 6u);
    EXPECT_EQ (panel.getChildren().size(), kPanelOrder.size() + 6);
    EXPECT_EQ (handlerOf (e.dial (OndrelGUI::hpfDial)).getParent(), &panel);
}

TEST (Accessibility, TabWalksTheMenuBarThenThePanelsControlsInReadingOrder)
{
    OpenEditor e;

    e.proc.beginUndoTransaction ("test");
    e.set (ParamIDs::hpfFreq, 120.0f);
    e.proc.commitUndoTransactionIfNeeded();
    e.editor->getMenuBar().timerCallback(); // undo enabled, redo not

    auto expected = strings ({ "Undo", "Preset", "Save preset", "A/B slot", "Copy slot", "Display size" });
    expected.insert (expected.end(), kPanelOrder.begin(), kPanelOrder.end());

    // The first control of the window takes the focus; Tab goes on from there.
    e.window->grabKeyboardFocus();
    std::vector<juce::String> visited { focusedTitle() };

    for (size_t i = 1; i < expected.size(); ++i)
    {
        EXPECT_TRUE (e.window->pressKey (Key (Key::tabKey)));
        visited.push_back (focusedTitle());
    }

    EXPECT_EQ (visited, expected);

    // Shift-Tab goes back.
    e.window->pressKey (Key (Key::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (focusedTitle(), "Limiter power");

    // Meters and name labels are not stops, and a mouse click on a control
    // never moves the focus.
    for (int i = 0; i < OndrelGUI::numDials; ++i)
    {
        EXPECT_FALSE (e.panel().getNameLabel (i).getWantsKeyboardFocus());
        EXPECT_FALSE (e.dial (i).getMouseClickGrabsKeyboardFocus());
    }
    EXPECT_FALSE (e.panel().getInputMeter().getWantsKeyboardFocus());
    EXPECT_FALSE (e.panel().getPowerButton (OndrelGUI::mainSection).getMouseClickGrabsKeyboardFocus());

    // After the controls come the read-outs' text fields, in the same order:
    // from the last dial, Tab opens the Input dial's read-out for typing.
    e.dial (OndrelGUI::ceilingDial).grabKeyboardFocus();
    e.window->pressKey (Key (Key::tabKey));
    auto& inputReadout = e.panel().getValueLabel (OndrelGUI::inputDial);
    EXPECT_TRUE (inputReadout.isBeingEdited());
    EXPECT_TRUE (inputReadout.hasKeyboardFocus (true));
    inputReadout.hideEditor (true);
}

//==============================================================================
TEST (Accessibility, AFocusOutlineIsDrawnOnlyWhileAControlHasKeyboardFocus)
{
    OpenEditor e;
    auto& dial = e.dial (OndrelGUI::thresholdDial);
    auto& lamp = e.panel().getPowerButton (OndrelGUI::toneSection);

    const auto dialBefore = test::paintToImage (dial);
    const auto lampBefore = test::paintToImage (lamp);

    auto sameImage = [] (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    dial.grabKeyboardFocus();
    EXPECT_FALSE (sameImage (test::paintToImage (dial), dialBefore));
    EXPECT_TRUE (sameImage (test::paintToImage (lamp), lampBefore));

    lamp.grabKeyboardFocus();
    EXPECT_TRUE (sameImage (test::paintToImage (dial), dialBefore));
    EXPECT_FALSE (sameImage (test::paintToImage (lamp), lampBefore));

    e.dial (OndrelGUI::ratioDial).grabKeyboardFocus();
    EXPECT_TRUE (sameImage (test::paintToImage (lamp), lampBefore));

    // A menu-bar button takes the focus from a click as it always has, so it
    // shows the outline only when the focus came from the keyboard.
    IconButton* save = nullptr;
    for (auto* child : e.editor->getMenuBar().getChildren())
        if (child->getName() == "Save")
            save = dynamic_cast<IconButton*> (child);
    ASSERT_NE (save, nullptr);

    const auto saveBefore = test::paintToImage (*save);
    save->grabKeyboardFocus();
    EXPECT_FALSE (sameImage (test::paintToImage (*save), saveBefore));

    save->focusGained (juce::Component::focusChangedByMouseClick); // as a click's focus arrives
    EXPECT_TRUE (sameImage (test::paintToImage (*save), saveBefore));

    e.dial (OndrelGUI::ratioDial).grabKeyboardFocus();
    EXPECT_TRUE (sameImage (test::paintToImage (*save), saveBefore));
}

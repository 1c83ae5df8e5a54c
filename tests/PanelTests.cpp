// The channel-strip panel: its controls and their parameters, the gestures
// that become undo steps, the timer's refresh and the shared dial look.
//
// Gestures are driven through the components' own mouse handlers; what they
// did is read back from the processor (parameter values, the undo history)
// and from the step names the panel hands on.
#include <gtest/gtest.h>

#include "GuiTestHelpers.h"
#include "TestHelpers.h"
#include "../tools/common/RepaintRecorder.h"
#include "editor/PluginEditor.h"
#include "gui/GUI.h"

#include <vector>

namespace
{
// The panel's face as the product defines it: label, name, parameter and
// the parameter's range and default.
struct DialRow
{
    // Index of the dial within the panel; the same number selects its dial, name label and value
    // label.
    int index;
    // Text the dial's name label must show, checked against getNameLabel.
    const char* labelText;
    // Component name the dial must carry; it also ends the undo step's name, as in "Adjust hpf".
    const char* name;
    const char* parameterID;
    // Parameter range and default; the test narrows min and max to float before comparing, and
    // checks the default within 1e-4.
    double min, max, def;
};

// One row per dial, 22 in all, walked by the binding test and by the tick test's all-dials checks.
// The saturation and reverb mix dials share the label "Mix" and the name "mix", so both open a
// step called "Adjust mix".
const DialRow kDialRows[] = {
    { OndrelGUI::inputDial,       "Input",     "input",     ParamIDs::inputGain,     -48.0,  48.0,    0.0 },
    { OndrelGUI::hpfDial,         "HPF",       "hpf",       ParamIDs::hpfFreq,       20.0,   500.0,   80.0 },
    { OndrelGUI::lowDial,         "Low",       "low",       ParamIDs::lowGain,       -18.0,  18.0,    0.0 },
    { OndrelGUI::midDial,         "Mid",       "mid",       ParamIDs::midGain,       -18.0,  18.0,    0.0 },
    { OndrelGUI::highDial,        "High",      "high",      ParamIDs::highGain,      -18.0,  18.0,    0.0 },
    { OndrelGUI::airDial,         "Air",       "air",       ParamIDs::airGain,       -18.0,  18.0,    0.0 },
    { OndrelGUI::lpfDial,         "LPF",       "lpf",       ParamIDs::lpfFreq,       4000.0, 20000.0, 20000.0 },
    { OndrelGUI::thresholdDial,   "Threshold", "threshold", ParamIDs::compThresh,    -60.0,  0.0,     -18.0 },
    { OndrelGUI::ratioDial,       "Ratio",     "ratio",     ParamIDs::compRatio,     1.0,    20.0,    3.0 },
    { OndrelGUI::attackDial,      "Attack",    "attack",    ParamIDs::compAttack,    0.1,    100.0,   10.0 },
    { OndrelGUI::releaseDial,     "Release",   "release",   ParamIDs::compRelease,   5.0,    500.0,   80.0 },
    { OndrelGUI::makeupDial,      "Makeup",    "makeup",    ParamIDs::compMakeup,    0.0,    24.0,    0.0 },
    { OndrelGUI::deEssFreqDial,   "Freq",      "freq",      ParamIDs::deEssFreq,     3000.0, 10000.0, 6000.0 },
    { OndrelGUI::deEssAmountDial, "Amount",    "amount",    ParamIDs::deEssAmount,   0.0,    100.0,   20.0 },
    { OndrelGUI::driveDial,       "Drive",     "drive",     ParamIDs::satDrive,      0.0,    24.0,    0.0 },
    { OndrelGUI::satMixDial,      "Mix",       "mix",       ParamIDs::satMix,        0.0,    100.0,   0.0 },
    { OndrelGUI::widthDial,       "Width",     "width",     ParamIDs::width,         0.0,    200.0,   100.0 },
    { OndrelGUI::sizeDial,        "Size",      "size",      ParamIDs::reverbSize,    0.0,    100.0,   18.0 },
    { OndrelGUI::dampDial,        "Damp",      "damp",      ParamIDs::reverbDamping, 0.0,    100.0,   35.0 },
    { OndrelGUI::reverbMixDial,   "Mix",       "mix",       ParamIDs::reverbMix,     0.0,    100.0,   0.0 },
    { OndrelGUI::outputDial,      "Output",    "output",    ParamIDs::outputGain,    -48.0,  48.0,    0.0 },
    { OndrelGUI::ceilingDial,     "Ceiling",   "ceiling",   ParamIDs::limiterCeiling, -12.0, 0.0,     -1.0 },
};

struct ButtonRow
{
    // Selects the power button through getPowerButton.
    OndrelGUI::Section section;
    const char* buttonName;
    const char* tooltip;
    const char* parameterID;
    // Exact name the panel must pass to onBegin when this button is clicked.
    const char* stepName;
};

// Six power buttons; for every row a click sets the parameter to 1, so the five bypass switches
// read 1 when bypassed while limiterOn reads 1 when the limiter runs.
const ButtonRow kButtonRows[] = {
    { OndrelGUI::mainSection,      "Main Power",        "Ondrel main power",         ParamIDs::mainBypass,      "Ondrel Power" },
    { OndrelGUI::toneSection,      "Tone Power",        "Tone section power",        ParamIDs::toneBypass,      "Tone Power" },
    { OndrelGUI::compSection,      "Compression Power", "Compression section power", ParamIDs::compBypass,      "Compression Power" },
    { OndrelGUI::characterSection, "Character Power",   "Character section power",   ParamIDs::characterBypass, "Character Power" },
    { OndrelGUI::spaceSection,     "Space Power",       "Space section power",       ParamIDs::spaceBypass,     "Space Power" },
    { OndrelGUI::limiterSection,   "Limiter Power",     "Output limiter on/off",     ParamIDs::limiterOn,       "Limiter Power" },
};

// A processor with a panel laid out at the size a 925 x 500 editor gives it,
// and a record of the undo steps the panel's gestures open and close.
struct OpenPanel
{
    // Declared before panel, so members are destroyed in reverse order and the panel, built on
    // this processor, goes first.
    OndrelAudioProcessor proc;
    std::unique_ptr<OndrelGUI> panel;
    // Names handed to onBegin, in order, so a test can require exactly one step and its name.
    std::vector<juce::String> stepsBegun;
    // Count of onCommit calls; an opened step is counted here even when it records no change.
    int commits = 0;

    OpenPanel() { open(); }

    // Builds a fresh panel against the processor's current state; a test can reset panel, change
    // parameters and call this again to see what a new panel shows.
    void open()
    {
        panel = std::make_unique<OndrelGUI> (proc);
        // Lays the children out, so the centre points the gestures use fall inside each dial and
        // button.
        panel->setBounds (0, 0, 925, 455);
        // The hooks are set after construction, so only steps opened by later gestures are
        // recorded; the lambdas capture this, tying them to this object.
        panel->getUndoGestures().onBegin = [this] (const juce::String& name) { stepsBegun.push_back (name); };
        panel->getUndoGestures().onCommit = [this] { ++commits; };
    }

    juce::Slider& dial (int i) { return panel->getDial (i); }
    // Reads a parameter's real, unnormalised value from the processor.
    float value (const char* id) { return test::real (proc, id); }
    void set (const char* id, float v) { test::setReal (proc, id, v); }
};

// Turns C strings into juce::String so the result compares with stepsBegun by ==, order included.
std::vector<juce::String> steps (std::initializer_list<const char*> names)
{
    std::vector<juce::String> v;
    for (auto* n : names)
        v.emplace_back (n);
    return v;
}
} // namespace

//==============================================================================
TEST (Panel, EveryDialIsBoundToItsParameterBothWays)
{
    OpenPanel p;

    for (const auto& row : kDialRows)
    {
        // Names the dial in any failure, since one loop covers all 22.
        SCOPED_TRACE (row.name);
        auto& dial = p.dial (row.index);

        EXPECT_EQ (dial.getName(), row.name);
        EXPECT_EQ (p.panel->getNameLabel (row.index).getText(), row.labelText);
        // The range is compared after a round trip through float: 0.1 as a float is about
        // 0.10000000149, so the attack dial would fail against the double 0.1.
        EXPECT_DOUBLE_EQ (dial.getMinimum(), (double) (float) row.min);
        EXPECT_DOUBLE_EQ (dial.getMaximum(), (double) (float) row.max);
        // Dial steps of 0.01 match the parameters' interval.
        EXPECT_NEAR (dial.getInterval(), 0.01, 1e-9);
        EXPECT_NEAR (dial.getValue(), row.def, 1e-4);

        // Host to dial ...
        const auto fromHost = (float) (row.min + 0.3 * (row.max - row.min));
        p.set (row.parameterID, fromHost);
        // 0.006 allows rounding to the 0.01 interval plus float error.
        EXPECT_NEAR (dial.getValue(), fromHost, 0.006);

        // ... and dial to host.
        const auto fromDial = row.min + 0.8 * (row.max - row.min);
        // Synchronous notification, so the parameter has changed by the time the next line reads
        // it.
        dial.setValue (fromDial, juce::sendNotificationSync);
        EXPECT_NEAR (p.value (row.parameterID), fromDial, 0.006);
    }
}

TEST (Panel, PowerButtonsToggleTheirSwitches)
{
    for (const auto& row : kButtonRows)
    {
        SCOPED_TRACE (row.buttonName);
        // A new panel for each row, so every button starts from the default of 0.
        OpenPanel p;
        auto& button = p.panel->getPowerButton (row.section);

        EXPECT_EQ (button.getName(), row.buttonName);
        EXPECT_EQ (button.getTooltip(), row.tooltip);
        // Reachable from the keyboard, but a click never moves the focus.
        EXPECT_TRUE (button.getWantsKeyboardFocus());
        EXPECT_FALSE (button.getMouseClickGrabsKeyboardFocus());

        // A real click through the button's own mouse handlers.
        test::click (button);
        EXPECT_TRUE (button.getToggleState());
        EXPECT_EQ (p.value (row.parameterID), 1.0f); // toggled on means bypassed

        test::click (button);
        EXPECT_FALSE (button.getToggleState());
        EXPECT_EQ (p.value (row.parameterID), 0.0f);

        // And the other way: the host's switch shows on the button.
        p.set (row.parameterID, 1.0f);
        EXPECT_TRUE (button.getToggleState());
    }
}

TEST (Panel, PowerButtonClickIsOneStepNamedAfterItsSection)
{
    for (const auto& row : kButtonRows)
    {
        SCOPED_TRACE (row.buttonName);
        OpenPanel p;

        test::click (p.panel->getPowerButton (row.section));

        // Exactly one step begun, carrying the row's name.
        EXPECT_EQ (p.stepsBegun, steps ({ row.stepName }));
        EXPECT_EQ (p.commits, 1);
        EXPECT_EQ (p.value (row.parameterID), 1.0f);

        // Exactly one step, holding the switch change.
        ASSERT_TRUE (p.proc.canUndo());
        p.proc.performUndo();
        EXPECT_EQ (p.value (row.parameterID), 0.0f);
        // After one undo nothing is left, so the click made exactly one step.
        EXPECT_FALSE (p.proc.canUndo());

        // Redo brings back the switch change the step held.
        p.proc.performRedo();
        EXPECT_EQ (p.value (row.parameterID), 1.0f);
    }
}

TEST (Panel, PressReleasedOutsideAButtonTogglesAndRecordsNothing)
{
    for (const auto& row : kButtonRows)
    {
        SCOPED_TRACE (row.buttonName);
        OpenPanel p;
        auto& button = p.panel->getPowerButton (row.section);
        // Centre in the button's own coordinates, where the press lands.
        const auto centre = button.getLocalBounds().toFloat().getCentre();

        // Press at the centre, release 60 pixels right and 40 down, which the test takes to be off
        // the button.
        test::mouseGesture (button, centre, centre + juce::Point<float> (60.0f, 40.0f));

        EXPECT_FALSE (button.getToggleState());
        EXPECT_EQ (p.value (row.parameterID), 0.0f);
        // The undo history stays empty, though a step was opened and closed.
        EXPECT_FALSE (p.proc.canUndo());
        EXPECT_EQ (p.commits, 1); // the step opened by the press is closed, empty
    }
}

TEST (Panel, DialDragIsOneStepNamedAfterTheDial)
{
    struct Case
    {
        int index;
        const char* id;
        const char* stepName;
        // Fifty pixels up is 0.2 of the range: threshold -18 + 0.2 * 60 = -6, mix 0 + 0.2 * 100 =
        // 20, input 0 + 0.2 * 96 = 19.2.
        float before, after; // a drag of 50 pixels up moves 50/250 of the travel
        // Read-out after the drag; gains show one decimal and a sign when positive, percentages
        // none.
        const char* readoutAfter;
        const char* readoutBefore;
    };

    const Case cases[] = {
        { OndrelGUI::thresholdDial, ParamIDs::compThresh, "Adjust threshold", -18.0f, -6.0f, "-6.0 dB", "-18.0 dB" },
        { OndrelGUI::reverbMixDial, ParamIDs::reverbMix,  "Adjust mix",       0.0f,   20.0f, "20 %",    "0 %" },
        { OndrelGUI::satMixDial,    ParamIDs::satMix,     "Adjust mix",       0.0f,   20.0f, "20 %",    "0 %" },
        { OndrelGUI::inputDial,     ParamIDs::inputGain,  "Adjust input",     0.0f,   19.2f, "+19.2 dB", "0.0 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stepName);
        OpenPanel p;
        auto& dial = p.dial (c.index);
        // Local centre; the drag starts here and ends 50 pixels higher.
        const auto centre = dial.getLocalBounds().toFloat().getCentre();

        test::mouseGesture (dial, centre, centre - juce::Point<float> (0.0f, 50.0f));

        EXPECT_EQ (p.stepsBegun, steps ({ c.stepName }));
        EXPECT_EQ (p.commits, 1);
        EXPECT_NEAR (p.value (c.id), c.after, 0.006);
        // The read-out is refreshed by the timer, so the tick is run by hand before reading it.
        p.panel->timerCallback();
        EXPECT_EQ (p.panel->getValueLabel (c.index).getText(), c.readoutAfter);

        ASSERT_TRUE (p.proc.canUndo());
        p.proc.performUndo();
        EXPECT_NEAR (p.value (c.id), c.before, 1e-6);
        // One undo empties the history, so the whole drag made exactly one step.
        EXPECT_FALSE (p.proc.canUndo());

        // The dial and, on the next tick, its read-out follow the undo.
        EXPECT_NEAR (dial.getValue(), c.before, 1e-6);
        p.panel->timerCallback();
        EXPECT_EQ (p.panel->getValueLabel (c.index).getText(), c.readoutBefore);
    }
}

TEST (Panel, ClickOnADialWithoutMovingItRecordsNoStep)
{
    OpenPanel p;
    // A press and release in place: a step named after the dial is begun and committed, yet
    // nothing reaches the undo history.
    test::click (p.dial (OndrelGUI::hpfDial));

    EXPECT_EQ (p.stepsBegun, steps ({ "Adjust hpf" }));
    EXPECT_EQ (p.commits, 1);
    EXPECT_FALSE (p.proc.canUndo());
    // The frequency stays at its default of 80.
    EXPECT_FLOAT_EQ (p.value (ParamIDs::hpfFreq), 80.0f);
}

TEST (Panel, DoubleClickReturnsADialToItsParameterDefault)
{
    struct Case
    {
        int index;
        const char* id;
        // moved is set from the host first so the double click has a value to leave; def is the
        // parameter default it must reach.
        float moved, def;
    };

    const Case cases[] = {
        { OndrelGUI::hpfDial,    ParamIDs::hpfFreq,    250.0f, 80.0f },
        { OndrelGUI::lpfDial,    ParamIDs::lpfFreq,    5000.0f, 20000.0f },
        { OndrelGUI::ratioDial,  ParamIDs::compRatio,  8.0f, 3.0f },
        { OndrelGUI::widthDial,  ParamIDs::width,      150.0f, 100.0f },
        { OndrelGUI::sizeDial,   ParamIDs::reverbSize, 70.0f, 18.0f },
        { OndrelGUI::outputDial, ParamIDs::outputGain, -12.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        OpenPanel p;
        // Set through the host, not through the dial, so this records no undo step of its own.
        p.set (c.id, c.moved);

        test::doubleClick (p.dial (c.index));
        // For HPF, 250 returns to 80; 1e-3 allows for float error.
        EXPECT_NEAR (p.value (c.id), c.def, 1e-3);

        // One step, which brings the moved value back.
        ASSERT_TRUE (p.proc.canUndo());
        p.proc.performUndo();
        // Undoing the one step brings back the value the host set.
        EXPECT_NEAR (p.value (c.id), c.moved, 1e-3);
        EXPECT_FALSE (p.proc.canUndo());
    }
}

TEST (Panel, NewPanelShowsTheCurrentStateBeforeItsFirstTick)
{
    OpenPanel p;
    // With the panel destroyed, the changes below happen while no panel is watching.
    p.panel.reset();

    p.set (ParamIDs::hpfFreq, 250.0f);
    p.set (ParamIDs::compRatio, 8.0f);
    p.set (ParamIDs::compBypass, 1.0f);
    // A new panel built after the changes must show them without any tick.
    p.open();

    EXPECT_TRUE (p.panel->isTimerRunning());
    // The refresh timer runs from construction, every 22 ms.
    EXPECT_EQ (p.panel->getTimerInterval(), 22);

    // Read-outs set at construction: 250 Hz with no decimals, ratio 8 with one decimal and ": 1".
    EXPECT_EQ (p.panel->getValueLabel (OndrelGUI::hpfDial).getText(), "250 Hz");
    EXPECT_EQ (p.panel->getValueLabel (OndrelGUI::ratioDial).getText(), "8.0 : 1");
    EXPECT_TRUE (p.panel->getPowerButton (OndrelGUI::compSection).getToggleState());

    // The switched-off section's dials are unlit and their read-outs hidden;
    // the others are not.
    for (int i : { OndrelGUI::thresholdDial, OndrelGUI::ratioDial, OndrelGUI::attackDial, OndrelGUI::releaseDial,
                   OndrelGUI::makeupDial })
    {
        // The lit property on each dial tells the dial look whether to draw the dial lit.
        EXPECT_FALSE ((bool) p.dial (i).getProperties()[DialLookAndFeel::litProperty]);
        EXPECT_FALSE (p.panel->getValueLabel (i).isVisible());
    }

    EXPECT_TRUE ((bool) p.dial (OndrelGUI::hpfDial).getProperties()[DialLookAndFeel::litProperty]);
    EXPECT_TRUE (p.panel->getValueLabel (OndrelGUI::hpfDial).isVisible());
}

TEST (Panel, EachTickFollowsHostChangesOfValuesAndSwitches)
{
    OpenPanel p;
    // Helpers reading a dial's lit property and whether its value label is visible.
    auto lit = [&p] (int i) { return (bool) p.dial (i).getProperties()[DialLookAndFeel::litProperty]; };
    auto shown = [&p] (int i) { return p.panel->getValueLabel (i).isVisible(); };

    p.set (ParamIDs::lowGain, 4.5f);
    p.set (ParamIDs::toneBypass, 1.0f);
    // A single tick must pick up both the value and the switch change.
    p.panel->timerCallback();

    EXPECT_EQ (p.panel->getValueLabel (OndrelGUI::lowDial).getText(), "+4.5 dB");

    // Assumes the tone section's dials have the indices from hpfDial through lpfDial.
    for (int i = OndrelGUI::hpfDial; i <= OndrelGUI::lpfDial; ++i)
    {
        EXPECT_FALSE (lit (i)) << i;
        EXPECT_FALSE (shown (i)) << i;
    }

    EXPECT_TRUE (lit (OndrelGUI::thresholdDial));
    // The threshold and input dials are outside the tone section and stay lit and shown.
    EXPECT_TRUE (shown (OndrelGUI::inputDial));
    EXPECT_TRUE (p.panel->getInputMeter().isActive);

    // With the whole plug-in off every dial is unlit, the meters are dim and
    // no section lamp may light.
    p.set (ParamIDs::mainBypass, 1.0f);
    p.panel->timerCallback();

    for (const auto& row : kDialRows)
    {
        EXPECT_FALSE (lit (row.index)) << row.name;
        EXPECT_FALSE (shown (row.index)) << row.name;
    }

    EXPECT_FALSE (p.panel->getInputMeter().isActive);
    EXPECT_FALSE (p.panel->getOutputMeter().isActive);
    // With main power off even the space lamp, whose switch is still 0, may not light.
    EXPECT_FALSE ((bool) p.panel->getPowerButton (OndrelGUI::spaceSection)
                      .getProperties()[OndrelGUI::SectionPowerButton::lampAllowedProperty]);

    p.set (ParamIDs::mainBypass, 0.0f);
    p.set (ParamIDs::toneBypass, 0.0f);
    p.panel->timerCallback();

    // Everything lit but the limiter's ceiling: the limiter is off.
    for (const auto& row : kDialRows)
        EXPECT_EQ (lit (row.index) && shown (row.index), row.index != OndrelGUI::ceilingDial) << row.name;
    EXPECT_FALSE (p.panel->getLimiterMeter().isActive);

    // Its switch turns it on: the lamp lights (the other lamps light while
    // their switch is off), the ceiling and the limiter's meter with it.
    p.set (ParamIDs::limiterOn, 1.0f);
    p.panel->timerCallback();
    EXPECT_TRUE (lit (OndrelGUI::ceilingDial) && shown (OndrelGUI::ceilingDial));
    EXPECT_TRUE (p.panel->getLimiterMeter().isActive);
    // The limiter's lamp lights when its switch is 1, the tone lamp when toneBypass is back at 0.
    EXPECT_TRUE (p.panel->getPowerButton (OndrelGUI::limiterSection).isOn());
    EXPECT_TRUE (p.panel->getPowerButton (OndrelGUI::toneSection).isOn());

    EXPECT_TRUE (p.panel->getOutputMeter().isActive);
}

TEST (Panel, MetersReadTheProcessorLevels)
{
    OpenPanel p;
    // Distinct level per channel, so a mixed-up source fails.
    p.proc.inputLevelLeft = 0.25f;
    p.proc.inputLevelRight = 0.5f;
    p.proc.outputLevelLeft = 0.125f;
    p.proc.outputLevelRight = 1.0f;

    auto& in = p.panel->getInputMeter();
    auto& out = p.panel->getOutputMeter();

    EXPECT_EQ (in.label, "Input");
    EXPECT_EQ (out.label, "Output");
    // The level meters' scale reaches 12 dB.
    EXPECT_FLOAT_EQ (in.maxDb, 12.0f);
    EXPECT_FLOAT_EQ (in.leftLevel(), 0.25f);
    EXPECT_FLOAT_EQ (in.rightLevel(), 0.5f);
    EXPECT_FLOAT_EQ (out.leftLevel(), 0.125f);
    EXPECT_FLOAT_EQ (out.rightLevel(), 1.0f);

    // Sources, not copies: a new level is read on the next paint.
    p.proc.inputLevelLeft = 0.75f;
    // No tick is run: the meter reads the processor's field each time it is asked.
    EXPECT_FLOAT_EQ (in.leftLevel(), 0.75f);
}

TEST (Panel, ATickWithNothingMovingRepaintsNothing)
{
    // Gives the editor a display to show on during the test.
    test::ScopedFakeDisplay display;
    OndrelAudioProcessor proc;
    OndrelAudioProcessorEditor editor (proc);
    editor.setVisible (true); // repaint requests travel up from a showing component
    // Collects the areas that repaint requests cover, in the editor's coordinates.
    auto& recorder = RepaintRecorder::installOn (editor);

    auto tick = [&]
    {
        editor.getPanel().timerCallback();
        editor.getMenuBar().timerCallback();
        // Returns the region gathered since the last call and starts a new one.
        return recorder.takeDirty();
    };

    // A meter's bounds in the editor's coordinates, for comparing with the recorded region.
    const auto meterArea = [&] (OndrelGUI::MeterComponent& m) { return editor.getLocalArea (&m, m.getLocalBounds()); };

    for (const float level : { 0.0f, 0.3f })
    {
        SCOPED_TRACE (level);
        proc.inputLevelLeft = proc.inputLevelRight = level;
        proc.outputLevelLeft = proc.outputLevelRight = level;
        // The first tick after a change may repaint; the ten that follow must not.
        tick(); // shows the new levels

        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE (tick().isEmpty()) << "tick " << i;
    }

    // What does move is still drawn: a meter whose level changed (where its
    // levels draw) ...
    proc.outputLevelLeft = 0.6f;
    auto dirty = tick();
    auto& outputMeter = editor.getPanel().getOutputMeter();
    // The changed output meter must repaint at least its level area, and the unchanged input meter
    // nothing at all.
    EXPECT_TRUE (dirty.containsRectangle (editor.getLocalArea (&outputMeter, outputMeter.levelArea().toNearestInt())));
    EXPECT_FALSE (dirty.intersects (meterArea (editor.getPanel().getInputMeter())));

    // ... a change far below what a pixel shows is not ...
    proc.outputLevelLeft = 0.6f * 1.0001f;
    EXPECT_TRUE (tick().isEmpty());

    // ... and a value the host changed repaints its dial and read-out.
    test::setReal (proc, ParamIDs::lowGain, 6.0f);
    auto& dial = editor.getPanel().getDial (OndrelGUI::lowDial);
    dirty = tick();
    EXPECT_TRUE (dirty.intersects (editor.getLocalArea (&dial, dial.getLocalBounds())));
}

TEST (Panel, ValueLabelsLieAboveTheDialsAndNameLabels)
{
    OpenPanel p;
    // JUCE paints children in order, so the later a child is, the higher it lies.
    auto& panel = *p.panel;
    // The reduction meters come with the level meters; nothing overlaps them.
    std::vector<juce::Component*> expected { &panel.getBrandLogo(), &panel.getInputMeter(), &panel.getOutputMeter(),
                                             &panel.getGainReductionMeter(), &panel.getDeEssMeter(),
                                             &panel.getLimiterMeter(), &panel.getLoudnessDisplay() };

    for (const auto& row : kButtonRows)
        expected.push_back (&panel.getPowerButton (row.section));

    for (int i = 0; i < OndrelGUI::numDials; ++i)
    {
        expected.push_back (&panel.getDial (i));
        expected.push_back (&panel.getNameLabel (i));
    }

    for (int i = 0; i < OndrelGUI::numDials; ++i)
        expected.push_back (&panel.getValueLabel (i));

    // Equal count, so the panel has no children beyond these.
    ASSERT_EQ (panel.getNumChildComponents(), (int) expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (panel.getChildComponent ((int) i), expected[i]) << i;
}

TEST (Panel, TwoEditorsShareOneDialLookAndFeelAndOutliveEachOther)
{
    // One display, 1920 by 1055, for the two editors.
    test::ScopedDisplayList displays ({ test::ScopedDisplayList::makeDisplay ({ 0, 0, 1920, 1055 }, true) });

    OndrelAudioProcessor first, second;
    auto firstEditor = std::make_unique<OndrelAudioProcessorEditor> (first);
    auto secondEditor = std::make_unique<OndrelAudioProcessorEditor> (second);

    for (int i = 0; i < OndrelGUI::numDials; ++i)
    {
        // Each dial of both editors uses the one look returned by getDialLnf.
        EXPECT_EQ (&firstEditor->getPanel().getDial (i).getLookAndFeel(), &getDialLnf());
        EXPECT_EQ (&secondEditor->getPanel().getDial (i).getLookAndFeel(), &getDialLnf());
    }

    // -30 turns the threshold dial off its default, so its drawing is not the default drawing.
    test::setReal (second, ParamIDs::compThresh, -30.0f);
    auto& dial = secondEditor->getPanel().getDial (OndrelGUI::thresholdDial);
    const auto before = test::paintToImage (dial);

    // Destroying the first editor must leave the shared look in place for the second.
    firstEditor.reset();

    EXPECT_EQ (&dial.getLookAndFeel(), &getDialLnf());
    const auto after = test::paintToImage (dial);
    ASSERT_EQ (after.getBounds(), before.getBounds());

    // Counts pixels that differ; any change in the drawing after the first editor is gone fails.
    int differing = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);

    // The drawing shows something: the ring is there.
    EXPECT_NE (before.getPixelAt (before.getWidth() / 2, before.getHeight() / 2).getAlpha(), 0);
}

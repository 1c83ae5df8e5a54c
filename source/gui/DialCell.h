#pragma once

// One dial of the panel with what belongs to it: the name label above it,
// the editable read-out below it, and its binding to the parameter it sets.

#include "parameters/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

// A rotary dial whose double-click (back to the default) lands inside the
// gesture the click's mouse-down opened. The framework's slider opens a second
// gesture inside that one, so a host would see two begin before either ends.
//
// It takes keyboard focus from the keyboard only (Tab, or a screen reader),
// never from a mouse click, and while it has it the keys of
// Accessibility::handleDialKey move it, one undo step per press, and it
// draws a focus outline. Its accessibility handler is Accessibility's.
class Dial : public juce::Slider
{
public:
    Dial();

    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paintOverChildren (juce::Graphics&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

// Everything the cell shows comes from its parameter's entry in the table:
// the name label's text, the dial's component name (which names its undo
// steps) and the read-out's kind. The entry's section says which switch
// lights the dial.
class DialCell
{
public:
    explicit DialCell (const ParameterInfo&);
    ~DialCell();

    // Binds the dial to its parameter both ways: range, step, skew and value
    // come from the parameter, and a double-click returns it to the default.
    void attachTo (juce::AudioProcessorValueTreeState&);

    const ParameterInfo& parameter;
    Dial dial;
    juce::Label nameLabel, valueLabel;

    // The value the read-out last showed; none while it is being edited.
    std::optional<double> shownValue;

private:
    // Declared after the controls, so it goes before the dial it observes.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialCell)
};

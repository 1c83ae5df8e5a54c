#pragma once

#include "GUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A round power lamp attached to a switch: a bypass switch (toggled =
// bypassed) or, for the limiter, a switch that turns its stage on.
// onPress runs before the button takes the mouse-down and onRelease after
// it has handled the mouse-up, so one click is one undo step holding the
// switch change, and a press released outside changes nothing.
class OndrelGUI::SectionPowerButton : public juce::Button
{
public:
    explicit SectionPowerButton (const juce::String& buttonName);

    static inline const juce::Identifier lampAllowedProperty { "ondrelLampAllowed" };

    // Whether the toggled state is the stage's on (the limiter's switch)
    // rather than its bypass.
    bool toggledMeansOn = false;
    bool isOn() const noexcept { return getToggleState() == toggledMeansOn; }

    std::function<void()> onPress, onRelease;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // The keyboard's and a screen reader's click: onPress, the toggle
    // (which the attachment writes at once), onRelease; so one step.
    // Return and Space do it while the button has keyboard focus, which
    // it takes from the keyboard only, never from a mouse click.
    void toggleAsOneStep();
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionPowerButton)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The editor's tooltips, alive only while the pointer is over the editor.
// A tooltip window polls the pointer through two framework timers (its own
// and the desktop's, about eighteen wake-ups a second); an editor that the
// user is not pointing at has no tip to show, so it should not pay for them.
class HoverTooltips : private juce::MouseListener
{
public:
    HoverTooltips (juce::Component& owner, juce::LookAndFeel& look, int delayMs);
    ~HoverTooltips() override;

    // The pointer came over the editor (or one of its parts) / left it.
    void pointerEntered();
    void pointerLeft();

    // The tooltip window while the pointer is over the editor, else nullptr.
    juce::TooltipWindow* getWindow() const noexcept { return window.get(); }

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    juce::Component& owner;
    juce::LookAndFeel& look;
    const int delayMs;
    std::unique_ptr<juce::TooltipWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverTooltips)
};

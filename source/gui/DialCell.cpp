// One dial of the panel with its labels and its parameter binding.
#include "DialCell.h"

#include "Accessibility.h"
#include "PanelStyle.h"
#include "ValueLabels.h"

DialCell::DialCell (const ParameterInfo& info) : parameter (info)
{
    // The GUI's drag-start callback reads this name at each drag, naming the undo step "Adjust"
    // plus it.
    dial.setName (parameter.name);
    setReadout (dial, parameter.readout);

    nameLabel.setText (parameter.label, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, withAlphaByte (kTextSecondary, 0xf5));
}

DialCell::~DialCell() = default;

void DialCell::attachTo (juce::AudioProcessorValueTreeState& state)
{
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameter.id, dial);

    // The description reads the range the attachment has just given the dial.
    Accessibility::describeDial (dial, parameter);
}

//==============================================================================
Dial::Dial()
{
    setWantsKeyboardFocus (true);
    // A click leaves focus where it was, so mouse use never brings up the outline.
    setMouseClickGrabsKeyboardFocus (false);
}

void Dial::mouseDoubleClick (const juce::MouseEvent&)
{
    // The value is set synchronously, inside the gesture the mouse-down opened and before the
    // mouse-up commits it; the base handler is not called.
    if (isEnabled() && isDoubleClickReturnEnabled())
        setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);
}

bool Dial::keyPressed (const juce::KeyPress& key)
{
    // A disabled dial takes no key, so every key goes on to the parent.
    return isEnabled() && Accessibility::handleDialKey (*this, key);
}

void Dial::paintOverChildren (juce::Graphics& g)
{
    if (! hasKeyboardFocus (false))
        return;

    // Round the knob's square, where the dial's look draws it.
    const auto bounds = getLocalBounds().toFloat();
    // A 90 by 60 dial gets a centred 60 by 60 square.
    const auto d = juce::jmin (bounds.getWidth(), bounds.getHeight());
    Accessibility::drawFocusOutline (g, bounds.withSizeKeepingCentre (d, d), false);
}

// Either change of focus repaints, to show or drop the outline.
void Dial::focusGained (FocusChangeType) { repaint(); }
void Dial::focusLost (FocusChangeType) { repaint(); }

std::unique_ptr<juce::AccessibilityHandler> Dial::createAccessibilityHandler()
{
    return Accessibility::createDialHandler (*this);
}

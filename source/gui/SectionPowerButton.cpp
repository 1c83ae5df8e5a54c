/*
 * A round lamp button whose every toggle is bracketed by onPress and onRelease. A mouse click
 * calls onPress before the base class takes the press and onRelease after it has handled the
 * release. Keyboard and screen-reader clicks go through toggleAsOneStep, which does all three at
 * once. Painting reads the lampAllowed property and isOn.
 */
#include "SectionPowerButton.h"

#include "Accessibility.h"

OndrelGUI::SectionPowerButton::SectionPowerButton (const juce::String& buttonName)
    : juce::Button (buttonName)
{
    // The base button flips the toggle itself on a release over the button.
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    // Focus comes from keyboard navigation only, so a mouse click never leaves a focus outline
    // behind.
    setMouseClickGrabsKeyboardFocus (false);
}

void OndrelGUI::SectionPowerButton::toggleAsOneStep()
{
    if (onPress)
        onPress();

    // The synchronous notification lets listeners act on the new state before onRelease closes the
    // step.
    setToggleState (! getToggleState(), juce::sendNotificationSync);

    if (onRelease)
        onRelease();
}

bool OndrelGUI::SectionPowerButton::keyPressed (const juce::KeyPress& key)
{
    // Modified keys and any key other than Return or Space return false, so they pass on to other
    // handlers.
    if (key.getModifiers().isAnyModifierKeyDown()
        || ! (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey)))
        return false;

    // A disabled button still consumes Return and Space but does not toggle.
    if (isEnabled())
        toggleAsOneStep();

    return true;
}

std::unique_ptr<juce::AccessibilityHandler> OndrelGUI::SectionPowerButton::createAccessibilityHandler()
{
    // The handler gets the lamp's on state to report and toggleAsOneStep as its press action.
    return Accessibility::createLampHandler (*this, [this] { return isOn(); }, [this] { toggleAsOneStep(); });
}

void OndrelGUI::SectionPowerButton::mouseDown (const juce::MouseEvent& e)
{
    if (onPress)
        onPress();

    juce::Button::mouseDown (e);
}

void OndrelGUI::SectionPowerButton::mouseUp (const juce::MouseEvent& e)
{
    // The framework flips the toggle (and the attachment writes the switch)
    // only when the mouse comes up over the button; the step closes after that.
    juce::Button::mouseUp (e);

    if (onRelease)
        onRelease();
}

void OndrelGUI::SectionPowerButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    // A missing property counts as allowed. When it is false, the lamp stays dark whatever the
    // state.
    const bool lampAllowed = getProperties().getWithDefault (lampAllowedProperty, true);
    const bool lit = lampAllowed && isOn();

    // Hover brightens the base colour by 12% and adds a light wash; pressing darkens it by 14%, on
    // top of any hover.
    auto base = lit ? juce::Colour (0xff48ff24u) : juce::Colour (0xff5c6772u);
    const juce::uint8 glowAlpha = lit ? 0x38 : 0x17;
    auto wash = juce::Colour (0x00ffffffu);

    if (over)
    {
        base = base.brighter (0.12f);
        wash = juce::Colour (0x19ffffffu);
    }

    if (down)
        base = base.darker (0.14f);

    // A 1 px inset on every side, kept non-negative for tiny buttons.
    const juce::Rectangle<float> a (1.0f, 1.0f, juce::jmax ((float) getWidth() - 2.0f, 0.0f),
                                    juce::jmax ((float) getHeight() - 2.0f, 0.0f));
    const auto aw = a.getWidth(), ah = a.getHeight();

    // An opaque-ish dark disc first, then the wash, which is fully transparent unless hovered.
    g.setColour (juce::Colour (0xb905080bu));
    g.fillEllipse (a);
    g.setColour (wash);
    g.fillEllipse (a);

    // Both insets of the glow follow the width.
    g.setColour (base.withAlpha (glowAlpha));
    g.fillEllipse (1.0f + 0.14f * aw, 1.0f + 0.14f * aw, juce::jmax (aw - 0.28f * aw, 0.0f), juce::jmax (ah - 0.28f * aw, 0.0f));

    const juce::Point<float> centre (1.0f + aw * 0.5f, 1.0f + ah * 0.5f);
    // The symbol's radius is 29% of the smaller side; the stroke is 7.5% of the width and at least
    // 1.25 px.
    const auto r = 0.29f * juce::jmin (aw, ah);
    const auto t = juce::jmax (0.075f * aw, 1.25f);

    // The power symbol: an arc open at the top and the stem standing in the gap.
    juce::Path arc;
    // JUCE measures these angles clockwise from twelve o'clock, so the arc runs from 0.23π to
    // 1.77π and leaves a 0.46π gap centred at the top.
    arc.addCentredArc (centre.x, centre.y, r, r, 0.0f, 0.23f * juce::MathConstants<float>::pi,
                       1.77f * juce::MathConstants<float>::pi, true);
    g.setColour (base);
    g.strokePath (arc, juce::PathStrokeType (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The stem runs from 1.2r above the centre down to 0.12r above it, rising through the gap and
    // past the ring.
    g.drawLine (centre.x, centre.y - 1.2f * r, centre.x, centre.y - 0.12f * r, t);

    g.setColour (juce::Colour (0x28ffffffu));
    g.drawEllipse (a, juce::jmax (0.035f * aw, 1.0f));

    // Checks focus on this button alone, not its children, before drawing the outline.
    if (hasKeyboardFocus (false))
        Accessibility::drawFocusOutline (g, getLocalBounds().toFloat(), true);
}

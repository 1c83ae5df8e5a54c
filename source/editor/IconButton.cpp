// The menu bar's buttons: text faces, drawable icons and the drawn undo, redo and gear glyphs.
#include "IconButton.h"

#include "../gui/Accessibility.h"
#include "../gui/Rounding.h"

#include <cmath>

namespace
{
// The text face and outline match DialogLookAndFeel's button face and outline colours, so the
// bar's text buttons look like the dialogs' buttons.
const juce::Colour kTextFace { 0xff181e24 };
const juce::Colour kTextOutline { 0xff384452 };
const juce::Colour kGlyph { 0xffdce6f0 };
const juce::Colour kHighlightRing { 0xff8296af };
const juce::Colour kCapInnerOutline { 0xff445260 };
} // namespace

IconButton::IconButton (const juce::String& buttonName)
    : juce::Button (buttonName)
{
}

IconButton::~IconButton() = default;

// Every alpha the button draws passes through this factor. A disabled button, or one inside a
// disabled parent, therefore fades to about a third without a second set of colours.
float IconButton::enabledFactor() const
{
    // Component::isEnabled() already folds in every parent.
    return isEnabled() ? 1.0f : 0.35f;
}

// Takes an alpha on the 0 to 255 scale, multiplies it by enabledFactor and rounds it. For example,
// 255 stays 255 when enabled and becomes roundToInt (89.25) = 89 when disabled. The clamp stops a
// product above 255 from wrapping in the byte cast.
juce::uint8 IconButton::scaledAlpha (float alpha) const
{
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * enabledFactor()));
}

// Only the label picks the style, so giving an icon button a non-empty text turns it into a text
// button. The focus outline is drawn last, so it lies over either face.
void IconButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (text.isNotEmpty())
        paintTextStyle (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    else
        paintIconStyle (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    if (showFocusOutline && hasKeyboardFocus (false))
        Accessibility::drawFocusOutline (g, getLocalBounds().toFloat(), false);
}

// Focus from a mouse click shows no outline; focus from any other cause, such as tabbing, does.
// The base call keeps Button's own focus handling.
void IconButton::focusGained (FocusChangeType cause)
{
    showFocusOutline = cause != focusChangedByMouseClick;
    juce::Button::focusGained (cause);
}

// The flag falls with focus; the next focusGained sets it again from its own cause.
void IconButton::focusLost (FocusChangeType cause)
{
    showFocusOutline = false;
    juce::Button::focusLost (cause);
}

juce::String IconButton::getAccessibleText() const
{
    // Removes any trailing run of menu-arrow characters and spaces, then outer whitespace, so
    // "Presets  " followed by the arrow reads as "Presets". trimCharactersAtEnd strips any mix of
    // those characters, not one exact suffix.
    return text.trimCharactersAtEnd (juce::String::charToString ((juce::juce_wchar) 0x25be) + " ").trim();
}

namespace
{
// A read-only value: the screen reader gets the button's accessible text whenever it asks, so a
// changed label is always read as it now stands. Writes are ignored.
class IconButtonText : public juce::AccessibilityTextValueInterface
{
public:
    explicit IconButtonText (const IconButton& b) : button (b) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return button.getAccessibleText(); }
    void setValueAsString (const juce::String&) override {}

private:
    const IconButton& button;
};

// The framework's button handling (a press clicks the button, the tooltip is
// the help), with the shown text as value where the button asks for it.
class IconButtonHandler : public juce::AccessibilityHandler
{
public:
    // The press action calls triggerClick, so a screen-reader press runs onClick just as a mouse
    // click does. textIsAccessibleValue is read only here, when the handler is built, to decide
    // whether the value interface is attached.
    explicit IconButtonHandler (IconButton& b)
        : juce::AccessibilityHandler (b, juce::AccessibilityRole::button,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                              [&b] { b.triggerClick(); }),
                                      b.textIsAccessibleValue ? Interfaces { std::make_unique<IconButtonText> (b) }
                                                              : Interfaces {}),
          button (b)
    {
    }

    // Falls back to the component's name when no accessible title has been set.
    juce::String getTitle() const override
    {
        const auto title = juce::AccessibilityHandler::getTitle();
        return title.isNotEmpty() ? title : button.getName();
    }

    juce::String getHelp() const override { return button.getTooltip(); }

private:
    IconButton& button;
};
} // namespace

// Every IconButton gets this handler in place of the framework's default button handler.
std::unique_ptr<juce::AccessibilityHandler> IconButton::createAccessibilityHandler()
{
    return std::make_unique<IconButtonHandler> (*this);
}

// The face is inset by half a pixel so that its 1-pixel outline falls on pixel centres. The jmax
// calls keep the width and height at zero or above for buttons smaller than a pixel.
void IconButton::paintTextStyle (juce::Graphics& g, bool over, bool down)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Rectangle<float> face (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));

    auto faceColour = kTextFace;
    // A pressed button brightens more than a hovered one, and pressing takes precedence over
    // hovering.
    if (down)
        faceColour = faceColour.brighter (0.18f);
    else if (over)
        faceColour = faceColour.brighter (0.12f);

    g.setColour (faceColour.withAlpha (scaledAlpha (255.0f)));
    g.fillRoundedRectangle (face, 5.0f);

    g.setColour (kTextOutline.withAlpha (scaledAlpha (255.0f)));
    g.drawRoundedRectangle (face, 5.0f, 1.0f);

    // The font is half the face height, with a floor of 11. A 31-pixel button gets 15; a 20-pixel
    // button gets 11.
    const juce::Font font (juce::jmax (0.5f * (h - 1.0f), 11.0f), juce::Font::bold);

    // Centre the label inside the padded face. A label wider than the face
    // starts left of the padding and is squeezed or cut by the fitted-text
    // drawing below, never wrapped.
    const auto pad = 0.1f * (w - 1.0f);
    // Worked example: w = 101 gives pad = 10 and innerWidth = 80. A 40-pixel label then starts at
    // 10 + 0.5 + 40 - 20 = 30.5, which rounds to 31.
    const auto innerWidth = (w - 1.0f) - 2.0f * pad;
    const auto textWidth = font.getStringWidthFloat (text);
    const auto x = roundHalfAwayFromZero (pad + 0.5f + 0.5f * innerWidth - 0.5f * textWidth);

    g.setColour (kGlyph.withAlpha (scaledAlpha (255.0f)));
    g.setFont (font);
    // The text box runs from x to 6 pixels short of the right edge and allows one line at most.
    // jmax keeps its width at zero or above when x lies past that point.
    g.drawFittedText (text,
                      juce::Rectangle<int> (x, 0, juce::jmax (0, getWidth() - x - 6), getHeight()),
                      juce::Justification::centredLeft,
                      1);
}

void IconButton::paintIconStyle (juce::Graphics& g, bool over, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    // The icon area is inset by 3% of the width and 3% of the height on each side.
    const auto area = bounds.reduced (0.03f * bounds.getWidth(), 0.03f * bounds.getHeight());

    // The ring-and-disc highlight is drawn only on an enabled button with showHighlight set. Its
    // alphas are fixed rather than scaled, because a disabled button never reaches this branch.
    if ((over || down) && isEnabled() && showHighlight)
    {
        const auto ring = area.reduced (0.08f * area.getWidth(), 0.08f * area.getHeight());

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (down ? 60 : 40)));
        g.fillEllipse (ring);

        g.setColour (kHighlightRing.withAlpha ((juce::uint8) (down ? 120 : 82)));
        // The ring's stroke is 3% of the button height, and never thinner than 1 pixel.
        g.drawEllipse (ring, juce::jmax (1.0f, 0.03f * (float) getHeight()));
    }

    // A drawable returns before the glyph switch, so iconKind is ignored whenever icon is set.
    if (icon != nullptr)
    {
        juce::Rectangle<float> box;

        // The custom size is clamped into the area. The default is a square of 62% of the shorter
        // side; for example, a 50 x 60 area gives 31 x 31.
        if (useCustomIconSize)
            box = { juce::jlimit (0.0f, area.getWidth(), iconWidth), juce::jlimit (0.0f, area.getHeight(), iconHeight) };
        else
            box = { 0.62f * juce::jmin (area.getWidth(), area.getHeight()), 0.62f * juce::jmin (area.getWidth(), area.getHeight()) };

        // drawWithin with centred placement keeps the drawable's aspect ratio inside the box.
        icon->drawWithin (g, box.withCentre (area.getCentre()), juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    // Any other iconKind value, including None, draws nothing.
    switch (iconKind)
    {
        case Gear: paintGearGlyph (g, area); break;
        case Undo: paintArrowGlyph (g, area, over, down, true); break;
        case Redo: paintArrowGlyph (g, area, over, down, false); break;
        case None:
        default:   break;
    }
}

void IconButton::paintGearGlyph (juce::Graphics& g, juce::Rectangle<float> area)
{
    // A custom size takes the smaller of the two clamped sides, so the gear stays round. The
    // default is 64% of the area's shorter side.
    const auto size = useCustomIconSize
                          ? juce::jmin (juce::jlimit (0.0f, area.getWidth(), iconWidth),
                                        juce::jlimit (0.0f, area.getHeight(), iconHeight))
                          : 0.64f * juce::jmin (area.getWidth(), area.getHeight());
    const auto centre = area.getCentre();
    // Example: size 20 gives a rim radius r = 8.4 and a hub radius of about 3.86. The eight teeth,
    // 45 degrees apart, run from about 6.38 to 9.41, so each one crosses the rim.
    const auto r = 0.42f * size;

    g.setColour (kGlyph.withAlpha (scaledAlpha (255.0f)));
    g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, 1.6f);

    const auto hub = 0.46f * r;
    g.fillEllipse (centre.x - hub, centre.y - hub, 2.0f * hub, 2.0f * hub);

    for (int i = 0; i < 8; ++i)
    {
        const auto angle = juce::MathConstants<float>::pi * 0.25f * (float) i;
        const juce::Point<float> d (std::cos (angle), std::sin (angle));
        g.drawLine ({ centre + d * (0.76f * r), centre + d * (1.12f * r) }, 1.5f);
    }
}

void IconButton::paintArrowGlyph (juce::Graphics& g, juce::Rectangle<float> area, bool over, bool down, bool mirrored)
{
    // Applied directly to the float alphas below, which do not go through scaledAlpha.
    const auto a = enabledFactor();

    // Key cap: a square centred in the icon area.
    const auto s0 = juce::jmin (area.getWidth(), area.getHeight());
    // Example: a shorter side of 40 gives a margin of 2.8, a cap side of 34.4, a corner radius of
    // about 6.19 and an outline about 0.86 thick.
    const auto m = 0.07f * s0;
    const auto side = juce::jmax (0.0f, s0 - 2.0f * m);
    const juce::Rectangle<float> cap (area.getX() + (area.getWidth() - s0) * 0.5f + m,
                                      area.getY() + (area.getHeight() - s0) * 0.5f + m,
                                      side,
                                      side);
    const auto corner = 0.18f * side;
    const auto thickness = 0.025f * side;

    // The cap is a little brighter while pressed, and it fades when the button is disabled.
    const auto capColour = juce::Colours::white.withAlpha (scaledAlpha (down ? 60.0f : 40.0f));
    float innerOutlineStrength = 0.54f;

    // On hover the cap is filled, and its inner outline rises from alpha 138 to 199 when enabled.
    if (over)
    {
        g.setColour (capColour);
        g.fillRoundedRectangle (cap, corner);
        innerOutlineStrength = 0.78f;
    }

    // The cap's outline is drawn in every state, so undo and redo always look like keys; this is
    // why MenuBar turns their ring highlight off.
    g.setColour (capColour);
    g.drawRoundedRectangle (cap, corner, thickness);

    g.setColour (kCapInnerOutline.withAlpha (scaledAlpha (255.0f * innerOutlineStrength)));
    g.drawRoundedRectangle (cap.reduced (0.5f * thickness), corner, thickness);

    // A thin gloss strip near the top of the cap: 74% of the side wide, starting 13% in and 4.5%
    // down.
    g.setColour (juce::Colours::white.withAlpha (0.065f * a));
    g.fillRoundedRectangle ({ cap.getX() + 0.13f * side, cap.getY() + 0.045f * side, side - 0.26f * side, 0.018f * side },
                            0.009f * side);

    // The arrow, drawn in a box of its own on the unit square; undo is the
    // redo arrow mirrored about the box's vertical centre line.
    const auto glyphSize = useCustomIconSize
                               ? juce::jmin (juce::jlimit (0.0f, side, iconWidth), juce::jlimit (0.0f, side, iconHeight))
                               : 0.57f * side;
    // The glyph's square box is centred on the cap's centre.
    const auto origin = cap.getCentre() - juce::Point<float> (0.5f * glyphSize, 0.5f * glyphSize);

    // Maps a point of the unit square into the glyph box. Mirroring flips u, so a point at 0.14
    // lands at 0.86 and the arrow points the other way.
    auto pt = [&] (float u, float v)
    {
        return origin + juce::Point<float> ((mirrored ? 1.0f - u : u) * glyphSize, v * glyphSize);
    };

    // Two cubic segments curve from the lower left up to the base of the head.
    juce::Path shaft;
    shaft.startNewSubPath (pt (0.14f, 0.76f));
    shaft.cubicTo (pt (0.12f, 0.54f), pt (0.23f, 0.34f), pt (0.45f, 0.30f));
    shaft.cubicTo (pt (0.52f, 0.29f), pt (0.58f, 0.30f), pt (0.63f, 0.34f));

    // A chevron whose tip at (0.85, 0.35) points right for redo and left for undo.
    juce::Path head;
    head.startNewSubPath (pt (0.64f, 0.15f));
    head.lineTo (pt (0.85f, 0.35f));
    head.lineTo (pt (0.64f, 0.55f));

    // The stroke is 9.5% of the glyph size, with curved joints and rounded ends.
    const juce::PathStrokeType stroke (0.095f * glyphSize, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // The same paths are first stroked 2.5% lower in translucent black as a shadow, then the glyph
    // is stroked on top of it.
    const auto shadowOffset = juce::AffineTransform::translation (0.0f, 0.025f * glyphSize);

    g.setColour (juce::Colours::black.withAlpha (0.3f * a));
    g.strokePath (shaft, stroke, shadowOffset);
    g.strokePath (head, stroke, shadowOffset);

    g.setColour (kGlyph.withAlpha (scaledAlpha (255.0f)));
    g.strokePath (shaft, stroke);
    g.strokePath (head, stroke);
}

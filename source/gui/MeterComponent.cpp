#include "MeterComponent.h"

#include "Accessibility.h"

#include <cmath>

OndrelGUI::MeterComponent::MeterComponent (const juce::String& caption, std::function<float()> left,
                                           std::function<float()> right)
    : leftLevel (std::move (left)), rightLevel (std::move (right)), label (caption)
{
}

void OndrelGUI::MeterComponent::setBackground (std::function<void (juce::Graphics&)> paintBehind)
{
    background = std::move (paintBehind);
    setOpaque (background != nullptr);
    backgroundChanged();
    repaint();
}

float OndrelGUI::MeterComponent::levelInDb (float v) const
{
    if (v > 0.000001f)
        return juce::jlimit (-60.0f, maxDb, juce::jmax (20.0f * std::log10 (v), -100.0f));

    return -60.0f;
}

juce::String OndrelGUI::MeterComponent::accessibleValueText() const
{
    if (! isActive)
        return "Off";

    auto channel = [this] (const std::function<float()>& level)
    { return Accessibility::meterLevelText (levelInDb (level ? level() : 0.0f)); };

    return "Left " + channel (leftLevel) + ", right " + channel (rightLevel);
}

std::unique_ptr<juce::AccessibilityHandler> OndrelGUI::MeterComponent::createAccessibilityHandler()
{
    return Accessibility::createMeterHandler (*this, [this] { return accessibleValueText(); });
}

namespace
{
// The inner well of a bar: where the level, the marks and the numbers go.
juce::Rectangle<float> wellOf (juce::Rectangle<float> r)
{
    const auto rw = r.getWidth();
    return { r.getX() + 0.08f * rw, r.getY() + 0.08f * rw, juce::jmax (rw - 0.16f * rw, 0.0f),
             juce::jmax (r.getHeight() - 0.16f * rw, 0.0f) };
}
} // namespace

int OndrelGUI::MeterComponent::shownBarKey (float v) const
{
    const auto quarterPixels = (int) std::lround (positionForDb (levelInDb (v)) * 4.0f * (float) getHeight());
    return 2 * quarterPixels + (v > 0.000001f ? 1 : 0);
}

bool OndrelGUI::MeterComponent::refresh()
{
    const std::array<int, 2> bars { shownBarKey (leftLevel ? leftLevel() : 0.0f),
                                    shownBarKey (rightLevel ? rightLevel() : 0.0f) };
    if (bars == shownBars)
        return false;

    // Only where a level draws: the two wells and the glow either side of
    // them. The caption, the numbers and the housings' outer parts stay.
    const bool first = shownBars[0] < 0;
    shownBars = bars;
    if (first)
        repaint();
    else
        repaint (levelArea().getSmallestIntegerContainer());
    return true;
}

juce::Rectangle<float> OndrelGUI::MeterComponent::levelArea() const
{
    // paintLevel's widest fill, the outer glow, reaches 0.34 of a well's
    // width beyond each side; nothing it draws leaves the wells' height.
    // The numbers over the wells change too (they are drawn with the last
    // bar's opacity), and the top one reaches above the wells by half its
    // font.
    const auto bars = barAreas();
    const auto left = wellOf (bars[0]), right = wellOf (bars[1]);
    const auto numberOverhang = 0.5f * juce::jmax (0.036f * (float) getHeight(), 8.0f) + 1.0f;
    return left.getUnion (right).withLeft (left.getX() - 0.34f * left.getWidth())
                                .withRight (right.getRight() + 0.34f * right.getWidth())
                                .withTop (left.getY() - numberOverhang);
}

float OndrelGUI::MeterComponent::positionForDb (float d) const
{
    // More than half the height for the range from -24 dB up.
    if (d <= -24.0f) return (d + 60.0f) * 0.42f / 36.0f;
    if (d <= -12.0f) return 0.42f + (d + 24.0f) * 0.2f / 12.0f;
    if (d <= 0.0f)   return 0.62f + (d + 12.0f) * 0.22f / 12.0f;
    return 0.84f + d * 0.16f / maxDb;
}

namespace
{
constexpr int kMarks[] = { -48, -36, -24, -18, -12, -6, -3, 0, 3, 6, 12 };

bool isMajorMark (int mark)
{
    return mark == -24 || mark == -12 || mark == 0 || mark == 6 || mark == 12;
}
} // namespace

std::array<juce::Rectangle<float>, 2> OndrelGUI::MeterComponent::barAreas() const
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto x0 = 0.15f * W;
    return { juce::Rectangle<float> { x0, 0.085f * H, 0.29f * W, 0.84f * H },
             juce::Rectangle<float> { x0 + 0.29f * W + 0.12f * W, 0.085f * H, 0.29f * W, 0.84f * H } };
}

float OndrelGUI::MeterComponent::markPosition (int mark) const
{
    return positionForDb (juce::jlimit (-60.0f, maxDb, (float) mark));
}

void OndrelGUI::MeterComponent::paint (juce::Graphics& g)
{
    // What stays put (caption, wells, marks; glass and numbers over the bars)
    // is drawn once into two pictures for the size, the display scale and
    // the state; each paint while the levels move draws only the bars
    // between them.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Where the meter sits on whole pixels (a whole-number density) the face
    // under it is kept in the lower picture; elsewhere it is painted here,
    // as the panel would paint it, since nothing paints behind an opaque meter.
    const bool keepFace = background != nullptr && std::abs (scale - std::round (scale)) < 1.0e-4f;

    if (layers.size != getLocalBounds() || layers.scale != scale || layers.active != isActive)
    {
        layers.size = getLocalBounds();
        layers.scale = scale;
        layers.active = isActive;
        layers.under = drawLayer (scale, [this] (juce::Graphics& lg) { paintUnderBars (lg); });
        layers.over = drawLayer (scale, [this] (juce::Graphics& lg) { paintOverBars (lg); });
        layers.underOnFace = {};
    }

    if (keepFace && ! layers.underOnFace.isValid())
        layers.underOnFace = composeOnFace (scale);

    const auto toComponent = juce::AffineTransform::scale (1.0f / scale);
    if (keepFace)
    {
        g.drawImageTransformed (layers.underOnFace, toComponent);
    }
    else
    {
        if (background != nullptr)
        {
            const juce::Graphics::ScopedSaveState state (g);
            background (g);
        }
        g.drawImageTransformed (layers.under, toComponent);
    }

    // Both sources are read on every paint: the smoothing is the processor's.
    if (isActive)
    {
        const auto bars = barAreas();
        paintLevel (g, wellOf (bars[0]), leftLevel ? leftLevel() : 0.0f);
        paintLevel (g, wellOf (bars[1]), rightLevel ? rightLevel() : 0.0f);
    }

    g.drawImageTransformed (layers.over, toComponent);
}

juce::Image OndrelGUI::MeterComponent::composeOnFace (float scale) const
{
    // The face, then the still parts over it, as the panel and a see-through
    // meter compose them on screen. The face is painted a few pixels beyond
    // the meter's edges: where a picture's edge cuts a path, the cut pixels
    // come out a shade different from the same path drawn whole.
    constexpr int margin = 4;
    const int w = layers.under.getWidth(), h = layers.under.getHeight();
    juce::Image face (juce::Image::RGB, w + 2 * margin, h + 2 * margin, false);
    {
        juce::Graphics fg (face);
        fg.addTransform (juce::AffineTransform::translation ((float) margin, (float) margin));
        fg.addTransform (juce::AffineTransform::scale (scale));
        background (fg);
    }
    juce::Image composed (juce::Image::RGB, w, h, false);
    juce::Graphics g (composed);
    g.drawImageAt (face, -margin, -margin);
    g.drawImageAt (layers.under, 0, 0);
    return composed;
}

juce::Image OndrelGUI::MeterComponent::drawLayer (float scale, const std::function<void (juce::Graphics&)>& draw) const
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) getWidth() * scale)),
                       juce::jmax (1, juce::roundToInt ((float) getHeight() * scale)), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}

void OndrelGUI::MeterComponent::paintUnderBars (juce::Graphics& g) const
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto x0 = 0.15f * W;

    g.setColour (withAlphaByte (kTextSecondary, isActive ? 0xfa : 0x57));
    g.setFont (juce::Font (0.05f * H, juce::Font::bold));
    g.drawText (label, juce::roundToInt (x0), 0, juce::roundToInt (0.70f * W), juce::roundToInt (0.085f * H),
                juce::Justification::centredTop, true);

    for (const auto& r : barAreas())
    {
        const auto rw = r.getWidth();

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff161c23u), r.getX(), r.getY(),
                                                 juce::Colour (0xff080a0cu), r.getX(), r.getBottom(), false));
        g.fillRoundedRectangle (r, 0.24f * rw);
        g.setColour (juce::Colour (0x0cffffffu));
        g.fillRoundedRectangle ({ r.getX() + 0.04f * rw, r.getY() + 0.04f * rw, juce::jmax (rw - 0.08f * rw, 0.0f),
                                  juce::jmax (r.getHeight() - 0.08f * rw, 0.0f) },
                                0.2f * rw);
        g.setColour (juce::Colour (0xff384452u));
        g.drawRoundedRectangle (r, 0.24f * rw, 1.1f);

        const auto I = wellOf (r);
        const auto iw = I.getWidth(), ih = I.getHeight(), top = I.getY(), bottom = I.getBottom();

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff05070au), I.getX(), top,
                                                 juce::Colour (0xff10141au), I.getX(), bottom, false));
        g.fillRoundedRectangle (I, 0.18f * iw);

        if (iw > 2.0f)
        {
            for (auto mark : kMarks)
            {
                const juce::uint8 alpha = isActive ? (isMajorMark (mark) ? 0x1c : 0x0e) : (isMajorMark (mark) ? 0x0a : 0x05);
                g.setColour (juce::Colours::white.withAlpha (alpha));
                g.fillRect (juce::Rectangle<float> (I.getX() + 1.0f, std::round (bottom - markPosition (mark) * ih), iw - 2.0f, 1.0f));
            }
        }
    }
}

void OndrelGUI::MeterComponent::paintLevel (juce::Graphics& g, juce::Rectangle<float> I, float v) const
{
    const auto iw = I.getWidth(), ih = I.getHeight(), top = I.getY(), bottom = I.getBottom();

    const auto d = levelInDb (v);
    auto lt = juce::jlimit (top, bottom, bottom - positionForDb (d) * ih);

    // A live signal always shows.
    if (v > 0.000001f && bottom - lt < 2.0f)
        lt = bottom - 2.0f;

    const auto lh = bottom - lt;

    if (lh > 0.0f)
    {
        const auto c = d > 3.0f ? juce::Colour (0xffff2626u)
                     : d > -3.0f ? juce::Colour (0xffff7612u)
                     : d > -9.0f ? juce::Colour (0xffffe828u)
                                 : juce::Colour (0xff00ff6eu);

        g.setColour (c.withAlpha ((juce::uint8) 0x14));
        g.fillRoundedRectangle ({ I.getX() - 0.34f * iw, lt, juce::jmax (iw + 0.68f * iw, 0.0f), lh }, 0.24f * iw);
        g.setColour (c.withAlpha ((juce::uint8) 0x1a));
        g.fillRoundedRectangle ({ I.getX() - 0.18f * iw, lt, juce::jmax (iw + 0.36f * iw, 0.0f), lh }, 0.19f * iw);

        // The body's gradient spans the whole well, so a higher bar shows more colours.
        juce::ColourGradient body (juce::Colour (0xff00ff54u), I.getCentreX(), bottom,
                                   juce::Colour (0xffff2626u), I.getCentreX(), top, false);
        body.addColour (0.48, juce::Colour (0xff46ff22u));
        body.addColour (0.77, juce::Colour (0xffffe824u));
        body.addColour (0.91, juce::Colour (0xffff700cu));
        g.setGradientFill (body);
        g.fillRoundedRectangle ({ I.getX(), lt, iw, lh }, 0.16f * iw);

        const auto sx = I.getX() + 0.24f * iw;
        const auto sw = juce::jmax (iw - 0.48f * iw, 0.0f);
        g.setGradientFill (juce::ColourGradient (c.brighter (0.28f).withAlpha ((juce::uint8) 0x52), sx + sw * 0.5f, lt,
                                                 c.brighter (0.1f).withAlpha ((juce::uint8) 0x14), sx + sw * 0.5f, lt + lh, false));
        g.fillRoundedRectangle ({ sx, lt, sw, lh }, 0.16f * sw);

        const auto t = juce::jmax (0.01f * ih, 2.0f);
        const auto ty = juce::jlimit (top, bottom - t, lt - t * 0.5f);
        g.setColour (c.brighter (0.3f).withAlpha ((juce::uint8) 0xf2));
        g.fillRoundedRectangle ({ I.getX(), ty, iw, t }, t * 0.5f);
    }
}

void OndrelGUI::MeterComponent::paintOverBars (juce::Graphics& g) const
{
    const auto H = (float) getHeight();
    const juce::Font numberFont (juce::jmax (0.036f * H, 8.0f), juce::Font::plain);

    for (const auto& r : barAreas())
    {
        const auto I = wellOf (r);
        const auto iw = I.getWidth(), ih = I.getHeight(), bottom = I.getBottom();

        // Glass highlight, in both states.
        {
            const juce::Rectangle<float> glass (I.getX() + 0.1f * iw, I.getY() + 0.03f * ih, 0.22f * iw, 0.92f * ih);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x0cffffffu), glass.getX(), glass.getY(),
                                                     juce::Colour (0x00ffffffu), I.getX() + 0.32f * iw, glass.getY(), false));
            g.fillRoundedRectangle (glass, 0.25f * (0.22f * iw));
        }

        g.setFont (numberFont);

        for (auto mark : kMarks)
        {
            g.setColour ((isMajorMark (mark) ? kTextSecondary : kTextMuted).withAlpha ((juce::uint8) (isActive ? 0xff : 0x57)));
            g.drawText (juce::String (mark),
                        juce::Rectangle<float> (std::round (I.getX()), std::round (bottom - markPosition (mark) * ih - 0.012f * H),
                                                std::round (iw), std::round (0.028f * H)),
                        juce::Justification::centred, false);
        }
    }
}

// Paints the panel's face: background, chassis, header, section cards and
// the titled outlines round the dial groups.
#include "PanelPainter.h"

#include "PanelLayout.h"
#include "PanelStyle.h"
#include "Rounding.h"

#include <cmath>

namespace
{
// The rectangle shrunk by d on every side, never to a negative size.
juce::Rectangle<float> reducedBy (juce::Rectangle<float> r, float d)
{
    // Width and height clamp at zero, so a d of half a side or more leaves an empty rectangle at
    // the shifted corner; a 3-wide rectangle reduced by 2 becomes 0 wide at x + 2.
    return { r.getX() + d, r.getY() + d, juce::jmax (r.getWidth() - 2.0f * d, 0.0f), juce::jmax (r.getHeight() - 2.0f * d, 0.0f) };
}

// The titled outlines round the groups of dials, as fractions of their card.
struct ConsoleGroup
{
    // Drawn centred in a gap left in the outline's top edge.
    const char* title;
    // Index into the face's cards; the fractions below are taken of that card's bounds.
    int card;
    float x, y, w, h;
};

// The Character card holds two groups side by side; these outlines are painted after every card,
// so they sit on top of the cards' fills.
constexpr ConsoleGroup kConsoleGroups[] = {
    { "EQ",         OndrelGUI::toneCard,      0.025f, 0.13f,  0.95f,  0.79f },
    { "DE-ESSER",   OndrelGUI::characterCard, 0.025f, 0.205f, 0.465f, 0.62f },
    { "SATURATION", OndrelGUI::characterCard, 0.5f,   0.205f, 0.47f,  0.62f },
    { "REVERB",     OndrelGUI::spaceCard,     0.26f,  0.205f, 0.72f,  0.62f },
};
} // namespace

// Layers go back to front: background, chassis, header, brand plate, title, cards, then group
// outlines, each covering what came before. Only the background and chassis paint unconditionally;
// the header parts, each card and each group test the clip first.
void PanelPainter::paintFace (juce::Graphics& g, const Face& face)
{
    const auto W = (float) face.width;
    const auto H = (float) face.height;
    const auto m = juce::jmin (W, H);
    // R is the header rectangle handed in by the face; the plate and title are placed as fractions
    // of it.
    const auto R = face.header;

    {
        // A vertical gradient across the full height with an extra stop at 0.46; fillAll covers
        // the whole clip, so nothing from an earlier paint shows through.
        juce::ColourGradient background (kBgTop, 0.0f, 0.0f, kBgBottom, 0.0f, H, false);
        background.addColour (0.46, kBgMid);
        g.setGradientFill (background);
        g.fillAll();
    }

    // The raised chassis.
    {
        // Inset by 1.25 % on each side so the chassis spans 97.5 %: at 800 × 600 it is (10, 7.5)
        // and 780 × 585.
        const juce::Rectangle<float> C (0.0125f * W, 0.0125f * H, 0.975f * W, 0.975f * H);
        const auto cr = 0.018f * m;

        // The shadow is the same rounded shape moved down 0.3 % of the height and filled first, so
        // the body hides all of it but a sliver below.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x85));
        g.fillRoundedRectangle (C.translated (0.0f, 0.003f * H), cr);

        juce::ColourGradient body (kChassisTop, C.getCentreX(), C.getY(), kPanelOuter, C.getCentreX(), C.getBottom(), false);
        body.addColour (0.28, kChassisMid);
        g.setGradientFill (body);
        g.fillRoundedRectangle (C, cr);

        // The sheen fades to transparent white by mid-height; inset 1.5 px with a radius 1 smaller
        // so it stays inside the outline.
        g.setGradientFill (juce::ColourGradient (kChassisSheen, C.getCentreX(), C.getY(), juce::Colour (0x00ffffffu),
                                                 C.getCentreX(), C.getY() + C.getHeight() * 0.5f, false));
        g.fillRoundedRectangle (reducedBy (C, 1.5f), cr - 1.0f);

        g.setColour (kPanelOutline);
        // Stroke widths have a floor so the lines stay visible on small panels: at H = 600, 0.0014
        // × H = 0.84 gives 1.
        g.drawRoundedRectangle (C, cr, juce::jmax (0.0014f * H, 1.0f));
        g.setColour (juce::Colour (0x0bffffffu));
        g.drawRoundedRectangle (reducedBy (C, 2.0f), cr - 1.0f, juce::jmax (0.0007f * H, 0.7f));
    }

    // What lies wholly outside the area being repainted is skipped: on a
    // timer tick that is only the meters.
    const bool headerVisible = g.clipRegionIntersects (R.expanded (0.0f, 0.0018f * H).expanded (2.0f).getSmallestIntegerContainer());

    // The header strip.
    if (headerVisible)
    {
        const auto hc = 0.014f * H;

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
        // The header's shadow drops by 0.0018 × H, the same amount the headerVisible test expands
        // by, so a repaint that touches only the shadow still draws it.
        g.fillRoundedRectangle (R.translated (0.0f, 0.0018f * H), hc);
        g.setGradientFill (juce::ColourGradient (kHeaderTop, R.getCentreX(), R.getY(), kHeaderBottom,
                                                 R.getCentreX(), R.getBottom(), false));
        g.fillRoundedRectangle (R, hc);
        g.setColour (withAlphaByte (kPanelOutline, 0xf2));
        g.drawRoundedRectangle (R, hc, juce::jmax (0.0011f * H, 1.0f));
        g.setColour (juce::Colour (0x0affffffu));
        g.drawRoundedRectangle (reducedBy (R, 1.4f), 0.012f * H, juce::jmax (0.00065f * H, 0.6f));
    }

    // The brand plate, with the maker's name right of the logo.
    const auto P = PanelLayout::brandPlateOf (R);

    if (headerVisible)
    {
        const auto pc = 0.01f * H;

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x52));
        // The plate's shadow sits one pixel lower than the plate itself.
        g.fillRoundedRectangle (P.translated (0.0f, 1.0f), pc);
        g.setGradientFill (juce::ColourGradient (kBrandPlateTop, P.getCentreX(), P.getY(), kBrandPlateBottom,
                                                 P.getCentreX(), P.getBottom(), false));
        g.fillRoundedRectangle (P, pc);
        g.setColour (withAlphaByte (kCardEdge, 0xe0));
        g.drawRoundedRectangle (P, pc, juce::jmax (0.001f * H, 0.8f));

        // lr is the logo's right edge; the name starts 0.8 % of the header width after it and
        // stops 2 % of the header width short of the plate's right edge.
        const auto lr = face.logoRight;
        g.setColour (withAlphaByte (kTextMain, 0xf5));
        g.setFont (juce::Font (0.0208f * H, juce::Font::bold));
        g.drawFittedText ("QUILLET AUDIO",
                          juce::roundToInt (lr + 0.008f * R.getWidth()), juce::roundToInt (P.getY()),
                          juce::roundToInt (P.getX() + P.getWidth() - lr - 0.02f * R.getWidth()),
                          juce::roundToInt (P.getHeight()), juce::Justification::centredLeft, 1);
    }

    // Title, subtitle and the two accent lines beside it.
    if (headerVisible)
    {
        const auto I = juce::Rectangle<float> (R.getX() + 0.25f * R.getWidth(), R.getY() + 0.1f * R.getHeight(),
                                               juce::jmax (R.getWidth() - 2.0f * (0.25f * R.getWidth()), 0.0f),
                                               juce::jmax (R.getHeight() - 2.0f * (0.1f * R.getHeight()), 0.0f));
        // The title is lifted 7 % of the header's height above I; the subtitle is placed from this
        // lifted top.
        const auto ty = I.getY() - 0.07f * R.getHeight();

        g.setColour (kTextMain);
        g.setFont (juce::Font (0.042f * H, juce::Font::bold));
        g.drawFittedText ("Ondrel", juce::roundToInt (I.getX()), juce::roundToInt (ty), juce::roundToInt (I.getWidth()),
                          juce::roundToInt (I.getHeight()), juce::Justification::centred, 1);

        const auto sy = ty + I.getHeight() * 0.5f + 0.21f * R.getHeight();
        const auto sh = 0.22f * R.getHeight();

        g.setColour (withAlphaByte (kTextSecondary, 0xeb));
        g.setFont (juce::Font (0.012f * H, juce::Font::bold));
        g.drawFittedText ("VOCAL CHANNEL STRIP", juce::roundToInt (I.getX()), juce::roundToInt (sy),
                          juce::roundToInt (I.getWidth()), juce::roundToInt (sh), juce::Justification::centred, 1);

        // The accent lines turn from the bright accent to the dim card edge while the main switch
        // is bypassed.
        g.setColour (face.mainBypassed ? withAlphaByte (kCardEdge, 0x6b) : withAlphaByte (kAccentBright, 0x8c));
        const auto cx = I.getX() + I.getWidth() * 0.5f;
        // Rounded to a whole pixel so each 1-pixel-high line covers one row instead of blending
        // over two.
        const auto ly = (float) juce::roundToInt (sy + 0.11f * R.getHeight());
        const auto lw = 0.062f * R.getWidth();

        if (lw > 0.0f)
        {
            // The two lines mirror each other about the centre, starting 4.8 % of the header width
            // from it: at a header width of 760, lw is 47.12 and the lines run from cx − 83.6 to
            // cx − 36.5 and from cx + 36.5 to cx + 83.6.
            g.fillRect (juce::Rectangle<float> (cx - 0.048f * R.getWidth() - lw, ly, lw, 1.0f));
            g.fillRect (juce::Rectangle<float> (cx + 0.048f * R.getWidth(), ly, lw, 1.0f));
        }
    }

    // dimmed[i] belongs to cards[i]; each card does its own clip test.
    for (size_t i = 0; i < face.cards.size(); ++i)
        drawSectionCard (g, face.cards[i], face.dimmed[i], face.width, face.height);

    // Titled outlines round the groups of dials inside the cards.
    {
        const auto corner = 0.014f * H;
        const auto thickness = juce::jmax (0.0019f * H, 1.0f);

        for (const auto& group : kConsoleGroups)
        {
            // A card of 400 × 250 at (20, 80) gives the EQ outline x 30, y 112.5, 380 × 197.5.
            const auto b = face.cards[(size_t) group.card].bounds.toFloat();
            const juce::Rectangle<float> area (b.getX() + group.x * b.getWidth(), b.getY() + group.y * b.getHeight(),
                                               group.w * b.getWidth(), group.h * b.getHeight());
            drawConsoleGroup (g, group.title, area, face.markFontHeight, corner, thickness);
        }
    }
}

void PanelPainter::drawSectionCard (juce::Graphics& g, const OndrelGUI::SectionCard& card, bool dimmed,
                                    int panelWidth, int panelHeight)
{
    const auto W = (float) panelWidth;
    const auto H = (float) panelHeight;
    // The corner radius follows the panel's smaller side, so every card has the same radius
    // whatever its size.
    const auto cc = 0.02f * juce::jmin (W, H);
    const auto K = card.bounds.toFloat();
    const auto shadowOffset = juce::jmax (0.0025f * H, 1.0f);

    // The card counts as touched if the clip meets it within 2 px at the sides, or within 2 px
    // plus the shadow's drop (rounded up) above and below; otherwise the whole card, title
    // included, is skipped.
    if (! g.clipRegionIntersects (card.bounds.expanded (2, 2 + (int) std::ceil (shadowOffset))))
        return;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x61));
    g.fillRoundedRectangle (K.translated (0.0f, shadowOffset), cc);
    g.setColour (kCardBase);
    g.fillRoundedRectangle (K, cc);
    g.setGradientFill (juce::ColourGradient (kCardTopTint, K.getCentreX(), K.getY(), kCardBottomTint,
                                             K.getCentreX(), K.getBottom(), false));
    g.fillRoundedRectangle (K, cc);

    // G is the card inset by 0.6 % of each side; its glow fades to transparent at G's vertical
    // centre.
    const juce::Rectangle<float> G (K.getX() + 0.006f * K.getWidth(), K.getY() + 0.006f * K.getHeight(),
                                    juce::jmax (K.getWidth() - 2.0f * (0.006f * K.getWidth()), 0.0f),
                                    juce::jmax (K.getHeight() - 2.0f * (0.006f * K.getHeight()), 0.0f));
    g.setGradientFill (juce::ColourGradient (kInnerPanelGlow, G.getCentreX(), G.getY(), juce::Colour (0x00ffffffu),
                                             G.getCentreX(), G.getCentreY(), false));
    g.fillRoundedRectangle (G, 0.84f * cc);

    g.setColour (kCardEdge);
    g.drawRoundedRectangle (K, cc, juce::jmax (0.00135f * H, 1.0f));
    g.setColour (juce::Colour (0x09ffffffu));
    g.drawRoundedRectangle (reducedBy (K, 1.5f), cc - 1.0f, juce::jmax (0.00065f * H, 0.6f));

    const auto& b = card.bounds;
    const auto px = roundHalfAwayFromZero (0.013f * W);
    // The title band is 4.8 % of the panel's height, but never taller than the card; tw is the
    // card's width less the padding px on both sides, and never negative.
    const auto th = juce::jmax (juce::jmin (b.getHeight(), roundHalfAwayFromZero (0.048f * H)), 0);
    const auto tw = juce::jmax (b.getWidth() - 2 * px, 0);

    // A dimmed card draws its title and the rule under it at lower alpha.
    g.setColour (withAlphaByte (kTextMain, dimmed ? 0x57 : 0xff));
    g.setFont (juce::Font ((float) roundHalfAwayFromZero (0.0225f * H), juce::Font::bold));
    // The final true lets drawText end an over-long title with an ellipsis within the band.
    g.drawText (card.title, b.getX() + px, b.getY(), tw, th, juce::Justification::centredLeft, true);

    g.setColour (withAlphaByte (kCardEdge, dimmed ? 0x3d : 0xa3));

    // A 1-pixel rule under the title band, 0.2 % of the panel height below it; it is skipped when
    // the band has no width.
    if (tw > 0)
        g.fillRect (b.getX() + px, juce::roundToInt ((float) b.getY() + (float) th + 0.002f * H), tw, 1);
}

void PanelPainter::drawConsoleGroup (juce::Graphics& g, const juce::String& title, juce::Rectangle<float> area,
                                     float fontHeight, float r, float thickness)
{
    // The title rises above the area's top edge, so the test expands the area by the font height
    // plus the stroke.
    if (! g.clipRegionIntersects (area.expanded (fontHeight + thickness).getSmallestIntegerContainer()))
        return;

    const auto B = reducedBy (area, 2.0f);
    const juce::Font font (fontHeight, juce::Font::bold);
    const auto tw = font.getStringWidthFloat (title);

    // The top edge leaves a gap for the title, centred on it.
    const auto gw = tw + 2.0f * (0.72f * fontHeight);
    // The gap is the title's width plus 0.72 font heights on each side, centred on B.
    const auto gs = B.getX() + B.getWidth() * 0.5f - gw * 0.5f;
    const auto ge = gs + gw;
    const auto left = B.getX(), top = B.getY(), right = B.getRight(), bottom = B.getBottom();

    // The top edge is made of two subpaths, one on each side of the gap. A third subpath runs from
    // the top-left corner round the left, bottom and right sides, with quadratic corners, back to
    // the top-right corner, so the gap stays open.
    juce::Path outline;
    outline.startNewSubPath (left + r, top);
    outline.lineTo (gs, top);
    outline.startNewSubPath (ge, top);
    outline.lineTo (right - r, top);
    outline.startNewSubPath (left + r, top);
    outline.quadraticTo (left, top, left, top + r);
    outline.lineTo (left, bottom - r);
    outline.quadraticTo (left, bottom, left + r, bottom);
    outline.lineTo (right - r, bottom);
    outline.quadraticTo (right, bottom, right, bottom - r);
    outline.lineTo (right, top + r);
    outline.quadraticTo (right, top, right - r, top);

    g.setColour (kConsoleMarkSoft);
    // Butt caps end the line flush at the gap, keeping its width exactly gw.
    g.strokePath (outline, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (kConsoleMark);
    g.setFont (font);
    // The title's box starts 0.78 font heights above the top edge and is 1.22 tall, so the text
    // straddles the line in the gap; false means no ellipsis.
    g.drawText (title, juce::Rectangle<float> (gs, top - 0.78f * fontHeight, gw, 1.22f * fontHeight),
                juce::Justification::centred, false);
}

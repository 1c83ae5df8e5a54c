/*
 * A horizontal reduction meter that maps a dB value onto equally spaced marks. positionForDb gives
 * the scale position, and wellArea and barLeftFor turn it into pixels; paint, refresh and the tick
 * and number placement all use that same geometry. refresh reduces the bar to an integer key and
 * repaints only when the key changes. The screen-reader text reads the same clamped value the bar
 * shows.
 */
#include "ReductionMeter.h"

#include "Accessibility.h"

#include <cmath>

namespace
{
// Vertical proportions of the meter: the track with the caption beside it,
// then the scale's numbers under the track.
constexpr float kTrackTop = 0.06f, kTrackHeight = 0.5f;
constexpr float kNumbersTop = 0.6f, kNumbersHeight = 0.4f;
constexpr float kRightMargin = 0.015f; // of the width, so the 0 at the right end stays inside

// A reduction smaller than this shows no bar (nothing is taken off).
constexpr float kNothing = 0.01f;
} // namespace

// positionForDb assumes the marks ascend. With fewer than two marks every value sits at position
// 0.
OndrelGUI::ReductionMeter::ReductionMeter (const juce::String& caption, std::initializer_list<int> marksInDb,
                                           float share, std::function<float()> reductionInDb)
    : reduction (std::move (reductionInDb)), label (caption), marks (marksInDb), captionShare (share)
{
}

// Each gap between neighbouring marks gets an equal share 1/last of the scale, however many dB it
// spans. With marks {0, 3, 6, 12, 20}, last is 4 and 9 dB falls in the 6..12 gap: (2 + 3/6) / 4 =
// 0.625.
float OndrelGUI::ReductionMeter::positionForDb (float d) const
{
    const int last = marks.size() - 1;
    // Values at or below the first mark sit at the right end.
    if (last < 1 || d <= (float) marks.getFirst())
        return 0.0f;

    for (int i = 0; i < last; ++i)
    {
        const auto lo = (float) marks[i], hi = (float) marks[i + 1];
        if (d <= hi)
            return ((float) i + (d - lo) / (hi - lo)) / (float) last;
    }

    // Anything past the last mark is clamped to the left end.
    return 1.0f;
}

juce::Rectangle<float> OndrelGUI::ReductionMeter::wellArea() const
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // jmax keeps the width from going negative when captionShare plus the margin exceeds the whole
    // width.
    const juce::Rectangle<float> track (captionShare * W, kTrackTop * H,
                                        juce::jmax ((1.0f - captionShare - kRightMargin) * W, 0.0f), kTrackHeight * H);
    // The well is inset on every side by 14% of the track's height.
    return track.reduced (0.14f * track.getHeight());
}

float OndrelGUI::ReductionMeter::barLeftFor (float dB) const
{
    const auto well = wellArea();
    // Position 0 is the well's right edge; the bar's left end moves left as the value grows.
    return well.getRight() - positionForDb (dB) * well.getWidth();
}

float OndrelGUI::ReductionMeter::shownValue() const
{
    // A missing source, a negative value or a non-finite value all read as 0, so the bar never
    // grows past 0 dB.
    const auto v = reduction ? reduction() : 0.0f;
    return std::isfinite (v) ? juce::jmax (v, 0.0f) : 0.0f;
}

juce::String OndrelGUI::ReductionMeter::accessibleValueText() const
{
    if (! isActive)
        return "Off";

    // Reads the active value with one decimal, even when it is below kNothing and no bar shows.
    return juce::String (shownValue(), 1) + " dB";
}

std::unique_ptr<juce::AccessibilityHandler> OndrelGUI::ReductionMeter::createAccessibilityHandler()
{
    // The lambda captures this, so the handler re-reads the text each time it is asked.
    return Accessibility::createMeterHandler (*this, [this] { return accessibleValueText(); });
}

int OndrelGUI::ReductionMeter::shownBarKey() const
{
    const auto v = shownValue();
    if (! isActive || v < kNothing)
        return 0;

    // 0 means no bar; otherwise the key is 1 plus the bar's length in quarter pixels. A 50 px bar
    // gives 201. Because shownBar starts at -1, the first refresh always repaints.
    return 1 + (int) std::lround ((wellArea().getRight() - barLeftFor (v)) * 4.0f);
}

bool OndrelGUI::ReductionMeter::refresh()
{
    const auto key = shownBarKey();
    if (key == shownBar)
        return false;

    shownBar = key;
    repaint();
    return true;
}

void OndrelGUI::ReductionMeter::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // This track must match the one in wellArea, or the well and bar would sit off the housing.
    const juce::Rectangle<float> track (captionShare * W, kTrackTop * H,
                                        juce::jmax ((1.0f - captionShare - kRightMargin) * W, 0.0f), kTrackHeight * H);
    const auto th = track.getHeight();

    // Caption, beside the track, in the group titles' style.
    g.setColour (isActive ? kConsoleMark : withAlphaByte (kConsoleMark, 0x3a));
    g.setFont (juce::Font (0.36f * H, juce::Font::bold));
    // The caption ends 0.2·H before the track and is shortened with an ellipsis if it does not
    // fit.
    g.drawText (label, juce::Rectangle<float> (0.0f, track.getY(), juce::jmax (track.getX() - 0.2f * H, 0.0f), th),
                juce::Justification::centredLeft, true);

    // Housing and well, as the level meters have them.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff161c23u), track.getX(), track.getY(),
                                             juce::Colour (0xff080a0cu), track.getX(), track.getBottom(), false));
    g.fillRoundedRectangle (track, 0.3f * th);
    g.setColour (juce::Colour (0xff384452u));
    g.drawRoundedRectangle (track, 0.3f * th, 1.0f);

    const auto I = wellArea();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff05070au), I.getX(), I.getY(),
                                             juce::Colour (0xff10141au), I.getX(), I.getBottom(), false));
    g.fillRoundedRectangle (I, 0.25f * I.getHeight());

    // Tick lines at the inner marks.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (isActive ? 0x1c : 0x0a)));
    // Only the inner marks get lines, since the first and last lie at the well's ends.
    for (int i = 1; i < marks.size() - 1; ++i)
        g.fillRect (juce::Rectangle<float> (std::round (barLeftFor ((float) marks[i])), I.getY() + 1.0f, 1.0f,
                                            juce::jmax (I.getHeight() - 2.0f, 0.0f)));

    // The bar, from the right end (0 dB) to the left.
    const auto v = shownValue();
    // Inactive meters, negligible values and a zero-width well draw no bar.
    if (isActive && v >= kNothing && I.getWidth() > 0.0f)
    {
        const auto right = I.getRight();
        // Capping the left end at 2 px before the right edge keeps even the smallest shown
        // reduction visible.
        const auto left = juce::jmin (barLeftFor (v), right - 2.0f); // any reduction shows
        // Clamping to the well's x keeps the bar inside the well.
        const juce::Rectangle<float> bar (juce::jmax (left, I.getX()), I.getY(), right - juce::jmax (left, I.getX()), I.getHeight());

        // The gradient spans the whole well, so a deeper reduction shows more colours.
        juce::ColourGradient body (juce::Colour (0xffffe824u), right, 0.0f, juce::Colour (0xffff2626u), I.getX(), 0.0f, false);
        body.addColour (0.55, juce::Colour (0xffff700cu));
        g.setColour (juce::Colour (0xffff700cu).withAlpha ((juce::uint8) 0x1a));
        // This faint halo grows the bar vertically by the well's inset, so it reaches the
        // housing's height.
        g.fillRoundedRectangle (bar.expanded (0.0f, 0.14f * th), 0.3f * th);
        g.setGradientFill (body);
        g.fillRoundedRectangle (bar, 0.25f * I.getHeight());

        // A bright edge at the bar's left end.
        const auto t = juce::jmax (0.004f * W, 1.5f);
        g.setColour (juce::Colour (0xffffe824u).brighter (0.3f).withAlpha ((juce::uint8) 0xf2));
        g.fillRoundedRectangle ({ bar.getX(), I.getY(), juce::jmin (t, bar.getWidth()), I.getHeight() }, 0.5f * t);
    }

    // The scale's numbers under their marks.
    const auto fh = 0.36f * H;
    g.setFont (juce::Font (fh, juce::Font::plain));
    // Alpha 0x57 dims the numbers while the meter is off; 0xff keeps them opaque.
    g.setColour (withAlphaByte (kTextSecondary, isActive ? 0xff : 0x57));
    for (auto mark : marks)
        g.drawText (juce::String (mark),
                    juce::Rectangle<float> (std::round (barLeftFor ((float) mark) - 1.5f * fh), std::round (kNumbersTop * H),
                                            std::round (3.0f * fh), std::round (kNumbersHeight * H)),
                    juce::Justification::centred, false);
}

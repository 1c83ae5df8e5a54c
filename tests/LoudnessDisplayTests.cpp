// The loudness read-outs under the output meter: where they go, their text
// on the painted panel (positions worked out from the layout rules, colours
// from the drawing rules), their dimming, their rest, and the click that
// starts the integrated value over.
#include <gtest/gtest.h>

#include "GuiTestHelpers.h"
#include "TestHelpers.h"
#include "gui/GUI.h"
#include "gui/PanelLayout.h"

#include <cmath>
#include <limits>

namespace
{
using Rect = juce::Rectangle<int>;
using Display = OndrelGUI::LoudnessDisplay;

constexpr float noReading = -std::numeric_limits<float>::infinity();

// The panel of the smallest editor, of a 925 x 500 editor and of the largest window.
const juce::Point<int> kPanelSizes[] = { { 500, 246 }, { 925, 455 }, { 1600, 787 } };

struct FedPanel
{
    OndrelAudioProcessor proc;
    OndrelGUI panel { proc };

    FedPanel (int w, int h, float momentary, float shortTerm, float integrated)
    {
        panel.setBounds (0, 0, w, h);
        feed (momentary, shortTerm, integrated);
    }

    void feed (float momentary, float shortTerm, float integrated)
    {
        proc.momentaryLoudness = momentary;
        proc.shortTermLoudness = shortTerm;
        proc.integratedLoudness = integrated;
        panel.timerCallback();
    }

    // A read-out's row on the panel.
    Rect row (Display::Value v)
    {
        const auto strip = panel.getLoudnessDisplay().getBounds();
        return Display::readoutAreaFor (v, strip.getWidth(), strip.getHeight()) + strip.getPosition();
    }
};

int brightness (juce::Colour c) { return juce::jmax (c.getRed(), c.getGreen(), c.getBlue()); }

// The columns of the area where some pixel is at least `level` bright and
// bluish grey, as the panel's texts are (blue at least red).
juce::Range<int> textColumns (const juce::Image& image, Rect area, int level)
{
    int first = -1, last = -1;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            const auto c = image.getPixelAt (x, y);
            if (brightness (c) >= level && c.getBlue() >= c.getRed())
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

int brightestIn (const juce::Image& image, Rect area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax (best, brightness (image.getPixelAt (x, y)));
    return best;
}
} // namespace

TEST (LoudnessDisplay, ShowsEachValueToATenthOfALoudnessUnit)
{
    EXPECT_EQ (Display::textFor (-18.24f), "-18.2");
    EXPECT_EQ (Display::textFor (-23.0f), "-23.0");
    EXPECT_EQ (Display::textFor (-9.96f), "-10.0");
    EXPECT_EQ (Display::textFor (0.5f), "0.5");
    EXPECT_EQ (Display::textFor (-0.04f), "0.0"); // no "-0.0"
    EXPECT_EQ (Display::textFor (noReading), "-inf");
    EXPECT_EQ (Display::textFor (-99.9f), "-99.9");
    EXPECT_EQ (Display::textFor (-100.0f), "-inf"); // under the figures' floor
    EXPECT_EQ (Display::textFor (std::numeric_limits<float>::quiet_NaN()), "-inf");

    FedPanel p (925, 455, -18.24f, -20.0f, noReading);
    auto& d = p.panel.getLoudnessDisplay();
    EXPECT_EQ (d.getShownText (Display::momentary), "-18.2");
    EXPECT_EQ (d.getShownText (Display::shortTerm), "-20.0");
    EXPECT_EQ (d.getShownText (Display::integrated), "-inf");
}

TEST (LoudnessDisplay, RowsAndTextSitWhereTheRulesPutThemAtThreeSizes)
{
    // In the strip (w x h): the caption over the top round(0.28 h), then a
    // row of round(0.24 h) per value from round(0.28 h + i * 0.24 h); in a
    // row, the letter at the left and the figure at the right, each
    // round(0.06 w) in from the ends, in kTextMuted and kTextMain.
    struct Case
    {
        int width, height;
        Rect strip, momentaryRow, integratedRow;
    };
    const Case cases[] = {
        // 500 x 246: strip (444, 205, 38, 30): rows from round(8.4) = 8,
        // round(15.6) = 16 and round(22.8) = 23, each round(7.2) = 7 high.
        { 500, 246, { 444, 205, 38, 30 }, { 444, 213, 38, 7 }, { 444, 228, 38, 7 } },
        // 925 x 455: strip (820, 379, 71, 55): rows from round(15.4) = 15,
        // round(28.6) = 29 and round(41.8) = 42, each round(13.2) = 13 high.
        { 925, 455, { 820, 379, 71, 55 }, { 820, 394, 71, 13 }, { 820, 421, 71, 13 } },
        // 1600 x 787: strip (1419, 657, 122, 94): rows from round(26.32) = 26,
        // round(48.88) = 49 and round(71.44) = 71, each round(22.56) = 23 high.
        { 1600, 787, { 1419, 657, 122, 94 }, { 1419, 683, 122, 23 }, { 1419, 728, 122, 23 } },
    };

    for (const auto& c : cases)
    {
        const auto where = juce::String (c.width) + " x " + juce::String (c.height);
        FedPanel p (c.width, c.height, -18.2f, -20.4f, -23.4f);
        EXPECT_EQ (p.panel.getLoudnessDisplay().getBounds(), c.strip) << where;
        EXPECT_EQ (p.row (Display::momentary), c.momentaryRow) << where;
        EXPECT_EQ (p.row (Display::integrated), c.integratedRow) << where;

        const auto image = test::paintToImage (p.panel);
        const auto pad = (int) std::lround (0.06 * c.strip.getWidth());

        for (const auto v : { Display::momentary, Display::shortTerm, Display::integrated })
        {
            const auto row = p.row (v);
            // The figure: bright text (kTextMain, 0xeaeff6) in the right part,
            // ending at the padding (a glyph's side bearing may leave a pixel
            // or two, and the smallest sizes smear over one more).
            const auto right = row.withTrimmedLeft (row.getWidth() / 3);
            const auto figure = textColumns (image, right, 150);
            ASSERT_FALSE (figure.isEmpty()) << where << ", row " << v;
            EXPECT_LE (figure.getEnd(), row.getRight() - pad + 1) << where << ", row " << v;
            EXPECT_GE (figure.getEnd(), row.getRight() - pad - 3) << where << ", row " << v;

            // The letter: muted text (kTextMuted, 0x6c7a8a) at the left, not
            // as bright as the figure, starting at the padding.
            const auto left = row.withWidth (row.getWidth() / 3);
            const auto letter = textColumns (image, left, 70);
            ASSERT_FALSE (letter.isEmpty()) << where << ", row " << v;
            EXPECT_GE (letter.getStart(), row.getX() + pad - 1) << where << ", row " << v;
            EXPECT_LE (letter.getStart(), row.getX() + pad + 2) << where << ", row " << v;
            EXPECT_LT (brightestIn (image, left), 150) << where << ", row " << v;
        }

        // The caption "LUFS", centred over the rows in kTextSecondary (0xa9b7c7).
        const auto strip = c.strip;
        const auto caption = textColumns (image, Display::captionAreaFor (strip.getWidth(), strip.getHeight()) + strip.getPosition(), 100);
        ASSERT_FALSE (caption.isEmpty()) << where;
        EXPECT_NEAR (0.5 * (caption.getStart() + caption.getEnd()), strip.getCentreX(), 2.0) << where;
    }
}

TEST (LoudnessDisplay, NewValuesChangeNothingButTheirFigures)
{
    // Everything else on the panel keeps its look: painted with other
    // values, the panel differs only inside the figures' rows.
    for (const auto& size : kPanelSizes)
    {
        const auto where = juce::String (size.x) + " x " + juce::String (size.y);
        FedPanel p (size.x, size.y, -18.2f, -20.4f, -23.4f);
        const auto before = test::paintToImage (p.panel);
        p.feed (-31.7f, noReading, -16.9f);
        const auto after = test::paintToImage (p.panel);

        Rect changed;
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                    changed = changed.isEmpty() ? Rect (x, y, 1, 1) : changed.getUnion (Rect (x, y, 1, 1));

        const auto rows = p.row (Display::momentary).getUnion (p.row (Display::integrated));
        EXPECT_FALSE (changed.isEmpty()) << where;
        EXPECT_TRUE (rows.contains (changed)) << where << ": " << changed.toString() << " outside " << rows.toString();
    }
}

TEST (LoudnessDisplay, DimWhileTheStripIsBypassed)
{
    // Dim, the figures are drawn at alpha 0x57 over the card: no pixel
    // comes near the lit figure's brightness.
    FedPanel p (925, 455, -18.2f, -20.4f, -23.4f);
    const auto lit = brightestIn (test::paintToImage (p.panel), p.row (Display::integrated));

    test::setReal (p.proc, ParamIDs::mainBypass, 1.0f);
    p.panel.timerCallback();
    EXPECT_FALSE (p.panel.getLoudnessDisplay().isActive());
    const auto dim = brightestIn (test::paintToImage (p.panel), p.row (Display::integrated));

    EXPECT_GT (lit, 200);
    EXPECT_LT (dim, 110);
}

TEST (LoudnessDisplay, AtRestOnceTheValuesStopChanging)
{
    FedPanel p (925, 455, -18.2f, -20.4f, -23.4f);
    auto& d = p.panel.getLoudnessDisplay();

    // A change below what the figures show leaves them, and the display, at rest.
    p.proc.momentaryLoudness = -18.21f;
    EXPECT_FALSE (d.refresh());
    EXPECT_TRUE (d.isAtRest());

    p.proc.shortTermLoudness = -20.6f;
    EXPECT_TRUE (d.refresh());
    EXPECT_FALSE (d.isAtRest());
    EXPECT_FALSE (d.refresh());
    EXPECT_TRUE (d.isAtRest());
}

TEST (LoudnessDisplay, AClickOnTheIntegratedValueStartsItOver)
{
    test::Harness h (48000.0, 480, 2);
    OndrelGUI panel (*h.proc);
    panel.setBounds (0, 0, 925, 455);
    auto& d = panel.getLoudnessDisplay();

    auto tone = test::sine (2, 96000, 1000.0, 48000.0, 0.1f);
    h.process (tone);
    panel.timerCallback();
    ASSERT_TRUE (std::isfinite (h.proc->integratedLoudness.load()));
    ASSERT_NE (d.getShownText (Display::integrated), "-inf");

    // A click on the momentary or short-term value does nothing.
    auto block = test::sine (2, 480, 1000.0, 48000.0, 0.1f);
    test::click (d.getReadout (Display::momentary));
    test::click (d.getReadout (Display::shortTerm));
    h.process (block);
    EXPECT_TRUE (std::isfinite (h.proc->integratedLoudness.load()));

    // On the integrated value, it asks the processor, which starts over at
    // its next block; the read-out follows at the next tick.
    test::click (d.getReadout (Display::integrated));
    h.process (block);
    EXPECT_EQ (h.proc->integratedLoudness.load(), noReading);
    panel.timerCallback();
    EXPECT_EQ (d.getShownText (Display::integrated), "-inf");
    EXPECT_NE (d.getShownText (Display::momentary), "-inf");

    // It measures again from there.
    h.process (tone);
    EXPECT_TRUE (std::isfinite (h.proc->integratedLoudness.load()));
}

TEST (LoudnessDisplay, ScreenReadersReadEachValueAndCanStartTheIntegratedOneOver)
{
    test::Harness h (48000.0, 480, 2);
    OndrelGUI panel (*h.proc);
    panel.setBounds (0, 0, 925, 455);
    test::FakeWindow window (panel); // handlers exist only on screen

    h.proc->momentaryLoudness = -18.24f;
    h.proc->shortTermLoudness = noReading;
    h.proc->integratedLoudness = -23.4f;
    panel.timerCallback();

    auto& d = panel.getLoudnessDisplay();
    struct Row
    {
        Display::Value value;
        const char* title;
        const char* text;
        juce::AccessibilityRole role;
    };
    const Row rows[] = {
        { Display::momentary, "Momentary loudness", "-18.2 LUFS", juce::AccessibilityRole::progressBar },
        { Display::shortTerm, "Short-term loudness", "no reading", juce::AccessibilityRole::progressBar },
        { Display::integrated, "Integrated loudness", "-23.4 LUFS", juce::AccessibilityRole::button },
    };

    for (const auto& row : rows)
    {
        auto* handler = d.getReadout (row.value).getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << row.title;
        EXPECT_EQ (handler->getTitle(), row.title);
        EXPECT_EQ (handler->getRole(), row.role) << row.title;
        ASSERT_NE (handler->getValueInterface(), nullptr) << row.title;
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), row.text);
        EXPECT_EQ (handler->getActions().contains (juce::AccessibilityActionType::press), row.value == Display::integrated)
            << row.title;
    }

    // The press starts the integrated value over at the next block.
    auto tone = test::sine (2, 48000, 1000.0, 48000.0, 0.1f);
    h.process (tone);
    ASSERT_TRUE (std::isfinite (h.proc->integratedLoudness.load()));
    EXPECT_TRUE (d.getReadout (Display::integrated).getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press));
    auto block = test::sine (2, 480, 1000.0, 48000.0, 0.1f);
    h.process (block);
    EXPECT_EQ (h.proc->integratedLoudness.load(), noReading);

    // While the strip is bypassed each reads "Off", as the meters do.
    test::setReal (*h.proc, ParamIDs::mainBypass, 1.0f);
    panel.timerCallback();
    EXPECT_EQ (d.getReadout (Display::integrated).getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "Off");
}

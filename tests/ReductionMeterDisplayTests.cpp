// The reduction meters on the panel: where their strips go, the bar's extent
// on the painted panel worked out by hand from the drawing rules, their
// dimming, and that nothing outside the strips changes.
#include <gtest/gtest.h>

#include "GuiTestHelpers.h"
#include "TestHelpers.h"
#include "gui/GUI.h"
#include "gui/PanelLayout.h"

#include <cmath>

namespace
{
using Rect = juce::Rectangle<int>;

struct FedPanel
{
    OndrelAudioProcessor proc;
    OndrelGUI panel { proc };

    FedPanel (int w, int h, float gainReduction, float deEssReduction)
    {
        panel.setBounds (0, 0, w, h);
        proc.gainReduction = gainReduction;
        proc.deEssReduction = deEssReduction;
        panel.timerCallback();
    }

    void set (const char* id, float v)
    {
        test::setReal (proc, id, v);
        panel.timerCallback();
    }
};

// The panel of the smallest editor (500 x 270), of a 925 x 500 editor and of
// one half as large again: the range of the display sizes.
const juce::Point<int> kPanelSizes[] = { { 500, 246 }, { 925, 455 }, { 1388, 683 } };

bool isWarm (juce::Colour c)
{
    return c.getRed() > 150 && c.getBlue() < 100;
}

// The columns of warm (yellow to red) pixels on row y between x0 and x1.
juce::Range<int> warmColumns (const juce::Image& image, int y, int x0, int x1)
{
    int first = -1, last = -1;
    for (int x = x0; x < x1; ++x)
        if (isWarm (image.getPixelAt (x, y)))
        {
            if (first < 0)
                first = x;
            last = x;
        }
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

// The meter's drawing rules: the track starts after the caption (captionShare
// of the width) and ends 1.5 % of the width before the right edge; it is half
// the height tall from 6 % down, and the well is the track reduced by 14 % of
// the track's height on every side.
struct Well
{
    double left, right, centreY;
};

Well wellOf (Rect strip, double captionShare)
{
    const double w = strip.getWidth(), h = strip.getHeight(), inset = 0.14 * 0.5 * h;
    return { strip.getX() + captionShare * w + inset, strip.getX() + 0.985 * w - inset, strip.getY() + 0.31 * h };
}
} // namespace

TEST (ReductionMeterStrips, SitInTheFreeStripsOfTheirCards)
{
    // On a 925 x 455 panel, by hand: the Compression card is (404, 61, 394,
    // 187): x = round(404 + 0.035 * 394) = 418, y = round(61 + 0.845 * 187)
    // = 219, w = round(0.93 * 394) = 366, h = round(0.105 * 187) = 20. The
    // Character card is (23, 257, 370, 187): x = round(23 + 0.045 * 370) =
    // 40, y = round(257 + 0.845 * 187) = 415, w = round(0.425 * 370) = 157.
    const auto l = PanelLayout::forSize (925, 455);
    EXPECT_EQ (l.gainReductionMeter, Rect (418, 219, 366, 20));
    EXPECT_EQ (l.deEssMeter, Rect (40, 415, 157, 20));

    for (const auto& size : kPanelSizes)
    {
        const auto where = juce::String (size.x) + " x " + juce::String (size.y);
        FedPanel p (size.x, size.y, 0.0f, 0.0f);
        const auto layout = PanelLayout::forSize (size.x, size.y);
        auto& gr = p.panel.getGainReductionMeter();
        auto& ds = p.panel.getDeEssMeter();
        EXPECT_EQ (gr.getBounds(), layout.gainReductionMeter) << where;
        EXPECT_EQ (ds.getBounds(), layout.deEssMeter) << where;

        // Inside their cards, under every dial and read-out of the card, and
        // the de-esser's under its group's outline (which ends at 0.825 of
        // the card's height) and within its width.
        EXPECT_TRUE (layout.cards[OndrelGUI::compCard].contains (gr.getBounds())) << where;
        EXPECT_TRUE (layout.cards[OndrelGUI::characterCard].contains (ds.getBounds())) << where;

        for (int i = 0; i < OndrelGUI::numDials; ++i)
            for (const auto& r : { layout.cells[(size_t) i].name, layout.cells[(size_t) i].dial, layout.cells[(size_t) i].value })
                for (auto* m : { &gr, &ds })
                    EXPECT_FALSE (r.intersects (m->getBounds())) << where << ", dial " << i;

        const auto& cc = layout.cards[OndrelGUI::characterCard];
        EXPECT_GT ((double) ds.getY(), cc.getY() + 0.825 * cc.getHeight()) << where;
        EXPECT_GE ((double) ds.getX(), cc.getX() + 0.025 * cc.getWidth()) << where;
        EXPECT_LE ((double) ds.getRight(), cc.getX() + 0.49 * cc.getWidth()) << where;
    }
}

TEST (ReductionMeterStrips, BarsGrowFromTheRightToTheirValueOnTheScale)
{
    // 6 dB is the third of the compressor's five equally spaced marks (0, 3,
    // 6, 12, 24): half the well. 3 dB is the second of the de-esser's four
    // (0, 3, 6, 9): a third of the well from its right end.
    for (const auto& size : kPanelSizes)
    {
        const auto where = juce::String (size.x) + " x " + juce::String (size.y);
        FedPanel p (size.x, size.y, 6.0f, 3.0f);
        const auto image = test::paintToImage (p.panel);

        struct Case
        {
            Rect strip;
            double captionShare, share;
        };

        const Case cases[] = { { p.panel.getGainReductionMeter().getBounds(), 0.22, 0.5 },
                               { p.panel.getDeEssMeter().getBounds(), 0.24, 1.0 / 3.0 } };

        for (const auto& c : cases)
        {
            const auto well = wellOf (c.strip, c.captionShare);
            const auto warm = warmColumns (image, (int) well.centreY, c.strip.getX(), c.strip.getRight());
            const auto expectedLeft = well.right - c.share * (well.right - well.left);

            ASSERT_FALSE (warm.isEmpty()) << where;
            EXPECT_NEAR (warm.getStart(), expectedLeft, 1.5) << where;
            EXPECT_NEAR (warm.getEnd(), well.right, 1.5) << where;
        }
    }
}

TEST (ReductionMeterStrips, NoBarAtZeroOrWhileTheSectionIsOff)
{
    for (const auto& size : kPanelSizes)
    {
        const auto where = juce::String (size.x) + " x " + juce::String (size.y);
        FedPanel p (size.x, size.y, 12.0f, 6.0f);
        auto& gr = p.panel.getGainReductionMeter();
        auto& ds = p.panel.getDeEssMeter();

        auto warmIn = [] (const juce::Image& image, Rect r)
        {
            int n = 0;
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    n += isWarm (image.getPixelAt (x, y)) ? 1 : 0;
            return n;
        };

        auto image = test::paintToImage (p.panel);
        ASSERT_GT (warmIn (image, gr.getBounds()), 0) << where;
        ASSERT_GT (warmIn (image, ds.getBounds()), 0) << where;

        // Compression off: its strip dims and shows no bar; the de-esser's
        // stays lit. Then the whole strip off: both dim.
        p.set (ParamIDs::compBypass, 1.0f);
        EXPECT_FALSE (gr.isActive);
        EXPECT_TRUE (ds.isActive);
        image = test::paintToImage (p.panel);
        EXPECT_EQ (warmIn (image, gr.getBounds()), 0) << where;
        EXPECT_GT (warmIn (image, ds.getBounds()), 0) << where;

        p.set (ParamIDs::mainBypass, 1.0f);
        EXPECT_FALSE (ds.isActive);
        image = test::paintToImage (p.panel);
        EXPECT_EQ (warmIn (image, ds.getBounds()), 0) << where;

        // Back on, at zero reduction: still no bar.
        p.set (ParamIDs::compBypass, 0.0f);
        p.set (ParamIDs::mainBypass, 0.0f);
        p.proc.gainReduction = 0.0f;
        p.proc.deEssReduction = 0.0f;
        p.panel.timerCallback();
        image = test::paintToImage (p.panel);
        EXPECT_EQ (warmIn (image, gr.getBounds()), 0) << where;
        EXPECT_EQ (warmIn (image, ds.getBounds()), 0) << where;
    }
}

TEST (ReductionMeterStrips, NothingOutsideTheStripsChanges)
{
    // The panel painted with its fed strips and with the strips hidden: the
    // pictures differ only inside the strips, so every specified element
    // keeps its place and look.
    for (const auto& size : kPanelSizes)
    {
        const auto where = juce::String (size.x) + " x " + juce::String (size.y);
        FedPanel p (size.x, size.y, 9.0f, 4.0f);
        const auto with = test::paintToImage (p.panel);

        auto& gr = p.panel.getGainReductionMeter();
        auto& ds = p.panel.getDeEssMeter();
        gr.setVisible (false);
        ds.setVisible (false);
        const auto without = test::paintToImage (p.panel);

        int outside = 0, inside = 0;
        for (int y = 0; y < with.getHeight(); ++y)
            for (int x = 0; x < with.getWidth(); ++x)
                if (with.getPixelAt (x, y) != without.getPixelAt (x, y))
                    ++(gr.getBounds().contains (x, y) || ds.getBounds().contains (x, y) ? inside : outside);

        EXPECT_EQ (outside, 0) << where;
        EXPECT_GT (inside, 0) << where;
    }
}

TEST (ReductionMeterStrips, RepaintOnlyWhenTheBarMoves)
{
    FedPanel p (925, 455, 0.0f, 0.0f);
    auto& gr = p.panel.getGainReductionMeter();
    EXPECT_FALSE (gr.refresh());

    p.proc.gainReduction = 6.0f;
    EXPECT_TRUE (gr.refresh());
    EXPECT_FALSE (gr.refresh());

    // A change far smaller than a quarter pixel asks for nothing.
    p.proc.gainReduction = 6.0001f;
    EXPECT_FALSE (gr.refresh());
}

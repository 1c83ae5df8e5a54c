// The panel's layout as a pure function of its size, without a display.
//
// The expected rectangles were worked out from the layout rules (every
// product and sum in single precision, rounded half away from zero) apart
// from the code under test, at three panel sizes: the smallest editor's
// panel (500 x 246), 925 x 455 and the largest window's panel (1600 x 787).
#include <gtest/gtest.h>

#include "gui/PanelLayout.h"
#include "gui/Rounding.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
using Rect = juce::Rectangle<int>;

// The dials in dial order, as the tables name them.
const char* const kDialNames[OndrelGUI::numDials] = {
    "Input", "HPF", "Low", "Mid", "High", "Air", "LPF", "Threshold", "Ratio", "Attack", "Release", "Makeup",
    "Freq", "Amount", "Drive", "saturation Mix", "Width", "Size", "Damp", "reverb Mix", "Output", "Ceiling",
};

// Every rectangle of a layout but the dial cells, by name.
std::map<std::string, Rect> partsOf (const PanelLayout& l)
{
    const char* const cards[OndrelGUI::numCards] = { "Input card", "Tone card", "Compression card", "Character card",
                                                     "Space card", "Output card", "Levels card" };
    const char* const buttons[OndrelGUI::numSections] = { "main power", "Tone power", "Compression power",
                                                          "Character power", "Space power", "Limiter power" };

    std::map<std::string, Rect> parts { { "header", l.header.toNearestInt() },
                                        { "logo", l.logo },
                                        { "input meter", l.inputMeter },
                                        { "output meter", l.outputMeter },
                                        { "loudness", l.loudness },
                                        { "limiter meter", l.limiterMeter } };

    for (int i = 0; i < OndrelGUI::numCards; ++i)
        parts[cards[i]] = l.cards[(size_t) i];

    for (int s = 0; s < OndrelGUI::numSections; ++s)
        parts[buttons[s]] = l.powerButtons[(size_t) s];

    return parts;
}

// All rectangles of a layout, cells included, in a fixed order.
std::vector<Rect> allRectanglesOf (const PanelLayout& l)
{
    std::vector<Rect> all;

    for (const auto& [name, r] : partsOf (l))
        all.push_back (r);

    for (const auto& cell : l.cells)
        for (const auto& r : { cell.name, cell.dial, cell.value })
            all.push_back (r);

    return all;
}
} // namespace

//==============================================================================
TEST (Rounding, HalvesGoAwayFromZeroUnlikeRoundToInt)
{
    struct Case
    {
        double value;
        int awayFromZero, toEven;
    };

    const Case cases[] = {
        { 0.5, 1, 0 },   { 1.5, 2, 2 },   { 2.5, 3, 2 },    { -0.5, -1, 0 },     { -2.5, -3, -2 },
        { 10.2375, 10, 10 }, { 2.49999976, 2, 2 }, { 455.0, 455, 455 }, { -0.49, 0, 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (roundHalfAwayFromZero (c.value), c.awayFromZero) << c.value;
        EXPECT_EQ (juce::roundToInt (c.value), c.toEven) << c.value;
    }

    // A float is rounded as the float it is: 0.5f * 455 is exactly 227.5.
    EXPECT_EQ (roundHalfAwayFromZero (0.5f * 455.0f), 228);
}

TEST (PanelLayout, HeaderCardsLampsLogoAndMetersAtThreeSizes)
{
    // The Levels card (L) holds the loudness read-outs under the meters:
    // their strip is 0.12 H high and ends where the meters' area used to
    // (0.02 H above the card's bottom), and the meters share what is left.
    // At 925 x 455: strip height round(54.6) = 55; the meters' area starts
    // at 61 + round(31.85) = 93 and is 382 - round(40.95) - 55 = 286 high;
    // gap round(13.65) = 14, each meter (286 - 14) / 2 = 136: the input
    // meter at 93, the output meter at 93 + 136 + 14 = 243, the strip at
    // 93 + 286 = 379.
    struct Case
    {
        int width, height;
        const char* part;
        Rect expected;
    };

    const Case cases[] = {
        { 925, 455, "header", { 23, 12, 879, 41 } },
        { 925, 455, "Input card", { 23, 61, 116, 187 } },
        { 925, 455, "Tone card", { 150, 61, 243, 187 } },
        { 925, 455, "Compression card", { 404, 61, 394, 187 } },
        { 925, 455, "Character card", { 23, 257, 370, 187 } },
        { 925, 455, "Space card", { 404, 257, 267, 187 } },
        { 925, 455, "Output card", { 683, 257, 116, 187 } },
        { 925, 455, "Levels card", { 809, 61, 93, 382 } },
        { 925, 455, "main power", { 858, 19, 28, 28 } },
        { 925, 455, "Tone power", { 366, 64, 20, 20 } },
        { 925, 455, "Compression power", { 771, 64, 20, 20 } },
        { 925, 455, "Character power", { 366, 260, 20, 20 } },
        { 925, 455, "Space power", { 644, 260, 20, 20 } },
        { 925, 455, "logo", { 42, 21, 23, 23 } },
        { 925, 455, "input meter", { 820, 93, 71, 136 } },
        { 925, 455, "output meter", { 820, 243, 71, 136 } },
        { 925, 455, "loudness", { 820, 379, 71, 55 } },
        // The limiter's lamp and strip on the Output card, by the section
        // lamps' and the reduction strips' rules.
        { 925, 455, "Limiter power", { 772, 260, 20, 20 } },
        { 925, 455, "limiter meter", { 687, 415, 108, 20 } },

        { 500, 246, "header", { 13, 6, 475, 22 } },
        { 500, 246, "Tone card", { 81, 33, 132, 101 } },
        { 500, 246, "Levels card", { 438, 33, 50, 207 } },
        { 500, 246, "main power", { 464, 10, 15, 15 } },
        { 500, 246, "Space power", { 348, 140, 11, 11 } },
        { 500, 246, "logo", { 23, 11, 12, 12 } },
        { 500, 246, "input meter", { 444, 50, 38, 74 } },
        { 500, 246, "output meter", { 444, 131, 38, 74 } },
        { 500, 246, "loudness", { 444, 205, 38, 30 } },
        { 500, 246, "Limiter power", { 417, 140, 11, 11 } },
        { 500, 246, "limiter meter", { 371, 224, 59, 11 } },

        { 1600, 787, "header", { 40, 20, 1520, 71 } },
        { 1600, 787, "Tone card", { 259, 106, 421, 323 } },
        { 1600, 787, "Levels card", { 1400, 106, 160, 661 } },
        { 1600, 787, "main power", { 1485, 32, 48, 48 } },
        { 1600, 787, "Space power", { 1114, 450, 34, 34 } },
        { 1600, 787, "logo", { 72, 36, 40, 40 } },
        { 1600, 787, "input meter", { 1419, 161, 122, 236 } },
        { 1600, 787, "output meter", { 1419, 421, 122, 236 } },
        { 1600, 787, "loudness", { 1419, 657, 122, 94 } },
        { 1600, 787, "Limiter power", { 1334, 450, 34, 34 } },
        { 1600, 787, "limiter meter", { 1188, 718, 186, 34 } },
    };

    for (const auto& c : cases)
    {
        const auto parts = partsOf (PanelLayout::forSize (c.width, c.height));
        ASSERT_EQ (parts.count (c.part), 1u) << c.part;
        EXPECT_EQ (parts.at (c.part), c.expected) << c.part << " at " << c.width << " x " << c.height;
    }

    // The header is kept as floats but always holds whole numbers.
    for (const auto& size : { juce::Point<int> { 925, 455 }, { 500, 246 }, { 1601, 789 } })
    {
        const auto header = PanelLayout::forSize (size.x, size.y).header;
        EXPECT_EQ (header, header.toNearestInt().toFloat());
    }
}

TEST (PanelLayout, DialCellsAtThreeSizes)
{
    struct Case
    {
        int width, height;
        const char* which;
        Rect name, dial, value;
    };

    const Case cases[] = {
        { 925, 455, "Input", { 27, 110, 108, 13 }, { 27, 117, 108, 86 }, { 38, 197, 86, 16 } },
        { 925, 455, "HPF", { 211, 86, 52, 12 }, { 211, 98, 52, 49 }, { 204, 140, 65, 18 } },
        { 925, 455, "Low", { 163, 165, 48, 12 }, { 163, 177, 48, 48 }, { 157, 217, 59, 18 } },
        { 925, 455, "Mid", { 220, 165, 48, 12 }, { 220, 177, 48, 48 }, { 214, 217, 59, 18 } },
        { 925, 455, "High", { 276, 165, 48, 12 }, { 276, 177, 48, 48 }, { 270, 217, 59, 18 } },
        { 925, 455, "Air", { 332, 165, 48, 12 }, { 332, 177, 48, 48 }, { 326, 217, 59, 18 } },
        { 925, 455, "LPF", { 280, 86, 52, 12 }, { 280, 98, 52, 49 }, { 274, 140, 65, 18 } },
        { 925, 455, "Threshold", { 418, 110, 73, 13 }, { 418, 117, 73, 86 }, { 425, 197, 58, 16 } },
        { 925, 455, "Ratio", { 491, 110, 73, 13 }, { 491, 117, 73, 86 }, { 499, 197, 58, 16 } },
        { 925, 455, "Attack", { 564, 110, 73, 13 }, { 564, 117, 73, 86 }, { 572, 197, 58, 16 } },
        { 925, 455, "Release", { 638, 110, 73, 13 }, { 638, 117, 73, 86 }, { 645, 197, 58, 16 } },
        { 925, 455, "Makeup", { 711, 110, 73, 13 }, { 711, 117, 73, 86 }, { 718, 197, 58, 16 } },
        { 925, 455, "Freq", { 36, 306, 83, 13 }, { 36, 313, 83, 86 }, { 44, 393, 66, 16 } },
        { 925, 455, "Amount", { 119, 306, 83, 13 }, { 119, 313, 83, 86 }, { 127, 393, 66, 16 } },
        { 925, 455, "Drive", { 208, 306, 86, 13 }, { 208, 313, 86, 86 }, { 217, 393, 69, 16 } },
        { 925, 455, "saturation Mix", { 294, 306, 86, 13 }, { 294, 313, 86, 86 }, { 303, 393, 69, 16 } },
        { 925, 455, "Width", { 413, 306, 62, 13 }, { 413, 313, 62, 86 }, { 420, 393, 50, 16 } },
        { 925, 455, "Size", { 475, 306, 62, 13 }, { 475, 313, 62, 86 }, { 482, 393, 50, 16 } },
        { 925, 455, "Damp", { 538, 306, 62, 13 }, { 538, 313, 62, 86 }, { 544, 393, 50, 16 } },
        { 925, 455, "reverb Mix", { 600, 306, 62, 13 }, { 600, 313, 62, 86 }, { 606, 393, 50, 16 } },
        // Output: the gain and the limiter's ceiling, a row of two.
        { 925, 455, "Output", { 687, 306, 54, 13 }, { 687, 313, 54, 86 }, { 692, 393, 43, 16 } },
        { 925, 455, "Ceiling", { 741, 306, 54, 13 }, { 741, 313, 54, 86 }, { 746, 393, 43, 16 } },

        { 500, 246, "Input", { 15, 59, 59, 7 }, { 15, 63, 59, 46 }, { 21, 106, 47, 8 } },
        { 500, 246, "HPF", { 114, 46, 28, 7 }, { 114, 53, 28, 27 }, { 111, 76, 35, 10 } },
        { 500, 246, "Air", { 180, 89, 26, 6 }, { 180, 95, 26, 26 }, { 177, 117, 32, 10 } },
        { 500, 246, "Makeup", { 385, 59, 40, 7 }, { 385, 63, 40, 46 }, { 389, 106, 32, 8 } },
        { 500, 246, "Amount", { 65, 165, 45, 7 }, { 65, 169, 45, 46 }, { 69, 212, 36, 8 } },
        { 500, 246, "Drive", { 113, 165, 46, 7 }, { 113, 169, 46, 46 }, { 118, 212, 37, 8 } },
        { 500, 246, "reverb Mix", { 324, 165, 33, 7 }, { 324, 169, 33, 46 }, { 328, 212, 26, 8 } },
        { 500, 246, "Output", { 371, 165, 29, 7 }, { 371, 169, 29, 46 }, { 374, 212, 23, 8 } },
        { 500, 246, "Ceiling", { 401, 165, 29, 7 }, { 401, 169, 29, 46 }, { 404, 212, 23, 8 } },

        { 1600, 787, "Input", { 47, 190, 186, 22 }, { 47, 202, 186, 148 }, { 66, 340, 149, 27 } },
        { 1600, 787, "HPF", { 365, 149, 90, 21 }, { 365, 170, 90, 85 }, { 353, 242, 112, 32 } },
        { 1600, 787, "Air", { 574, 285, 82, 21 }, { 574, 306, 82, 83 }, { 564, 376, 103, 31 } },
        { 1600, 787, "Makeup", { 1230, 190, 127, 22 }, { 1230, 202, 127, 148 }, { 1243, 340, 102, 27 } },
        { 1600, 787, "Amount", { 205, 529, 143, 22 }, { 205, 541, 143, 148 }, { 219, 679, 114, 27 } },
        { 1600, 787, "Drive", { 360, 529, 149, 22 }, { 360, 541, 149, 148 }, { 375, 679, 119, 27 } },
        { 1600, 787, "reverb Mix", { 1037, 529, 107, 22 }, { 1037, 541, 107, 148 }, { 1048, 679, 86, 27 } },
        { 1600, 787, "Output", { 1188, 529, 93, 22 }, { 1188, 541, 93, 148 }, { 1197, 679, 74, 27 } },
        { 1600, 787, "Ceiling", { 1281, 529, 93, 22 }, { 1281, 541, 93, 148 }, { 1290, 679, 74, 27 } },
    };

    for (const auto& c : cases)
    {
        const auto layout = PanelLayout::forSize (c.width, c.height);
        const auto index = std::find_if (std::begin (kDialNames), std::end (kDialNames),
                                         [&c] (const char* n) { return std::string (n) == c.which; }) - std::begin (kDialNames);
        ASSERT_LT (index, OndrelGUI::numDials) << c.which;

        const auto& cell = layout.cells[(size_t) index];
        const auto where = std::string (c.which) + " at " + std::to_string (c.width) + " x " + std::to_string (c.height);
        EXPECT_EQ (cell.name, c.name) << where;
        EXPECT_EQ (cell.dial, c.dial) << where;
        EXPECT_EQ (cell.value, c.value) << where;
    }
}

TEST (PanelLayout, LabelFontsFollowTheSmallerSide)
{
    struct Case
    {
        int width, height;
        float name, value;
    };

    const Case cases[] = {
        { 925, 455, 11.5115f, 9.7825f },
        { 500, 246, 6.2238f, 5.289f },
        { 1600, 787, 19.9111f, 16.9205f },
        { 300, 600, 7.59f, 6.45f }, // taller than wide: from the width
    };

    for (const auto& c : cases)
    {
        const auto layout = PanelLayout::forSize (c.width, c.height);
        EXPECT_NEAR (layout.nameFontHeight, c.name, 1e-4f) << c.width << " x " << c.height;
        EXPECT_NEAR (layout.valueFontHeight, c.value, 1e-4f) << c.width << " x " << c.height;
    }
}

TEST (PanelLayout, ScalesWithThePanel)
{
    const auto reference = allRectanglesOf (PanelLayout::forSize (925, 455));

    // Every rectangle follows the panel; the rounding of each step may move
    // an edge by a pixel or two, never more.
    for (const double factor : { 2.0, 1.5, 0.6 })
    {
        const auto rects = allRectanglesOf (PanelLayout::forSize ((int) std::lround (925 * factor),
                                                                  (int) std::lround (455 * factor)));
        ASSERT_EQ (rects.size(), reference.size());

        for (size_t i = 0; i < rects.size(); ++i)
        {
            const auto& a = rects[i];
            const auto& r = reference[i];
            EXPECT_NEAR (a.getX(), r.getX() * factor, 2.5) << i << " at " << factor;
            EXPECT_NEAR (a.getY(), r.getY() * factor, 2.5) << i << " at " << factor;
            EXPECT_NEAR (a.getWidth(), r.getWidth() * factor, 2.5) << i << " at " << factor;
            EXPECT_NEAR (a.getHeight(), r.getHeight() * factor, 2.5) << i << " at " << factor;
        }
    }
}

TEST (PanelLayout, TinyPanelsGiveNoNegativeSizes)
{
    for (const auto& size : { juce::Point<int> { 0, 0 }, { 1, 1 }, { 3, 2 }, { 12, 6 }, { 2, 40 }, { 40, 2 } })
    {
        const auto layout = PanelLayout::forSize (size.x, size.y);

        for (const auto& r : allRectanglesOf (layout))
        {
            EXPECT_GE (r.getWidth(), 0) << size.x << " x " << size.y;
            EXPECT_GE (r.getHeight(), 0) << size.x << " x " << size.y;
        }

        EXPECT_GE (layout.nameFontHeight, 0.0f);
        EXPECT_GE (layout.valueFontHeight, 0.0f);
    }
}

TEST (PanelLayout, UniformRowRule)
{
    // A row 300 x 100 at (10, 20) in three cells of 100: name labels 10
    // high on top, dials from y 25.5 (26) 66 high, read-outs 80 wide
    // centred on their cell at y 87, 12 high.
    const auto row = PanelLayout::uniformRow ({ 10.0f, 20.0f, 300.0f, 100.0f }, 3);
    ASSERT_EQ (row.size(), 3u);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (row[(size_t) i].name, Rect (10 + 100 * i, 20, 100, 10)) << i;
        EXPECT_EQ (row[(size_t) i].dial, Rect (10 + 100 * i, 26, 100, 66)) << i;
        EXPECT_EQ (row[(size_t) i].value, Rect (20 + 100 * i, 87, 80, 12)) << i;
    }

    // Cells of 62.5: each starts where the last one ends, rounded; every
    // dial is round (62.5) = 63 wide, every read-out round (50.4) = 50.
    const auto uneven = PanelLayout::uniformRow ({ 0.0f, 0.0f, 125.0f, 50.0f }, 2);
    ASSERT_EQ (uneven.size(), 2u);
    EXPECT_EQ (uneven[0].dial, Rect (0, 3, 63, 33));
    EXPECT_EQ (uneven[1].dial, Rect (63, 3, 63, 33));
    EXPECT_EQ (uneven[0].value, Rect (6, 34, 50, 6));
    EXPECT_EQ (uneven[1].value, Rect (69, 34, 50, 6));

    EXPECT_TRUE (PanelLayout::uniformRow ({ 0.0f, 0.0f, 100.0f, 100.0f }, 0).empty());
}

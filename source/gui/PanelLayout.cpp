// The panel's layout as a pure function of its size.
#include "PanelLayout.h"

#include "Rounding.h"

namespace
{
using Cell = PanelLayout::CellBounds;

// The part of a card below its title band where its dials sit.
juce::Rectangle<float> rowAreaOf (juce::Rectangle<int> card)
{
    const auto cx = (float) card.getX(), cy = (float) card.getY();
    const auto cw = (float) card.getWidth(), ch = (float) card.getHeight();

    const auto x = cx + 0.035f * cw;
    const auto w = juce::jmax (cw - 2.0f * (0.035f * cw), 0.0f);
    const auto y0 = cy + 0.045f * ch;
    const auto h0 = juce::jmax (ch - 2.0f * (0.045f * ch), 0.0f);

    const auto t = juce::jmin (h0, 0.17f * ch);
    const auto h1 = h0 - t;
    const auto gp = juce::jmin (h1, 0.06f * h1);

    return { x, y0 + t + gp, w, h1 - gp };
}

// One Tone dial cell: name label above the row top, the dial, and a
// read-out a quarter wider than the dial, centred under it.
Cell toneCell (float x, float cellWidth, float rowTop, float rowHeight)
{
    const auto vw = 1.25f * cellWidth;

    return { { roundHalfAwayFromZero (x), roundHalfAwayFromZero ((double) rowTop - 0.1 * (double) rowHeight),
               roundHalfAwayFromZero (cellWidth), roundHalfAwayFromZero (0.2f * rowHeight) },
             { roundHalfAwayFromZero (x), roundHalfAwayFromZero (rowTop + 0.1f * rowHeight),
               roundHalfAwayFromZero (cellWidth), roundHalfAwayFromZero (0.8f * rowHeight) },
             { roundHalfAwayFromZero (x + 0.5f * cellWidth - 0.5f * vw), roundHalfAwayFromZero (rowTop + 0.78f * rowHeight),
               roundHalfAwayFromZero (vw), roundHalfAwayFromZero (0.3f * rowHeight) } };
}

// The cells of a uniform row, handed to the dials in row order.
void placeRow (PanelLayout& layout, juce::Rectangle<float> area, std::initializer_list<int> dials)
{
    const auto row = PanelLayout::uniformRow (area, (int) dials.size());
    auto cell = row.begin();

    for (const auto dial : dials)
        layout.cells[(size_t) dial] = *cell++;
}
} // namespace

std::vector<PanelLayout::CellBounds> PanelLayout::uniformRow (juce::Rectangle<float> area, int count)
{
    std::vector<CellBounds> row;

    if (count <= 0)
        return row;

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto c = w / (float) count;
    const auto kw = roundHalfAwayFromZero (c);
    const auto kv = (float) ((double) kw * 0.8);
    const auto vw = roundHalfAwayFromZero (kv);

    for (int i = 0; i < count; ++i)
    {
        const auto xi = x + (float) i * c;
        row.push_back ({ { roundHalfAwayFromZero (xi), roundHalfAwayFromZero (y), kw, roundHalfAwayFromZero (0.1f * h) },
                         { roundHalfAwayFromZero (xi), roundHalfAwayFromZero (y + 0.055f * h), kw, roundHalfAwayFromZero (0.66f * h) },
                         { roundHalfAwayFromZero (xi + 0.5f * c - 0.5f * kv), roundHalfAwayFromZero (y + 0.67f * h), vw,
                           roundHalfAwayFromZero (0.12f * h) } });
    }

    return row;
}

juce::Rectangle<float> PanelLayout::brandPlateOf (juce::Rectangle<float> R)
{
    return { R.getX() + 0.014f * R.getWidth(), R.getY() + 0.5f * R.getHeight() - 0.34f * R.getHeight(),
             0.205f * R.getWidth(), 0.68f * R.getHeight() };
}

PanelLayout PanelLayout::forSize (int width, int height)
{
    const auto W = (float) width;
    const auto H = (float) height;
    const auto m = juce::jmin (W, H);

    PanelLayout l;

    l.header = juce::Rectangle<int> (roundHalfAwayFromZero (0.025f * W), roundHalfAwayFromZero (0.026f * H),
                                     roundHalfAwayFromZero (0.95000005f * W), roundHalfAwayFromZero (0.09f * H)).toFloat();

    // The odd factors are one single-precision step off the round numbers,
    // as the grid has always been drawn.
    struct CardFractions
    {
        float x, y, w, h;
    };

    static constexpr CardFractions fractions[OndrelGUI::numCards] = {
        { 0.025f, 0.135f, 0.125f, 0.41f },       { 0.162f, 0.135f, 0.263f, 0.41f },
        { 0.437f, 0.135f, 0.42599997f, 0.41f },  { 0.025f, 0.565f, 0.4f, 0.41f },
        { 0.437f, 0.565f, 0.28899997f, 0.41f },  { 0.738f, 0.565f, 0.125f, 0.41f },
        { 0.875f, 0.135f, 0.1f, 0.84000003f },
    };

    for (size_t i = 0; i < l.cards.size(); ++i)
        l.cards[i] = { roundHalfAwayFromZero (fractions[i].x * W), roundHalfAwayFromZero (fractions[i].y * H),
                       roundHalfAwayFromZero (fractions[i].w * W), roundHalfAwayFromZero (fractions[i].h * H) };

    // The section lamps in the top-right corners of their cards.
    {
        const auto s = roundHalfAwayFromZero (0.043f * H), gap = roundHalfAwayFromZero (0.016f * H),
                   d = roundHalfAwayFromZero (0.006f * H);
        const std::pair<int, int> onCards[] = { { OndrelGUI::toneSection, OndrelGUI::toneCard },
                                                { OndrelGUI::compSection, OndrelGUI::compCard },
                                                { OndrelGUI::characterSection, OndrelGUI::characterCard },
                                                { OndrelGUI::spaceSection, OndrelGUI::spaceCard },
                                                { OndrelGUI::limiterSection, OndrelGUI::outputCard } };

        for (const auto& [section, card] : onCards)
        {
            const auto& b = l.cards[(size_t) card];
            l.powerButtons[(size_t) section] = { b.getX() + b.getWidth() - (gap + s), b.getY() + d, s, s };
        }
    }

    // The main lamp at the right end of the header.
    const auto R = l.header;
    {
        const auto s = roundHalfAwayFromZero (0.68f * R.getHeight());
        l.powerButtons[OndrelGUI::mainSection] = {
            roundHalfAwayFromZero (R.getX() + R.getWidth()) - (roundHalfAwayFromZero (0.018f * R.getWidth()) + s),
            roundHalfAwayFromZero (R.getY() + 0.5f * R.getHeight() - 0.5f * (float) s), s, s
        };
    }

    {
        const auto plate = brandPlateOf (R);
        const auto a = juce::jmin (0.22f * plate.getWidth(), 0.82f * plate.getHeight());
        l.logo = { juce::roundToInt (plate.getX() + 0.035f * plate.getWidth()),
                   juce::roundToInt (plate.getY() + 0.5f * plate.getHeight() - 0.5f * a),
                   juce::roundToInt (a), juce::roundToInt (a) };
    }

    // The input meter above the output meter in the Levels card, and the
    // loudness read-outs (0.12 of the panel's height) under them.
    {
        const auto& L = l.cards[OndrelGUI::levelsCard];
        const auto x = L.getX() + roundHalfAwayFromZero (0.012f * W);
        const auto w = L.getWidth() - roundHalfAwayFromZero (0.024f * W);
        const auto y0 = L.getY() + roundHalfAwayFromZero (0.07f * H);
        const auto lh = roundHalfAwayFromZero (0.12f * H);
        const auto av = juce::jmax (L.getHeight() - roundHalfAwayFromZero (0.09f * H) - lh, 0);
        const auto q = roundHalfAwayFromZero (0.03f * H);
        const auto e = (av - q) / 2;
        const auto hi = juce::jmin (av, e);
        l.inputMeter = { x, y0, w, hi };

        const auto r = av - hi;
        const auto k = juce::jmin (r, q);
        l.outputMeter = { x, y0 + hi + k, w, juce::jmin (r - k, e) };
        l.loudness = { x, y0 + av, w, juce::jmax (juce::jmin (lh, L.getBottom() - (y0 + av)), 0) };
    }

    l.nameFontHeight = 0.0253f * m;
    l.valueFontHeight = 0.0215f * m;

    placeRow (l, rowAreaOf (l.cards[OndrelGUI::inputCard]), { OndrelGUI::inputDial });

    // Tone: the filter pair centred above the four bands.
    {
        const auto& b = l.cards[OndrelGUI::toneCard];
        const auto cx = (float) b.getX(), cy = (float) b.getY(), cw = (float) b.getWidth(), ch = (float) b.getHeight();
        const auto X = cx + 0.055f * cw;
        const auto IW = cw - 0.055f * cw - 0.055f * cw;
        const auto T = cy + 0.165f * ch;
        const auto IH = ch - 0.165f * ch - 0.07f * ch;

        {
            const auto rh = 0.43f * IH, cwid = 0.24f * IW, gap = 0.08f * IW;
            const auto x0 = (IW - (2.0f * cwid + gap)) * 0.5f + X;
            l.cells[OndrelGUI::hpfDial] = toneCell (x0, cwid, T, rh);
            l.cells[OndrelGUI::lpfDial] = toneCell (x0 + cwid + gap, cwid, T, rh);
        }

        {
            const auto t = T + 0.55f * IH, rh = 0.42f * IH, gq = 0.04f * IW;
            const auto cwid = (IW - 3.0f * gq) * 0.25f;
            const int bands[] = { OndrelGUI::lowDial, OndrelGUI::midDial, OndrelGUI::highDial, OndrelGUI::airDial };

            for (int k = 0; k < 4; ++k)
                l.cells[(size_t) bands[k]] = toneCell (X + (float) k * (cwid + gq), cwid, t, rh);
        }
    }

    placeRow (l, rowAreaOf (l.cards[OndrelGUI::compCard]),
              { OndrelGUI::thresholdDial, OndrelGUI::ratioDial, OndrelGUI::attackDial, OndrelGUI::releaseDial,
                OndrelGUI::makeupDial });

    // Character: the de-esser pair on 48 % of the row, the saturation pair on
    // the rest less a 4 % gap.
    {
        const auto row = rowAreaOf (l.cards[OndrelGUI::characterCard]);
        const auto dw = juce::jmin (row.getWidth(), 0.48f * row.getWidth());
        const auto rw = row.getWidth() - dw;
        const auto gw = juce::jmin (rw, 0.04f * rw);

        placeRow (l, row.withWidth (dw), { OndrelGUI::deEssFreqDial, OndrelGUI::deEssAmountDial });
        placeRow (l, { row.getX() + dw + gw, row.getY(), rw - gw, row.getHeight() },
                  { OndrelGUI::driveDial, OndrelGUI::satMixDial });
    }

    placeRow (l, rowAreaOf (l.cards[OndrelGUI::spaceCard]),
              { OndrelGUI::widthDial, OndrelGUI::sizeDial, OndrelGUI::dampDial, OndrelGUI::reverbMixDial });

    // Output: the gain, then the limiter's ceiling that follows it.
    placeRow (l, rowAreaOf (l.cards[OndrelGUI::outputCard]), { OndrelGUI::outputDial, OndrelGUI::ceilingDial });

    // The reduction meters in the free strip at the bottom of their cards,
    // under the read-outs (which end at 0.81 of the card's height) and under
    // the de-esser's group (which ends at 0.825): the compressor's across the
    // card's content width, the de-esser's within its group's width.
    {
        auto strip = [] (juce::Rectangle<int> card, float fx, float fw)
        {
            const auto cx = (float) card.getX(), cy = (float) card.getY();
            const auto cw = (float) card.getWidth(), ch = (float) card.getHeight();
            return juce::Rectangle<int> { roundHalfAwayFromZero (cx + fx * cw), roundHalfAwayFromZero (cy + 0.845f * ch),
                                          roundHalfAwayFromZero (fw * cw), roundHalfAwayFromZero (0.105f * ch) };
        };

        l.gainReductionMeter = strip (l.cards[OndrelGUI::compCard], 0.035f, 0.93f);
        l.deEssMeter = strip (l.cards[OndrelGUI::characterCard], 0.045f, 0.425f);
        l.limiterMeter = strip (l.cards[OndrelGUI::outputCard], 0.035f, 0.93f);
    }

    return l;
}

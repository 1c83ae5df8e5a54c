#pragma once

// The panel's layout as a pure function of its size: where the header, the
// cards, the power lamps, the logo, the meters and every dial cell go.

#include "GUI.h"

#include <array>
#include <vector>

// Every position and size is a fixed fraction of the panel's width, height or
// smaller side, formed in single precision and rounded half away from zero
// (only the logo uses the framework's roundToInt). Sizes never go negative.
struct PanelLayout
{
    // One dial cell: the name label, the dial under it and the read-out over
    // the dial's lower part.
    struct CellBounds
    {
        juce::Rectangle<int> name, dial, value;
    };

    juce::Rectangle<float> header; // always whole numbers
    std::array<juce::Rectangle<int>, OndrelGUI::numCards> cards;
    std::array<juce::Rectangle<int>, OndrelGUI::numSections> powerButtons;
    juce::Rectangle<int> logo, inputMeter, outputMeter;
    juce::Rectangle<int> gainReductionMeter, deEssMeter; // the strips under the Compression dials and the de-esser's group
    juce::Rectangle<int> loudness; // the loudness read-outs under the output meter
    juce::Rectangle<int> limiterMeter;                   // the strip under the Output card's dials
    std::array<CellBounds, OndrelGUI::numDials> cells; // in dial order
    float nameFontHeight = 0.0f, valueFontHeight = 0.0f;

    // The layout of a panel of this size.
    static PanelLayout forSize (int width, int height);

    // The dial row rule: `count` cells of equal width across the area, each
    // with its name label on top, its dial below and its read-out, 80 % of
    // the dial's width and centred, over the dial's lower part.
    static std::vector<CellBounds> uniformRow (juce::Rectangle<float> area, int count);

    // The brand plate at the left end of the header; the logo sits on it.
    static juce::Rectangle<float> brandPlateOf (juce::Rectangle<float> header);
};

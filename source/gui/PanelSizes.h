#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The pixel sizes that follow a panel's size, derived by its layout from the
// panel's smaller side. Each panel holds its own set, and what draws inside a
// panel (its face, and the dial look-and-feel that every dial of every panel
// shares) reads the set of the panel it lies in, so that editors open at
// different sizes each draw with their own.
struct PanelSizes
{
    float gConsoleMarkFontHeight = 12.0f; // the group titles of the face
    float gSliderValueFontHeight = 13.0f; // labels drawn with the dial look
    float gRotaryStrokeWidth = 3.4f;      // the dial's track and value arc
    float gRotaryGlowWidth1 = 10.0f;      // the value arc's outer glow
    float gRotaryGlowWidth2 = 6.0f;       // and its inner glow
    float gTickThicknessMajor = 1.2f;
    float gTickThicknessMinor = 1.0f;
    float gTickLengthMajor = 6.0f;
    float gTickLengthMinor = 3.5f;

    // The sizes of a panel whose smaller side is m pixels.
    static PanelSizes forSmallerSide (float m);

    // A component whose children draw with its sizes: the panel.
    class Holder
    {
    public:
        virtual ~Holder() = default;
        virtual const PanelSizes& getPanelSizes() const noexcept = 0;
    };

    // The sizes of the holder that the component is or lies in. Outside any
    // panel, the sizes a panel has before its first layout.
    static const PanelSizes& of (const juce::Component&);
};

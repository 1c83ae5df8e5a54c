/*
 * Sizes scale linearly with the panel's smaller side, and a component finds its set through the
 * panel it lies in. For m = 600, the value font is 12.6 px and the group-title font 10.5 px.
 */
#include "PanelSizes.h"

PanelSizes PanelSizes::forSmallerSide (float m)
{
    PanelSizes sizes;
    sizes.gSliderValueFontHeight = 0.021f * m;
    sizes.gConsoleMarkFontHeight = 0.0175f * m;
    sizes.gRotaryStrokeWidth = 0.0045f * m;
    sizes.gRotaryGlowWidth1 = 0.0135f * m;
    sizes.gRotaryGlowWidth2 = 0.008f * m;
    sizes.gTickThicknessMajor = 0.0016f * m;
    sizes.gTickThicknessMinor = 0.0013f * m;
    sizes.gTickLengthMajor = 0.0075f * m;
    sizes.gTickLengthMinor = 0.0045f * m;
    return sizes;
}

const PanelSizes& PanelSizes::of (const juce::Component& component)
{
    // Built once and returned by reference, so callers may keep the reference for the program's
    // life.
    static const PanelSizes beforeAnyLayout;

    // The panel itself is checked first, so its own face code reads its own set.
    if (const auto* holder = dynamic_cast<const Holder*> (&component))
        return holder->getPanelSizes();

    // Otherwise the nearest enclosing holder wins, so a component reads the set of the panel it
    // sits in directly.
    if (const auto* holder = component.findParentComponentOfClass<Holder>())
        return holder->getPanelSizes();

    // A component not yet in any panel, or in none, draws with the default sizes.
    return beforeAnyLayout;
}

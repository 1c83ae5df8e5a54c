#pragma once

#include "GUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <memory>

// How much a stage takes off: a caption and a horizontal bar that grows
// from the right (0 dB) to the left, on a scale whose marks are equally
// spaced, fed by a source in dB (0 = nothing taken off).
class OndrelGUI::ReductionMeter : public juce::Component
{
public:
    // captionShare: the part of the width the caption takes at the left.
    ReductionMeter (const juce::String& caption, std::initializer_list<int> marksInDb, float captionShare,
                    std::function<float()> reductionInDb);

    void paint (juce::Graphics&) override;

    std::function<float()> reduction;
    juce::String label;
    bool isActive = true; // drawn dim, without a bar, while its section is off

    // Asks for a repaint only when the bar's left end has moved by a
    // quarter pixel or more, or the bar appeared or went. Returns
    // whether it asked.
    bool refresh();

    const juce::Array<int>& getMarks() const noexcept { return marks; }
    // Position on the scale, 0 at 0 dB to 1 at the last mark and beyond.
    float positionForDb (float dB) const;
    // The inner well the bar fills, and the x of its left end for a value.
    juce::Rectangle<float> wellArea() const;
    float barLeftFor (float dB) const;

    // What a screen reader reads as the meter's value: the reduction in
    // dB, or "Off" while dim.
    juce::String accessibleValueText() const;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    float shownValue() const;
    int shownBarKey() const;

    juce::Array<int> marks;
    float captionShare;
    int shownBar = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReductionMeter)
};

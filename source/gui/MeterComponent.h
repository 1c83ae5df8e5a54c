#pragma once

#include "GUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// One stereo level meter: a caption and two bars fed by level sources
// (linear, 1 = full scale) on a decibel scale up to maxDb.
class OndrelGUI::MeterComponent : public juce::Component
{
public:
    MeterComponent (const juce::String& caption, std::function<float()> left, std::function<float()> right);

    void paint (juce::Graphics&) override;

    std::function<float()> leftLevel, rightLevel;
    juce::String label;
    float maxDb = 12.0f;
    bool isActive = true; // drawn dim, without bars, while the plug-in is bypassed

    // Paints what lies behind the meter (the panel's face), in the meter's
    // own coordinates. Given it, the meter keeps the face under its still
    // parts in one opaque picture and is opaque itself: a moving level then
    // costs a copy, the bars and one blend, instead of the panel's copy and
    // two blends. The owner calls backgroundChanged() when the face does.
    void setBackground (std::function<void (juce::Graphics&)> paintBehind);
    void backgroundChanged() { layers.underOnFace = {}; }

    // Asks for a repaint only when what the bars show has changed since
    // the last one (a bar's top moved by a quarter pixel or more, or a
    // bar appeared or went), and only of levelArea (the whole meter the
    // first time); at rest it costs nothing. Returns whether it asked.
    bool refresh();
    // Where the levels draw: both wells with the glow beside them.
    juce::Rectangle<float> levelArea() const;

    // A linear level in dB as the scale shows it, within -60 dB and maxDb.
    float levelInDb (float linearLevel) const;
    // Position on the meter's scale, 0 at -60 dB to 1 at maxDb.
    float positionForDb (float dB) const;

    // What a screen reader reads as the meter's value: both channels in
    // dB, or "Off" while dim.
    juce::String accessibleValueText() const;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    // A bar's drawn top in quarter pixels of the meter's height, and
    // whether a live signal shows; -1 before the first refresh.
    int shownBarKey (float linearLevel) const;
    std::array<int, 2> shownBars { -1, -1 };
    std::function<void (juce::Graphics&)> background;

    std::array<juce::Rectangle<float>, 2> barAreas() const;
    float markPosition (int mark) const;
    void paintUnderBars (juce::Graphics&) const;
    void paintLevel (juce::Graphics&, juce::Rectangle<float> well, float level) const;
    void paintOverBars (juce::Graphics&) const;
    juce::Image drawLayer (float scale, const std::function<void (juce::Graphics&)>& draw) const;

    // The still parts, kept as pictures until the size, the display
    // scale or the state changes; underOnFace (the lower one on the face,
    // opaque) also until the face changes.
    struct Layers
    {
        juce::Rectangle<int> size;
        float scale = 0.0f;
        bool active = true;
        juce::Image under, over, underOnFace;
    } layers;
    juce::Image composeOnFace (float scale) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};

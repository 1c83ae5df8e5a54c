#pragma once

#include "GUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// The output's loudness under the output meter: the caption "LUFS" over
// three read-outs, momentary (M), short-term (S) and integrated (I), each
// to 0.1 LU, fed by sources in LUFS (-inf: nothing to read). A click on the
// integrated read-out starts the integrated measure over.
class OndrelGUI::LoudnessDisplay : public juce::Component
{
public:
    enum Value : int
    {
        momentary, shortTerm, integrated,
        numValues
    };

    LoudnessDisplay (std::array<std::function<float()>, numValues> sourcesInLufs, std::function<void()> resetIntegrated);
    ~LoudnessDisplay() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Reads the sources and repaints each read-out whose text has changed.
    // Returns whether any did.
    bool refresh();
    // True once the last refresh found every read-out as it was shown: the
    // values are at rest.
    bool isAtRest() const noexcept { return atRest; }

    // Drawn dim (the values faded) while the strip is bypassed.
    void setActive (bool);
    bool isActive() const noexcept { return active; }

    // A value as its read-out shows it: "-18.2", or "-inf" for none or for
    // anything under -99.9.
    static juce::String textFor (float lufs);

    // The read-outs' and the caption's places, from the display's size: the
    // caption over the top 28 %, then three rows of 24 % each.
    static juce::Rectangle<int> captionAreaFor (int width, int height);
    static juce::Rectangle<int> readoutAreaFor (Value, int width, int height);

    juce::Component& getReadout (Value);
    // What the read-out shows now.
    juce::String getShownText (Value) const;

private:
    class Readout;
    std::array<std::unique_ptr<Readout>, numValues> readouts;
    bool active = true, atRest = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessDisplay)
};

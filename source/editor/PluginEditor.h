#pragma once

// The plug-in's window: the menu bar above the channel-strip panel, and the
// window's size.

#include <juce_audio_processors/juce_audio_processors.h>

#include "../assist/ProcessorAssistant.h"
#include "../gui/GUI.h"
#include "AppInfo.h"
#include "DialogLookAndFeel.h"
#include "HoverTooltips.h"
#include "MenuBar.h"

class OndrelAudioProcessor;

// The plug-in's window: the menu bar across the top and the channel-strip
// panel below it. Its own job is the window size: a default from the display
// and the chosen display size, the size saved in the plug-in state, a fixed
// aspect ratio within limits, and every accepted resize written back to the
// processor so that the host project reopens the window at the same size.
//
// Needs no display to be constructed: hosts and the LV2 build step create
// and destroy it headless, and every size it sets is at least 1 x 1.
class OndrelAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit OndrelAudioProcessorEditor (OndrelAudioProcessor&);
    ~OndrelAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Resize limits, aspect ratio and bounds from the saved size, or else
    // from the default size (which then becomes the saved size).
    void applyWindowSizing();

    // The default window size, (0, 0, width, height), for the current display
    // size on the display the editor is on.
    juce::Rectangle<int> getAppWindowBounds() const;

    // The display size shown; the menu bar keeps it.
    MenuBar::GuiScalePreset getCurrentGuiScalePreset() const noexcept { return menuBar.currentGuiScalePreset; }
    MenuBar& getMenuBar() noexcept { return menuBar; }
    ProcessorAssistant& getAssistant() noexcept { return assistant; }
    OndrelGUI& getPanel() noexcept { return panel; }
    // The tooltip window while the pointer is over the editor, else nullptr.
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltips.getWindow(); }
    HoverTooltips& getTooltips() noexcept { return tooltips; }

private:
    juce::Rectangle<int> getAvailableArea() const;
    void guiScalePresetChanged();

    OndrelAudioProcessor& ondrelProcessor;
    AppInfo appInfo;
    OndrelGUI panel;
    ProcessorAssistant assistant { ondrelProcessor }; // outlives the bar, which points at it
    MenuBar menuBar;

    // Shows the tooltips of the lamps and the menu bar's buttons in the
    // dialogs' style, inside the editor (a plug-in window of its own).
    juce::SharedResourcePointer<DialogLookAndFeel> dialogLook;
    HoverTooltips tooltips { *this, dialogLook.get(), 700 };
    bool isApplyingWindowSizing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndrelAudioProcessorEditor)
};

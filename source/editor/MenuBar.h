#pragma once

// The strip across the top of the editor: undo, redo, the preset button with
// the current preset's name, save, the A/B slot switch and copy, and the
// display-size (gear) button.

#include "AppInfo.h"
#include "IconButton.h"
#include "MenuBarLookAndFeel.h"
#include "PresetDialogs.h"
#include "UserPreferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

class Assistant;
class PresettableProcessor;

// A 125 ms timer keeps the preset label, the undo and redo buttons and the
// A/B buttons in step with the processor. Everything it does with presets goes through
// PresettableProcessor; it never owns the processor. The preset menu's
// numbering is PresetMenuModel's, the preset dialogs are PresetDialogs', and
// the display-size menu with its preferences is in DisplaySizeMenu.cpp.
class MenuBar : public juce::Component,
                public juce::Timer
{
public:
    // The five display sizes. Int-valued: the settings menu's item IDs and
    // the editor's size factors are worked out from the value.
    enum GuiScalePreset : int
    {
        Scale50 = 0,
        Scale75 = 1,
        Scale100 = 2,
        Scale125 = 3,
        Scale150 = 4
    };

    static constexpr int firstScaleMenuItemId = 920001; // Scale50; Scale150 is 920005
    static constexpr int makeDefaultMenuItemId = 920007;
    static constexpr int hqSaturationMenuItemId = 920008;

    // "50" ... "150", as stored in the preferences file; "100" for an unknown value.
    static juce::String getStoredText (GuiScalePreset);
    // "50%" ... "150%", as shown in the settings menu.
    static juce::String getMenuText (GuiScalePreset);

    MenuBar();
    ~MenuBar() override;

    // Stores the pointer (null allowed) and brings the preset label and the
    // undo and redo buttons up to date at once.
    void setPresettableProcessor (PresettableProcessor*);

    // With an assistant (null allowed), the preset menu offers "Assist", and
    // while it listens the preset button shows the time left and cancels.
    void setAssistant (Assistant*);
    void startAssist();

    // Takes a copy of the record, opens the preferences file, starts at the
    // saved default display size and shows the settings button.
    void setAppInfo (const AppInfo&);

    // The default display size stored in the preferences file.
    GuiScalePreset getSavedDefaultGuiScalePreset() const;

    // The settings button's click handler: the "Display Size" menu, and
    // below it the "HQ saturation" switch when a processor is set.
    void showSettingsMenu();

    // The settings menu's content and its result handling, kept apart from
    // showing the menu so that each can be driven on its own.
    juce::PopupMenu createSettingsMenu();
    void handleSettingsMenuResult (int result);

    // Returns whether the label changed.
    bool refreshPresetButtonText();

    // The preset button's click handler: the preset menu under the button.
    void showPresetMenu();

    // The preset menu's content and its result handling, kept apart from
    // showing the menu so that each can be driven on its own. Results are
    // resolved against the preset lists as they are when the result comes.
    juce::PopupMenu createPresetMenu();
    void handlePresetMenuResult (int result);

    // The preset dialogs, run by PresetDialogs (which says what each does):
    // each returns at once, and the rest of its flow does nothing once the
    // bar has been deleted.
    void showSavePresetDialog();
    void saveUserPresetWithOverwritePrompt (const juce::String& name);
    void showRenamePresetDialog (const juce::String& name);
    void renamePresetWithOverwritePrompt (const juce::String& oldName, const juce::String& newName);
    void confirmDeletePreset (const juce::String& name);
    void showSuccessMessage (const juce::String& title, const juce::String& message);
    bool userPresetExists (const juce::String& name) const;
    void centerDialogInWindow (juce::AlertWindow& dialog);

    MenuBarLookAndFeel& getMenuLookAndFeel() noexcept { return menuLookAndFeel; }

    void paint (juce::Graphics&) override;
    void resized() override;

    // The tick: the preset label, undo, redo and the A/B buttons brought up
    // to date. Once four ticks in a row changed nothing (and the assistant
    // is idle) while the window's frames arrive, the timer stops and the
    // frames run the same refresh every 125 ms instead, at no cost in
    // wake-ups; the first change starts the timer again.
    void timerCallback() override;
    // A frame of the window the bar is on.
    void frameArrived();
    static constexpr int timerIntervalMs = 125;
    static constexpr int ticksBeforeRest = 4;

    // The display size the editor shows: kept here and nowhere else. Set from
    // the preferences by setAppInfo and by a choice in the settings menu,
    // which then tells onGuiScalePresetChanged; the editor reads it.
    GuiScalePreset currentGuiScalePreset = Scale100;
    std::function<void (GuiScalePreset)> onGuiScalePresetChanged;

private:
    // The settings menu's items and what a choice in it stores in the
    // per-user preferences file (DisplaySizeMenu.cpp).
    class DisplaySizeMenu
    {
    public:
        // Opens the preferences file of this product version.
        void openPreferences (const AppInfo&);

        // The stored default; Scale100 without a file or a known text.
        GuiScalePreset getSavedDefault() const;

        // The five sizes with `shown` ticked, and "Make Default", ticked
        // while every choice is stored as the default.
        juce::PopupMenu create (GuiScalePreset shown) const;

        // Stores what a result asks for: a chosen size while every choice is
        // stored, or the "Make Default" switch (turning it on stores `shown`
        // at once). Returns the chosen size, or nothing for any other result.
        std::optional<GuiScalePreset> store (int result, GuiScalePreset shown);

    private:
        UserPreferences userPreferences;
    };

    // Popup fonts and item height from the bar height.
    void updatePopupMetrics();
    // The A/B buttons' texts and help from the shown slot; returns whether
    // they changed.
    bool refreshSlotButtons();

    PresettableProcessor* processor = nullptr;
    Assistant* assistant = nullptr;
    DisplaySizeMenu displaySizeMenu;
    PresetDialogs presetDialogs;
    AppInfo appInfo;

    IconButton undoButton { "Undo" };
    IconButton redoButton { "Redo" };
    IconButton presetButton { "Preset" };
    IconButton saveButton { "Save" };
    IconButton slotButton { "A/B" };       // the shown slot's letter; a click shows the other
    IconButton copySlotButton { "Copy slot" }; // "A→B": the shown slot copied to the other
    IconButton settingsButton { "Settings" };

    MenuBarLookAndFeel menuLookAndFeel;
    juce::Colour backgroundColour { 0xff0a0b0c };

    int quietTicks = 0;
    bool framesArrive = false;
    juce::uint32 lastRefreshMs = 0;
    juce::VBlankAttachment frames { this, [this] { frameArrived(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBar)
};

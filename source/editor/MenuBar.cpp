// The strip across the top of the editor: its buttons, layout and timer, and
// the preset menu.
#include "MenuBar.h"

#include "../PresettableProcessor.h"
#include "../assist/Assistant.h"
#include "../gui/Accessibility.h"
#include "../gui/Rounding.h"
#include "PresetMenuModel.h"

#include <cmath>

namespace
{
// The settings gear, drawn on a 24 x 24 view box.
const char* const kGearSvg =
    "\n<svg focusable=\"false\" fill=\"#D1D1D1\" aria-hidden=\"true\" viewBox=\"0 0 24 24\">"
    "<path d=\"M19.14 12.94c.04-.3.06-.61.06-.94 0-.32-.02-.64-.07-.94l2.03-1.58c.18-.14.23-.41.12-.61l-1.92-3.32"
    "c-.12-.22-.37-.29-.59-.22l-2.39.96c-.5-.38-1.03-.7-1.62-.94l-.36-2.54c-.04-.24-.24-.41-.48-.41h-3.84c-.24 0-.43.17"
    "-.47.41l-.36 2.54c-.59.24-1.13.57-1.62.94l-2.39-.96c-.22-.08-.47 0-.59.22L2.74 8.87c-.12.21-.08.47.12.61l2.03 1.58"
    "c-.05.3-.09.63-.09.94s.02.64.07.94l-2.03 1.58c-.18.14-.23.41-.12.61l1.92 3.32c.12.22.37.29.59.22l2.39-.96c.5.38 1.03.7"
    " 1.62.94l.36 2.54c.05.24.24.41.48.41h3.84c.24 0 .44-.17.47-.41l.36-2.54c.59-.24 1.13-.56 1.62-.94l2.39.96c.22.08.47 0"
    " .59-.22l1.92-3.32c.12-.22.07-.47-.12-.61zM12 15.6c-1.98 0-3.6-1.62-3.6-3.6s1.62-3.6 3.6-3.6 3.6 1.62 3.6 3.6-1.62"
    " 3.6-3.6 3.6\"/></svg>\n";

// Returns null if parsing the XML or building the drawable fails; the constructor then falls back
// to the self-drawn Gear glyph.
std::unique_ptr<juce::Drawable> createGearDrawable()
{
    if (auto svg = juce::parseXML (juce::String (kGearSvg)))
        return juce::Drawable::createFromSVG (*svg);

    return {};
}
} // namespace

// presetDialogs reads processor through a lambda each time it needs it, so a processor attached
// later is seen. It calls back to refresh the preset label after it changes presets.
MenuBar::MenuBar()
    : presetDialogs (*this, [this] { return processor; }, [this] { refreshPresetButtonText(); })
{
    // Undo and redo draw their own key cap, so the ring-and-disc highlight is switched off for
    // them.
    undoButton.iconKind = IconButton::Undo;
    undoButton.showHighlight = false;
    redoButton.iconKind = IconButton::Redo;
    redoButton.showHighlight = false;
    // The text matches what refreshPresetButtonText builds when there is no processor, so the
    // first timer tick finds the label unchanged.
    presetButton.text = juce::String ("Presets  ") + juce::String::charToString ((juce::juce_wchar) 0x25be);
    saveButton.text = "Save";

    settingsButton.icon = createGearDrawable();
    if (settingsButton.icon == nullptr)
        settingsButton.iconKind = IconButton::Gear;

    undoButton.setTooltip ("Undo");
    redoButton.setTooltip ("Redo");
    presetButton.setTooltip ("Presets");
    saveButton.setTooltip ("Save as a user preset");
    settingsButton.setTooltip ("Display size");
    // slotButton's text starts empty, so this first call always fills in both slot buttons and
    // their tooltips.
    refreshSlotButtons();

    for (auto* b : { &undoButton, &redoButton, &presetButton, &saveButton, &slotButton, &copySlotButton, &settingsButton })
        addAndMakeVisible (b);

    // Hidden until the preferences behind it can be read.
    settingsButton.setVisible (false);

    // These flags are read when each button builds its accessibility handler.
    presetButton.textIsAccessibleValue = true; // the current preset's name
    slotButton.textIsAccessibleValue = true;   // the shown slot
    Accessibility::describeMenuBarButtons (undoButton, redoButton, presetButton, saveButton, slotButton, copySlotButton,
                                           settingsButton);

    // Every action checks processor, because the bar can exist before a processor is attached and
    // after it is cleared.
    undoButton.onClick = [this]
    {
        if (processor != nullptr)
            processor->performUndo();
    };
    redoButton.onClick = [this]
    {
        if (processor != nullptr)
            processor->performRedo();
    };
    // While the assistant is in any phase other than idle, the preset button acts as its cancel
    // button, which matches the cross its label then shows.
    presetButton.onClick = [this]
    {
        if (assistant != nullptr && assistant->getPhase() != Assistant::Phase::idle)
            assistant->cancel();
        else
            showPresetMenu();
    };
    saveButton.onClick = [this] { showSavePresetDialog(); };
    // Refreshes at once instead of waiting for the next tick, so the new slot and the preset it
    // holds show straight away.
    slotButton.onClick = [this]
    {
        if (processor == nullptr)
            return;
        processor->switchSlot();
        refreshSlotButtons();
        refreshPresetButtonText();
    };
    copySlotButton.onClick = [this]
    {
        if (processor != nullptr)
            processor->copyShownSlotToOther();
    };
    settingsButton.onClick = [this] { showSettingsMenu(); };

    startTimer (timerIntervalMs);
}

// Every desktop component still drawing with menuLookAndFeel is moved back to the default
// look-and-feel before this bar, and with it menuLookAndFeel, is destroyed.
MenuBar::~MenuBar()
{
    // A menu this bar opened closes itself once its button is gone, but its
    // window may outlive the bar by a moment: it must not keep drawing with a
    // look-and-feel that is about to be destroyed.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && &c->getLookAndFeel() == &menuLookAndFeel)
            c->setLookAndFeel (nullptr);
}

// A null processor is allowed: the label falls back to "Presets" and undo and redo become
// disabled.
void MenuBar::setPresettableProcessor (PresettableProcessor* newProcessor)
{
    processor = newProcessor;
    refreshPresetButtonText();
    refreshSlotButtons();
    undoButton.setEnabled (processor != nullptr && processor->canUndo());
    redoButton.setEnabled (processor != nullptr && processor->canRedo());

    // Undo, redo and a restored state change the shown slot too.
    refreshSlotButtons();
}

// A null assistant is only stored. The finish callback holds a SafePointer, so a bar deleted
// before the assistant finishes is left alone. A non-empty problem is shown in a message dialog
// titled "Assist".
void MenuBar::setAssistant (Assistant* newAssistant)
{
    assistant = newAssistant;
    if (assistant == nullptr)
        return;

    assistant->onFinished = [safeThis = juce::Component::SafePointer<MenuBar> (this)] (const juce::String& problem)
    {
        if (safeThis == nullptr)
            return;
        safeThis->refreshPresetButtonText();
        if (problem.isNotEmpty())
            safeThis->showSuccessMessage ("Assist", problem);
    };
}

// Refreshes straight away, so the label follows the assistant's new phase without waiting for a
// tick.
void MenuBar::startAssist()
{
    if (assistant != nullptr)
        assistant->startListening();
    refreshPresetButtonText();
}

// The preferences must be opened before the saved default is read. The gear appears only from this
// point, and a resize lays it out with the rest.
void MenuBar::setAppInfo (const AppInfo& info)
{
    appInfo = info;
    displaySizeMenu.openPreferences (appInfo);
    currentGuiScalePreset = displaySizeMenu.getSavedDefault();
    settingsButton.setVisible (true);
    resized();
    repaint();
}

// Popup metrics follow the bar's height. For example, h = 50 gives a 14-point font, 16-point
// headers and items 17 pixels high.
void MenuBar::updatePopupMetrics()
{
    const auto h = (float) getHeight();
    menuLookAndFeel.popupFontHeight = 0.28f * h;
    menuLookAndFeel.headerFontHeight = 0.32f * h;
    menuLookAndFeel.itemHeight = roundHalfAwayFromZero (0.33f * h);
}

//==============================================================================
MenuBar::GuiScalePreset MenuBar::getSavedDefaultGuiScalePreset() const
{
    return displaySizeMenu.getSavedDefault();
}

juce::PopupMenu MenuBar::createSettingsMenu()
{
    // The Quality section is added only when there is a processor whose saturation can be toggled.
    auto menu = displaySizeMenu.create (currentGuiScalePreset);
    if (processor != nullptr)
    {
        // A setting of the sound, not of the display: under a heading of its own.
        menu.addSectionHeader ("Quality");
        menu.addItem (hqSaturationMenuItemId, "HQ saturation", true, processor->isHqSaturationOn());
    }
    menu.setLookAndFeel (&menuLookAndFeel);
    return menu;
}

void MenuBar::showSettingsMenu()
{
    // Nothing opens unless a handler is set to apply the chosen size.
    if (! onGuiScalePresetChanged)
        return;

    updatePopupMetrics();

    const auto h = (float) getHeight();
    // The minimum width is 2.8 bar heights, but never below 130: h = 40 gives 130 and h = 60 gives
    // 168.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&settingsButton)
                             .withMinimumWidth (roundHalfAwayFromZero (juce::jmax (2.8f * h, 130.0f)))
                             .withStandardItemHeight (menuLookAndFeel.itemHeight);

    createSettingsMenu().showMenuAsync (options, [safeThis = juce::Component::SafePointer<MenuBar> (this)] (int result)
    {
        if (safeThis != nullptr)
            safeThis->handleSettingsMenuResult (result);
    });
}

void MenuBar::handleSettingsMenuResult (int result)
{
    // HQ saturation toggles in the processor and returns, so the display-size handling below never
    // sees this result.
    if (result == hqSaturationMenuItemId)
    {
        if (processor != nullptr)
            processor->setHqSaturation (! processor->isHqSaturationOn());
        return;
    }

    // store returns a preset only for a size item, and saves it as the default when auto-save is
    // on. "Make Default" is toggled inside store and yields nothing here.
    if (const auto chosen = displaySizeMenu.store (result, currentGuiScalePreset))
    {
        currentGuiScalePreset = *chosen;

        if (onGuiScalePresetChanged)
            onGuiScalePresetChanged (*chosen);
    }
    else if (result == makeDefaultMenuItemId)
    {
        // Show the menu again with the new tick, once the closing menu has
        // finished.
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<MenuBar> (this)]
        {
            if (safeThis != nullptr)
                safeThis->showSettingsMenu();
        });
    }
}

//==============================================================================
bool MenuBar::refreshPresetButtonText()
{
    juce::String label ("Presets");

    if (processor != nullptr)
    {
        label = processor->getCurrentPresetDisplayName().trim();
        if (label.isEmpty())
            label = "Presets";
    }

    if (label == "Preset")
        label = "Presets";

    // Called on every tick of the bar's timer: an unchanged label is not
    // drawn again.
    label += "  " + juce::String::charToString ((juce::juce_wchar) 0x25be);

    // While the assistant listens or thinks, the button says so; a click on
    // it then cancels (the cross).
    const auto cross = "  " + juce::String::charToString ((juce::juce_wchar) 0x2715);
    // While the assistant listens, the label counts whole seconds: 3.7 s heard shows "3 s heard",
    // followed by the cross. While it analyses, the label says so, also with the cross.
    if (assistant != nullptr && assistant->getPhase() == Assistant::Phase::listening)
        label = "Listening: play your voice, " + juce::String ((int) std::floor (assistant->getSecondsHeard())) + " s heard"
                + cross;
    else if (assistant != nullptr && assistant->getPhase() == Assistant::Phase::analysing)
        label = "Analysing the voice" + cross;
    // Returns true only when the label changed, which tells the timer to stay awake.
    if (presetButton.text == label)
        return false;

    presetButton.text = label;
    presetButton.repaint();
    return true;
}

void MenuBar::showPresetMenu()
{
    if (processor == nullptr)
        return;

    updatePopupMetrics();

    const auto h = (float) getHeight();
    // The minimum width is at least 180: h = 40 gives 180 and h = 60 gives 240.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&presetButton)
                             .withMinimumWidth (roundHalfAwayFromZero (juce::jmax (180.0f, 4.0f * h)))
                             .withStandardItemHeight (menuLookAndFeel.itemHeight);

    createPresetMenu().showMenuAsync (options, [safeThis = juce::Component::SafePointer<MenuBar> (this)] (int result)
    {
        if (safeThis != nullptr)
            safeThis->handlePresetMenuResult (result);
    });
}

juce::PopupMenu MenuBar::createPresetMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);

    if (processor == nullptr)
        return menu;

    const auto current = processor->getCurrentPresetName();
    const auto isUser = processor->isCurrentPresetUser();

    menu.addSectionHeader ("Factory Presets");
    const auto factoryNames = processor->getFactoryPresetNames();

    // A factory item is ticked only when the current preset is not a user preset and its name
    // matches the current name.
    for (int i = 0; i < factoryNames.size(); ++i)
        menu.addItem (PresetMenuModel::factoryItemId (i), factoryNames[i], true, ! isUser && factoryNames[i] == current);

    const auto userNames = processor->getUserPresetNames();

    // The separator and the user heading appear only when there is at least one user preset.
    if (! userNames.isEmpty())
    {
        menu.addSeparator();
        menu.addSectionHeader ("User Presets");
    }

    for (int i = 0; i < userNames.size(); ++i)
    {
        // Each user preset gets a submenu with Load, Rename and Delete. Their ids come from
        // PresetMenuModel, which decodes them again when the menu closes.
        const auto ids = PresetMenuModel::userItemIds (i);

        juce::PopupMenu presetMenu;
        presetMenu.setLookAndFeel (&menuLookAndFeel);
        presetMenu.addItem (ids.load, "Load");
        presetMenu.addItem (ids.rename, "Rename");
        presetMenu.addItem (ids.remove, "Delete");
        menu.addSubMenu (userNames[i], presetMenu);
    }

    // Listens to the next 15 s of the input and sets a starting point.
    if (assistant != nullptr)
    {
        menu.addSeparator();
        // The Assist item is enabled only while the assistant is idle.
        menu.addItem (PresetMenuModel::assistItemId, "Assist", assistant->getPhase() == Assistant::Phase::idle);
    }

    return menu;
}

void MenuBar::handlePresetMenuResult (int result)
{
    using PresetMenuModel::Action;
    // The assist id is checked before the result is decoded.
    if (result == PresetMenuModel::assistItemId)
    {
        startAssist();
        return;
    }

    const auto choice = PresetMenuModel::decode (result);

    if (choice.action == Action::none || processor == nullptr)
        return;

    // Lists are fetched again: a file that vanished while the menu was open
    // only shifts or drops the choice.
    const auto names = choice.action == Action::applyFactory ? processor->getFactoryPresetNames()
                                                             : processor->getUserPresetNames();
    // A choice past the end of the freshly fetched list is ignored.
    if (choice.index >= names.size())
        return;

    const auto name = names[choice.index];

    switch (choice.action)
    {
        case Action::applyFactory:
            // A factory preset always refreshes the label; a user preset refreshes it only when
            // loadUserPreset reports success.
            processor->applyFactoryPreset (name);
            refreshPresetButtonText();
            break;
        case Action::load:
            if (processor->loadUserPreset (name))
                refreshPresetButtonText();
            break;
        case Action::rename:
            showRenamePresetDialog (name);
            break;
        case Action::remove:
            confirmDeletePreset (name);
            break;
        case Action::none:
            break;
    }
}

// Only slotButton's text is compared, because the copy button's text comes from the same shown
// slot. For example, showing B gives the tooltip "Showing B: click to show A" and the copy text B,
// arrow, A.
bool MenuBar::refreshSlotButtons()
{
    const bool bShown = processor != nullptr && processor->isSlotBShown();
    const juce::String shown (bShown ? "B" : "A"), other (bShown ? "A" : "B");
    const auto copyText = shown + juce::String::charToString ((juce::juce_wchar) 0x2192) + other;

    // Called on every tick of the bar's timer: unchanged buttons are not drawn again.
    if (slotButton.text == shown)
        return false;

    slotButton.text = shown;
    slotButton.setTooltip ("Showing " + shown + ": click to show " + other);
    slotButton.repaint();
    copySlotButton.text = copyText;
    copySlotButton.setTooltip ("Copy " + shown + " to " + other);
    copySlotButton.repaint();
    return true;
}

//==============================================================================
void MenuBar::showSavePresetDialog()                                       { presetDialogs.showSave(); }
// Each of these members forwards to presetDialogs, which holds the dialog logic.
void MenuBar::saveUserPresetWithOverwritePrompt (const juce::String& name) { presetDialogs.saveWithOverwritePrompt (name); }
void MenuBar::showRenamePresetDialog (const juce::String& name)            { presetDialogs.showRename (name); }
void MenuBar::confirmDeletePreset (const juce::String& name)               { presetDialogs.confirmDelete (name); }
bool MenuBar::userPresetExists (const juce::String& name) const            { return presetDialogs.userPresetExists (name); }
void MenuBar::centerDialogInWindow (juce::AlertWindow& dialog)             { presetDialogs.centre (dialog); }

void MenuBar::renamePresetWithOverwritePrompt (const juce::String& oldName, const juce::String& newName)
{
    presetDialogs.renameWithOverwritePrompt (oldName, newName);
}

void MenuBar::showSuccessMessage (const juce::String& title, const juce::String& message)
{
    presetDialogs.showSuccess (title, message);
}

//==============================================================================
void MenuBar::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void MenuBar::resized()
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    updatePopupMetrics();

    // Worked example: H = 50 gives pad = 6, size = max (18, 45 - 12) = 33, gap = 6 and y = round
    // (8.5) = 9.
    const auto pad = juce::jmax (0.12f * H, 6.0f);
    const auto size = juce::jmax (18.0f, 0.9f * H - 2.0f * pad);
    const auto s = roundHalfAwayFromZero (size);
    const auto gap = (int) std::trunc (juce::jmax (1.0f, 0.2f * size));
    const auto y = roundHalfAwayFromZero ((H - (float) s) * 0.5f);

    // With W = 1000, undo sits at x = 16 and redo at x = 45, so the 33-pixel undo box runs past
    // redo's left edge.
    undoButton.setBounds (roundHalfAwayFromZero (0.01f * W + pad), y, s, s);

    // Measured without the undo button's 0.01 W margin: on wide bars the
    // redo box overlaps the undo box a little; the icons do not touch.
    redoButton.setBounds (gap + s + roundHalfAwayFromZero (pad), y, s, s);

    // With W = 1000, the preset button is 240 wide and starts at 500 - 192 = 308, so 80% of its
    // width lies left of the centre. Unlike undo and redo, it is placed at y = pad (6 in the
    // example) rather than centred.
    const auto pw = roundHalfAwayFromZero (0.24f * W);
    const auto px = 0.5f * W - 0.8f * (float) pw;
    presetButton.setBounds (roundHalfAwayFromZero (px), roundHalfAwayFromZero (pad), pw, s);

    // In the example, Save starts at 558 and is 90 wide, the slot switch starts at 658 and the
    // copy button at 701 with a width of 70.
    const auto saveX = roundHalfAwayFromZero (px + (float) pw + 0.01f * W);
    saveButton.setBounds (saveX, roundHalfAwayFromZero (pad), roundHalfAwayFromZero (1.8f * H), s);

    // A/B beside Save, each after the gap that parts Save from the preset
    // button: the slot switch a square, the copy wide enough for "A→B".
    const auto slotX = saveButton.getRight() + roundHalfAwayFromZero (0.01f * W);
    slotButton.setBounds (slotX, roundHalfAwayFromZero (pad), s, s);
    copySlotButton.setBounds (slotButton.getRight() + roundHalfAwayFromZero (0.01f * W), roundHalfAwayFromZero (pad),
                              roundHalfAwayFromZero (1.4f * H), s);

    // The gear is 80% of the bar height, vertically centred, and starts at 90% of the width: 40
    // pixels at x = 900 in the example.
    const auto S = 0.8f * H;
    settingsButton.setBounds (roundHalfAwayFromZero (0.9f * W), (int) std::trunc ((H - S) * 0.5f),
                              (int) std::trunc (S), (int) std::trunc (S));

    // Icon sizes are set here so that they follow the bar height. Because these fields are plain
    // data, every button is repainted afterwards.
    for (auto* b : { &undoButton, &redoButton })
    {
        b->useCustomIconSize = true;
        b->iconWidth = b->iconHeight = 0.56f * S;
    }

    settingsButton.useCustomIconSize = true;
    settingsButton.iconWidth = settingsButton.iconHeight = 0.5f * S;

    for (auto* b : { &undoButton, &redoButton, &presetButton, &saveButton, &slotButton, &copySlotButton, &settingsButton })
        b->repaint();
}

void MenuBar::timerCallback()
{
    // The time is recorded so that frameArrived can limit how often it refreshes.
    lastRefreshMs = juce::Time::getMillisecondCounter();
    bool changed = refreshPresetButtonText();

    undoButton.setVisible (true);
    redoButton.setVisible (true);

    const bool undoable = processor != nullptr && processor->canUndo();
    const bool redoable = processor != nullptr && processor->canRedo();
    // Any change in whether undo or redo is possible also counts as a change that keeps the timer
    // running.
    changed |= undoable != undoButton.isEnabled() || redoable != redoButton.isEnabled();
    undoButton.setEnabled (undoable);
    redoButton.setEnabled (redoable);

    // Undo, redo and a restored state change the shown slot too.
    changed |= refreshSlotButtons();

    // While the assistant listens, its count of seconds moves.
    if (changed || (assistant != nullptr && assistant->getPhase() != Assistant::Phase::idle))
    {
        quietTicks = 0;
        if (! isTimerRunning())
            startTimer (timerIntervalMs);
        return;
    }

    // The timer stops only after ticksBeforeRest quiet ticks in a row, and only once frames have
    // arrived. Without frames, frameArrived could not wake the bar again, so the timer keeps
    // running.
    if (quietTicks < ticksBeforeRest)
        ++quietTicks;
    if (quietTicks >= ticksBeforeRest && framesArrive)
        stopTimer();
}

// While the timer is stopped, each frame runs at most one refresh per timerIntervalMs, measured
// from the last refresh. The unsigned subtraction still gives the right gap when the millisecond
// counter wraps.
void MenuBar::frameArrived()
{
    framesArrive = true;
    if (! isTimerRunning() && juce::Time::getMillisecondCounter() - lastRefreshMs >= (juce::uint32) timerIntervalMs)
        timerCallback();
}

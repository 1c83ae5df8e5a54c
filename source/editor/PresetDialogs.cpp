// The menu bar's preset dialogs and the flows behind them.
#include "PresetDialogs.h"

#include "../PresetManager.h"
#include "../PresettableProcessor.h"
#include "DialogLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Text in double quotes, as the preset messages show names.
juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

juce::String overwriteMessage (const juce::String& name)
{
    return "A preset named " + quoted (name) + " already exists.\nDo you want to overwrite it?";
}

juce::String renamedMessage (const juce::String& oldName, const juce::String& newName)
{
    return "Preset " + quoted (oldName) + " was renamed to " + quoted (newName) + ".";
}

// Holds the one shared DialogLookAndFeel. As the first base of a dialog it is
// made before the window and goes after it, so the window draws in its own
// style to its very end, even after the editor that opened it has closed.
struct SharedDialogLook
{
    juce::SharedResourcePointer<DialogLookAndFeel> dialogLook;
};

// An alert window in the dialogs' style that stays centred over the editor
// until the user drags it. Window systems map and place a new window in their
// own time: one that reports a position of its own after the dialog was
// centred (an X11 window is created at the screen's top-left corner and may
// be shown there before the move to the centre lands) is put back.
class Dialog : private SharedDialogLook,
               public juce::AlertWindow
{
public:
    Dialog (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon)
        : juce::AlertWindow (title, message, icon)
    {
        setLookAndFeel (&dialogLook.get());
    }

    // Where the dialog belongs from now on; it goes there at once.
    void keepCentredOver (juce::Component& editor)
    {
        centreOver = &editor;
        putBack();
    }

private:
    void moved() override
    {
        juce::AlertWindow::moved();

        // A window system that insists on its own place gets its way after
        // a few tries rather than a tug of war.
        if (centreOver != nullptr && ! placing && ! userMoved && corrections < 4)
        {
            ++corrections;
            putBack();
        }
    }

    void visibilityChanged() override
    {
        juce::AlertWindow::visibilityChanged();

        if (isVisible() && ! userMoved)
            putBack();
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        userMoved = true; // the framework lets the user drag an alert by its body
        juce::AlertWindow::mouseDown (e);
    }

    void putBack()
    {
        if (centreOver == nullptr || centreOver->getLocalBounds().isEmpty())
            return;

        const juce::ScopedValueSetter<bool> guard (placing, true);
        centreAroundComponent (centreOver, getWidth(), getHeight());
    }

    juce::Component::SafePointer<juce::Component> centreOver;
    bool placing = false, userMoved = false;
    int corrections = 0;
};

// The success message. Its timer belongs to the window, so a message that
// was dismissed (and deleted) first is never touched by it.
class SelfClosingDialog final : public Dialog,
                                private juce::Timer
{
public:
    SelfClosingDialog (const juce::String& title, const juce::String& message)
        : Dialog (title, message, juce::MessageBoxIconType::NoIcon)
    {
    }

    void closeAfter (int milliseconds) { startTimer (milliseconds); }

private:
    // As if the user had closed it; does nothing once it is no longer modal.
    void timerCallback() override
    {
        stopTimer();
        exitModalState (0);
    }
};

// The confirming button answers 1 and the return key, "Cancel" 0 and escape.
void addConfirmButtons (juce::AlertWindow& dialog, const juce::String& confirmText)
{
    dialog.addButton (confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
}

// What the dialogs are fitted to and centred over: the nearest editor above
// the host, else the host's top-most ancestor.
juce::Component& editorAbove (juce::Component& host)
{
    if (auto* editor = host.findParentComponentOfClass<juce::AudioProcessorEditor>())
        return *editor;

    return *host.getTopLevelComponent();
}

void fitAndCentre (juce::AlertWindow& dialog, juce::Component& editor)
{
    // An editor without a size yet would squash the dialog to nothing and
    // leave a modal window that cannot be reached; it keeps its own size then.
    auto w = dialog.getWidth();
    auto h = dialog.getHeight();

    if (! editor.getLocalBounds().isEmpty())
    {
        w = juce::jmin (w, editor.getWidth());
        h = juce::jmin (juce::jmax (h, 175), editor.getHeight());
    }

    dialog.setSize (w, h);
    dialog.centreAroundComponent (&editor, w, h);
}

// Shows the dialog modally over the editor. A name field takes the keyboard
// focus with all its text selected, so typing replaces the offered name and
// Return confirms what was typed (the framework would focus the buttons).
void open (Dialog& dialog, juce::Component& editor, juce::ModalComponentManager::Callback* callback,
           bool deleteWhenDismissed)
{
    auto* field = dialog.getTextEditor ("presetName");

    if (field != nullptr)
    {
        // Also where the focus goes when the window system activates the
        // window later and the framework picks the first in this order.
        field->setExplicitFocusOrder (1);
        for (auto* b : DialogLookAndFeel::getAlertButtons (dialog))
            b->setExplicitFocusOrder (2);
    }

    fitAndCentre (dialog, editor);
    dialog.keepCentredOver (editor);
    dialog.enterModalState (true, callback, deleteWhenDismissed);

    if (field != nullptr)
        field->grabKeyboardFocus();
}
} // namespace

PresetDialogs::PresetDialogs (juce::Component& hostComponent, std::function<PresettableProcessor*()> currentProcessor,
                              std::function<void()> presetChanged)
    : host (hostComponent), processor (std::move (currentProcessor)), onPresetChanged (std::move (presetChanged))
{
}

PresetDialogs::~PresetDialogs() = default;

juce::String PresetDialogs::createDefaultName (PresettableProcessor& p) const
{
    if (p.isCurrentPresetUser())
    {
        const auto current = p.getCurrentPresetName().trim();
        if (current.isNotEmpty())
            return current;
    }

    const juce::String base ("MyPreset");
    const auto names = p.getUserPresetNames();

    if (! names.contains (base, true))
        return base;

    for (int n = 1; n <= 9999; ++n)
    {
        const auto candidate = base + juce::String (n);
        if (! names.contains (candidate, true))
            return candidate;
    }

    return base + "_New";
}

void PresetDialogs::showSave()
{
    auto* p = processor();
    if (p == nullptr)
        return;

    auto* dialog = new Dialog ("Save Preset", "Enter a name:", juce::MessageBoxIconType::NoIcon);
    dialog->addTextEditor ("presetName", createDefaultName (*p), "Preset Name:");
    addConfirmButtons (*dialog, "Save");
    open (*dialog, editorAbove (host), juce::ModalCallbackFunction::create (
        [self = juce::WeakReference<PresetDialogs> (this), dialog] (int result)
        {
            // The window is ours to delete, whatever the result and also
            // when the dialogs have gone meanwhile.
            const std::unique_ptr<juce::AlertWindow> owned (dialog);
            auto* proc = self != nullptr ? self->processor() : nullptr;

            if (result != 1 || proc == nullptr)
                return;

            // A name the store cannot take (empty, too long) writes nothing.
            const auto name = owned->getTextEditorContents ("presetName").trim();
            if (PresetManager::nameProblem (name).isNotEmpty())
                return;

            if (self->userPresetExists (name))
                self->saveWithOverwritePrompt (name);
            else
                self->saveAndReport (*proc, name);
        }), false);
}

void PresetDialogs::saveWithOverwritePrompt (const juce::String& name)
{
    auto* dialog = new Dialog ("Overwrite Preset?", overwriteMessage (name), juce::MessageBoxIconType::WarningIcon);
    addConfirmButtons (*dialog, "Overwrite");
    open (*dialog, editorAbove (host), juce::ModalCallbackFunction::create (
        [self = juce::WeakReference<PresetDialogs> (this), name] (int result)
        {
            if (result != 1 || self == nullptr)
                return;

            if (auto* proc = self->processor())
                self->saveAndReport (*proc, name);
        }), true);
}

void PresetDialogs::saveAndReport (PresettableProcessor& p, const juce::String& name)
{
    if (! p.saveUserPreset (name))
        return;

    onPresetChanged();
    showSuccess ("Success", "Preset " + quoted (name) + " has been saved.");
}

void PresetDialogs::showRename (const juce::String& name)
{
    if (processor() == nullptr)
        return;

    auto* dialog = new Dialog ("Rename Preset", "Enter a new name:", juce::MessageBoxIconType::NoIcon);
    dialog->addTextEditor ("presetName", name, "Preset Name:");
    addConfirmButtons (*dialog, "Rename");
    open (*dialog, editorAbove (host), juce::ModalCallbackFunction::create (
        [self = juce::WeakReference<PresetDialogs> (this), dialog, name] (int result)
        {
            const std::unique_ptr<juce::AlertWindow> owned (dialog);
            auto* proc = self != nullptr ? self->processor() : nullptr;

            if (result != 1 || proc == nullptr)
                return;

            const auto oldName = name.trim();
            const auto newName = owned->getTextEditorContents ("presetName").trim();

            // A change of letter case alone would name the same preset.
            if (oldName.isEmpty() || PresetManager::nameProblem (newName).isNotEmpty() || oldName.equalsIgnoreCase (newName))
                return;

            if (self->userPresetExists (newName))
                self->renameWithOverwritePrompt (oldName, newName);
            else
                self->renameAndReport (*proc, oldName, newName);
        }), false);
}

void PresetDialogs::renameAndReport (PresettableProcessor& p, const juce::String& oldName, const juce::String& newName)
{
    if (! p.renameUserPreset (oldName, newName))
        return;

    onPresetChanged();
    showSuccess ("Success", renamedMessage (oldName, newName));
}

void PresetDialogs::renameWithOverwritePrompt (const juce::String& oldName, const juce::String& newName)
{
    auto* dialog = new Dialog ("Overwrite Preset?", overwriteMessage (newName), juce::MessageBoxIconType::WarningIcon);
    addConfirmButtons (*dialog, "Overwrite");
    open (*dialog, editorAbove (host), juce::ModalCallbackFunction::create (
        [self = juce::WeakReference<PresetDialogs> (this), oldName, newName] (int result)
        {
            if (result != 1 || self == nullptr)
                return;

            if (auto* proc = self->processor())
                self->replaceByRename (*proc, oldName, newName);
        }), true);
}

void PresetDialogs::replaceByRename (PresettableProcessor& p, const juce::String& oldName, const juce::String& newName)
{
    // Renaming never replaces a file, so the preset in the way is moved
    // aside first and only deleted once the rename has worked; otherwise it
    // goes back under its name.
    const auto names = p.getUserPresetNames();
    auto backupName = newName + "__backup";

    for (int n = 1; names.contains (backupName, true); ++n)
        backupName = newName + "__backup" + juce::String (n);

    if (! p.renameUserPreset (newName, backupName))
        return;

    if (p.renameUserPreset (oldName, newName))
    {
        p.deleteUserPreset (backupName);
        onPresetChanged();
        showSuccess ("Success", renamedMessage (oldName, newName));
    }
    else
    {
        p.renameUserPreset (backupName, newName);
    }
}

void PresetDialogs::confirmDelete (const juce::String& name)
{
    if (processor() == nullptr)
        return;

    auto* dialog = new Dialog ("Delete Preset?", "Are you sure you want to delete " + quoted (name) + "?",
                               juce::MessageBoxIconType::WarningIcon);
    addConfirmButtons (*dialog, "Delete");
    open (*dialog, editorAbove (host), juce::ModalCallbackFunction::create (
        [self = juce::WeakReference<PresetDialogs> (this), name] (int result)
        {
            auto* proc = self != nullptr ? self->processor() : nullptr;

            if (result != 1 || proc == nullptr || ! proc->deleteUserPreset (name))
                return;

            self->onPresetChanged();
            self->showSuccess ("Success", "Preset " + quoted (name) + " has been deleted.");
        }), true);
}

void PresetDialogs::showSuccess (const juce::String& title, const juce::String& message)
{
    auto* dialog = new SelfClosingDialog (title, message);
    dialog->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    open (*dialog, editorAbove (host), nullptr, true);
    dialog->closeAfter (3000);
}

bool PresetDialogs::userPresetExists (const juce::String& name) const
{
    auto* p = processor();
    return p != nullptr && p->getUserPresetNames().contains (name.trim(), true);
}

void PresetDialogs::centre (juce::AlertWindow& dialog) const
{
    fitAndCentre (dialog, editorAbove (host));
}

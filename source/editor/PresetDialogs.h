#pragma once

// The menu bar's preset dialogs: saving (with a free default name and an
// overwrite question), renaming (replacing an existing preset through a
// backup), deleting, and the self-closing success message.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PresettableProcessor;

// Each flow returns at once; the rest of it runs when its dialog is answered
// and does nothing once these dialogs have gone with their owner (the save
// and rename windows are still deleted then). Every dialog draws with the
// shared DialogLookAndFeel and keeps it alive for as long as it is open, so
// one that outlives the editor still looks like itself.
class PresetDialogs
{
public:
    // `host` is what the dialogs are fitted to and centred over: the nearest
    // editor above it, else its top-most ancestor. `processor` is asked at
    // every step (null ends a flow); `onPresetChanged` runs after every
    // successful save, rename or delete, before its success message.
    PresetDialogs (juce::Component& host, std::function<PresettableProcessor*()> processor,
                   std::function<void()> onPresetChanged);
    ~PresetDialogs();

    void showSave();
    void saveWithOverwritePrompt (const juce::String& name);
    void showRename (const juce::String& name);
    void renameWithOverwritePrompt (const juce::String& oldName, const juce::String& newName);
    void confirmDelete (const juce::String& name);

    // A message with an "OK" button that closes itself after three seconds.
    void showSuccess (const juce::String& title, const juce::String& message);

    // Whether a listed user preset has this name (trimmed, ignoring case).
    bool userPresetExists (const juce::String& name) const;

    // Fits the dialog to the editor (at most its size, at least 175 high)
    // and centres it over the editor.
    void centre (juce::AlertWindow&) const;

private:
    // The name the save dialog offers: the current user preset's, else the
    // first free one of MyPreset, MyPreset1, MyPreset2, ...
    juce::String createDefaultName (PresettableProcessor&) const;

    // The steps after a confirmed dialog.
    void saveAndReport (PresettableProcessor&, const juce::String& name);
    void renameAndReport (PresettableProcessor&, const juce::String& oldName, const juce::String& newName);
    void replaceByRename (PresettableProcessor&, const juce::String& oldName, const juce::String& newName);

    juce::Component& host;
    std::function<PresettableProcessor*()> processor;
    std::function<void()> onPresetChanged;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetDialogs)
    JUCE_DECLARE_NON_COPYABLE (PresetDialogs)
};

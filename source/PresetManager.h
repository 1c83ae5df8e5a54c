#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "ProductIdentity.h"

// Maps user preset names to XML files in the per-user Presets folder. Keeps no
// list: every call looks at the folder anew, so files added by hand show up.
class PresetManager
{
public:
    // Only the identity is used here: the folder of the presets.
    ProductIdentity appInfo;

    juce::File getBaseDirectory() const;
    juce::File getPresetDirectory() const { return getBaseDirectory().getChildFile ("Presets"); }
    juce::File getPresetFile (const juce::String& name) const;
    juce::StringArray getUserPresetNames() const;
    bool savePreset (const juce::String& name, const juce::ValueTree& tree);

    // The file-name form of a preset name: trimmed, reduced to letters, digits,
    // space, underscore and hyphen, "Preset" when nothing is left. A name that
    // Windows keeps for a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to
    // LPT9, in any case) gets an underscore, on every system, so that a
    // preset file can move to any machine.
    static juce::String sanitiseName (const juce::String& name);

    // Why a name cannot be a preset, or an empty text when it can: checked
    // before anything is written. The limit keeps the file name and its
    // folder well within what every file system takes.
    static juce::String nameProblem (const juce::String& name);
    static constexpr int maxNameLength = 100;

    // Reads a preset file into a tree; an invalid tree for anything that is not
    // a regular file of sane size or does not parse.
    static juce::ValueTree readPresetFile (const juce::File& file);

    // The text of a preset file as a tree (invalid when it does not parse or
    // is nested implausibly deep).
    static juce::ValueTree parsePresetText (const juce::String& text);

    // Far above any real preset (a few kilobytes); guards against a huge file
    // or a device hanging the editor.
    static constexpr juce::int64 maxPresetFileBytes = 1 << 20;
};

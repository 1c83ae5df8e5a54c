#pragma once

#include "FullState.h"
#include "UndoHistory.h"
#include "../PresetManager.h"

// Applying factory presets and saving, loading, deleting and renaming user
// presets: each change of the parameters is one undo step, and the current
// preset record follows. Message thread only.
class PresetOperations
{
public:
    PresetOperations (juce::AudioProcessorValueTreeState&, FullState&, UndoHistory&, PresetManager&);

    static juce::StringArray getFactoryPresetNames();
    void applyFactoryPreset (const juce::String& name);

    bool saveUserPreset (const juce::String& name);
    bool loadUserPreset (const juce::String& name);
    // Any preset file, with the rules of a user preset (input and output
    // gains kept).
    bool loadPresetFile (const juce::File&, const juce::String& name);
    bool deleteUserPreset (const juce::String& name);
    bool renameUserPreset (const juce::String& oldName, const juce::String& newName);

    // A parameter in real units, as a host would set it.
    void setParamValue (const juce::String& parameterID, float realValue);

private:
    juce::AudioProcessorValueTreeState& apvts;
    FullState& fullState;
    UndoHistory& history;
    PresetManager& presetManager;
};

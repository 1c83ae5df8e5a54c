/*
 * Preset changes made from the message thread. A factory preset is applied value by value through
 * the host-notifying setter. A user preset file has its output stage overwritten, then goes
 * through FullState::restore. Each change sits between history.begin and commitIfNeeded, and
 * isApplyingState is held true meanwhile so that FullState::parameterChanged does not flag the
 * preset as modified. The preset record is set only after the values are in place. Saving,
 * deleting and renaming touch only files and the record.
 */
#include "PresetOperations.h"

#include "../parameters/FactoryPresets.h"
#include "../parameters/ParameterIDs.h"

PresetOperations::PresetOperations (juce::AudioProcessorValueTreeState& state, FullState& full, UndoHistory& undo,
                                    PresetManager& manager)
    : apvts (state), fullState (full), history (undo), presetManager (manager)
{
}

void PresetOperations::setParamValue (const juce::String& parameterID, float realValue)
{
    // An unknown ID is silently ignored.
    if (auto* p = apvts.getParameter (parameterID))
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
}

juce::StringArray PresetOperations::getFactoryPresetNames()
{
    juce::StringArray names;
    for (const auto& p : FactoryPresets::presets)
        names.add (p.name);
    return names;
}

void PresetOperations::applyFactoryPreset (const juce::String& name)
{
    history.begin ("Factory Preset");

    // Set outright and cleared afterwards, so it is false after the loop whatever it was before.
    fullState.isApplyingState = true;
    for (const auto& preset : FactoryPresets::presets)
    {
        // A name matching no factory preset changes no values, yet the record below still takes
        // that name.
        if (name == preset.name)
        {
            // Parameters the preset does not list keep their current values.
            for (const auto& [id, value] : preset.values)
                setParamValue (id, value);
            break;
        }
    }
    fullState.isApplyingState = false;

    fullState.setCurrentPresetInfo (name, false, false);
    history.commitIfNeeded();
}

bool PresetOperations::saveUserPreset (const juce::String& name)
{
    // Only the shown slot's state is saved, never the other A/B slot; the record changes only on
    // success.
    const bool ok = presetManager.savePreset (name, fullState.createShown());
    if (ok)
        fullState.setCurrentPresetInfo (name, true, false);
    return ok;
}

bool PresetOperations::loadUserPreset (const juce::String& name)
{
    return loadPresetFile (presetManager.getPresetFile (name), name);
}

bool PresetOperations::loadPresetFile (const juce::File& file, const juce::String& name)
{
    auto tree = PresetManager::readPresetFile (file);
    // An unreadable file returns before any undo step is begun.
    if (! tree.isValid())
        return false;

    // A preset never changes the input and output gains, nor the limiter (the
    // output stage belongs to the session, as factory presets leave it). They
    // are written into the tree before it is applied, so that no audio block
    // ever runs with the gains stored in the file (a preset saved at +48 dB
    // would be a burst), and a preset from before the limiter leaves it alone.
    for (auto* id : { ParamIDs::inputGain, ParamIDs::outputGain, ParamIDs::limiterOn, ParamIDs::limiterCeiling })
    {
        const float current = apvts.getRawParameterValue (id)->load();
        // Every direct child whose id matches is overwritten; if the file has no node for it, the
        // restore below keeps the current value anyway.
        for (auto node : tree)
            if (node.getProperty ("id").toString() == id)
                node.setProperty ("value", current, nullptr);
    }

    history.begin ("Load User Preset");

    const bool previous = fullState.isApplyingState.exchange (true);
    // false: the file's preset record and A/B slots are ignored, its values go to the shown slot,
    // and a parameter missing from the file keeps its value.
    fullState.restore (tree, false);
    fullState.isApplyingState = previous;

    fullState.setCurrentPresetInfo (name, true, false);
    history.commitIfNeeded();
    return true;
}

bool PresetOperations::deleteUserPreset (const juce::String& name)
{
    const auto file = presetManager.getPresetFile (name);
    // A missing file gives false without trying to delete.
    const bool ok = file.existsAsFile() && file.deleteFile();

    // Only a user preset of that name resets the record; a factory preset with the same name is
    // left alone.
    if (ok && fullState.isCurrentPresetUser() && fullState.getCurrentPresetName() == name)
        fullState.setCurrentPresetInfo ("Presets", false, false);

    return ok;
}

bool PresetOperations::renameUserPreset (const juce::String& oldName, const juce::String& newName)
{
    const auto source = presetManager.getPresetFile (oldName);
    const auto target = presetManager.getPresetFile (newName);

    bool ok = false;
    // A blank or whitespace-only new name, or an existing target, refuses the rename so no file is
    // overwritten.
    if (source.existsAsFile() && newName.trim().isNotEmpty() && ! target.existsAsFile())
        ok = source.moveFileTo (target);

    // The renamed preset is recorded as unmodified.
    if (ok && fullState.getCurrentPresetName() == oldName && fullState.isCurrentPresetUser())
        fullState.setCurrentPresetInfo (newName, true, false);

    return ok;
}

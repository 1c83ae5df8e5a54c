// Full state, host chunk, undo and redo, factory and user presets.
#include "PluginProcessor.h"

#include "parameters/FactoryPresets.h"
#include "FullStateUndoAction.h"
#include "parameters/ParameterIDs.h"
#include "XmlLimits.h"

namespace StateKeys
{
// These properties sit on the root of the parameter tree beside its PARAM children.
// restoreFullState reads them back with defaults when they are missing.
static const juce::Identifier presetName { "uiCurrentPresetName" };
static const juce::Identifier presetIsUser { "uiCurrentPresetIsUser" };
static const juce::Identifier presetModified { "uiCurrentPresetModified" };
static const juce::Identifier windowWidth { "uiSavedWindowWidth" };
static const juce::Identifier windowHeight { "uiSavedWindowHeight" };
static const juce::Identifier windowSizeSet { "uiSavedWindowSizeSet" };
} // namespace StateKeys

//==============================================================================
juce::ValueTree OndrelAudioProcessor::createFullState()
{
    // The preset name and the user flag are read together under presetInfoLock so that they match.
    // The modified flag and the window size are atomics read outside the lock.
    auto state = apvts.copyState();

    {
        const juce::ScopedLock sl (presetInfoLock);
        state.setProperty (StateKeys::presetName, currentPresetName, nullptr);
        state.setProperty (StateKeys::presetIsUser, currentPresetIsUser, nullptr);
    }

    state.setProperty (StateKeys::presetModified, currentPresetModified.load(), nullptr);
    state.setProperty (StateKeys::windowWidth, (double) savedWindowWidth.load(), nullptr);
    state.setProperty (StateKeys::windowHeight, (double) savedWindowHeight.load(), nullptr);
    state.setProperty (StateKeys::windowSizeSet, savedWindowSizeSet.load(), nullptr);
    return state;
}

void OndrelAudioProcessor::restoreFullState (const juce::ValueTree& state, bool restorePresetInfo)
{
    // An invalid tree is ignored entirely and changes nothing.
    if (! state.isValid())
        return;

    // No block may run on a half-applied state.
    const juce::ScopedLock audioLock (getCallbackLock());

    // A missing name gives "Presets" and missing flags give false. A missing width or height keeps
    // the current saved value.
    const auto name = state.getProperty (StateKeys::presetName, "Presets").toString();
    const bool isUser = state.getProperty (StateKeys::presetIsUser, false);
    const bool modified = state.getProperty (StateKeys::presetModified, false);
    const bool sizeSet = state.getProperty (StateKeys::windowSizeSet, false);
    const double w = state.getProperty (StateKeys::windowWidth, (double) savedWindowWidth.load());
    const double h = state.getProperty (StateKeys::windowHeight, (double) savedWindowHeight.load());

    // A parameter the tree does not mention keeps its current value (the
    // framework would otherwise reset it to its default).
    auto copy = state.createCopy();
    // For example, if the tree lacks one ID, a PARAM node holding that parameter's current raw
    // value is appended, so replaceState leaves that parameter where it is.
    for (auto* id : ParamIDs::all)
    {
        if (! copy.getChildWithProperty ("id", juce::String (id)).isValid())
        {
            juce::ValueTree node ("PARAM");
            node.setProperty ("id", juce::String (id), nullptr);
            node.setProperty ("value", apvts.getRawParameterValue (id)->load(), nullptr);
            copy.appendChild (node, nullptr);
        }
    }

    // The flag is true during replaceState, so parameterChanged does not mark the preset modified.
    // Restoring the previous value keeps the true of a caller that had already set it.
    const bool previous = isApplyingState.exchange (true);
    apvts.replaceState (copy);
    isApplyingState = previous;

    // Preset info is restored only on request. loadPresetFile passes false and sets its own info
    // afterwards.
    if (restorePresetInfo)
        setCurrentPresetInfo (name, isUser, modified);

    // When the tree says no size was set, only the flag is cleared and the saved width and height
    // keep their values.
    if (sizeSet)
    {
        savedWindowWidth = (float) w;
        savedWindowHeight = (float) h;
        savedWindowSizeSet = true;
    }
    else
    {
        savedWindowSizeSet = false;
    }

    // These updates run while the callback lock is still held, so no block sees the new parameters
    // before them.
    resetLastAppliedValues();
    updateFiltersIfNeeded();
    updateCompressorIfNeeded();
    updateReverbIfNeeded();
}

void OndrelAudioProcessor::setCurrentPresetInfo (const juce::String& name, bool isUser, bool isModified)
{
    {
        const juce::ScopedLock sl (presetInfoLock);
        // An empty name is stored as "Presets". The modified flag is atomic and is set outside the
        // lock.
        currentPresetName = name.isEmpty() ? juce::String ("Presets") : name;
        currentPresetIsUser = isUser;
    }
    currentPresetModified = isModified;
}

void OndrelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // If no XML can be made, destData is left untouched.
    if (auto xml = createFullState().createXml())
        copyXmlToBinary (*xml, destData);
}

void OndrelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The framework's chunk layout, read with a guard against nesting that
    // would exhaust the stack and against the reader stepping past the end.
    auto xml = XmlLimits::parseChunk (data, sizeInBytes);
    // A chunk that does not parse leaves the current state as it is.
    if (xml == nullptr)
        return;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    restoreFullState (tree, true);

    // After a chunk is restored, the pending snapshot is dropped, any open transaction is closed
    // and the undo history is emptied.
    pendingUndoState = {};
    undoTransactionOpen = false;
    undoManager.clearUndoHistory();
}

//==============================================================================
void OndrelAudioProcessor::beginUndoTransaction (const juce::String& name)
{
    // Nothing happens during undo or redo or while a transaction is open, so a nested begin keeps
    // the first snapshot.
    if (isUndoRedoInProgress || undoTransactionOpen)
        return;

    undoManager.beginNewTransaction (name);
    pendingUndoState = createFullState().createCopy();
    undoTransactionOpen = true;
}

void OndrelAudioProcessor::commitUndoTransactionIfNeeded()
{
    if (! undoTransactionOpen)
        return;

    // before is copied and the pending state cleared ahead of any return, so the transaction
    // closes even when nothing is recorded.
    const auto before = pendingUndoState.createCopy();
    pendingUndoState = {};
    undoTransactionOpen = false;

    if (! before.isValid())
        return;

    const auto after = createFullState().createCopy();
    // A state that is the same tree or equivalent in content records no step.
    if (before == after || before.isEquivalentTo (after))
        return;

    // The before and after pair goes to the undo manager as a single step.
    undoManager.perform (new FullStateUndoAction (*this, before, after));
}

bool OndrelAudioProcessor::canUndo() const { return undoManager.canUndo(); }
bool OndrelAudioProcessor::canRedo() const { return undoManager.canRedo(); }

void OndrelAudioProcessor::performUndo() { stepHistory (false); }
void OndrelAudioProcessor::performRedo() { stepHistory (true); }

void OndrelAudioProcessor::stepHistory (bool redo)
{
    // Returns when there is nothing to step or a step is already running. The exchange sets the
    // in-progress flag in the same call that tests it.
    if (! (redo ? canRedo() : canUndo()) || isUndoRedoInProgress.exchange (true))
        return;

    // An open step is abandoned, not recorded.
    pendingUndoState = {};
    // An open transaction is closed without being recorded.
    undoTransactionOpen = false;

    // Here the flag is set to true and then to false outright, rather than restored to its earlier
    // value.
    isApplyingState = true;
    if (redo)
        undoManager.redo();
    else
        undoManager.undo();
    isApplyingState = false;

    isUndoRedoInProgress = false;
}

void OndrelAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // Switching the whole plug-in off and on is not an edit of the preset.
    if (parameterID == ParamIDs::mainBypass || isApplyingState)
        return;

    // Any other change made outside an applied state marks the preset modified.
    currentPresetModified = true;
}

//==============================================================================
void OndrelAudioProcessor::setParamValue (const juce::String& parameterID, float realValue)
{
    // An unknown ID is ignored. The real value is converted to the 0 to 1 range and the host is
    // notified.
    if (auto* p = apvts.getParameter (parameterID))
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
}

juce::StringArray OndrelAudioProcessor::getFactoryPresetNames() const
{
    juce::StringArray names;
    // Names are returned in the order of the factory table.
    for (const auto& p : FactoryPresets::presets)
        names.add (p.name);
    return names;
}

void OndrelAudioProcessor::applyFactoryPreset (const juce::String& name)
{
    beginUndoTransaction ("Factory Preset");

    // Values are set with the flag true, so the preset is not marked modified. An unknown name
    // changes no parameter but still takes the preset info and commits.
    isApplyingState = true;
    for (const auto& preset : FactoryPresets::presets)
    {
        if (name == preset.name)
        {
            for (const auto& [id, value] : preset.values)
                setParamValue (id, value);
            break;
        }
    }
    isApplyingState = false;

    // The info is set before the commit, so the after state holds the new name.
    setCurrentPresetInfo (name, false, false);
    commitUndoTransactionIfNeeded();
}

//==============================================================================
juce::StringArray OndrelAudioProcessor::getUserPresetNames() const
{
    return presetManager.getUserPresetNames();
}

bool OndrelAudioProcessor::saveUserPreset (const juce::String& name)
{
    // The info changes only when the file was written, and the name is kept as typed rather than
    // sanitised.
    const bool ok = presetManager.savePreset (name, createFullState());
    if (ok)
        setCurrentPresetInfo (name, true, false);
    return ok;
}

bool OndrelAudioProcessor::loadUserPreset (const juce::String& name)
{
    return loadPresetFile (presetManager.getPresetFile (name), name);
}

bool OndrelAudioProcessor::loadPresetFile (const juce::File& file, const juce::String& name)
{
    auto tree = PresetManager::readPresetFile (file);
    if (! tree.isValid())
        return false;

    // A preset never changes the input and output gains. They are written into
    // the tree before it is applied, so that no audio block ever runs with the
    // gains stored in the file (a preset saved at +48 dB would be a burst).
    for (auto* id : { ParamIDs::inputGain, ParamIDs::outputGain })
    {
        // For example, with the current input gain at 0 dB, a file holding +48 dB has its node set
        // to 0 before anything is applied. Only top-level children are searched.
        const float current = readFloat (apvts.getRawParameterValue (id));
        for (auto node : tree)
            if (node.getProperty ("id").toString() == id)
                node.setProperty ("value", current, nullptr);
    }

    // The transaction begins after the read and the gain fix, so a failed read opens no undo step.
    beginUndoTransaction ("Load User Preset");

    const bool previous = isApplyingState.exchange (true);
    restoreFullState (tree, false);
    isApplyingState = previous;

    // Once the file has been read, the load always returns true.
    setCurrentPresetInfo (name, true, false);
    commitUndoTransactionIfNeeded();
    return true;
}

bool OndrelAudioProcessor::deleteUserPreset (const juce::String& name)
{
    const auto file = presetManager.getPresetFile (name);
    // A preset whose file does not exist returns false.
    const bool ok = file.existsAsFile() && file.deleteFile();

    // When the deleted preset is the current user preset, the info falls back to "Presets", not
    // user and not modified. Names are compared as typed.
    if (ok && isCurrentPresetUser() && getCurrentPresetName() == name)
        setCurrentPresetInfo ("Presets", false, false);

    return ok;
}

bool OndrelAudioProcessor::renameUserPreset (const juce::String& oldName, const juce::String& newName)
{
    const auto source = presetManager.getPresetFile (oldName);
    const auto target = presetManager.getPresetFile (newName);

    bool ok = false;
    // An empty new name or an existing target is refused. For example, "Mix" to "Mix!" fails,
    // because both map to Mix.xml.
    if (source.existsAsFile() && newName.trim().isNotEmpty() && ! target.existsAsFile())
        ok = source.moveFileTo (target);

    // The current preset info follows a successful rename of the current user preset.
    if (ok && getCurrentPresetName() == oldName && isCurrentPresetUser())
        setCurrentPresetInfo (newName, true, false);

    return ok;
}

juce::String OndrelAudioProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock sl (presetInfoLock);
    return currentPresetName;
}

bool OndrelAudioProcessor::isCurrentPresetUser() const
{
    const juce::ScopedLock sl (presetInfoLock);
    return currentPresetIsUser;
}

juce::String OndrelAudioProcessor::getCurrentPresetDisplayName() const
{
    // The modified flag is read before the lock. The result is, for example, "Warm *" when
    // modified and "Presets" when no name is set.
    const bool modified = currentPresetModified.load();
    juce::String name;
    {
        const juce::ScopedLock sl (presetInfoLock);
        name = currentPresetName;
    }
    if (name.isEmpty())
        name = "Presets";
    return modified ? name + " *" : name;
}

#include "FullState.h"

#include "../XmlLimits.h"
#include "SettingsSlots.h"
#include "StateKeys.h"
#include "../parameters/ParameterTable.h"

#include <vector>

namespace
{
namespace Keys = StateKeys;

// One parameter a restore changes: what to write under the lock and what to
// tell the listeners after it.
struct Change
{
    juce::RangedAudioParameter* parameter;
    std::atomic<float>* raw;
    float normalised;
    bool changed = false; // a value that snaps back to the current one is no change
};
} // namespace

FullState::FullState (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& state, std::function<void()> recompute)
    : processor (p), apvts (state), recomputeSettings (std::move (recompute))
{
}

juce::ValueTree FullState::create() const
{
    const auto shown = createShown();
    const juce::ScopedLock sl (slotLock);
    return otherSlot.isValid() ? SettingsSlots::withOther (shown, otherSlot, bShown.load()) : shown;
}

juce::ValueTree FullState::createShown() const
{
    auto state = apvts.copyState();

    {
        const juce::ScopedLock sl (presetInfoLock);
        state.setProperty (Keys::presetName, currentPresetName, nullptr);
        state.setProperty (Keys::presetIsUser, currentPresetIsUser, nullptr);
    }

    state.setProperty (Keys::presetModified, currentPresetModified.load(), nullptr);
    state.setProperty (Keys::windowWidth, (double) savedWindowWidth.load(), nullptr);
    state.setProperty (Keys::windowHeight, (double) savedWindowHeight.load(), nullptr);
    state.setProperty (Keys::windowSizeSet, savedWindowSizeSet.load(), nullptr);
    if (hqSaturation.load())
        state.setProperty (Keys::hqSaturation, true, nullptr);
    else
        state.removeProperty (Keys::hqSaturation, nullptr);
    return state;
}

void FullState::restore (const juce::ValueTree& state, bool restorePresetInfo)
{
    if (! state.isValid())
        return;

    const auto name = state.getProperty (Keys::presetName, "Presets").toString();
    const bool isUser = state.getProperty (Keys::presetIsUser, false);
    const bool modified = state.getProperty (Keys::presetModified, false);
    const bool sizeSet = state.getProperty (Keys::windowSizeSet, false);
    const double w = state.getProperty (Keys::windowWidth, (double) savedWindowWidth.load());
    const double h = state.getProperty (Keys::windowHeight, (double) savedWindowHeight.load());
    const bool hq = state.getProperty (Keys::hqSaturation, false);

    // Worked out before the lock: the value each parameter ends at, by the
    // framework's own rules for a replaced tree (a node without a value gives
    // the default, a value out of range is clamped and snapped to the step,
    // a parameter without a node keeps its value). One exception: a whole
    // state (a session, an undo step) saved before a parameter existed brings
    // that parameter to its default, so that an old session sounds as it did.
    // The other slot never enters the parameter tree: it is kept here.
    auto copy = SettingsSlots::withoutOther (state);
    std::vector<Change> changes;
    changes.reserve (ParameterTable::all.size());

    for (size_t i = 0; i < ParameterTable::all.size(); ++i)
    {
        const auto& info = ParameterTable::all[i];
        auto* parameter = apvts.getParameter (info.id);
        auto* raw = apvts.getRawParameterValue (info.id);
        const float current = raw->load();
        auto node = copy.getChildWithProperty (Keys::id, juce::String (info.id));

        if (! node.isValid())
        {
            const bool addedLater = (int) i >= ParamIDs::numFirstRelease;
            node = juce::ValueTree ("PARAM");
            node.setProperty (Keys::id, juce::String (info.id), nullptr);
            node.setProperty (Keys::value, current, nullptr);
            copy.appendChild (node, nullptr);
            if (restorePresetInfo && addedLater && current != info.defaultValue)
                changes.push_back ({ parameter, raw, parameter->convertTo0to1 (info.defaultValue), false });
            continue;
        }

        const float stored = node.getProperty (Keys::value, parameter->convertFrom0to1 (parameter->getDefaultValue()));
        if (stored == current)
            continue;

        changes.push_back ({ parameter, raw, parameter->convertTo0to1 (stored), false });
    }

    const bool previous = isApplyingState.exchange (true);

    {
        const juce::ScopedLock audioLock (processor.getCallbackLock());

        // The values the audio thread reads change here, without telling
        // anyone: a listener (the host's wrapper) must not be called with
        // the audio lock held.
        for (auto& c : changes)
        {
            const float before = c.raw->load();
            c.parameter->setValue (c.normalised);
            c.raw->store (c.parameter->convertFrom0to1 (c.parameter->getValue()));
            c.changed = c.raw->load() != before;
        }

        hqSaturation = hq;
        recomputeSettings();
    }

    // The tree carries the values as applied wherever they differ from what
    // it holds, as the framework would have written them back.
    for (auto& c : changes)
    {
        if (! c.changed)
            continue;
        auto node = copy.getChildWithProperty (Keys::id, c.parameter->paramID);
        const float applied = c.raw->load();
        if ((float) node.getProperty (Keys::value) != applied)
            node.setProperty (Keys::value, applied, nullptr);
    }

    if (restorePresetInfo)
    {
        // Completed from the shown values as applied.
        const bool has = SettingsSlots::hasOther (state);
        auto other = has ? SettingsSlots::otherOf (state, copy) : juce::ValueTree();
        const juce::ScopedLock sl (slotLock);
        otherSlot = other;
        bShown = has && SettingsSlots::isBShown (state);
    }

    apvts.replaceState (copy);

    for (auto& c : changes)
        if (c.changed)
            c.parameter->sendValueChangedMessageToListeners (c.parameter->getValue());

    isApplyingState = previous;

    if (restorePresetInfo)
        setCurrentPresetInfo (name, isUser, modified);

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
}

void FullState::switchSlots()
{
    restore (SettingsSlots::switched (create()), true);
}

void FullState::copyShownToOther()
{
    auto shown = SettingsSlots::settingsOf (createShown());
    const juce::ScopedLock sl (slotLock);
    otherSlot = shown;
}

void FullState::setCurrentPresetInfo (const juce::String& name, bool isUser, bool isModified)
{
    {
        const juce::ScopedLock sl (presetInfoLock);
        currentPresetName = name.isEmpty() ? juce::String ("Presets") : name;
        currentPresetIsUser = isUser;
    }
    currentPresetModified = isModified;
}

juce::String FullState::getCurrentPresetName() const
{
    const juce::ScopedLock sl (presetInfoLock);
    return currentPresetName;
}

bool FullState::isCurrentPresetUser() const
{
    const juce::ScopedLock sl (presetInfoLock);
    return currentPresetIsUser;
}

juce::String FullState::getCurrentPresetDisplayName() const
{
    const bool modified = currentPresetModified.load();
    auto name = getCurrentPresetName();
    if (name.isEmpty())
        name = "Presets";
    return modified ? name + " *" : name;
}

void FullState::parameterChanged (const juce::String& parameterID)
{
    if (! isApplyingState)
        markEdited (parameterID);
}

void FullState::markEdited (const juce::String& parameterID)
{
    // Switching the whole plug-in off and on is not an edit of the preset.
    if (parameterID != ParamIDs::mainBypass)
        currentPresetModified = true;
}

void FullState::writeChunk (juce::MemoryBlock& destData) const
{
    if (auto xml = create().createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

juce::ValueTree FullState::readChunk (const void* data, int sizeInBytes)
{
    // The framework's chunk layout, read with a guard against nesting that
    // would exhaust the stack and against the reader stepping past the end.
    auto xml = XmlLimits::parseChunk (data, sizeInBytes);
    if (xml == nullptr)
        return {};

    return juce::ValueTree::fromXml (*xml);
}

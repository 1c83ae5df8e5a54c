/*
 * Converts between a whole-state tree and its A/B slot parts. settingsOf turns a state into a
 * normalised slot tree, and otherOf reads the stored other slot, filling its gaps from the shown
 * settings. withoutOther and withOther strip and attach the other slot with the shown-slot letter,
 * and switched combines all of these to swap the slots. Each tree-returning function builds a new
 * tree and leaves its arguments untouched.
 */
#include "SettingsSlots.h"

#include "StateKeys.h"
#include "../parameters/ParameterTable.h"

namespace SettingsSlots
{
namespace
{
namespace Keys = StateKeys;

// The slot properties in their own types: a tree read from XML holds strings.
void copySlotProperties (const juce::ValueTree& from, juce::ValueTree& to)
{
    // A missing name becomes "Presets", the same default FullState uses.
    to.setProperty (Keys::presetName, from.getProperty (Keys::presetName, "Presets").toString(), nullptr);
    // The casts store real bools, so two slots compare equal whether their source held strings or
    // bools.
    to.setProperty (Keys::presetIsUser, (bool) from.getProperty (Keys::presetIsUser, false), nullptr);
    to.setProperty (Keys::presetModified, (bool) from.getProperty (Keys::presetModified, false), nullptr);

    // Written only while on, as a state writes it.
    if ((bool) from.getProperty (Keys::hqSaturation, false))
        to.setProperty (Keys::hqSaturation, true, nullptr);
    else
        to.removeProperty (Keys::hqSaturation, nullptr);
}

// A parameter's node as a slot holds it: its ID and, if the tree had one,
// its value as a number. Invalid when the tree has no node for it.
juce::ValueTree parameterNode (const juce::ValueTree& tree, const ParameterInfo& info)
{
    // Matched by id among the direct children, whatever their type.
    const auto node = tree.getChildWithProperty (Keys::id, juce::String (info.id));
    if (! node.isValid())
        return {};

    juce::ValueTree p (Keys::parameter);
    p.setProperty (Keys::id, juce::String (info.id), nullptr);
    // A node without a value stays without one, so a later restore gives that parameter its
    // default.
    if (node.hasProperty (Keys::value))
        p.setProperty (Keys::value, (float) node.getProperty (Keys::value), nullptr);
    return p;
}
} // namespace

juce::ValueTree settingsOf (const juce::ValueTree& state)
{
    juce::ValueTree slot (Keys::otherSlot);
    copySlotProperties (state, slot);

    // Table order makes slots with the same settings list their nodes identically; parameters the
    // state lacks are left out, not defaulted.
    for (const auto& info : ParameterTable::all)
        if (auto node = parameterNode (state, info); node.isValid())
            slot.appendChild (node, nullptr);

    return slot;
}

juce::ValueTree otherOf (const juce::ValueTree& state, const juce::ValueTree& shown)
{
    const auto stored = state.getChildWithName (Keys::otherSlot);
    // No stored slot means B equals A.
    if (! stored.isValid())
        return settingsOf (shown);

    juce::ValueTree slot (Keys::otherSlot);
    copySlotProperties (stored, slot);

    // Per parameter the stored value wins; a parameter the stored slot lacks (added later) takes
    // the shown one.
    for (const auto& info : ParameterTable::all)
    {
        auto node = parameterNode (stored, info);
        if (! node.isValid())
            node = parameterNode (shown, info);
        if (node.isValid())
            slot.appendChild (node, nullptr);
    }

    return slot;
}

bool hasOther (const juce::ValueTree& state)
{
    return state.getChildWithName (Keys::otherSlot).isValid();
}

bool isBShown (const juce::ValueTree& state)
{
    // Any value other than "B", including none, means A.
    return state.getProperty (Keys::shownSlot).toString() == "B";
}

juce::ValueTree withoutOther (const juce::ValueTree& state)
{
    auto copy = state.createCopy();
    copy.removeProperty (Keys::shownSlot, nullptr);

    // Counting down keeps the indices not yet visited valid after a removal.
    for (int i = copy.getNumChildren(); --i >= 0;)
        if (copy.getChild (i).hasType (Keys::otherSlot))
            copy.removeChild (i, nullptr);

    return copy;
}

juce::ValueTree withOther (const juce::ValueTree& state, const juce::ValueTree& other, bool bShown)
{
    // Stripping first means repeated calls never leave two other-slot children.
    auto copy = withoutOther (state);
    copy.setProperty (Keys::shownSlot, bShown ? "B" : "A", nullptr);
    copy.appendChild (other.createCopy(), nullptr);
    return copy;
}

juce::ValueTree switched (const juce::ValueTree& state)
{
    const auto shown = settingsOf (state);
    // Without a stored slot this gives the shown settings, so the switch flips only the letter.
    const auto other = otherOf (state, state);
    auto result = withoutOther (state);

    // The other slot's name, flags and HQ setting replace the root's; the window size stays.
    copySlotProperties (other, result);

    for (const auto& source : other)
    {
        auto node = result.getChildWithProperty (Keys::id, source.getProperty (Keys::id));
        if (! node.isValid())
        {
            result.appendChild (source.createCopy(), nullptr);
            continue;
        }

        // A value the other slot lacks is removed, so the restore gives the default rather than
        // the old shown value.
        if (source.hasProperty (Keys::value))
            node.setProperty (Keys::value, source.getProperty (Keys::value), nullptr);
        else
            node.removeProperty (Keys::value, nullptr);
    }

    return withOther (result, shown, ! isBShown (state));
}
} // namespace SettingsSlots

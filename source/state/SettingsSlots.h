#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The A/B slots' part of the whole-state tree. A slot holds everything that
// makes the sound and names it: every host parameter, the "HQ saturation"
// setting and the current-preset record. The window size belongs to the
// instance, not to a slot.
//
// The shown slot's settings stay where a state has always kept them (the
// root's properties and its PARAM children), so a reader that knows nothing
// of slots reads the shown slot. The other slot is one extra child element
// (StateKeys::otherSlot), and which slot is shown one extra root property
// (StateKeys::shownSlot, "A" or "B"). Until B is first used (shown or copied
// to) it is A itself and both are left out, so the state of anyone who never
// uses A/B is written exactly as before; a state from before the slots reads
// the same way.
namespace SettingsSlots
{
// The slot's part of a state: its slot properties and the PARAM node of
// every parameter it has, with values as numbers and flags as bools whatever
// form the tree held them in, so that two slots compare by what they hold.
juce::ValueTree settingsOf (const juce::ValueTree& state);

// The other slot a whole state carries, completed from the settings of
// `shown` where it lacks a parameter (a slot saved before that parameter
// existed); the settings of `shown` when the state carries none (B equal to
// A).
juce::ValueTree otherOf (const juce::ValueTree& state, const juce::ValueTree& shown);

bool hasOther (const juce::ValueTree& state);
bool isBShown (const juce::ValueTree& state);

// The state without the other slot and the shown-slot property.
juce::ValueTree withoutOther (const juce::ValueTree& state);

// The state with its other slot and shown slot set.
juce::ValueTree withOther (const juce::ValueTree& state, const juce::ValueTree& other, bool bShown);

// What showing the other slot makes of a whole state: the other slot's
// settings (the shown ones, if it has none yet) in the shown place, the shown
// ones as the other slot, the other letter shown; everything else (the
// window size) as it was.
juce::ValueTree switched (const juce::ValueTree& state);
} // namespace SettingsSlots

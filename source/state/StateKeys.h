#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The names in the whole-state tree, as chunks, undo steps and preset files
// hold them.
namespace StateKeys
{
inline const juce::Identifier presetName { "uiCurrentPresetName" };
inline const juce::Identifier presetIsUser { "uiCurrentPresetIsUser" };
inline const juce::Identifier presetModified { "uiCurrentPresetModified" };
inline const juce::Identifier windowWidth { "uiSavedWindowWidth" };
inline const juce::Identifier windowHeight { "uiSavedWindowHeight" };
inline const juce::Identifier windowSizeSet { "uiSavedWindowSizeSet" };
inline const juce::Identifier hqSaturation { "hqSaturation" };
inline const juce::Identifier shownSlot { "uiShownSlot" };
inline const juce::Identifier otherSlot { "OTHERSLOT" };
inline const juce::Identifier parameter { "PARAM" };
inline const juce::Identifier id { "id" };
inline const juce::Identifier value { "value" };
} // namespace StateKeys

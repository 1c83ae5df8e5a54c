#pragma once

#include <juce_core/juce_core.h>

// What the editor's menu bar needs from the processor: presets, undo, the A/B
// slots and the settings menu's "HQ saturation", without depending on the
// processor class. Every call comes from the message thread; the
// implementation does its own locking.
class PresettableProcessor
{
public:
    virtual ~PresettableProcessor() = default;

    virtual juce::StringArray getFactoryPresetNames() const = 0;
    virtual juce::StringArray getUserPresetNames() const = 0;
    virtual void applyFactoryPreset (const juce::String& name) = 0;
    virtual bool saveUserPreset (const juce::String& name) = 0;
    virtual bool loadUserPreset (const juce::String& name) = 0;
    virtual bool deleteUserPreset (const juce::String& name) = 0;
    virtual bool renameUserPreset (const juce::String& oldName, const juce::String& newName) = 0;
    virtual juce::String getCurrentPresetName() const = 0;
    virtual juce::String getCurrentPresetDisplayName() const = 0;
    virtual bool isCurrentPresetUser() const = 0;
    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    virtual void performUndo() = 0;
    virtual void performRedo() = 0;
    // "HQ saturation": part of the state, not a host parameter. Setting it is
    // one undo step and marks the current preset as modified.
    virtual bool isHqSaturationOn() const = 0;
    virtual void setHqSaturation (bool on) = 0;
    // A/B: two complete settings slots, one shown. Switching shows the other
    // slot; copying makes the other slot equal to the shown one. Each is one
    // undo step.
    virtual bool isSlotBShown() const = 0;
    virtual void switchSlot() = 0;
    virtual void copyShownSlotToOther() = 0;
};

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// The whole state of one instance as one tree: every parameter, the current
// preset record and the editor's saved window size. It is the host chunk, the
// undo snapshot and the user preset file alike.
class FullState
{
public:
    // recomputeSettings runs with the audio callback lock held, right after
    // new values are in place, so that no block runs on stale settings.
    FullState (juce::AudioProcessor&, juce::AudioProcessorValueTreeState&, std::function<void()> recomputeSettings);

    // A deep copy: changing it changes nothing here. It carries both A/B
    // slots (SettingsSlots says how).
    juce::ValueTree create() const;
    // The shown slot's state alone, as a preset file keeps it.
    juce::ValueTree createShown() const;

    // Applies a tree. No audio block runs on a half-applied state: the values
    // change together under the audio callback lock. Everything else (the
    // filled-in copy, the host and editor notifications) happens outside it,
    // so that a host which serialises its own calls cannot deadlock on it.
    // restorePresetInfo: the tree is a whole state of the instance (a chunk,
    // an undo step), whose preset record and A/B slots are taken over;
    // otherwise (a preset file) both stay as they are, and the tree's values
    // go to the shown slot.
    void restore (const juce::ValueTree&, bool restorePresetInfo);

    // A/B: the other slot's settings applied as a restore applies a state
    // (the switches crossfade, the gains glide), the shown ones kept as the
    // other slot.
    void switchSlots();
    // The shown slot's settings become the other slot's too.
    void copyShownToOther();
    bool isBShown() const noexcept { return bShown.load(); }

    void setCurrentPresetInfo (const juce::String& name, bool isUser, bool isModified);
    juce::String getCurrentPresetName() const;
    bool isCurrentPresetUser() const;
    // The name with " *" when modified.
    juce::String getCurrentPresetDisplayName() const;

    // A parameter moved: the preset is modified, unless a state is being
    // applied or it was the main switch.
    void parameterChanged (const juce::String& parameterID);
    // The same for a change known to be an edit (a host's control port),
    // whatever is being applied on another thread meanwhile.
    void markEdited (const juce::String& parameterID);

    // The framework's XML-in-binary chunk.
    void writeChunk (juce::MemoryBlock&) const;
    // The tree in a chunk, or an invalid tree for anything damaged.
    static juce::ValueTree readChunk (const void* data, int sizeInBytes);

    std::atomic<float> savedWindowWidth { 1200.0f };
    std::atomic<float> savedWindowHeight { 600.0f };
    std::atomic<bool> savedWindowSizeSet { false };
    std::atomic<bool> currentPresetModified { false };
    std::atomic<bool> isApplyingState { false };
    // The "HQ saturation" setting. Written to the tree only while on, so that
    // a state with it off is the same as one from before it existed.
    std::atomic<bool> hqSaturation { false };

private:
    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& apvts;
    std::function<void()> recomputeSettings;

    juce::String currentPresetName { "Presets" };
    bool currentPresetIsUser = false;
    juce::CriticalSection presetInfoLock;

    // The slot not shown (a tree of SettingsSlots::settingsOf's form), or
    // none while B has never been used, and which slot is shown.
    juce::ValueTree otherSlot;
    std::atomic<bool> bShown { false };
    juce::CriticalSection slotLock;

    JUCE_DECLARE_NON_COPYABLE (FullState)
};

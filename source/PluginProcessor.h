#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

#include "PresetManager.h"
#include "PresettableProcessor.h"
#include "assist/VoiceCapture.h"
#include "dsp/CharacterSection.h"
#include "dsp/CompressionSection.h"
#include "dsp/CrossfadeSwitch.h"
#include "dsp/SpaceSection.h"
#include "dsp/ToneSection.h"
#include "parameters/ParameterValues.h"
#include "state/FullState.h"
#include "state/PresetOperations.h"
#include "state/UndoHistory.h"

// The channel strip the host creates: its life cycle, the order of the chain
// (input gain, Tone, Compression, Character, Space, makeup, output gain,
// each section behind its crossfaded switch and the whole behind the main
// one), the gain stages and the meters. The sections, the state and the undo
// history live in their own classes; the members named here are the entry
// points the rest of the plug-in and the host call.
class OndrelAudioProcessor : public juce::AudioProcessor,
                             public PresettableProcessor,
                             public juce::AudioProcessorValueTreeState::Listener
{
public:
    OndrelAudioProcessor();
    ~OndrelAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    const juce::String getName() const override { return JucePlugin_Name; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    // The host's own bypass (the wrapper's bypass parameter, not mainBypass):
    // a 15 ms crossfade to the dry signal with the chain still running.
    using AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override { return 1.5; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Full state: parameters, current-preset record and saved window size.
    juce::ValueTree createFullState() { return fullState.create(); }
    void restoreFullState (const juce::ValueTree& state, bool restorePresetInfo) { fullState.restore (state, restorePresetInfo); }
    void setCurrentPresetInfo (const juce::String& name, bool isUser, bool isModified) { fullState.setCurrentPresetInfo (name, isUser, isModified); }

    // Undo: one step per gesture, each a pair of whole states.
    void beginUndoTransaction (const juce::String& name) { undoHistory.begin (name); }
    void commitUndoTransactionIfNeeded() { undoHistory.commitIfNeeded(); }

    void setParamValue (const juce::String& parameterID, float realValue) { presets.setParamValue (parameterID, realValue); }

    //==============================================================================
    // PresettableProcessor
    juce::StringArray getFactoryPresetNames() const override { return PresetOperations::getFactoryPresetNames(); }
    juce::StringArray getUserPresetNames() const override { return presetManager.getUserPresetNames(); }
    void applyFactoryPreset (const juce::String& name) override { presets.applyFactoryPreset (name); }
    bool saveUserPreset (const juce::String& name) override { return presets.saveUserPreset (name); }
    bool loadUserPreset (const juce::String& name) override { return presets.loadUserPreset (name); }
    bool deleteUserPreset (const juce::String& name) override { return presets.deleteUserPreset (name); }
    bool renameUserPreset (const juce::String& oldName, const juce::String& newName) override { return presets.renameUserPreset (oldName, newName); }
    juce::String getCurrentPresetName() const override { return fullState.getCurrentPresetName(); }
    juce::String getCurrentPresetDisplayName() const override { return fullState.getCurrentPresetDisplayName(); }
    bool isCurrentPresetUser() const override { return fullState.isCurrentPresetUser(); }
    bool canUndo() const override { return undoHistory.canUndo(); }
    bool canRedo() const override { return undoHistory.canRedo(); }
    void performUndo() override { stepHistory (false); }
    void performRedo() override { stepHistory (true); }
    bool isHqSaturationOn() const override { return fullState.hqSaturation.load(); }
    void setHqSaturation (bool on) override;

    // Loads any preset file with the rules of a user preset (used by the
    // renderer's --preset-file and by loadUserPreset).
    bool loadPresetFile (const juce::File& file, const juce::String& name) { return presets.loadPresetFile (file, name); }

    void parameterChanged (const juce::String& parameterID, float) override { fullState.parameterChanged (parameterID); }

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;

    // Smoothed peak levels for the editor's meters (linear, 1 = full scale).
    std::atomic<float> inputLevelLeft { 0.0f }, inputLevelRight { 0.0f };
    std::atomic<float> outputLevelLeft { 0.0f }, outputLevelRight { 0.0f };

    // How much the compressor and the de-esser take off, in dB: 0 when
    // nothing, never negative (the LV2 client's `gainReduction` and
    // `deEssReduction` output ports, the editor's reduction meters and the
    // renderer read them). Each block gives the largest reduction the stage
    // computed in it (the compressor's over both its unlinked channels), as
    // much of it as the section's and the main switch's crossfades let
    // through, and 0 once either is fully bypassed. Smoothed per block like
    // the level meters, 55 % of the way up to a larger value and 8 % down
    // otherwise, but never below the block's own value. One writer (the
    // audio thread), any number of readers.
    std::atomic<float> gainReduction { 0.0f }, deEssReduction { 0.0f };

    PresetManager presetManager;

    // The editor's "Assist" listens to the input through this.
    VoiceCapture voiceCapture;

private:
    FullState fullState;

public:
    // The editor's saved window size (read and written by the editor), and
    // the flag that keeps a state being applied from marking the preset as
    // modified; both belong to the full state.
    std::atomic<float>& savedWindowWidth { fullState.savedWindowWidth };
    std::atomic<float>& savedWindowHeight { fullState.savedWindowHeight };
    std::atomic<bool>& savedWindowSizeSet { fullState.savedWindowSizeSet };
    std::atomic<bool>& isApplyingState { fullState.isApplyingState };

    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }
    int getPreparedNumChannels() const noexcept { return preparedNumChannels; }
    int getWidthDelayLength() const noexcept { return space.getWidthDelayLength(); }
    int getCrossfadeRampSteps() const noexcept { return crossfadeSteps; }
    int getGainRampSteps() const noexcept { return gainRampSteps; }
    int getWidthRampSteps() const noexcept { return space.getWidthRampSteps(); }

private:
    void processHostBlock (juce::AudioBuffer<float>& buffer, bool hostBypassed);
    void processChunk (juce::AudioBuffer<float>& buffer);
    void stepHistory (bool redo);

    // What each section is set to now, read from the parameters.
    ToneSection::Settings toneSettings() const noexcept;
    CompressionSection::Settings compressionSettings() const noexcept;
    CharacterSection::Settings characterSettings() const noexcept;
    SpaceSection::Settings spaceSettings() const noexcept;
    float makeupTarget() const noexcept;

    void updateFiltersIfNeeded();
    void updateCompressorIfNeeded();
    void updateReverbIfNeeded();
    void resetLastAppliedValues();
    // Every setting from the current values, as after a prepare.
    void recomputeAllSettings();

    void toneSectionProcessor (juce::AudioBuffer<float>& buffer) { tone.process (buffer); }
    void compressionSectionProcessor (juce::AudioBuffer<float>& buffer) { compression.process (buffer); }
    void characterSectionProcessor (juce::AudioBuffer<float>& buffer) { character.process (buffer); }
    void spaceSectionProcessor (juce::AudioBuffer<float>& buffer) { space.process (buffer); }

    void resetAllProcessingDSP();
    void resetToneDSP() { tone.reset(); }
    void resetCompressionDSP() { compression.reset(); }
    void resetCharacterDSP() { character.reset(); }
    void resetSpaceDSP();

    void updateMeters (const juce::AudioBuffer<float>& buffer, std::atomic<float>& left, std::atomic<float>& right);
    // The two reductions of a block that ran the chain (mainShare: how much
    // of the processed signal the main switch lets through).
    void updateReductionMeters (float mainShare);
    void clearMeters() noexcept;
    bool clearIfNotFinite (juce::AudioBuffer<float>& buffer);

    //==============================================================================
    const ParameterValues params { apvts };

    double currentSampleRate = 44100.0;

    juce::dsp::Gain<float> inputGainStage, outputGainStage;

    ToneSection tone;
    CompressionSection compression;
    CharacterSection character;
    SpaceSection space;

    juce::AudioBuffer<float> sectionScratchBuffer, dryBuffer, hostBypassScratch;
    int preparedBlockSize = 0;
    int preparedNumChannels = 0;
    int crossfadeSteps = 0, gainRampSteps = 0;

    CrossfadeSwitch mainMix;
    // The host's bypass around everything; where it stood survives a prepare.
    CrossfadeSwitch hostBypassMix;
    bool hostBypassed = false;
    juce::LinearSmoothedValue<float> makeupGain;

    //==============================================================================
    UndoHistory undoHistory;
    PresetOperations presets { apvts, fullState, undoHistory, presetManager };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndrelAudioProcessor)
};

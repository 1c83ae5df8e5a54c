#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

#include "PresetManager.h"
#include "PresettableProcessor.h"
#include "dsp/SignalChain.h"
#include "parameters/ParameterValues.h"
#include "state/FullState.h"
#include "state/PresetOperations.h"
#include "state/UndoHistory.h"

#include <memory>

class VoiceCapture;

// The channel strip the host creates: the framework's side of it (the
// parameters, the buses, the state chunk, the editor) around the signal
// chain, which does all the audio work. The chain, the state and the undo
// history live in their own classes; the members named here are the entry
// points the rest of the plug-in and the host call.
class OndrelAudioProcessor : public juce::AudioProcessor,
                             public PresettableProcessor,
                             public juce::AudioProcessorValueTreeState::Listener,
                             private juce::AsyncUpdater
{
public:
    OndrelAudioProcessor();
    ~OndrelAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    const juce::String getName() const override { return JucePlugin_Name; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    // Starts the chain over on the parameters as they are now, as a prepare
    // would, without allocating or waiting: for a host that sets its controls
    // just before the first block (audio thread).
    void startChainOnCurrentSettings() noexcept;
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
    void restoreFullState (const juce::ValueTree& state, bool restorePresetInfo)
    {
        fullState.restore (state, restorePresetInfo);
        latencyMayHaveChanged();
    }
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
    bool isSlotBShown() const override { return fullState.isBShown(); }
    void switchSlot() override;
    void copyShownSlotToOther() override;

    // Loads any preset file with the rules of a user preset (used by the
    // renderer's --preset-file and by loadUserPreset).
    bool loadPresetFile (const juce::File& file, const juce::String& name) { return presets.loadPresetFile (file, name); }

    void parameterChanged (const juce::String& parameterID, float) override;
    // A host's control port moved a parameter without its listeners (they
    // hear of it later, on the message thread, as no edit).
    void parameterEditedByHost (const juce::String& parameterID) { fullState.markEdited (parameterID); }

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;

private:
    SignalChain chain;

public:
    // The chain's meters: smoothed peak levels for the editor's meters
    // (linear, 1 = full scale) and the compressor's and the de-esser's
    // reductions in dB (the LV2 client's `gainReduction` and `deEssReduction`
    // output ports, the editor's reduction meters and the renderer read them).
    std::atomic<float>& inputLevelLeft { chain.meters.inputLevelLeft };
    std::atomic<float>& inputLevelRight { chain.meters.inputLevelRight };
    std::atomic<float>& outputLevelLeft { chain.meters.outputLevelLeft };
    std::atomic<float>& outputLevelRight { chain.meters.outputLevelRight };
    std::atomic<float>& gainReduction { chain.meters.gainReduction };
    std::atomic<float>& deEssReduction { chain.meters.deEssReduction };
    // The output's loudness in LUFS (-inf: silence, or nothing measured):
    // the editor's loudness read-outs, the LV2 client's loudness output
    // ports and the renderer read them.
    std::atomic<float>& momentaryLoudness { chain.meters.momentaryLoudness };
    std::atomic<float>& shortTermLoudness { chain.meters.shortTermLoudness };
    std::atomic<float>& integratedLoudness { chain.meters.integratedLoudness };

    // Starts the integrated loudness over (at the next block; any thread).
    // It also starts over when the host's transport starts from a stop.
    void resetIntegratedLoudness() noexcept { chain.requestIntegratedLoudnessReset(); }
    std::atomic<float>& limiterReduction { chain.meters.limiterReduction };

    PresetManager presetManager;

    // The editor's "Assist" listens to the input through this.
    VoiceCapture& getVoiceCapture() noexcept { return *voiceCapture; }

    // The delay the chain adds now: the limiter's look-ahead while it is on.
    int currentLatencySamples() const noexcept { return chain.getLatencySamples (currentSettings().limiterOn); }

    // The chain as prepared, for what needs its sizes (read-only).
    const SignalChain& getChain() const noexcept { return chain; }

private:
    std::unique_ptr<VoiceCapture> voiceCapture;
    FullState fullState;

public:
    // The editor's saved window size (read and written by the editor), and
    // the flag that keeps a state being applied from marking the preset as
    // modified; both belong to the full state.
    std::atomic<float>& savedWindowWidth { fullState.savedWindowWidth };
    std::atomic<float>& savedWindowHeight { fullState.savedWindowHeight };
    std::atomic<bool>& savedWindowSizeSet { fullState.savedWindowSizeSet };
    std::atomic<bool>& isApplyingState { fullState.isApplyingState };

private:
    void processHostBlock (juce::AudioBuffer<float>& buffer, bool hostBypassed);
    // Resets the integrated loudness when the host says its transport has
    // just started from a stop (audio thread).
    void followTransport() noexcept;
    bool transportKnownStopped = false;
    // The limiter's look-ahead while it is on, told to the host on the
    // message thread (a host may switch it from its audio thread).
    void reportLatency();
    void handleAsyncUpdate() override { reportLatency(); }
    // Reports at once on the message thread, later from any other.
    void latencyMayHaveChanged();
    void stepHistory (bool redo);
    // What the chain is set to now, read from the parameters.
    ChainSettings currentSettings() const noexcept { return ChainSettings::read (params, fullState.hqSaturation.load()); }

    //==============================================================================
    const ParameterValues params { apvts };

    //==============================================================================
    UndoHistory undoHistory;
    PresetOperations presets { apvts, fullState, undoHistory, presetManager };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndrelAudioProcessor)
};

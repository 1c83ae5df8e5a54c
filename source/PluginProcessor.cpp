// The processor: the framework's side of the plug-in around the signal chain.
#include "PluginProcessor.h"

#include "assist/VoiceCapture.h"
#include "parameters/ParameterTable.h"
#include "state/FullStateUndoAction.h"

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout OndrelAudioProcessor::createParameterLayout()
{
    // Builds one host parameter for each entry of ParameterTable::all, in table order. The order
    // of the table is the order in which the host sees the parameters.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& p : ParameterTable::all)
    {
        // Every parameter carries version hint 1 in its ID.
        const juce::ParameterID id { p.id, 1 };

        // A switch counts as on by default from 0.5 upward, so a table default of 1 gives on and 0
        // gives off.
        if (p.isSwitch())
            layout.add (std::make_unique<juce::AudioParameterBool> (id, p.hostName, p.defaultValue >= 0.5f));
        else
            layout.add (std::make_unique<juce::AudioParameterFloat> (
                id, p.hostName, juce::NormalisableRange<float> (p.minimum, p.maximum, p.step, p.skew), p.defaultValue));
    }

    return layout;
}

//==============================================================================
OndrelAudioProcessor::OndrelAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout()),
      voiceCapture (std::make_unique<VoiceCapture>()),
      fullState (*this, apvts, [this] { chain.applyAllSettings (currentSettings()); }),
      undoHistory ([this] { return createFullState(); },
                   [this] (const juce::ValueTree& before, const juce::ValueTree& after)
                   { return new FullStateUndoAction (fullState, before, after); })
{
    // Listens to every table parameter, so that parameterChanged can pass each change to the full
    // state. The destructor removes exactly this set.
    for (const auto& p : ParameterTable::all)
        apvts.addParameterListener (p.id, this);
}

OndrelAudioProcessor::~OndrelAudioProcessor()
{
    // Drops a latency report queued by triggerAsyncUpdate, so handleAsyncUpdate cannot run on an
    // instance that is being destroyed.
    cancelPendingUpdate();
    for (const auto& p : ParameterTable::all)
        apvts.removeParameterListener (p.id, this);
}

bool OndrelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    // Only mono or stereo output is accepted, and the input must match it: for example, mono in
    // with stereo out is refused.
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
void OndrelAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The jmax guards mean that a block size of 0, or a layout with no output channels, still
    // gives the chain a spec of at least 1 sample and 1 channel.
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (samplesPerBlock, 1),
                                        (juce::uint32) juce::jmax (1, getTotalNumOutputChannels()) };
    // The chain is prepared on the settings read from the parameters now. The latency is reported
    // last, so the host hears the delay of the chain as just prepared.
    chain.prepare (spec, currentSettings());
    voiceCapture->prepare (sampleRate);
    reportLatency();
}

void OndrelAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // Every change goes to the full state. Only the limiter switch can change the delay, because
    // currentLatencySamples depends on limiterOn alone among the settings.
    fullState.parameterChanged (parameterID);

    if (parameterID == ParamIDs::limiterOn)
        latencyMayHaveChanged();
}

void OndrelAudioProcessor::latencyMayHaveChanged()
{
    // The LV2 client tells its host the latency through a port, read from the
    // parameter the audio runs on; and its message thread is not the host's,
    // so a report from there could meet the host activating or deleting the
    // instance on another thread.
    if (wrapperType == wrapperType_LV2)
        return;

    // On the message thread the report is made at once. From any other thread triggerAsyncUpdate
    // defers it to handleAsyncUpdate, which calls reportLatency on the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        reportLatency();
    else
        triggerAsyncUpdate();
}

void OndrelAudioProcessor::reportLatency()
{
    setLatencySamples (currentLatencySamples());
}

void OndrelAudioProcessor::startChainOnCurrentSettings() noexcept
{
    chain.reset (currentSettings());
}

//==============================================================================
void OndrelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processHostBlock (buffer, false);
}

void OndrelAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processHostBlock (buffer, true);
}

void OndrelAudioProcessor::processHostBlock (juce::AudioBuffer<float>& buffer, bool bypassedByHost)
{
    // Clears the channels from the input count up to the lesser of the output count and the
    // buffer's channels. For example, with 1 input and 2 outputs, channel 1 is cleared.
    const int numSamples = buffer.getNumSamples();

    // Channels the host gives as outputs only.
    for (int ch = getTotalNumInputChannels(); ch < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, numSamples);

    // An empty block returns after the clearing, so the capture, the transport check and the chain
    // never see zero samples.
    if (numSamples == 0)
        return;

    // What the host sends, before the input gain.
    voiceCapture->capture (buffer, getTotalNumInputChannels());

    // The transport is checked before the chain runs, so a loudness reset asked for here is
    // requested before this block is processed.
    followTransport();
    chain.process (buffer, currentSettings(), bypassedByHost);
}

void OndrelAudioProcessor::followTransport() noexcept
{
    // A host without a play head, or one that gives no position, says
    // nothing about its transport: nothing is reset.
    auto* host = getPlayHead();
    if (host == nullptr)
        return;

    const auto position = host->getPosition();
    if (! position.hasValue())
        return;

    const bool playing = position->getIsPlaying();
    // transportKnownStopped starts false, so a first block that finds the transport already
    // playing resets nothing. Only a position that says stopped, followed by one that says
    // playing, requests a reset.
    if (playing && transportKnownStopped)
        resetIntegratedLoudness();
    transportKnownStopped = ! playing;
}

//==============================================================================
void OndrelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    fullState.writeChunk (destData);
}

void OndrelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto tree = FullState::readChunk (data, sizeInBytes);
    if (! tree.isValid())
        return;

    // Earlier undo steps hold whole states of the session being replaced, so the history is
    // cleared once the chunk is applied.
    restoreFullState (tree, true);
    undoHistory.clear();
}

void OndrelAudioProcessor::setHqSaturation (bool on)
{
    // Setting the value it already has returns before a transaction opens, so the preset is not
    // marked modified.
    if (fullState.hqSaturation.load() == on)
        return;

    // The change sits between begin and commit, so the history records the whole state before and
    // after it as one step named "HQ Saturation".
    beginUndoTransaction ("HQ Saturation");
    fullState.hqSaturation = on;
    fullState.currentPresetModified = true;
    commitUndoTransactionIfNeeded();
}

void OndrelAudioProcessor::switchSlot()
{
    beginUndoTransaction ("Switch A/B");
    fullState.switchSlots();
    commitUndoTransactionIfNeeded();
    // A slot holds the limiter's switch too.
    latencyMayHaveChanged();
}

void OndrelAudioProcessor::copyShownSlotToOther()
{
    // The step name follows the slot shown before the copy.
    beginUndoTransaction (isSlotBShown() ? "Copy B to A" : "Copy A to B");
    fullState.copyShownToOther();
    commitUndoTransactionIfNeeded();
}

void OndrelAudioProcessor::stepHistory (bool redo)
{
    // The flag stays true during the step, so the states being restored are not taken as edits.
    // The exchange brings back a caller's earlier true afterwards.
    const bool previous = isApplyingState.exchange (true);
    if (redo)
        undoHistory.redo();
    else
        undoHistory.undo();
    isApplyingState = previous;
    // The restored state may switch the limiter, so the latency is re-checked after every step.
    latencyMayHaveChanged();
}

//==============================================================================
// The plug-in client's factory: one new instance per use in the host.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OndrelAudioProcessor();
}

// The processor's life cycle and the order of the chain.
#include "PluginProcessor.h"

#include "parameters/ParameterTable.h"
#include "state/FullStateUndoAction.h"

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout OndrelAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& p : ParameterTable::all)
    {
        const juce::ParameterID id { p.id, 1 };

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
      fullState (*this, apvts, [this] { recomputeAllSettings(); }),
      undoHistory ([this] { return createFullState(); },
                   [this] (const juce::ValueTree& before, const juce::ValueTree& after)
                   { return new FullStateUndoAction (*this, before, after); })
{
    // Until the host says otherwise, its bypass is off.
    hostBypassMix.prepare (0, false);

    for (const auto& p : ParameterTable::all)
        apvts.addParameterListener (p.id, this);
}

OndrelAudioProcessor::~OndrelAudioProcessor()
{
    for (const auto& p : ParameterTable::all)
        apvts.removeParameterListener (p.id, this);
}

bool OndrelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
ToneSection::Settings OndrelAudioProcessor::toneSettings() const noexcept
{
    using V = ParameterValues;
    return { V::read (params.hpfFreqParam), V::read (params.lpfFreqParam), V::read (params.lowGainParam),
             V::read (params.midGainParam), V::read (params.highGainParam), V::read (params.airGainParam) };
}

CompressionSection::Settings OndrelAudioProcessor::compressionSettings() const noexcept
{
    using V = ParameterValues;
    return { V::read (params.compThreshParam), V::read (params.compRatioParam), V::read (params.compAttackParam),
             V::read (params.compReleaseParam) };
}

CharacterSection::Settings OndrelAudioProcessor::characterSettings() const noexcept
{
    using V = ParameterValues;
    return { V::read (params.deEssFreqParam), V::read (params.deEssAmountParam), V::read (params.satDriveParam),
             V::read (params.satMixParam) };
}

SpaceSection::Settings OndrelAudioProcessor::spaceSettings() const noexcept
{
    using V = ParameterValues;
    return { V::read (params.widthParam), V::read (params.reverbSizeParam), V::read (params.reverbDampingParam),
             V::read (params.reverbMixParam) };
}

float OndrelAudioProcessor::makeupTarget() const noexcept
{
    if (ParameterValues::isOn (params.compBypassParam))
        return 1.0f;

    return juce::Decibels::decibelsToGain (ParameterValues::read (params.compMakeupParam));
}

// The Tone bands and the de-esser's detector are the filters.
void OndrelAudioProcessor::updateFiltersIfNeeded()
{
    tone.update (toneSettings());
    character.update (characterSettings());
}

void OndrelAudioProcessor::updateCompressorIfNeeded()
{
    compression.update (compressionSettings());
}

void OndrelAudioProcessor::updateReverbIfNeeded()
{
    space.update (spaceSettings());
}

void OndrelAudioProcessor::resetLastAppliedValues()
{
    tone.forgetAppliedSettings();
    compression.forgetAppliedSettings();
    character.forgetAppliedSettings();
    space.forgetAppliedSettings();
}

void OndrelAudioProcessor::recomputeAllSettings()
{
    resetLastAppliedValues();
    updateFiltersIfNeeded();
    updateCompressorIfNeeded();
    updateReverbIfNeeded();
}

void OndrelAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate;

    const auto maxBlock = (juce::uint32) juce::jmax (samplesPerBlock, 8192);
    const juce::dsp::ProcessSpec stereoSpec { sampleRate, maxBlock, (juce::uint32) juce::jmax (1, getTotalNumOutputChannels()) };
    const juce::dsp::ProcessSpec monoSpec { sampleRate, maxBlock, 1 };

    for (auto* stage : { &inputGainStage, &outputGainStage })
    {
        stage->prepare (stereoSpec);
        stage->setRampDurationSeconds (0.02);
    }
    gainRampSteps = (int) std::floor (0.02 * sampleRate);

    compression.prepare (monoSpec);
    tone.prepare (sampleRate, monoSpec);
    character.prepare (sampleRate, monoSpec);
    character.setHqSaturation (fullState.hqSaturation.load());
    updateFiltersIfNeeded();
    updateCompressorIfNeeded();
    space.prepare (sampleRate, stereoSpec, spaceSettings());

    crossfadeSteps = (int) std::floor (0.015 * sampleRate);
    mainMix.prepare (crossfadeSteps, ParameterValues::isOn (params.mainBypassParam));
    hostBypassMix.prepare (crossfadeSteps, hostBypassed);
    tone.toneMix.prepare (crossfadeSteps, ParameterValues::isOn (params.toneBypassParam));
    compression.compMix.prepare (crossfadeSteps, ParameterValues::isOn (params.compBypassParam));
    character.characterMix.prepare (crossfadeSteps, ParameterValues::isOn (params.characterBypassParam));
    character.oversampledMix.prepare (crossfadeSteps, ! character.wantsOversampling());
    space.spaceMix.prepare (crossfadeSteps, ParameterValues::isOn (params.spaceBypassParam));
    makeupGain.reset (crossfadeSteps);
    makeupGain.setCurrentAndTargetValue (makeupTarget());

    preparedBlockSize = (int) maxBlock;
    preparedNumChannels = juce::jmax (getTotalNumOutputChannels(), 1);
    sectionScratchBuffer.setSize (preparedNumChannels, preparedBlockSize, false, false, true);
    dryBuffer.setSize (preparedNumChannels, preparedBlockSize, false, false, true);
    hostBypassScratch.setSize (preparedNumChannels, preparedBlockSize, false, false, true);
    voiceCapture.prepare (sampleRate);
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
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    for (int ch = getTotalNumInputChannels(); ch < juce::jmin (getTotalNumOutputChannels(), numChannels); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (numSamples == 0)
        return;

    // What the host sends, before the input gain.
    voiceCapture.capture (buffer, getTotalNumInputChannels());

    hostBypassed = bypassedByHost;

    // The chain runs as long as the host's switch is on or fading; fully
    // bypassed, the signal passes untouched and the chain is reset once, so
    // that it comes back clean.
    auto runChain = [this] (juce::AudioBuffer<float>& b) { processChunk (b); };
    auto resetChain = [this]
    {
        resetAllProcessingDSP();
        clearMeters();
    };

    // A host block longer than the prepared size is processed in consecutive
    // chunks rather than passed through: the effect must never drop out.
    const int chunkSize = preparedBlockSize > 0 && numChannels <= preparedNumChannels ? preparedBlockSize : numSamples;
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int len = juce::jmin (chunkSize, numSamples - start);
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), numChannels, start, len);

        // The usual case goes exactly as without the host's switch; a block
        // larger than anything prepared passes as it came while that switch moves.
        if (! bypassedByHost && hostBypassMix.isSettledOn())
            processChunk (chunk);
        else if (numChannels <= preparedNumChannels && len <= preparedBlockSize)
            hostBypassMix.run (chunk, hostBypassScratch, bypassedByHost, runChain, resetChain);
    }
}

void OndrelAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    const bool mainOff = ParameterValues::isOn (params.mainBypassParam);
    const bool toneOff = ParameterValues::isOn (params.toneBypassParam);
    const bool compOff = ParameterValues::isOn (params.compBypassParam);
    const bool characterOff = ParameterValues::isOn (params.characterBypassParam);
    const bool spaceOff = ParameterValues::isOn (params.spaceBypassParam);

    mainMix.setBypassed (mainOff);

    if (mainOff && mainMix.isSettledOff())
    {
        tone.toneMix.snapTo (toneOff);
        compression.compMix.snapTo (compOff);
        character.characterMix.snapTo (characterOff);
        space.spaceMix.snapTo (spaceOff);
        makeupGain.setCurrentAndTargetValue (makeupTarget());

        if (! mainMix.resetDone)
        {
            resetAllProcessingDSP();
            mainMix.resetDone = true;
        }

        clearMeters();
        return;
    }

    mainMix.resetDone = false;

    if (numChannels > preparedNumChannels || numSamples > preparedBlockSize)
    {
        updateMeters (buffer, inputLevelLeft, inputLevelRight);
        updateMeters (buffer, outputLevelLeft, outputLevelRight);
        updateReductionMeters (0.0f);
        return;
    }

    const bool haveDry = ! mainMix.isSettledOn();
    if (haveDry)
        for (int ch = 0; ch < numChannels; ++ch)
            dryBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);

    updateFiltersIfNeeded();
    updateCompressorIfNeeded();
    updateReverbIfNeeded();
    character.setHqSaturation (fullState.hqSaturation.load());

    inputGainStage.setGainDecibels (ParameterValues::read (params.inputGainParam));
    outputGainStage.setGainDecibels (ParameterValues::read (params.outputGainParam));

    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    inputGainStage.process (context);

    updateMeters (buffer, inputLevelLeft, inputLevelRight);

    tone.toneMix.run (buffer, sectionScratchBuffer, toneOff,
                      [this] (auto& b) { toneSectionProcessor (b); }, [this] { resetToneDSP(); });
    compression.compMix.run (buffer, sectionScratchBuffer, compOff,
                             [this] (auto& b) { compressionSectionProcessor (b); }, [this] { resetCompressionDSP(); });
    character.characterMix.run (buffer, sectionScratchBuffer, characterOff,
                                [this] (auto& b) { characterSectionProcessor (b); }, [this] { resetCharacterDSP(); });
    space.spaceMix.run (buffer, sectionScratchBuffer, spaceOff,
                        [this] (auto& b) { spaceSectionProcessor (b); }, [this] { resetSpaceDSP(); });

    // Makeup follows compBypass through its own smoother and lands after Space.
    makeupGain.setTargetValue (makeupTarget());
    if (! makeupGain.isSmoothing())
    {
        const float g = makeupGain.getCurrentValue();
        if (std::abs (g - 1.0f) > 1.0e-6f)
            buffer.applyGain (g);
    }
    else
    {
        auto* const* data = buffer.getArrayOfWritePointers();
        for (int i = 0; i < numSamples; ++i)
        {
            const float g = makeupGain.getNextValue();
            for (int ch = 0; ch < numChannels; ++ch)
                data[ch][i] *= g;
        }
    }

    outputGainStage.process (context);

    if (haveDry)
        mainMix.mixWithDry (buffer, dryBuffer);

    clearIfNotFinite (buffer);
    updateMeters (buffer, outputLevelLeft, outputLevelRight);
    updateReductionMeters (mainMix.mix.getCurrentValue());
}

//==============================================================================
void OndrelAudioProcessor::resetAllProcessingDSP()
{
    resetToneDSP();
    resetCompressionDSP();
    resetCharacterDSP();
    resetSpaceDSP();

    for (auto* s : { &tone.toneMix, &compression.compMix, &character.characterMix, &space.spaceMix })
        s->resetDone = true;
    makeupGain.setCurrentAndTargetValue (makeupGain.getTargetValue());
}

void OndrelAudioProcessor::resetSpaceDSP()
{
    space.reset (ParameterValues::read (params.widthParam));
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

    restoreFullState (tree, true);
    undoHistory.clear();
}

void OndrelAudioProcessor::setHqSaturation (bool on)
{
    if (fullState.hqSaturation.load() == on)
        return;

    beginUndoTransaction ("HQ Saturation");
    fullState.hqSaturation = on;
    fullState.currentPresetModified = true;
    commitUndoTransactionIfNeeded();
}

void OndrelAudioProcessor::stepHistory (bool redo)
{
    const bool previous = isApplyingState.exchange (true);
    if (redo)
        undoHistory.redo();
    else
        undoHistory.undo();
    isApplyingState = previous;
}

//==============================================================================
void OndrelAudioProcessor::clearMeters() noexcept
{
    for (auto* m : { &inputLevelLeft, &inputLevelRight, &outputLevelLeft, &outputLevelRight, &gainReduction, &deEssReduction })
        m->store (0.0f);
}

namespace
{
// The meters' ballistics: 55 % of the way up to a larger value, 8 % down per
// block otherwise.
void followPeak (std::atomic<float>& meter, float peak)
{
    // A non-finite value would stick in the meter forever.
    if (! std::isfinite (peak))
        peak = 0.0f;
    float v = meter.load (std::memory_order_relaxed);
    if (! std::isfinite (v))
        v = 0.0f;
    meter.store (v < peak ? v + (peak - v) * 0.55f : v * 0.92f);
}

// The level meters' rise, and their fall held at the block's own value: a
// reduction that eases a little from one block to the next is shown as it
// is rather than dropping by 8 % first (8 % of 18 dB is 1.4 dB).
void followReduction (std::atomic<float>& meter, float reduction)
{
    if (! std::isfinite (reduction))
        reduction = 0.0f;
    float v = meter.load (std::memory_order_relaxed);
    if (! std::isfinite (v))
        v = 0.0f;
    meter.store (v < reduction ? v + (reduction - v) * 0.55f : juce::jmax (reduction, v * 0.92f));
}

// The reduction in dB of a stage whose smallest gain was `smallestGain`,
// behind a crossfade that passes `share` of it (the rest is the dry signal).
float reductionInDb (float share, float smallestGain)
{
    const float gain = 1.0f - share + share * smallestGain;
    return gain < 1.0f ? -20.0f * std::log10 (gain) : 0.0f;
}
} // namespace

void OndrelAudioProcessor::updateReductionMeters (float mainShare)
{
    auto update = [mainShare] (std::atomic<float>& meter, const CrossfadeSwitch& sectionSwitch, float smallestGain)
    {
        // A section fully off did not run (its last gain is stale) and takes
        // nothing off: the meter drops to 0 as the level meters do when the
        // whole strip is off.
        if (sectionSwitch.isSettledOff() || mainShare <= CrossfadeSwitch::fullyOff)
            meter.store (0.0f);
        else
            followReduction (meter, reductionInDb (sectionSwitch.mix.getCurrentValue() * mainShare, smallestGain));
    };

    update (gainReduction, compression.compMix, compression.smallestGain());
    update (deEssReduction, character.characterMix, character.smallestDeEssGain());
}

void OndrelAudioProcessor::updateMeters (const juce::AudioBuffer<float>& buffer,
                                         std::atomic<float>& left, std::atomic<float>& right)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    float p0 = numChannels > 0 ? buffer.getMagnitude (0, 0, numSamples) : 0.0f;
    float p1 = numChannels > 1 ? buffer.getMagnitude (1, 0, numSamples) : p0;

    followPeak (left, p0);
    followPeak (right, p1);
}

// A NaN or infinity that got into the chain (from the host's input or from
// anywhere else) would otherwise live on in the filter, compressor, reverb and
// width states and turn every later block into noise or silence-with-NaN. The
// bad block comes out silent and every state that could carry it is cleared.
bool OndrelAudioProcessor::clearIfNotFinite (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    float probe = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* d = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            probe += d[i] * 0.0f;
    }

    if (probe == 0.0f)
        return false;

    buffer.clear();
    resetToneDSP();
    resetCompressionDSP();
    resetCharacterDSP();
    resetSpaceDSP();
    return true;
}

//==============================================================================
// The plug-in client's factory: one new instance per use in the host.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OndrelAudioProcessor();
}

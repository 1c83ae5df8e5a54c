#include "Lv2Plugin.h"

#include "../parameters/ParameterTable.h"
#include "Lv2Options.h"

#include <utility>

Lv2Plugin::Lv2Plugin (Lv2Ports::Variant v, double rate, const LV2_URID_Map* uridMap, const LV2_Options_Option* options)
    : variant (v), sampleRate (rate), map (uridMap)
{
    blockSizeHint = Lv2Options::blockSizeHint (map, options);

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    processor = std::make_unique<OndrelAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    if (variant == Lv2Ports::Variant::mono)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        processor->setBusesLayout (layout);
    }

    processor->setRateAndBufferSizeDetails (sampleRate, blockSizeHint);

    for (size_t i = 0; i < Lv2Ports::numParameters; ++i)
    {
        const auto* id = ParameterTable::all[i].id;
        parameters[i] = processor->apvts.getParameter (id);
        rawValues[i] = processor->apvts.getRawParameterValue (id);
        // What a host sets a port to before it knows better: a port left at
        // its default then never undoes a state restored without port values
        // (a session saved with the framework's client, which had no ports).
        lastSeen[i] = ParameterTable::all[i].defaultValue;
    }

    publisher.startTimerHz (30);
}

Lv2Plugin::~Lv2Plugin()
{
    {
        const juce::ScopedLock sl (publisherLock);
        publishing = false;
        publisher.stopTimer();
    }

    if (active)
        deactivate();

    // The processor's own timer (its parameter tree's, always running) ticks
    // on the message thread: the processor goes there, so that no tick is
    // half-way through when it does. A host may clean up from any thread.
    callOnMessageThread ([this] { processor.reset(); });
}

void Lv2Plugin::callOnMessageThread (const std::function<void()>& fn)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
        return fn();

    mm->callFunctionOnMessageThread ([] (void* f) -> void*
                                     {
                                         (*static_cast<const std::function<void()>*> (f))();
                                         return nullptr;
                                     },
                                     const_cast<std::function<void()>*> (&fn));
}

void Lv2Plugin::connect (uint32_t port, void* data) noexcept
{
    using namespace Lv2Ports;

    if (isParameter (variant, port))
        controls[(size_t) parameterIndexOf (variant, port)] = static_cast<const float*> (data);
    else if (port == enabled)
        enabledPort = static_cast<const float*> (data);
    else if (port == gainReduction (variant))
        gainReductionPort = static_cast<float*> (data);
    else if (port == deEssReduction (variant))
        deEssReductionPort = static_cast<float*> (data);
    else if (port == limiterReduction (variant))
        limiterReductionPort = static_cast<float*> (data);
    else if (port == latency (variant))
        latencyPort = static_cast<float*> (data);
    else if (port == momentaryLoudness (variant))
        momentaryLoudnessPort = static_cast<float*> (data);
    else if (port == shortTermLoudness (variant))
        shortTermLoudnessPort = static_cast<float*> (data);
    else if (port == integratedLoudness (variant))
        integratedLoudnessPort = static_cast<float*> (data);

    for (uint32_t ch = 0; ch < numChannels (variant); ++ch)
    {
        if (port == audioIn (variant, ch))
            inputs[ch] = static_cast<const float*> (data);
        else if (port == audioOut (variant, ch))
            outputs[ch] = static_cast<float*> (data);
    }
}

void Lv2Plugin::activate()
{
    // Controls a host set before activating count from the start.
    applyControlPorts();

    processor->setRateAndBufferSizeDetails (sampleRate, blockSizeHint);
    processor->prepareToPlay (sampleRate, blockSizeHint);

    const int channels = (int) Lv2Ports::numChannels (variant);
    io.setSize (channels, processor->getChain().getPreparedBlockSize(), false, true, false);
    midi.ensureSize (1);
    active = true;
    firstRun = true;
}

void Lv2Plugin::deactivate()
{
    active = false;
    processor->releaseResources();
}

bool Lv2Plugin::applyControlPorts() noexcept
{
    bool anyChanged = false;
    for (size_t i = 0; i < Lv2Ports::numParameters; ++i)
    {
        if (controls[i] == nullptr)
            continue;

        const float value = *controls[i];
        if (value == lastSeen[i] || ! std::isfinite (value))
            continue;

        lastSeen[i] = value;

        // Written the way a restored state is: the value the audio thread
        // reads changes here, everyone else hears of it on the message thread.
        const auto& info = ParameterTable::all[i];
        auto& parameter = *parameters[i];
        const float clamped = juce::jlimit (info.minimum, info.maximum, value);
        const float target = info.isSwitch() ? (clamped >= 0.5f ? 1.0f : 0.0f) : clamped;

        const float before = rawValues[i]->load();
        parameter.setValue (parameter.convertTo0to1 (target));
        const float applied = parameter.convertFrom0to1 (parameter.getValue());
        if (applied != before)
        {
            rawValues[i]->store (applied);
            // The current preset now differs from its file (atomics only);
            // publishing the value later is not a second edit.
            processor->parameterEditedByHost (parameter.paramID);
            unpublished[i].store (true);
            anyChanged = true;
        }
    }
    return anyChanged;
}

void Lv2Plugin::writeOutputPorts() noexcept
{
    // Optional outputs: a host that shows no meters may leave them unconnected.
    if (gainReductionPort != nullptr)
        *gainReductionPort = processor->gainReduction.load (std::memory_order_relaxed);
    if (deEssReductionPort != nullptr)
        *deEssReductionPort = processor->deEssReduction.load (std::memory_order_relaxed);
    if (limiterReductionPort != nullptr)
        *limiterReductionPort = processor->limiterReduction.load (std::memory_order_relaxed);
    // Read from the parameter the audio runs on, not from what the host was
    // last told on the message thread.
    if (latencyPort != nullptr)
        *latencyPort = (float) processor->currentLatencySamples();

    // -inf (nothing to read) lands on the floor with the rest below it.
    const std::pair<float*, const std::atomic<float>*> loudness[] = {
        { momentaryLoudnessPort, &processor->momentaryLoudness },
        { shortTermLoudnessPort, &processor->shortTermLoudness },
        { integratedLoudnessPort, &processor->integratedLoudness },
    };
    for (const auto& [port, value] : loudness)
        if (port != nullptr)
            *port = juce::jlimit (Lv2Ports::lowestLoudness, Lv2Ports::highestLoudness,
                                  value->load (std::memory_order_relaxed));
}

void Lv2Plugin::passThrough (uint32_t numSamples) noexcept
{
    writeOutputPorts();

    for (uint32_t ch = 0; ch < Lv2Ports::numChannels (variant); ++ch)
        if (outputs[ch] != nullptr && inputs[ch] != outputs[ch])
        {
            if (inputs[ch] != nullptr)
                std::copy (inputs[ch], inputs[ch] + numSamples, outputs[ch]);
            else
                std::fill (outputs[ch], outputs[ch] + numSamples, 0.0f);
        }
}

void Lv2Plugin::run (uint32_t numSamples) noexcept
{
    const auto channels = Lv2Ports::numChannels (variant);
    for (uint32_t ch = 0; ch < channels; ++ch)
        if (inputs[ch] == nullptr || outputs[ch] == nullptr)
            return passThrough (numSamples);

    // The editor applies a state under this lock (a few microseconds). The
    // audio thread never waits for it: that block passes unprocessed.
    const juce::ScopedTryLock lock (processor->getCallbackLock());
    if (! active || ! lock.isLocked())
        return passThrough (numSamples);

    // Most hosts connect and set the controls only for the first run, after
    // activate. The rule: controls that differ on the first run, before any
    // sample has sounded, are where the chain starts (as an offline render of
    // the same settings does), not where it glides to from the defaults. The
    // chain starts over on them without allocating or waiting; everything
    // that allocates happened in activate.
    if (applyControlPorts() && firstRun)
        processor->startChainOnCurrentSettings();
    if (numSamples > 0)
        firstRun = false;

    // A missing or unreadable enabled port means processing.
    const bool bypassed = enabledPort != nullptr && *enabledPort < 0.5f;

    const int chunkSize = io.getNumSamples();
    for (uint32_t start = 0; start < numSamples; start += (uint32_t) chunkSize)
    {
        const int len = (int) std::min<uint32_t> ((uint32_t) chunkSize, numSamples - start);

        for (uint32_t ch = 0; ch < channels; ++ch)
            io.copyFrom ((int) ch, 0, inputs[ch] + start, len);

        juce::AudioBuffer<float> block (io.getArrayOfWritePointers(), (int) channels, len);
        if (bypassed)
            processor->processBlockBypassed (block, midi);
        else
            processor->processBlock (block, midi);

        for (uint32_t ch = 0; ch < channels; ++ch)
            std::copy (block.getReadPointer ((int) ch), block.getReadPointer ((int) ch) + len, outputs[ch] + start);
    }

    writeOutputPorts();
}

void Lv2Plugin::publishPortChanges()
{
    const juce::ScopedValueSetter<bool> fromPorts (publishingPortValues, true);
    // The port's edit marked the preset modified when it was applied; what
    // listeners hear now (the first time a parameter is heard of, the
    // framework tells them even of an unchanged value) is no new edit, and
    // may come after a preset has been loaded since.
    const bool wasApplying = processor->isApplyingState.exchange (true);
    for (size_t i = 0; i < Lv2Ports::numParameters; ++i)
    {
        if (! unpublished[i].exchange (false))
            continue;

        auto& parameter = *parameters[i];
        const float value = rawValues[i]->load();
        // The parameter tree, which undo, presets and the chunk read, takes
        // the value; the framework's adapter already holds it.
        auto node = processor->apvts.state.getChildWithProperty ("id", parameter.paramID);
        if (node.isValid() && (float) node.getProperty ("value") != value)
            node.setProperty ("value", value, nullptr);
        parameter.sendValueChangedMessageToListeners (parameter.getValue());
    }
    processor->isApplyingState = wasApplying;
}

juce::MemoryBlock Lv2Plugin::createChunk()
{
    juce::ValueTree tree;
    callOnMessageThread ([&] { tree = processor->createFullState(); });

    for (size_t i = 0; i < Lv2Ports::numParameters; ++i)
    {
        auto node = tree.getChildWithProperty ("id", parameters[i]->paramID);
        const float value = rawValues[i]->load();
        if (node.isValid() && (float) node.getProperty ("value") != value)
            node.setProperty ("value", value, nullptr);
    }

    juce::MemoryBlock chunk;
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
    return chunk;
}

void Lv2Plugin::Publisher::timerCallback()
{
    const juce::ScopedLock sl (owner.publisherLock);
    if (owner.publishing)
        owner.publishPortChanges();
}

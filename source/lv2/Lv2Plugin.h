#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include "../PluginProcessor.h"
#include "Lv2MessageThread.h"
#include "Lv2Ports.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

// One LV2 instance: the processor behind control ports, the enabled port and
// audio ports. Host port values reach the parameters in run(); the LV2_Handle
// the host (and, through instance access, the UI) holds points at this object.
class Lv2Plugin
{
public:
    // The URID map may be null (it is an optional feature): without it the
    // instance runs but keeps no state.
    Lv2Plugin (Lv2Ports::Variant, double sampleRate, const LV2_URID_Map*, const LV2_Options_Option*);
    ~Lv2Plugin();

    OndrelAudioProcessor& getProcessor() noexcept { return *processor; }
    Lv2Ports::Variant getVariant() const noexcept { return variant; }

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void deactivate();
    void run (uint32_t numSamples) noexcept;

    // The chunk the host stores: the processor's own, with every parameter at
    // the value the audio runs on (a port value may not have reached the
    // parameter tree yet). Made on the message thread, from any thread.
    juce::MemoryBlock createChunk();

    // Calls fn on the message thread and waits for it. The parameter tree is
    // written there (the framework's timer, the port publisher, the editor),
    // and a tree takes one thread: what a host asks from a thread of its own
    // (save, restore, deletion) goes there.
    void callOnMessageThread (const std::function<void()>& fn);
    // Tells everyone listening to the parameters about port values applied
    // since the last call (message thread).
    void publishPortChanges();

    const LV2_URID_Map* getMap() const noexcept { return map; }

    // True while publishPortChanges() tells the listeners of values that came from the host's
    // ports (message thread): the UI does not send those back to the host.
    bool isPublishingPortValues() const noexcept { return publishingPortValues; }

private:
    struct Publisher : juce::Timer
    {
        explicit Publisher (Lv2Plugin& p) : owner (p) {}
        void timerCallback() override;
        Lv2Plugin& owner;
    };

    // True when a port changed a parameter.
    bool applyControlPorts() noexcept;
    void passThrough (uint32_t numSamples) noexcept;
    // The processor's reduction meters and the latency to their output ports,
    // once per run.
    void writeOutputPorts() noexcept;

    // Before the processor, which needs it from its first moment.
    Lv2MessageThread messageThread;

    const Lv2Ports::Variant variant;
    const double sampleRate;
    int blockSizeHint = 0;
    const LV2_URID_Map* map;

    std::unique_ptr<OndrelAudioProcessor> processor;
    std::array<juce::RangedAudioParameter*, Lv2Ports::numParameters> parameters {};
    std::array<std::atomic<float>*, Lv2Ports::numParameters> rawValues {};

    // Port buffers as connected, and the value last seen on each control port:
    // a port that keeps its value never overrides the editor.
    std::array<const float*, Lv2Ports::numParameters> controls {};
    std::array<float, Lv2Ports::numParameters> lastSeen {};
    const float* enabledPort = nullptr;
    std::array<const float*, 2> inputs {};
    std::array<float*, 2> outputs {};
    float* gainReductionPort = nullptr;
    float* deEssReductionPort = nullptr;
    float* limiterReductionPort = nullptr;
    float* latencyPort = nullptr;
    float* momentaryLoudnessPort = nullptr;
    float* shortTermLoudnessPort = nullptr;
    float* integratedLoudnessPort = nullptr;

    // Applied on the audio thread, announced on the message thread.
    std::array<std::atomic<bool>, Lv2Ports::numParameters> unpublished {};

    juce::AudioBuffer<float> io;
    juce::MidiBuffer midi;
    bool active = false, firstRun = false;

    // The timer goes first on destruction, before the lock its callback takes.
    juce::CriticalSection publisherLock;
    bool publishing = true;
    bool publishingPortValues = false;
    Publisher publisher { *this };

    JUCE_DECLARE_NON_COPYABLE (Lv2Plugin)
};

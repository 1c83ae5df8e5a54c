#pragma once

// The editor's "Assist": asks the processor for the next 15 s of its input,
// analyses them on a thread of its own (never the audio or the message
// thread) and applies the result as one undo step named "Assist", which
// marks the current preset as modified like any other change by the user.
#include "Assistant.h"
#include "VoiceAnalysis.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

class OndrelAudioProcessor;

class ProcessorAssistant : public Assistant,
                           private juce::Timer
{
public:
    explicit ProcessorAssistant (OndrelAudioProcessor&);
    ~ProcessorAssistant() override;

    Phase getPhase() const override { return phase; }
    double getSecondsLeft() const override;
    double getSecondsHeard() const override;
    void startListening() override;
    void cancel() override;

    // Moves on a step: takes a full capture and starts its analysis, or
    // applies a finished one, or gives up listening when nothing has been
    // heard for giveUpSeconds. The timer calls it; tests may call it directly.
    void poll();

    // A host that sends no audio (a Standalone with no input) or only
    // silence would keep it listening for ever: after this long with nothing
    // heard it stops and says there was too little voice.
    double giveUpSeconds = 60.0;

    // What the chain is set to, as the analysis needs it.
    static VoiceAnalysis::Context contextOf (OndrelAudioProcessor&);

    // Every chosen value as one undo step named "Assist".
    static void applyAsOneStep (OndrelAudioProcessor&, const VoiceAnalysis::Result&);

private:
    void timerCallback() override { poll(); }
    void joinWorker();

    OndrelAudioProcessor& processor;
    Phase phase = Phase::idle;
    // When something was last heard (or listening began), and how much.
    double lastHeardAtMs = 0.0, lastSecondsHeard = 0.0;
    std::thread worker;
    std::atomic<bool> workerDone { false };
    VoiceAnalysis::Result workerResult; // written by the worker before workerDone

    JUCE_DECLARE_NON_COPYABLE (ProcessorAssistant)
};

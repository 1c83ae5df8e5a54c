/*
 * Drives the Assist through its phases on a 100 ms timer. startListening asks the processor's
 * voice capture to start, and poll keeps checking for a finished capture. Once one arrives, poll
 * snapshots the chain's parameters and hands both to a worker thread running the voice analysis.
 * The worker writes workerResult and then sets the atomic workerDone; a later poll sees the flag,
 * joins the thread, applies the choices and reports through onFinished. cancel and the destructor
 * stop the capture and join any worker, so the thread is always joined before the object goes.
 */
#include "ProcessorAssistant.h"

#include "../PluginProcessor.h"
#include "VoiceCapture.h"
#include "../parameters/ParameterIDs.h"

ProcessorAssistant::ProcessorAssistant (OndrelAudioProcessor& p) : processor (p) {}

ProcessorAssistant::~ProcessorAssistant()
{
    // Stopping the timer first keeps any further poll from starting a worker during teardown.
    stopTimer();
    processor.getVoiceCapture().cancel();
    joinWorker();
}

void ProcessorAssistant::joinWorker()
{
    if (worker.joinable())
        worker.join();
    // Cleared only after the join, when the worker can no longer set it, so the next analysis
    // starts from false.
    workerDone = false;
}

double ProcessorAssistant::getSecondsLeft() const
{
    return phase == Phase::listening ? processor.getVoiceCapture().getSecondsLeft() : 0.0;
}

double ProcessorAssistant::getSecondsHeard() const
{
    return phase == Phase::listening ? processor.getVoiceCapture().getSecondsHeard() : 0.0;
}

void ProcessorAssistant::startListening()
{
    // Runs only from idle, and only if the capture agrees to start; otherwise nothing changes.
    if (phase != Phase::idle || ! processor.getVoiceCapture().start())
        return;
    phase = Phase::listening;
    // The give-up clock starts now, as if something had just been heard.
    lastHeardAtMs = juce::Time::getMillisecondCounterHiRes();
    lastSecondsHeard = 0.0;
    startTimer (100);
}

void ProcessorAssistant::cancel()
{
    processor.getVoiceCapture().cancel();
    // An analysis under way finishes on its own thread; its result is dropped.
    joinWorker();
    phase = Phase::idle;
    stopTimer();
}

void ProcessorAssistant::poll()
{
    if (phase == Phase::listening)
    {
        auto captured = processor.getVoiceCapture().take();
        if (! captured)
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            const auto heard = getSecondsHeard();
            // Any growth in the seconds heard restarts the clock: with giveUpSeconds at 60, a full
            // minute without growth ends listening.
            if (heard > lastSecondsHeard)
            {
                lastSecondsHeard = heard;
                lastHeardAtMs = now;
            }
            else if (now - lastHeardAtMs >= giveUpSeconds * 1000.0)
            {
                processor.getVoiceCapture().cancel();
                phase = Phase::idle;
                stopTimer();
                if (onFinished)
                    onFinished ("Nothing was changed: " + VoiceAnalysis::tooLittleVoice (heard) + ".");
            }
            return;
        }

        phase = Phase::analysing;
        const auto context = contextOf (processor);
        // The capture is moved and the context copied into the lambda, so the worker reads no
        // state that the message thread changes; it writes only workerResult, then workerDone.
        worker = std::thread ([this, context, c = std::move (*captured)]
        {
            workerResult = VoiceAnalysis::analyse (c.mono.data(), c.mono.size(), c.sampleRate, context);
            workerDone = true;
        });
        return;
    }

    // The atomic load makes the worker's write of workerResult visible once the flag reads true.
    if (phase != Phase::analysing || ! workerDone.load())
        return;

    joinWorker();
    phase = Phase::idle;
    stopTimer();

    const auto result = std::move (workerResult);
    if (result.ok())
        applyAsOneStep (processor, result);
    if (onFinished)
        onFinished (result.ok() ? juce::String() : "Nothing was changed: " + result.error + ".");
}

VoiceAnalysis::Context ProcessorAssistant::contextOf (OndrelAudioProcessor& p)
{
    // Each parameter is read as its current raw, unnormalised value, and the bypass counts as on
    // from 0.5.
    auto value = [&p] (const char* id) { return p.apvts.getRawParameterValue (id)->load(); };
    VoiceAnalysis::Context c;
    c.inputGain = value (ParamIDs::inputGain);
    c.toneBypassed = value (ParamIDs::toneBypass) >= 0.5f;
    c.lpfFreq = value (ParamIDs::lpfFreq);
    c.compAttack = value (ParamIDs::compAttack);
    c.compRelease = value (ParamIDs::compRelease);
    return c;
}

void ProcessorAssistant::applyAsOneStep (OndrelAudioProcessor& p, const VoiceAnalysis::Result& result)
{
    // Every choice is set between one begin and one commit, in the order the result lists them.
    p.beginUndoTransaction ("Assist");
    for (auto& c : result.choices)
        p.setParamValue (c.parameterID, c.value);
    p.commitUndoTransactionIfNeeded();
}

#pragma once

// The next 15 s of the plug-in's input, before the input gain, for the
// editor's "Assist". The buffer is sized in prepare; the audio thread only
// mixes each block into it; one atomic state passes it between the threads,
// so neither side ever waits for the other while audio runs.
#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <optional>
#include <vector>

class VoiceCapture
{
public:
    static constexpr double seconds = 15.0;

    enum class State : int
    {
        idle,      // nothing asked
        requested, // the next block starts the capture
        listening, // the audio thread is filling the buffer
        full,      // 15 s are there, waiting to be taken
        taking     // the message thread is copying them out
    };

    // prepareToPlay: a buffer of 15 s at this rate (allocated only when the
    // rate changes). A capture under way starts over at the next block.
    void prepare (double sampleRate);

    // The audio thread, once per host block, with the input channels.
    void capture (const juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept;

    // Message thread. start() asks for the next 15 s (false while a capture
    // is under way); cancel() drops a capture under way or a full buffer.
    bool start();
    void cancel();
    State getState() const noexcept { return state.load(); }
    double getSecondsLeft() const noexcept;
    // While listening: the seconds of the window in which something was
    // heard (a block peaking above heardFloor); a capture that hears
    // nothing, or gets no audio at all, stays at 0.
    double getSecondsHeard() const noexcept;
    static constexpr float heardFloor = 0.001f; // -60 dBFS

    struct Captured
    {
        std::vector<float> mono;
        double sampleRate = 0.0;
    };

    // Once full: the samples (mixed to mono as the analysis takes them); the
    // capture is idle again.
    std::optional<Captured> take();

private:
    std::atomic<State> state { State::idle };
    std::vector<float> samples;
    std::atomic<double> rate { 0.0 };
    std::atomic<size_t> written { 0 };
    std::atomic<size_t> heard { 0 };
};

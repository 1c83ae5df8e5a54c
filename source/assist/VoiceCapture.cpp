/*
 * Passes one window of samples between the audio thread and the message thread through a single
 * atomic state. start moves idle or full to requested, the next capture call resets the counts and
 * moves it to listening, capture fills the buffer until it turns full, and take copies it out
 * under taking before going back to idle. prepare waits out a take, resizes, and restarts a
 * capture under way.
 */
#include "VoiceCapture.h"

#include "VoiceAnalysis.h"

#include <cmath>
#include <thread>

void VoiceCapture::prepare (double sampleRate)
{
    // The message thread copies out of the buffer for a millisecond or so
    // at most; it must not be resized under it.
    while (state.load() == State::taking)
        std::this_thread::yield();

    // At 48000 Hz, 15 s gives 720000 samples.
    const auto length = (size_t) std::ceil (seconds * sampleRate);
    if (samples.size() != length)
        samples.assign (length, 0.0f);
    rate = sampleRate;

    // A capture listening or full starts over at the next block, so the buffer never mixes two
    // rates.
    auto s = state.load();
    if (s == State::listening || s == State::full)
        state.compare_exchange_strong (s, State::requested);
}

void VoiceCapture::capture (const juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept
{
    auto s = state.load();
    if (s == State::requested)
    {
        // The counts are reset before the state moves to listening; if that exchange fails because
        // of a cancel, this block is dropped.
        written = 0;
        heard = 0;
        if (! state.compare_exchange_strong (s, State::listening))
            return;
        s = State::listening;
    }
    if (s != State::listening || samples.empty())
        return;

    const size_t at = written.load();
    // Clipped to the room left, so the last block fills exactly to the end and the rest of it is
    // dropped.
    const auto n = (int) juce::jmin ((size_t) buffer.getNumSamples(), samples.size() - at);
    const int channels = juce::jmin (numInputChannels, buffer.getNumChannels());
    VoiceAnalysis::mixToMono (buffer.getArrayOfReadPointers(), channels, n, samples.data() + at);
    written = at + (size_t) n;

    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = juce::jmax (peak, std::abs (samples[at + (size_t) i]));
    // Whole blocks count: a 512-sample block with one sample above 0.001 adds all 512.
    if (peak > heardFloor)
        heard += (size_t) n;

    // A cancel (or a new start) while this block was copied wins.
    if (at + (size_t) n == samples.size())
        state.compare_exchange_strong (s, State::full);
}

bool VoiceCapture::start()
{
    auto s = state.load();
    while (s == State::idle || s == State::full)
        if (state.compare_exchange_weak (s, State::requested))
            return true;
    return false;
}

void VoiceCapture::cancel()
{
    // Each state is tried in turn; taking and idle are left alone.
    for (auto from : { State::requested, State::listening, State::full })
    {
        auto s = from;
        if (state.compare_exchange_strong (s, State::idle))
            return;
    }
}

double VoiceCapture::getSecondsLeft() const noexcept
{
    const auto s = state.load();
    const double r = rate.load();
    if (r <= 0.0 || (s != State::listening && s != State::requested))
        return 0.0;
    // While requested, nothing is written yet, so the whole window is left.
    const auto done = s == State::listening ? written.load() : (size_t) 0;
    return (double) (samples.size() - juce::jmin (done, samples.size())) / r;
}

double VoiceCapture::getSecondsHeard() const noexcept
{
    const double r = rate.load();
    return state.load() == State::listening && r > 0.0 ? (double) heard.load() / r : 0.0;
}

std::optional<VoiceCapture::Captured> VoiceCapture::take()
{
    auto s = State::full;
    // Only a full buffer is taken; taking keeps prepare from resizing it during the copy.
    if (! state.compare_exchange_strong (s, State::taking))
        return {};

    Captured c { samples, rate.load() };
    state = State::idle;
    return c;
}

// Our true-peak meter against libebur128's (an independent implementation of
// the same interpolator), on signals whose true peak lies between samples and
// on ones where it is a sample, whole and split into blocks of any size.
#include <gtest/gtest.h>

#include "RendererHelpers.h"
#include "../tools/render/TruePeak.h"

#include <ebur128.h>

#include <functional>
#include <random>
#include <vector>

using namespace test;

namespace
{
// libebur128's true peak of each channel, linear, the audio fed at once.
std::vector<double> referencePeaks (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // libebur128 takes interleaved frames, so sample i of channel ch goes to index i * channels +
    // ch; with two channels, sample 3 of the right channel lands at index 7.
    const int channels = audio.getNumChannels(), n = audio.getNumSamples();
    std::vector<float> interleaved ((size_t) (channels * n));
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < n; ++i)
            interleaved[(size_t) (i * channels + ch)] = audio.getSample (ch, i);

    // The state measures only true peak, for the buffer's channel count, with the rate cast to an
    // integer (44100.0 becomes 44100); every frame goes in one call, so the reference never sees a
    // block boundary.
    ebur128_state* st = ebur128_init ((unsigned) channels, (unsigned long) sampleRate, EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_float (st, interleaved.data(), (size_t) n);
    std::vector<double> peaks ((size_t) channels);
    for (int ch = 0; ch < channels; ++ch)
        ebur128_true_peak (st, (unsigned) ch, &peaks[(size_t) ch]);
    ebur128_destroy (&st);
    return peaks;
}

// Ours, the audio fed in blocks of `blockSize` samples.
std::vector<double> ourPeaks (const juce::AudioBuffer<float>& audio, int blockSize)
{
    // The meter is fed the same channel count as the buffer and read back per channel, in the same
    // linear units as the reference.
    TruePeakMeter meter (audio.getNumChannels());
    for (int pos = 0; pos < audio.getNumSamples(); pos += blockSize)
    {
        // The pointer array has two slots, so this serves one or two channels; with one, the
        // second stays null. Each pointer starts at pos, the block's first sample.
        const float* channels[2] = {};
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            channels[ch] = audio.getReadPointer (ch, pos);
        // The last block is shortened to what is left: 9000 samples in blocks of 4096 give calls
        // of 4096, 4096 and 808.
        meter.add (channels, juce::jmin (blockSize, audio.getNumSamples() - pos));
    }
    std::vector<double> peaks;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        peaks.push_back (meter.peak (ch));
    return peaks;
}

// Two channels of a generator; the right one differs (its own seed, phase or
// position), so that a mix-up of channels shows.
juce::AudioBuffer<float> make (int channels, int n, const std::function<float (int ch, int i)>& sample)
{
    // The generator gets the channel index, so each case can make the right channel differ from
    // the left.
    juce::AudioBuffer<float> b (channels, n);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < n; ++i)
            b.setSample (ch, i, sample (ch, i));
    return b;
}

// A 48 kHz sine at 0.7 of full scale, each channel at a random phase.
juce::AudioBuffer<float> sine (int channels, double hz, unsigned seed)
{
    const double pi = juce::MathConstants<double>::pi;
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> u (0.0, 2.0 * pi);
    // Two phases are always drawn, so for a given seed the left channel is the same whether one or
    // two channels are made.
    const double phase[] = { u (rng), u (rng) };
    return make (channels, 48000, [&] (int ch, int i) { return (float) (0.7 * std::sin (phase[ch] + 2.0 * pi * hz / 48000.0 * i)); });
}

// Silence gives minus infinity here, so these comparisons rely on every case having a nonzero
// peak.
double dB (double linear) { return 20.0 * std::log10 (linear); }
} // namespace

TEST (TruePeak, AgreesWithLibebur128InAnyBlockSize)
{
    // The voice is read from the source tree and must be stereo, since the speech case copies as
    // many channels as it is asked for.
    const auto voice = readAudio (juce::File (ONDREL_SOURCE_DIR "/examples/voice.wav"));
    ASSERT_EQ (voice.audio.getNumChannels(), 2);

    struct Case { const char* name; double sampleRate; std::function<juce::AudioBuffer<float> (int channels)> signal; };
    const Case cases[] = {
        { "speech", voice.sampleRate, [&] (int channels)
          {
              juce::AudioBuffer<float> b (channels, voice.audio.getNumSamples());
              for (int ch = 0; ch < channels; ++ch)
                  b.copyFrom (ch, 0, voice.audio, ch, 0, b.getNumSamples());
              return b;
          } },
        { "white noise", 48000.0, [] (int channels)
          {
              // Each channel has its own engine, seeded 1 and 2, so the two channels of noise
              // differ.
              std::vector<std::mt19937> rng { std::mt19937 (1), std::mt19937 (2) };
              std::uniform_real_distribution<float> u (-0.9f, 0.9f);
              return make (channels, 48000, [&] (int ch, int) { return u (rng[(size_t) ch]); });
          } },
        { "sine near Nyquist/4, random phase", 48000.0, [] (int channels) { return sine (channels, 5987.0, 4); } },
        { "sine near Fs/4, random phase", 48000.0, [] (int channels) { return sine (channels, 11987.0, 5); } },
        { "single-sample impulse", 48000.0, [] (int channels)
          { return make (channels, 9000, [] (int ch, int i) { return i == 4321 + ch * 7 ? 0.8f : 0.0f; }); } },
        { "full-scale square wave", 48000.0, [] (int channels)
          { return make (channels, 48000, [] (int ch, int i) { return (i + ch * 13) % 96 < 48 ? 1.0f : -1.0f; }); } },
    };

    for (const auto& c : cases)
        for (const int channels : { 1, 2 })
        {
            const auto audio = c.signal (channels);
            const auto reference = referencePeaks (audio, c.sampleRate);
            // The reading with the whole buffer as one block is the baseline that every other
            // block size must equal exactly.
            const auto whole = ourPeaks (audio, audio.getNumSamples());
            for (const int blockSize : { 1, 7, 4096 })
            {
                SCOPED_TRACE (juce::String (c.name) + ", " + juce::String (channels) + " channel(s), blocks of "
                              + juce::String (blockSize));
                const auto ours = ourPeaks (audio, blockSize);
                for (size_t ch = 0; ch < ours.size(); ++ch)
                {
                    EXPECT_NEAR (dB (ours[ch]), dB (reference[ch]), 0.05) << "channel " << ch;
                    // Equality, not nearness: splitting into blocks of 1 or 7 must carry the
                    // interpolator's state across calls without changing a single bit of the
                    // result.
                    EXPECT_EQ (ours[ch], whole[ch]) << "channel " << ch;
                }
            }
        }
}

TEST (TruePeak, SilenceReadsMinusInfinity)
{
    juce::AudioBuffer<float> silence (2, 1000);
    silence.clear();
    TruePeakMeter meter (2);
    meter.add (silence.getArrayOfReadPointers(), silence.getNumSamples());
    // With only zeros, the decibel reading is minus infinity, not a finite floor, and the linear
    // peak is exactly zero.
    EXPECT_EQ (meter.peakDB(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ (meter.peak (1), 0.0);
}

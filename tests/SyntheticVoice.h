#pragma once

// A voice made with known truth, for the assistant's tests: a glottal pulse
// train at a slowly gliding fundamental through vowel formants, in phrases at
// given levels, each followed by a burst of sibilant noise in a given band.
#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace test
{
struct SyntheticVoice
{
    double sampleRate = 48000.0;
    double seconds = 14.0;
    // The fundamental glides between these (a sine over 2.7 s): an octave, as
    // in lively speech.
    double f0Low = 100.0, f0High = 180.0;
    // Phrases of 1.6 s with 0.45 s between, their RMS levels (dBFS) taken
    // in turn.
    std::vector<double> phraseLevels { -16.0, -22.0, -28.0, -19.0 };
    // Sibilant noise after each phrase (none when the level is empty).
    double sibilanceLow = 5000.0, sibilanceHigh = 8000.0;
    std::optional<double> sibilanceLevel = -30.0; // RMS, dBFS
    // Whole-voice colourings: a peak (Hz, dB, Q), a low shelf (Hz, dB) and
    // a second-order low-pass (Hz).
    std::optional<double> resonanceHz, resonanceDB, resonanceQ;
    std::optional<double> lowShelfHz, lowShelfDB;
    std::optional<double> lowPassHz;
    int channels = 1;

    struct Made
    {
        juce::AudioBuffer<float> audio;
        std::vector<std::pair<int, int>> phrases; // [start, end) samples of the voiced phrases
    };

    Made make() const;

    double sibilanceCentre() const { return 0.5 * (sibilanceLow + sibilanceHigh); }

    // The fundamental the voice is made with at a time (s).
    double fundamentalAt (double t) const;

    // The 5th percentile of that fundamental over the voiced phrases: the
    // lowest pitch the voice sustains, known without listening to it.
    double lowestSustainedFundamental (const Made&) const;
};

// Blocks of `block` samples inside the phrases whose input level is at or
// above the median of those blocks: the louder half of the speech.
std::vector<int> louderHalfBlocks (const juce::AudioBuffer<float>& input, const std::vector<std::pair<int, int>>& phrases, int block);
} // namespace test

#pragma once

// Loudness after EBU R128 / ITU-R BS.1770-4, measured with libebur128 (true
// peak with our own meter).
#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>
#include <memory>
#include <vector>

// What a loudness meter reads for a whole file. Silence, or audio shorter
// than one 400 ms gating block, reads -inf LUFS.
struct Loudness
{
    static constexpr double minusInfinity = -std::numeric_limits<double>::infinity();

    double integrated = minusInfinity; // LUFS
    double range = 0.0;                // LU
    double samplePeak = minusInfinity; // dBFS
    double truePeak = minusInfinity;   // dBTP

    // The same audio after a static gain: the levels move by it, the range
    // stays (both gates are relative but the -70 LUFS one, far below speech).
    Loudness withGain (double gainDB) const;

    // "-16.0 LUFS, range 4.2 LU, sample peak -2.3 dBFS, true peak -2.1 dBTP"
    juce::String describe() const;
};

// Integrated loudness, loudness range, sample and true peak, fed block by
// block. A mono file is measured as one channel (not as dual mono), as the
// mono podcast target assumes.
class LoudnessMeter
{
public:
    LoudnessMeter (int numChannels, double sampleRate);
    ~LoudnessMeter();

    void add (const juce::AudioBuffer<float>& audio, int numSamples);
    Loudness result() const;

private:
    struct State;
    std::unique_ptr<State> state;
    std::vector<float> interleaved;
};

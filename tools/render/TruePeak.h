#pragma once

// True peak after ITU-R BS.1770-4 Annex 2: 4x oversampling by a polyphase FIR
// interpolator, the largest absolute oversampled value, per channel.
#include <array>
#include <cstddef>
#include <vector>

class TruePeakMeter
{
public:
    // Allocates here only; add() never does.
    explicit TruePeakMeter (int numChannels);

    // Any number of samples per call: the filter keeps its history across
    // calls, so the reading does not depend on how the audio is split.
    void add (const float* const* channels, int numSamples);

    // Largest absolute value of the 4x oversampled channel, linear (0 for
    // silence). The sample values themselves are among the oversampled ones.
    double peak (int channel) const { return (double) peaks[(std::size_t) channel]; }
    // The largest over all channels, in dBTP; -inf for silence.
    double peakDB() const;

    static constexpr int factor = 4;
    static constexpr int taps = 12; // per interpolated phase
    static constexpr int history = taps - 1;

private:
    static constexpr int chunk = 4096; // samples filtered per pass

    void addChunk (int channel, const float* samples, int numSamples);

    // work[ch] holds `history` past samples followed by up to `chunk` new ones.
    std::vector<std::vector<float>> work;
    std::vector<float> largestAt; // per sample of a chunk
    std::vector<float> peaks;
};

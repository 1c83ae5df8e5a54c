#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

// Loudness as EBU R128 and ITU-R BS.1770-4 measure it, live: momentary
// (400 ms), short-term (3 s) and integrated (gated, since the last reset), in
// LUFS, for one or two channels of weight 1 (a mono signal is one channel,
// not dual mono).
//
// Each channel is K-weighted (the standard's shelf and high-pass, designed
// for the rate from their analogue prototypes) in double precision, and its
// energy summed over steps of 100 ms. At the end of each step the momentary
// and short-term values are the mean energy of the last 4 and 30 steps (the
// time before the first step counts as silence), and the last 4 steps form
// a gating block of the integrated measure (75 % overlap). Integrated
// loudness keeps, per 0.01 LU of block loudness from -70 to +30 LUFS, the
// number and the summed energy of the blocks: the absolute gate (-70 LUFS)
// and the relative gate (10 LU under the mean of the blocks above the
// absolute gate) then cost a pass over the bins, without a list that grows
// with time, and only the blocks within 0.01 LU of the relative gate are
// taken or left together.
//
// Everything is sized in prepare(); process() and the resets neither
// allocate nor wait.
class R128Meter
{
public:
    static constexpr float noReading = -std::numeric_limits<float>::infinity();

    // Allocates: call it from the host's prepare only. Starts as reset().
    void prepare (double sampleRate);

    // Silence in the windows and the filters, the integrated value forgotten.
    void reset() noexcept;
    // The integrated value starts over from the next gating block that lies
    // wholly after this call; momentary and short-term go on.
    void resetIntegrated() noexcept;
    // While nothing is measured (the strip bypassed): the windows and filters
    // go back to silence, so measuring resumes from silence, and momentary
    // and short-term read nothing; the integrated value is kept.
    void pause() noexcept;

    // Measures channels 0 and 1 (or 0 alone) of the block. Returns whether a
    // 100 ms step ended in it, that is whether the readings moved.
    bool process (const juce::AudioBuffer<float>&) noexcept;

    // LUFS, noReading for silence (or before any measurement).
    float getMomentary() const noexcept { return momentary; }
    float getShortTerm() const noexcept { return shortTerm; }
    float getIntegrated() const noexcept { return integrated; }

    // Samples per 100 ms step at the prepared rate.
    int getStepLength() const noexcept { return stepLength; }

    // Loudness in LUFS of a mean K-weighted energy (summed over channels).
    static double loudnessOf (double energy) noexcept;

private:
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    struct Bin
    {
        double energy = 0.0;
        std::uint64_t count = 0;
    };

    static constexpr int momentarySteps = 4, shortTermSteps = 30;
    static constexpr double lowestBin = -70.0, binsPerLU = 100.0;
    static constexpr int numBins = 10000; // -70 to +30 LUFS

    void endStep() noexcept;
    void addGatingBlock (double energy) noexcept;
    void updateIntegrated() noexcept;
    void clearWindows() noexcept;

    Biquad shelf, highPass;
    // Per channel, the two stages' states (transposed direct form II).
    std::array<std::array<double, 4>, 2> state {};

    int stepLength = 0, stepPosition = 0;
    double stepEnergy = 0.0;
    std::array<double, shortTermSteps> steps {}; // ring of the last 30 steps' energies
    int newestStep = 0;
    int stepsSinceIntegratedReset = 0;

    std::vector<Bin> bins;
    double gatedEnergy = 0.0; // of all blocks above the absolute gate
    std::uint64_t gatedBlocks = 0;

    float momentary = noReading, shortTerm = noReading, integrated = noReading;
};

#pragma once

// Normalisation: one static gain after the chain, never compression.
#include "Loudness.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The integrated loudness an output should reach, by channel count.
struct LoudnessTarget
{
    double mono = -16.0, stereo = -16.0; // LUFS

    double forChannels (int numChannels) const { return numChannels == 1 ? mono : stereo; }

    // "podcast" (-16 LUFS stereo, -19 mono), "broadcast" (-23, EBU R128) or
    // a number in LUFS; anything else fails.
    static LoudnessTarget parse (const juce::String& text);
};

struct NormalisationGain
{
    double gainDB = 0.0;
    bool limitedByCeiling = false;
};

// The gain that brings `measured` to the target, or the smaller one that puts
// its true peak exactly at the ceiling, whichever is lower.
NormalisationGain normalisationGain (const Loudness& measured, double targetLUFS, double ceilingDBTP);

// How much a limiter took off over a file: its largest reduction, and the
// share of 10 ms stretches in which it took anything off.
struct LimiterActivity
{
    double largestReductionDB = 0.0;
    double limitingShare = 0.0;
};

struct LimitedNormalisation
{
    double gainDB = 0.0;
    Loudness loudness;     // after the gain and the limiter
    LimiterActivity limiter;
    int passes = 0;
    bool reachedTarget = false; // within 0.05 LU after the last pass
    static constexpr int maxPasses = 10;
    // The most the gain may go past where the true peak meets the ceiling.
    static constexpr double mostLimitingDB = 12.0;
};

// Where the gain to the target would push the true peak over the ceiling: the
// gain, then the true-peak limiter with the ceiling holding the peaks, the
// loudness measured after limiting and the gain raised by what the limiting
// took off, pass by pass, until the result lands within 0.05 LU of the target
// (at most maxPasses), the gain never more than mostLimitingDB past the
// ceiling's. The first numSamples of `audio` are replaced by the
// result, aligned with the input (the limiter's look-ahead trimmed).
LimitedNormalisation normaliseWithLimiter (juce::AudioBuffer<float>& audio, int numSamples, double sampleRate,
                                           const Loudness& measured, double targetLUFS, double ceilingDBTP);

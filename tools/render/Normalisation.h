#pragma once

// Normalisation: one static gain after the chain, never compression.
#include <juce_core/juce_core.h>

struct Loudness;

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

#pragma once

#include "CharacterSection.h"
#include "CompressionSection.h"
#include "SpaceSection.h"
#include "ToneSection.h"
#include "TruePeakLimiter.h"

#include <juce_audio_basics/juce_audio_basics.h>

struct ParameterValues;

// What the whole strip is set to for one block: every parameter in real
// units, the switches as on or off, and the "HQ saturation" setting. The
// processor reads it from its parameters once per block; a test, a model or a
// benchmark can fill one in by hand.
struct ChainSettings
{
    bool mainBypass = false;
    float inputGain = 0.0f, outputGain = 0.0f; // dB

    bool toneBypass = false;
    ToneSection::Settings tone {};

    bool compBypass = false;
    CompressionSection::Settings compression {};
    float compMakeup = 0.0f; // dB, applied after Space

    bool characterBypass = false;
    CharacterSection::Settings character {};
    bool hqSaturation = false;

    bool spaceBypass = false;
    SpaceSection::Settings space {};

    // The last stage, after the output gain.
    bool limiterOn = false;
    TruePeakLimiter::Settings limiter {};

    // The makeup gain's target: none while Compression is bypassed.
    float makeupTarget() const noexcept { return compBypass ? 1.0f : juce::Decibels::decibelsToGain (compMakeup); }

    // Every parameter at the value the audio thread reads now.
    static ChainSettings read (const ParameterValues&, bool hqSaturation) noexcept;
    // Every parameter at its default.
    static ChainSettings defaults() noexcept;
};

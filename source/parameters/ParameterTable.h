#pragma once

#include "ParameterIDs.h"

#include <array>
#include <string_view>

// Every fact about one host parameter, written once: the parameter layout,
// the audio thread's cached values, the panel's dials and read-outs and the
// factory presets all read them from here.

// The part of the strip a parameter belongs to. The gains and the main switch
// belong to the whole strip; the limiter is the last stage of the output.
enum class Section
{
    main,
    tone,
    compression,
    character,
    space,
    limiter
};

// How the panel's read-out shows a value ("+3.0 dB", "3.0 : 1", "10 ms",
// "80 Hz", "20 %"); switches have no read-out.
enum class Readout
{
    decibels,
    ratio,
    milliseconds,
    hertz,
    percent,
    onOff
};

struct ParameterInfo
{
    const char* id;
    const char* hostName;
    float minimum, maximum, step, skew, defaultValue;
    Section section;
    Readout readout;
    const char* label; // the dial's name label, or the switch's section word ("Tone")
    const char* name;  // lower case: names the dial's undo steps ("Adjust hpf")

    constexpr bool isSwitch() const noexcept { return readout == Readout::onOff; }
};

namespace ParameterTable
{
using P = ParameterInfo;
using S = Section;
using R = Readout;

// Host order: index 0 first. The host, the chunk and saved projects depend on
// this order and on every ID, name, range and default.
inline constexpr std::array<ParameterInfo, ParamIDs::count> all { {
    { ParamIDs::mainBypass,      "Main Bypass",        0.0f,    1.0f,     1.0f,  1.0f,  0.0f,     S::main,        R::onOff,        "Ondrel",      "main" },
    { ParamIDs::inputGain,       "Input Gain",         -48.0f,  48.0f,    0.01f, 1.0f,  0.0f,     S::main,        R::decibels,     "Input",       "input" },
    { ParamIDs::outputGain,      "Output Gain",        -48.0f,  48.0f,    0.01f, 1.0f,  0.0f,     S::main,        R::decibels,     "Output",      "output" },

    { ParamIDs::toneBypass,      "Tone Bypass",        0.0f,    1.0f,     1.0f,  1.0f,  0.0f,     S::tone,        R::onOff,        "Tone",        "tone" },
    { ParamIDs::hpfFreq,         "HPF",                20.0f,   500.0f,   0.01f, 0.35f, 80.0f,    S::tone,        R::hertz,        "HPF",         "hpf" },
    { ParamIDs::lpfFreq,         "LPF",                4000.0f, 20000.0f, 0.01f, 0.35f, 20000.0f, S::tone,        R::hertz,        "LPF",         "lpf" },
    { ParamIDs::lowGain,         "Low",                -18.0f,  18.0f,    0.01f, 1.0f,  0.0f,     S::tone,        R::decibels,     "Low",         "low" },
    { ParamIDs::midGain,         "Mid",                -18.0f,  18.0f,    0.01f, 1.0f,  0.0f,     S::tone,        R::decibels,     "Mid",         "mid" },
    { ParamIDs::highGain,        "High",               -18.0f,  18.0f,    0.01f, 1.0f,  0.0f,     S::tone,        R::decibels,     "High",        "high" },
    { ParamIDs::airGain,         "Air",                -18.0f,  18.0f,    0.01f, 1.0f,  0.0f,     S::tone,        R::decibels,     "Air",         "air" },

    { ParamIDs::compBypass,      "Compression Bypass", 0.0f,    1.0f,     1.0f,  1.0f,  0.0f,     S::compression, R::onOff,        "Compression", "compression" },
    { ParamIDs::compThresh,      "Comp Threshold",     -60.0f,  0.0f,     0.01f, 1.0f,  -18.0f,   S::compression, R::decibels,     "Threshold",   "threshold" },
    { ParamIDs::compRatio,       "Comp Ratio",         1.0f,    20.0f,    0.01f, 1.0f,  3.0f,     S::compression, R::ratio,        "Ratio",       "ratio" },
    { ParamIDs::compAttack,      "Comp Attack",        0.1f,    100.0f,   0.01f, 0.35f, 10.0f,    S::compression, R::milliseconds, "Attack",      "attack" },
    { ParamIDs::compRelease,     "Comp Release",       5.0f,    500.0f,   0.01f, 0.35f, 80.0f,    S::compression, R::milliseconds, "Release",     "release" },
    { ParamIDs::compMakeup,      "Comp Makeup",        0.0f,    24.0f,    0.01f, 1.0f,  0.0f,     S::compression, R::decibels,     "Makeup",      "makeup" },

    { ParamIDs::characterBypass, "Character Bypass",   0.0f,    1.0f,     1.0f,  1.0f,  0.0f,     S::character,   R::onOff,        "Character",   "character" },
    { ParamIDs::deEssFreq,       "De-Esser Freq",      3000.0f, 10000.0f, 0.01f, 0.35f, 6000.0f,  S::character,   R::hertz,        "Freq",        "freq" },
    { ParamIDs::deEssAmount,     "De-Esser Amount",    0.0f,    100.0f,   0.01f, 1.0f,  20.0f,    S::character,   R::percent,      "Amount",      "amount" },
    { ParamIDs::satDrive,        "Saturation Drive",   0.0f,    24.0f,    0.01f, 1.0f,  0.0f,     S::character,   R::decibels,     "Drive",       "drive" },
    { ParamIDs::satMix,          "Saturation Mix",     0.0f,    100.0f,   0.01f, 1.0f,  0.0f,     S::character,   R::percent,      "Mix",         "mix" },

    { ParamIDs::spaceBypass,     "Space Bypass",       0.0f,    1.0f,     1.0f,  1.0f,  0.0f,     S::space,       R::onOff,        "Space",       "space" },
    { ParamIDs::width,           "Width",              0.0f,    200.0f,   0.01f, 1.0f,  100.0f,   S::space,       R::percent,      "Width",       "width" },
    { ParamIDs::reverbSize,      "Reverb Size",        0.0f,    100.0f,   0.01f, 1.0f,  18.0f,    S::space,       R::percent,      "Size",        "size" },
    { ParamIDs::reverbDamping,   "Reverb Damping",     0.0f,    100.0f,   0.01f, 1.0f,  35.0f,    S::space,       R::percent,      "Damp",        "damp" },
    { ParamIDs::reverbMix,       "Reverb Mix",         0.0f,    100.0f,   0.01f, 1.0f,  0.0f,     S::space,       R::percent,      "Mix",         "mix" },

    // The limiter is a switch that turns it on (off by default: it adds the
    // look-ahead's latency), unlike the sections' bypass switches.
    { ParamIDs::limiterOn,       "Limiter",            0.0f,    1.0f,     1.0f,  1.0f,  0.0f,     S::limiter,     R::onOff,        "Limiter",     "limiter" },
    { ParamIDs::limiterCeiling,  "Limiter Ceiling",    -12.0f,  0.0f,     0.01f, 1.0f,  -1.0f,    S::limiter,     R::decibels,     "Ceiling",     "ceiling" },
} };

// Position of an ID in host order, -1 for an unknown ID.
constexpr int indexOf (std::string_view id) noexcept
{
    for (size_t i = 0; i < all.size(); ++i)
        if (id == all[i].id)
            return (int) i;
    return -1;
}

// The facts of a known ID. Evaluated at compile time wherever the ID is a
// constant, so a misspelt ID does not build.
constexpr const ParameterInfo& get (std::string_view id)
{
    const int i = indexOf (id);
    if (i < 0)
        throw "unknown parameter ID";
    return all[(size_t) i];
}

// The bypass switch of a section.
constexpr const ParameterInfo& switchOf (Section section) noexcept
{
    for (const auto& p : all)
        if (p.section == section && p.isSwitch())
            return p;
    return all[0];
}
} // namespace ParameterTable

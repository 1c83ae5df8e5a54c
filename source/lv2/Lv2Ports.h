#pragma once

#include "../parameters/ParameterIDs.h"

#include <cstdint>

// The LV2 port indices of both variants, the one place that does the
// arithmetic: the plug-in, its UI and the Turtle generator all count here.
// The order is stable forever (hosts store port indices and symbols in
// sessions); later outputs are appended after the audio ports.
namespace Lv2Ports
{
enum class Variant
{
    stereo,
    mono
};

// One input control port per host parameter: 0 .. 25 for those of the first
// release in host order, the later ones after the outputs of their time.
inline constexpr uint32_t numParameters = (uint32_t) ParamIDs::count;
inline constexpr uint32_t numFirstRelease = (uint32_t) ParamIDs::numFirstRelease;

// The host's bypass switch (lv2:enabled, 1 = processing).
inline constexpr uint32_t enabled = numFirstRelease;

constexpr uint32_t numChannels (Variant v) noexcept { return v == Variant::stereo ? 2u : 1u; }

// Audio: every input, then every output.
constexpr uint32_t audioIn (Variant, uint32_t channel) noexcept { return enabled + 1 + channel; }
constexpr uint32_t audioOut (Variant v, uint32_t channel) noexcept { return enabled + 1 + numChannels (v) + channel; }

// Output controls after the audio: the compressor's and the de-esser's
// reduction in dB (0 = nothing taken off), as the editor's meters show them.
constexpr uint32_t gainReduction (Variant v) noexcept { return audioOut (v, numChannels (v)); }
constexpr uint32_t deEssReduction (Variant v) noexcept { return gainReduction (v) + 1; }

// Added with the limiter: its two controls (host parameters 26 and 27), its
// reduction in dB and the latency its look-ahead adds (samples; 0 while off).
constexpr uint32_t limiterOn (Variant v) noexcept { return deEssReduction (v) + 1; }
constexpr uint32_t limiterCeiling (Variant v) noexcept { return limiterOn (v) + 1; }
constexpr uint32_t limiterReduction (Variant v) noexcept { return limiterCeiling (v) + 1; }
constexpr uint32_t latency (Variant v) noexcept { return limiterReduction (v) + 1; }

// Added with the loudness meter: the output's momentary, short-term and
// integrated loudness in LUFS (as the editor's read-outs show them), held
// within their ports' range; silence, or nothing measured, reads the floor.
constexpr uint32_t momentaryLoudness (Variant v) noexcept { return latency (v) + 1; }
constexpr uint32_t shortTermLoudness (Variant v) noexcept { return momentaryLoudness (v) + 1; }
constexpr uint32_t integratedLoudness (Variant v) noexcept { return shortTermLoudness (v) + 1; }
inline constexpr float lowestLoudness = -70.0f, highestLoudness = 10.0f;

constexpr uint32_t count (Variant v) noexcept { return integratedLoudness (v) + 1; }

// The port of a host parameter, and the parameter of a port (-1: none).
constexpr uint32_t parameter (Variant v, int parameterIndex) noexcept
{
    return (uint32_t) parameterIndex < numFirstRelease ? (uint32_t) parameterIndex
                                                       : limiterOn (v) + ((uint32_t) parameterIndex - numFirstRelease);
}

constexpr int parameterIndexOf (Variant v, uint32_t port) noexcept
{
    if (port < numFirstRelease)
        return (int) port;
    if (port >= limiterOn (v) && port < limiterOn (v) + (numParameters - numFirstRelease))
        return (int) (numFirstRelease + port - limiterOn (v));
    return -1;
}

constexpr bool isParameter (Variant v, uint32_t port) noexcept { return parameterIndexOf (v, port) >= 0; }

// The audio ports' symbols, by channel.
constexpr const char* audioInSymbol (Variant v, uint32_t channel) noexcept
{
    return v == Variant::mono ? "in" : (channel == 0 ? "in_l" : "in_r");
}

constexpr const char* audioOutSymbol (Variant v, uint32_t channel) noexcept
{
    return v == Variant::mono ? "out" : (channel == 0 ? "out_l" : "out_r");
}

static_assert (enabled == 26);
static_assert (audioIn (Variant::stereo, 0) == 27 && audioOut (Variant::stereo, 1) == 30);
static_assert (gainReduction (Variant::stereo) == 31 && deEssReduction (Variant::stereo) == 32);
static_assert (numParameters == numFirstRelease + 2, "a parameter added later needs its ports placed here");
static_assert (parameter (Variant::stereo, 26) == 33 && parameter (Variant::stereo, 27) == 34 && latency (Variant::stereo) == 36);
static_assert (parameter (Variant::mono, 26) == 31 && latency (Variant::mono) == 34);
static_assert (audioIn (Variant::mono, 0) == 27 && audioOut (Variant::mono, 0) == 28);
static_assert (gainReduction (Variant::mono) == 29 && deEssReduction (Variant::mono) == 30);
static_assert (momentaryLoudness (Variant::stereo) == 37 && integratedLoudness (Variant::stereo) == 39 && count (Variant::stereo) == 40);
static_assert (momentaryLoudness (Variant::mono) == 35 && integratedLoudness (Variant::mono) == 37 && count (Variant::mono) == 38);
} // namespace Lv2Ports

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

// 0 .. 25: one input control port per host parameter, in host order.
inline constexpr uint32_t firstParameter = 0;
inline constexpr uint32_t numParameters = (uint32_t) ParamIDs::count;

constexpr uint32_t parameter (int parameterIndex) noexcept { return firstParameter + (uint32_t) parameterIndex; }
constexpr bool isParameter (uint32_t port) noexcept { return port < firstParameter + numParameters; }
constexpr int parameterIndexOf (uint32_t port) noexcept { return (int) (port - firstParameter); }

// The host's bypass switch (lv2:enabled, 1 = processing).
inline constexpr uint32_t enabled = numParameters;

constexpr uint32_t numChannels (Variant v) noexcept { return v == Variant::stereo ? 2u : 1u; }

// Audio: every input, then every output.
constexpr uint32_t audioIn (Variant, uint32_t channel) noexcept { return enabled + 1 + channel; }
constexpr uint32_t audioOut (Variant v, uint32_t channel) noexcept { return enabled + 1 + numChannels (v) + channel; }

// Output controls after the audio: the compressor's and the de-esser's
// reduction in dB (0 = nothing taken off), as the editor's meters show them.
constexpr uint32_t gainReduction (Variant v) noexcept { return audioOut (v, numChannels (v)); }
constexpr uint32_t deEssReduction (Variant v) noexcept { return gainReduction (v) + 1; }

constexpr uint32_t count (Variant v) noexcept { return deEssReduction (v) + 1; }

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
static_assert (gainReduction (Variant::stereo) == 31 && deEssReduction (Variant::stereo) == 32 && count (Variant::stereo) == 33);
static_assert (audioIn (Variant::mono, 0) == 27 && audioOut (Variant::mono, 0) == 28);
static_assert (gainReduction (Variant::mono) == 29 && deEssReduction (Variant::mono) == 30 && count (Variant::mono) == 31);
} // namespace Lv2Ports

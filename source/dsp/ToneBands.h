#pragma once

// The centres of the Tone section's four fixed bands: its filters are designed
// around them and the assistant judges a voice around them.
namespace ToneBands
{
struct Band
{
    float centreHz;

    // 2*pi*f0 in single precision, as the designs use it (w0 = this / fs).
    constexpr float angularCentre() const noexcept { return 2.0f * 3.14159265f * centreHz; }
};

inline constexpr Band low { 120.0f };    // shelf
inline constexpr Band mid { 2500.0f };   // peak
inline constexpr Band high { 6500.0f };  // shelf
inline constexpr Band air { 12000.0f };  // shelf
} // namespace ToneBands

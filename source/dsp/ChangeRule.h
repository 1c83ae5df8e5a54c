#pragma once

#include <cmath>

// Settings are recomputed only when a parameter moved by more than this since
// they were last applied: redesigning on single-precision noise would cost
// time and could zipper.
inline constexpr float kChangeThreshold = 0.001f;

inline bool movedSinceApplied (float value, float lastApplied) noexcept
{
    return std::abs (value - lastApplied) > kChangeThreshold;
}

#pragma once

#include "BiquadDesigns.h"
#include "Float4.h"

#include <array>

// Six biquads in series (transposed direct form II) over a stereo block, as a
// wavefront: at step t, stage k works on sample t - k, so that all twelve
// stage-channel pairs step side by side in three vectors, each fed what the
// stage before it gave one step earlier. Each filter sees its samples in order
// with the plain per-sample arithmetic, so the output is that of running the
// stages one after another. (On x86; elsewhere the stages simply run in turn.)
namespace StereoBiquadCascade
{
constexpr int numStages = 6;

struct Coefficients
{
    float b0, b1, b2, a1, a2;
};

// states[stage][channel]; left and right in place.
void process (const std::array<Coefficients, numStages>&, std::array<std::array<BiquadDesigns::State, 2>, numStages>& states,
              float* left, float* right, int numSamples) noexcept;
} // namespace StereoBiquadCascade

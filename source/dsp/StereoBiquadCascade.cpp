/*
 * Filters a stereo block in place through six biquads in series, carrying each stage's two delays
 * per channel across calls in states. The SSE build packs the coefficients and states into three
 * four-lane vectors and steps a wavefront, masking the warm-up and tail steps so idle stages keep
 * their state, then writes the states back; otherwise each stage runs over the whole block in
 * turn.
 */
#include "StereoBiquadCascade.h"

namespace StereoBiquadCascade
{
#if ONDREL_FLOAT4_SSE
namespace
{
// Vector j holds stages 2j and 2j + 1, each as left and right.
constexpr int numVectors = numStages / 2;

// Lanes of vector j: stage 2j left and right, then stage 2j + 1 left and right.
struct Lanes
{
    Float4 b0, b1, b2, a1, a2, s1, s2;
};

// One step of every stage; where `active` is false a lane's state stays.
template <bool masked>
void step (Lanes (&v)[numVectors], Float4 (&y)[numVectors], Float4 input, const Float4* active) noexcept
{
    // All of x is built before this step writes any y, so each stage reads its feeder's output
    // from the previous step.
    Float4 x[numVectors];
    x[0] = Float4::lowHalves (input, y[0]);
    for (int j = 1; j < numVectors; ++j)
        x[j] = Float4::highThenLow (y[j - 1], y[j]);

    for (int j = 0; j < numVectors; ++j)
    {
        auto& s = v[j];
        const Float4 out = s.b0 * x[j] + s.s1;
        const Float4 s1 = s.b1 * x[j] - s.a1 * out + s.s2;
        const Float4 s2 = s.b2 * x[j] - s.a2 * out;
        // A masked lane still writes y, but no active stage reads it: stage k + 1 is active at
        // step t only if stage k was active at step t - 1.
        if constexpr (masked)
        {
            s.s1 = Float4::select (active[j], s1, s.s1);
            s.s2 = Float4::select (active[j], s2, s.s2);
        }
        else
        {
            s.s1 = s1;
            s.s2 = s2;
        }
        y[j] = out;
    }
}
} // namespace

void process (const std::array<Coefficients, numStages>& c, std::array<std::array<BiquadDesigns::State, 2>, numStages>& states,
              float* left, float* right, int numSamples) noexcept
{
    Lanes v[numVectors];
    for (int j = 0; j < numVectors; ++j)
    {
        const auto& p = c[(size_t) (2 * j)];
        const auto& q = c[(size_t) (2 * j + 1)];
        const auto& sp = states[(size_t) (2 * j)];
        const auto& sq = states[(size_t) (2 * j + 1)];
        v[j] = { Float4::of (p.b0, p.b0, q.b0, q.b0), Float4::of (p.b1, p.b1, q.b1, q.b1), Float4::of (p.b2, p.b2, q.b2, q.b2),
                 Float4::of (p.a1, p.a1, q.a1, q.a1), Float4::of (p.a2, p.a2, q.a2, q.a2),
                 Float4::of (sp[0].s1, sp[1].s1, sq[0].s1, sq[1].s1), Float4::of (sp[0].s2, sp[1].s2, sq[0].s2, sq[1].s2) };
    }

    Float4 y[numVectors] = { Float4::zero(), Float4::zero(), Float4::zero() };
    const int lastStage = numStages - 1;
    // Stage 5 finishes sample numSamples - 1 at step numSamples + 4, the last of these steps.
    const int numSteps = numSamples + lastStage;

    // Stage k is busy from step k to step k + numSamples - 1: in the first
    // and the last few steps some stages wait.
    auto runMasked = [&] (int t)
    {
        Float4 active[numVectors];
        for (int j = 0; j < numVectors; ++j)
        {
            const int k = 2 * j;
            // With numSamples = 3, stage 2 is active at steps 2 to 4 and stage 3 at steps 3 to 5.
            const bool p = t >= k && t - k < numSamples, q = t >= k + 1 && t - k - 1 < numSamples;
            active[j] = Float4::mask (p, p, q, q);
        }
        const Float4 input = t < numSamples ? Float4::of (left[t], right[t], 0.0f, 0.0f) : Float4::zero();
        step<true> (v, y, input, active);
    };
    auto emit = [&] (int t)
    {
        // Stage 5 at step t yields sample t - 5, whose input was read five steps earlier, so
        // writing it in place overwrites no unread input.
        if (t >= lastStage)
        {
            alignas (16) float out[4];
            y[numVectors - 1].store (out);
            left[t - lastStage] = out[2];
            right[t - lastStage] = out[3];
        }
    };

    int t = 0;
    // With numSamples = 0 this runs five fully masked steps: the states stay as they were and
    // nothing is emitted.
    for (; t < numSteps && t < lastStage; ++t)
    {
        runMasked (t);
        emit (t);
    }
    // Every stage has a sample in range here, so no masking is needed; this loop is skipped when
    // numSamples is 5 or less.
    for (; t < numSamples; ++t)
    {
        step<false> (v, y, Float4::of (left[t], right[t], 0.0f, 0.0f), nullptr);
        emit (t);
    }
    for (; t < numSteps; ++t)
    {
        runMasked (t);
        emit (t);
    }

    for (int j = 0; j < numVectors; ++j)
    {
        alignas (16) float s1[4], s2[4];
        v[j].s1.store (s1);
        v[j].s2.store (s2);
        auto& sp = states[(size_t) (2 * j)];
        auto& sq = states[(size_t) (2 * j + 1)];
        sp[0] = { s1[0], s2[0] };
        sp[1] = { s1[1], s2[1] };
        sq[0] = { s1[2], s2[2] };
        sq[1] = { s1[3], s2[3] };
    }
}
#else
// Elsewhere the compiler may fuse multiplications and additions, and would
// not fuse the lanes of a wavefront as it fuses plain loops: the stages run in
// turn, each with the two channels side by side.
void process (const std::array<Coefficients, numStages>& c, std::array<std::array<BiquadDesigns::State, 2>, numStages>& states,
              float* left, float* right, int numSamples) noexcept
{
    for (size_t k = 0; k < (size_t) numStages; ++k)
    {
        const float b0 = c[k].b0, b1 = c[k].b1, b2 = c[k].b2, a1 = c[k].a1, a2 = c[k].a2;
        auto& st = states[k];
        float l1 = st[0].s1, l2 = st[0].s2, r1 = st[1].s1, r2 = st[1].s2;
        for (int i = 0; i < numSamples; ++i)
        {
            const float xl = left[i], xr = right[i];
            const float yl = b0 * xl + l1;
            const float yr = b0 * xr + r1;
            l1 = b1 * xl - a1 * yl + l2;
            r1 = b1 * xr - a1 * yr + r2;
            l2 = b2 * xl - a2 * yl;
            r2 = b2 * xr - a2 * yr;
            left[i] = yl;
            right[i] = yr;
        }
        st[0] = { l1, l2 };
        st[1] = { r1, r2 };
    }
}
#endif
} // namespace StereoBiquadCascade

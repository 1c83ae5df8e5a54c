#include "OversampledSaturation.h"

#include "EllipticLowPass.h"
#include "Float4.h"
#include "PolyphaseHalfBand.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined (__GNUC__) || defined (__clang__)
 // The stages are compiled twice, for any processor and for one with AVX2
 // and FMA, and chosen at run time: every kernel is inlined into both.
 #define ONDREL_KERNEL inline __attribute__ ((always_inline))
 #if defined (__x86_64__) || defined (__i386__)
  #define ONDREL_STAGES_AVX2 1
 #endif
#else
 #define ONDREL_KERNEL inline
#endif

namespace
{
constexpr double stopAttenuationDb = 90.0;

// Half-band transition widths, relative to the higher rate: up to 2x the band
// to keep is 0.4535 of the host rate; at 4x and 8x the filters must stop from
// 1.5 and 3.5 host rates on, so they pass up to 0.5 of it.
constexpr double transition1 = 0.5 - OversampledSaturation::passEdge;
constexpr double transition2 = 0.5 - 2.0 * 0.5 / 4.0;
constexpr double transition3 = 0.5 - 2.0 * 0.5 / 8.0;

// The elliptic filter stops by 70 dB: what it removes are the harmonics that
// would fold back, the strongest of which (the third) lies 10 dB below the
// fundamental at full drive; order 10 does it.
EllipticLowPass::Targets ellipticTargets()
{
    return { OversampledSaturation::passEdge, 0.5, 2.0, 0.02, 70.0 };
}

template <typename Target>
void assignAllPasses (Target& t, const std::vector<double>& c)
{
    assert (c.size() == t.c.size());
    for (size_t k = 0; k < t.c.size() && k < c.size(); ++k)
        t.c[k] = (float) c[k];
}

template <typename Target>
void assignBiquads (Target& t, const std::vector<EllipticLowPass::Section>& sections)
{
    assert (sections.size() == t.b0.size());
    for (size_t k = 0; k < t.b0.size() && k < sections.size(); ++k)
    {
        t.b0[k] = (float) sections[k].b0;
        t.b1[k] = (float) sections[k].b1;
        t.b2[k] = (float) sections[k].b2;
        t.a1[k] = (float) sections[k].a1;
        t.a2[k] = (float) sections[k].a2;
    }
}

// tanh of x within +-9 (beyond, it is 1 in single precision) to within
// 2e-7, written so that the compiler can vectorise it: (e - 1) / (e + 1) with
// e = exp (2x) = 2^n * 2^r, 2^r by its Taylor series for |r| <= 0.5. The
// clamping happens in a loop of its own, for the same reason.
ONDREL_KERNEL float tanhWithinNine (float x) noexcept
{
    const float t = x * 2.88539008f; // 2x / ln 2
    const float n = (t + 12582912.0f) - 12582912.0f; // rounded to nearest
    const float r = (t - n) * 0.693147181f;
    const float p = 1.0f + r * (1.0f + r * (0.5f + r * (1.0f / 6.0f + r * (1.0f / 24.0f + r * (1.0f / 120.0f + r * (1.0f / 720.0f))))));
    const auto bits = ((std::int32_t) n + 127) * (1 << 23);
    float scale;
    std::memcpy (&scale, &bits, sizeof scale);
    const float e = p * scale;
    return (e - 1.0f) / (e + 1.0f);
}

// The filters run on one or two channels at once (L lanes): the two
// channels' recursions are independent, so the processor overlaps them.
// Buffers hold the lanes interleaved; states are copied into locals for the
// length of a loop, so that they can stay in registers. On x86, a pair of
// channels takes the vector kernels further down instead.

// The curve over the raised signal; driven is room for as many samples.
ONDREL_KERNEL void applyCurve (float* raised, float* driven, std::size_t m, const OversampledSaturation::Curve& curve) noexcept
{
    const float drive = curve.drive;
    for (std::size_t i = 0; i < m; ++i)
        driven[i] = std::min (9.0f, std::max (-9.0f, drive * raised[i]));
    for (std::size_t i = 0; i < m; ++i)
        raised[i] = curve.shape (raised[i], tanhWithinNine (driven[i]));
}

// One all-pass branch: each section y = c (x - y1) + x1 at the lower rate.
template <std::size_t N, std::size_t first, std::size_t L, typename C, typename S>
ONDREL_KERNEL void branch (const C& c, S (&s)[L], float (&v)[L]) noexcept
{
    for (std::size_t k = first; k < N; k += 2)
        for (std::size_t l = 0; l < L; ++l)
        {
            const float y = (v[l] - s[l].y[k]) * c.c[k] + s[l].x[k];
            s[l].x[k] = v[l];
            s[l].y[k] = y;
            v[l] = y;
        }
}

// n frames in, 2n out: the two branches give the even and the odd samples.
template <std::size_t N, std::size_t L, typename C, typename S>
ONDREL_KERNEL void upHalfBand (const C& c, S* const* state, const float* in, float* out, std::size_t n) noexcept
{
    S s[L];
    for (std::size_t l = 0; l < L; ++l)
        s[l] = *state[l];
    for (std::size_t i = 0; i < n; ++i)
    {
        float even[L], odd[L];
        for (std::size_t l = 0; l < L; ++l)
            even[l] = odd[l] = in[i * L + l];
        branch<N, 0> (c, s, even);
        branch<N, 1> (c, s, odd);
        for (std::size_t l = 0; l < L; ++l)
        {
            out[2 * i * L + l] = even[l];
            out[(2 * i + 1) * L + l] = odd[l];
        }
    }
    for (std::size_t l = 0; l < L; ++l)
        *state[l] = s[l];
}

// 2n frames in, n out.
template <std::size_t N, std::size_t L, typename C, typename S>
ONDREL_KERNEL void downHalfBand (const C& c, S* const* state, const float* in, float* out, std::size_t n) noexcept
{
    S s[L];
    for (std::size_t l = 0; l < L; ++l)
        s[l] = *state[l];
    for (std::size_t i = 0; i < n; ++i)
    {
        float later[L], earlier[L];
        for (std::size_t l = 0; l < L; ++l)
        {
            later[l] = in[(2 * i + 1) * L + l];
            earlier[l] = in[2 * i * L + l];
        }
        branch<N, 0> (c, s, later);
        branch<N, 1> (c, s, earlier);
        for (std::size_t l = 0; l < L; ++l)
            out[i * L + l] = 0.5f * (later[l] + earlier[l]);
    }
    for (std::size_t l = 0; l < L; ++l)
        *state[l] = s[l];
}

// One frame through a biquad cascade (transposed direct form II).
template <std::size_t N, std::size_t L, typename C, typename S>
ONDREL_KERNEL void biquads (const C& c, S (&s)[L], float (&x)[L]) noexcept
{
    for (std::size_t k = 0; k < N; ++k)
        for (std::size_t l = 0; l < L; ++l)
        {
            const float y = c.b0[k] * x[l] + s[l].s1[k];
            s[l].s1[k] = c.b1[k] * x[l] - c.a1[k] * y + s[l].s2[k];
            s[l].s2[k] = c.b2[k] * x[l] - c.a2[k] * y;
            x[l] = y;
        }
}

// 2n interleaved frames in, n frames out to the channels' own buffers.
template <std::size_t N, std::size_t L, typename C, typename S>
ONDREL_KERNEL void downElliptic (const C& c, S* const* state, const float* in, float* const* out, std::size_t n) noexcept
{
    S s[L];
    for (std::size_t l = 0; l < L; ++l)
        s[l] = *state[l];
    for (std::size_t i = 0; i < n; ++i)
    {
        float kept[L], dropped[L];
        for (std::size_t l = 0; l < L; ++l)
        {
            kept[l] = in[2 * i * L + l];
            dropped[l] = in[(2 * i + 1) * L + l];
        }
        biquads<N> (c, s, kept);
        biquads<N> (c, s, dropped);
        for (std::size_t l = 0; l < L; ++l)
            out[l][i] = kept[l];
    }
    for (std::size_t l = 0; l < L; ++l)
        *state[l] = s[l];
}

#if ONDREL_FLOAT4_SSE
// Two channels in vector lanes. The two branches of a half-band run side by
// side, [left, right] of one in lanes 0 and 1 and of the other in lanes 2 and
// 3, one step per pair of sections; each lane's arithmetic is that of the
// loops above.
template <std::size_t N>
struct PairedBranches
{
    static constexpr std::size_t steps = (N + 1) / 2;
    Float4 c[steps], x[steps], y[steps];
};

// Section index of step j in the branch of lanes 0 and 1 (low) or 2 and 3,
// or N where that branch has no section left.
template <std::size_t N>
constexpr std::size_t sectionOf (std::size_t j, std::size_t branch) noexcept
{
    return std::min (2 * j + branch, N);
}

template <std::size_t N, std::size_t lowBranch, typename C, typename S>
ONDREL_KERNEL void loadBranches (PairedBranches<N>& p, const C& c, S* const* state) noexcept
{
    const auto at = [] (const auto& a, std::size_t k) { return k < N ? a[k] : 0.0f; };
    for (std::size_t j = 0; j < PairedBranches<N>::steps; ++j)
    {
        const auto lo = sectionOf<N> (j, lowBranch), hi = sectionOf<N> (j, 1 - lowBranch);
        p.c[j] = Float4::of (at (c.c, lo), at (c.c, lo), at (c.c, hi), at (c.c, hi));
        p.x[j] = Float4::of (at (state[0]->x, lo), at (state[1]->x, lo), at (state[0]->x, hi), at (state[1]->x, hi));
        p.y[j] = Float4::of (at (state[0]->y, lo), at (state[1]->y, lo), at (state[0]->y, hi), at (state[1]->y, hi));
    }
}

template <std::size_t N, std::size_t lowBranch, typename S>
ONDREL_KERNEL void storeBranches (const PairedBranches<N>& p, S* const* state) noexcept
{
    for (std::size_t j = 0; j < PairedBranches<N>::steps; ++j)
    {
        alignas (16) float x[4], y[4];
        p.x[j].store (x);
        p.y[j].store (y);
        const std::size_t k[2] = { sectionOf<N> (j, lowBranch), sectionOf<N> (j, 1 - lowBranch) };
        for (std::size_t h = 0; h < 2; ++h)
            if (k[h] < N)
                for (std::size_t l = 0; l < 2; ++l)
                {
                    state[l]->x[k[h]] = x[2 * h + l];
                    state[l]->y[k[h]] = y[2 * h + l];
                }
    }
}

// Both branches one sample on; with N odd, the branch of lanes 2 and 3 has a
// section fewer and its lanes pass the last step unchanged.
template <std::size_t N>
ONDREL_KERNEL Float4 stepBranches (PairedBranches<N>& p, Float4 v) noexcept
{
    for (std::size_t j = 0; j < PairedBranches<N>::steps; ++j)
    {
        Float4 y = (v - p.y[j]) * p.c[j] + p.x[j];
        if (N % 2 == 1 && j + 1 == PairedBranches<N>::steps)
            y = Float4::select (Float4::mask (true, true, false, false), y, v);
        p.x[j] = v;
        p.y[j] = y;
        v = y;
    }
    return v;
}

template <std::size_t N, typename C, typename S>
ONDREL_KERNEL void upHalfBandPair (const C& c, S* const* state, const float* in, float* out, std::size_t n) noexcept
{
    PairedBranches<N> p;
    loadBranches<N, 0> (p, c, state);
    for (std::size_t i = 0; i < n; ++i)
    {
        const float l = in[2 * i], r = in[2 * i + 1];
        stepBranches (p, Float4::of (l, r, l, r)).store (out + 4 * i); // even then odd sample
    }
    storeBranches<N, 0> (p, state);
}

template <std::size_t N, typename C, typename S>
ONDREL_KERNEL void downHalfBandPair (const C& c, S* const* state, const float* in, float* out, std::size_t n) noexcept
{
    static_assert (N % 2 == 0, "both branches as long");
    PairedBranches<N> p;
    loadBranches<N, 1> (p, c, state); // the earlier sample goes through branch 1
    const auto half = Float4::broadcast (0.5f);
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto v = stepBranches (p, Float4::load (in + 4 * i));
        alignas (16) float sum[4];
        (half * (v + Float4::highThenLow (v, v))).store (sum);
        out[2 * i] = sum[0];
        out[2 * i + 1] = sum[1];
    }
    storeBranches<N, 1> (p, state);
}

// The biquad cascade as a wavefront: at step t, section k works on sample
// t - k, so that all sections of both channels advance together, vector j
// holding sections 2j and 2j + 1 (a missing one has zero coefficients). At
// the start and end of a run, lanes without a sample keep their state.
template <std::size_t N>
struct Wavefront
{
    static constexpr std::size_t vectors = (N + 1) / 2;
    Float4 b0[vectors], b1[vectors], b2[vectors], a1[vectors], a2[vectors], s1[vectors], s2[vectors], y[vectors];

    template <bool masked>
    ONDREL_KERNEL void step (Float4 input, std::size_t t, std::size_t numSamples) noexcept
    {
        Float4 x[vectors];
        x[0] = Float4::lowHalves (input, y[0]);
        for (std::size_t j = 1; j < vectors; ++j)
            x[j] = Float4::highThenLow (y[j - 1], y[j]);
        for (std::size_t j = 0; j < vectors; ++j)
        {
            const Float4 out = b0[j] * x[j] + s1[j];
            const Float4 n1 = b1[j] * x[j] - a1[j] * out + s2[j];
            const Float4 n2 = b2[j] * x[j] - a2[j] * out;
            if constexpr (masked)
            {
                const auto busy = [t, numSamples] (std::size_t k) { return t >= k && t - k < numSamples; };
                const auto m = Float4::mask (busy (2 * j), busy (2 * j), busy (2 * j + 1), busy (2 * j + 1));
                s1[j] = Float4::select (m, n1, s1[j]);
                s2[j] = Float4::select (m, n2, s2[j]);
            }
            else
            {
                s1[j] = n1;
                s2[j] = n2;
            }
            y[j] = out;
        }
    }
};

// 2n interleaved frames in, every other one of them out (n per channel).
template <std::size_t N, typename C, typename S>
ONDREL_KERNEL void downEllipticPair (const C& c, S* const* state, const float* in, float* const* out, std::size_t n) noexcept
{
    Wavefront<N> w;
    const auto at = [] (const auto& a, std::size_t k) { return k < N ? a[k] : 0.0f; };
    for (std::size_t j = 0; j < Wavefront<N>::vectors; ++j)
    {
        const auto p = 2 * j, q = 2 * j + 1;
        w.b0[j] = Float4::of (at (c.b0, p), at (c.b0, p), at (c.b0, q), at (c.b0, q));
        w.b1[j] = Float4::of (at (c.b1, p), at (c.b1, p), at (c.b1, q), at (c.b1, q));
        w.b2[j] = Float4::of (at (c.b2, p), at (c.b2, p), at (c.b2, q), at (c.b2, q));
        w.a1[j] = Float4::of (at (c.a1, p), at (c.a1, p), at (c.a1, q), at (c.a1, q));
        w.a2[j] = Float4::of (at (c.a2, p), at (c.a2, p), at (c.a2, q), at (c.a2, q));
        w.s1[j] = Float4::of (at (state[0]->s1, p), at (state[1]->s1, p), at (state[0]->s1, q), at (state[1]->s1, q));
        w.s2[j] = Float4::of (at (state[0]->s2, p), at (state[1]->s2, p), at (state[0]->s2, q), at (state[1]->s2, q));
        w.y[j] = Float4::zero();
    }

    // The last section sits in lanes 0 and 1 (N odd) or 2 and 3 of the last vector.
    constexpr std::size_t last = N - 1, outLane = 2 * (last % 2);
    const std::size_t m = 2 * n, steps = m + last;
    const auto input = [in, m] (std::size_t t) { return t < m ? Float4::of (in[2 * t], in[2 * t + 1], 0.0f, 0.0f) : Float4::zero(); };
    const auto emit = [&w, out] (std::size_t t)
    {
        if (t >= last && (t - last) % 2 == 0)
        {
            alignas (16) float y[4];
            w.y[Wavefront<N>::vectors - 1].store (y);
            out[0][(t - last) / 2] = y[outLane];
            out[1][(t - last) / 2] = y[outLane + 1];
        }
    };

    std::size_t t = 0;
    for (; t < steps && t < last; ++t)
    {
        w.template step<true> (input (t), t, m);
        emit (t);
    }
    for (; t < m; ++t)
    {
        w.template step<false> (Float4::of (in[2 * t], in[2 * t + 1], 0.0f, 0.0f), t, m);
        emit (t);
    }
    for (; t < steps; ++t)
    {
        w.template step<true> (input (t), t, m);
        emit (t);
    }

    for (std::size_t j = 0; j < Wavefront<N>::vectors; ++j)
    {
        alignas (16) float s1[4], s2[4];
        w.s1[j].store (s1);
        w.s2[j].store (s2);
        for (std::size_t h = 0; h < 2; ++h)
            if (2 * j + h < N)
                for (std::size_t l = 0; l < 2; ++l)
                {
                    state[l]->s1[2 * j + h] = s1[2 * h + l];
                    state[l]->s2[2 * j + h] = s2[2 * h + l];
                }
    }
}
#endif

// The kernels for L channels: two in vector lanes where there are vectors.
template <std::size_t N, std::size_t L, typename C, typename S>
ONDREL_KERNEL void up (const C& c, S* const* state, const float* in, float* out, std::size_t n) noexcept
{
#if ONDREL_FLOAT4_SSE
    if constexpr (L == 2)
        upHalfBandPair<N> (c, state, in, out, n);
    else
#endif
        upHalfBand<N, L> (c, state, in, out, n);
}

template <std::size_t N, std::size_t L, typename C, typename S>
ONDREL_KERNEL void down (const C& c, S* const* state, const float* in, float* out, std::size_t n) noexcept
{
#if ONDREL_FLOAT4_SSE
    if constexpr (L == 2)
        downHalfBandPair<N> (c, state, in, out, n);
    else
#endif
        downHalfBand<N, L> (c, state, in, out, n);
}

template <std::size_t N, std::size_t L, typename C, typename S>
ONDREL_KERNEL void downToHost (const C& c, S* const* state, const float* in, float* const* out, std::size_t n) noexcept
{
#if ONDREL_FLOAT4_SSE
    if constexpr (L == 2)
        downEllipticPair<N> (c, state, in, out, n);
    else
#endif
        downElliptic<N, L> (c, state, in, out, n);
}
} // namespace

OversampledSaturation::OversampledSaturation()
{
#if ONDREL_STAGES_AVX2
    __builtin_cpu_init();
    useAvx2 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#endif

    // The designs are relative to the host rate: the same at every rate.
    assignAllPasses (halfBand1, PolyphaseHalfBand::design (transition1, stopAttenuationDb));
    assignBiquads (elliptic1, EllipticLowPass::design (ellipticTargets()));
    assignAllPasses (halfBand2, PolyphaseHalfBand::design (transition2, stopAttenuationDb));
    assignAllPasses (halfBand3, PolyphaseHalfBand::design (transition3, stopAttenuationDb));
}

bool OversampledSaturation::useAvx2Stages (bool on) noexcept
{
#if ONDREL_STAGES_AVX2
    useAvx2 = on && __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    useAvx2 = false;
#endif
    return useAvx2 == on;
}

void OversampledSaturation::prepare (double sampleRate, int maxChannels)
{
    numStages = 1;
    while (numStages < maxStages && (double) (1 << numStages) * sampleRate < 352800.0 - 1.0)
        ++numStages;

    states.assign ((size_t) std::max (maxChannels, 1), {});
    work.assign ((size_t) (3 * 2 * (chunk << maxStages)), 0.0f); // two stages' buffers and the driven signal, two channels each
}

void OversampledSaturation::reset()
{
    std::fill (states.begin(), states.end(), ChannelState {});
}

void OversampledSaturation::process (float* const* channels, int numChannels, int numSamples, const Curve& curve) noexcept
{
    numChannels = std::min (numChannels, (int) states.size());
    for (int ch = 0; ch < numChannels; ch += 2)
    {
        const bool pair = ch + 1 < numChannels;
        for (int start = 0; start < numSamples; start += chunk)
        {
            const auto n = (std::size_t) std::min (chunk, numSamples - start);
            float* x[2] = { channels[ch] + start, pair ? channels[ch + 1] + start : nullptr };
            ChannelState* st[2] = { &states[(size_t) ch], pair ? &states[(size_t) ch + 1] : nullptr };
            if (pair)
                processChunk<2> (x, n, st, curve);
            else
                processChunk<1> (x, n, st, curve);
        }
    }
}

// One or two channels (L) of at most a chunk through the stages.
template <std::size_t L>
struct OversampledSaturationStages
{
    using Self = OversampledSaturation;
    using State = OversampledSaturation::ChannelState;

    static ONDREL_KERNEL void run (Self& self, float* const* x, std::size_t n, State* const* st, const Self::Curve& curve) noexcept;

    static void portable (Self& self, float* const* x, std::size_t n, State* const* st, const Self::Curve& curve) noexcept
    {
        run (self, x, n, st, curve);
    }

#if ONDREL_STAGES_AVX2
    __attribute__ ((target ("avx2,fma"))) static void avx2 (Self& self, float* const* x, std::size_t n, State* const* st,
                                                           const Self::Curve& curve) noexcept
    {
        run (self, x, n, st, curve);
    }
#endif
};

template <std::size_t L>
void OversampledSaturation::processChunk (float* const* x, std::size_t n, ChannelState* const* st, const Curve& curve) noexcept
{
#if ONDREL_STAGES_AVX2
    if (useAvx2)
    {
        OversampledSaturationStages<L>::avx2 (*this, x, n, st, curve);
        return;
    }
#endif
    OversampledSaturationStages<L>::portable (*this, x, n, st, curve);
}

template <std::size_t L>
ONDREL_KERNEL void OversampledSaturationStages<L>::run (Self& self, float* const* x, std::size_t n, State* const* st,
                                                       const Self::Curve& curve) noexcept
{
    const auto numStages = self.numStages;
    const std::size_t size = L * (std::size_t) (Self::chunk << Self::maxStages);
    float* a = self.work.data();
    float* b = a + size;

    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t l = 0; l < L; ++l)
            b[i * L + l] = x[l][i];

    auto stateOf = [st] (auto member)
    {
        std::array<std::remove_reference_t<decltype (st[0]->*member)>*, L> p {};
        for (std::size_t l = 0; l < L; ++l)
            p[l] = &(st[l]->*member);
        return p;
    };

    // Up: b (n frames) -> a (2n) -> b (4n) -> a (8n), as far as the stages go.
    up<7, L> (self.halfBand1, stateOf (&State::up1).data(), b, a, n);
    float* raised = a;
    if (numStages > 1)
    {
        up<4, L> (self.halfBand2, stateOf (&State::up2).data(), a, b, 2 * n);
        raised = b;
    }
    if (numStages > 2)
    {
        up<2, L> (self.halfBand3, stateOf (&State::up3).data(), b, a, 4 * n);
        raised = a;
    }

    if (curve.wet > 0.0f)
        applyCurve (raised, b + size, L * (n << numStages), curve);

    if (numStages > 2)
        down<2, L> (self.halfBand3, stateOf (&State::down3).data(), a, b, 4 * n);
    if (numStages > 1)
        down<4, L> (self.halfBand2, stateOf (&State::down2).data(), b, a, 2 * n);
    downToHost<5, L> (self.elliptic1, stateOf (&State::down1).data(), a, x, n);
}

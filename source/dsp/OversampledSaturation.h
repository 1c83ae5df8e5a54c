#pragma once

#include "SaturationCurve.h"

#include <array>
#include <cstddef>
#include <vector>

// The Character section's tanh curve at a raised rate, so that its harmonics
// above the host's Nyquist frequency are filtered out instead of folding back
// as inharmonic grit. The rate is raised by 2, 4 or 8 (to at least 352.8 kHz,
// where even the 40th harmonic of an 8 kHz tone at full drive lies above what
// could fold back into the host band). Every filter is recursive and
// minimum-phase, so there is no latency to report: like the chain's other
// recursive filters they only delay the low and middle frequencies a little
// (some 4.5 samples). The dry share of the mix runs through the same filters,
// so dry and saturated signal stay in phase with each other.
//
// Filters, all passing 0.4535 of the host rate (20 kHz at 44.1 kHz) within
// 0.02 dB and stopping by at least 90 dB unless said:
// - host rate to 2x: a half-band, which removes the images of that band;
// - 2x to the host rate: an elliptic low-pass of order 10, which stops from
//   the host's Nyquist frequency on, so that nothing folds into the host band
//   (a half-band would let what lies just above it fold back), by 70 dB;
// - 2x to 4x and 4x to 8x, both ways: half-bands that stop from where the
//   images of (coming down: the fold-back onto) the host band begin.
class OversampledSaturation
{
public:
    static constexpr int maxStages = 3;
    static constexpr int chunk = 64; // host samples per pass through the stages

    // The section's curve; with wet 0 the filters run on their own.
    using Curve = SaturationCurve;

    OversampledSaturation();

    // Allocates; sets the rate factor for the host rate.
    void prepare (double sampleRate, int maxChannels);
    void reset();

    // Channels 0 .. numChannels - 1 in place (at most the prepared count).
    void process (float* const* channels, int numChannels, int numSamples, const Curve&) noexcept;

    static constexpr double passEdge = 20000.0 / 44100.0; // times the host rate

    // For tests: runs the stages built for AVX2 and FMA (true) or those for
    // any processor (false). False when this processor cannot do as asked.
    bool useAvx2Stages (bool) noexcept;

private:
    template <std::size_t N>
    struct AllPasses
    {
        std::array<float, N> c {};
    };
    template <std::size_t N>
    struct AllPassState
    {
        std::array<float, N> x {}, y {};
    };
    template <std::size_t N>
    struct Biquads
    {
        std::array<float, N> b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    };
    template <std::size_t N>
    struct BiquadState
    {
        std::array<float, N> s1 {}, s2 {};
    };

    struct ChannelState
    {
        AllPassState<7> up1;
        BiquadState<5> down1;
        AllPassState<4> up2, down2;
        AllPassState<2> up3, down3;
    };

    AllPasses<7> halfBand1;
    Biquads<5> elliptic1;
    AllPasses<4> halfBand2;
    AllPasses<2> halfBand3;
    bool useAvx2 = false;
    int numStages = maxStages;
    std::vector<ChannelState> states;
    std::vector<float> work;

    // One or two channels (L) through the stages together, as compiled for
    // this processor.
    template <std::size_t L>
    void processChunk (float* const* x, std::size_t n, ChannelState* const* st, const Curve&) noexcept;
    template <std::size_t L>
    friend struct OversampledSaturationStages;
};

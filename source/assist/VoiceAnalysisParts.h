#pragma once

// The voice analysis' own parts, shared by its passes (VoiceAnalysis.cpp) and
// its decisions (VoiceDecisions.cpp): the tuning, the small helpers, the
// filters, how the recording is cut up and what is known of it.
#include "VoiceAnalysis.h"

#include "ChainModel.h"
#include "PitchTracker.h"
#include "PowerSpectrum.h"
#include "SpeechSpectrum.h"

#include "../dsp/ToneBands.h"
#include "../dsp/ToneSection.h"
#include "../parameters/ParameterTable.h"

#include <algorithm>
#include <cmath>

#include <vector>

namespace VoiceAnalysisParts
{
constexpr double kPi = 3.14159265358979323846;
inline constexpr const auto& reference = SpeechSpectrum::bands;

//==============================================================================
// Tuning, in one place.

// Framing: a spectrum frame resolves a low voice's harmonics; a block (a
// quarter frame, about 21 ms) is the step for levels, voicing and sibilance.
constexpr double kFrameSeconds = 0.085;
constexpr int kBlocksPerFrame = 4;
constexpr size_t kMinimumBlocks = 8;              // fewer is too short to listen to
constexpr size_t kLongTermStride = 2;             // long-term spectra from every other block: frames overlapping by half

// Levels.
constexpr double kSilenceDBFS = -70.0;            // a loud end below this is silence
constexpr double kDigitalSilenceDBFS = -120.0;    // blocks at or below this do not count toward the loud end
constexpr double kLoudEndPercentile = 0.95;       // of the block levels: the loud end of the recording
constexpr double kActiveBelowTopDB = 45.0;        // blocks this far below the loud end are pauses

// Fundamental.
constexpr double kMinF0 = 55.0, kMaxF0 = 450.0;   // speaking and singing fundamentals considered
constexpr double kPitchRateHz = 8000.0;           // the pitch tracker hears the voice decimated to about this
constexpr double kPitchLowPassHz = 1000.0;        // and low-passed here, where the fundamental's harmonics are clear
constexpr double kYinThreshold = 0.15;            // first dip of the normalised difference below this
constexpr double kVoicedAperiodicity = 0.2;       // voiced when the best dip is below this
constexpr size_t kSustainedRun = 4;               // voiced blocks in a row (about 85 ms)
constexpr size_t kSteadyingReach = 2;             // a run's fundamental: the median of this many blocks either side
constexpr double kLowestFundamentalPercentile = 0.05; // of the steadied fundamentals: the lowest sustained one
constexpr double kMinVoicedSeconds = 0.5;         // of steady pitch, needed to judge a voice

// Speech and sibilance.
constexpr double kConsonantReachSeconds = 0.2;    // audible blocks this near voicing are speech
constexpr double kSibilanceSplitHz = 3000.0;      // sibilant blocks have most of their energy above this
constexpr double kSibilantShare = 0.5;            // of a block's energy, above the split
constexpr double kMinSibilantSeconds = 0.2;       // less is no sibilance

// The spread of the voiced speech's levels.
constexpr double kQuietPercentile = 0.1, kLoudPercentile = 0.9;

// High-pass.
constexpr double kHpfShare = 0.7;                 // of the lowest sustained fundamental

// Tone.
constexpr double kMeasurableShareOfRate = 0.45;   // the spectrum is trusted below this share of the rate
constexpr double kToneFromFundamental = 1.5;      // bands count from this multiple of the lowest fundamental
constexpr double kOverallFromHz = 160.0, kOverallToHz = 8000.0; // where the overall level is measured
constexpr double kBandTolerance = 2.0;            // departures within this are left alone
constexpr double kBandCatchUp = 2.0;              // dB of gain per dB beyond the tolerance
constexpr double kMaxBandGain = 6.0;              // a starting point, not a repair

// The region of the spectrum each tone band acts on: reference bands around
// the one nearest the band's centre.
struct Region
{
    const char* parameterID;
    ToneBands::Band band;
    size_t below, above; // reference bands under and over the nearest one
    double edgeWeight;   // of the region's outer bands
    std::optional<double> VoiceAnalysis::Measurements::*departure;
    float ToneSection::Settings::*gain;
};

using M = VoiceAnalysis::Measurements;
using T = ToneSection::Settings;

inline const Region toneRegions[] = {
    // A voice has little below its fundamental, so the Low shelf is judged
    // where it still acts on one: from just under its corner up an octave
    // (100-250 Hz).
    { ParamIDs::lowGain, ToneBands::low, 1, 3, 1.0, &M::lowDepartureDB, &T::lowGain },
    // The Mid peak (Q 0.9) acts most at its centre (2-3.15 kHz).
    { ParamIDs::midGain, ToneBands::mid, 1, 1, 0.5, &M::midDepartureDB, &T::midGain },
    // The shelves above: their corner and its neighbours (5-8 kHz, 10-16 kHz).
    { ParamIDs::highGain, ToneBands::high, 1, 1, 1.0, &M::highDepartureDB, &T::highGain },
    { ParamIDs::airGain, ToneBands::air, 1, 1, 1.0, &M::airDepartureDB, &T::airGain },
};

// Compression.
constexpr double kTargetReductionDB = 4.5;        // on the louder half of the voiced speech
constexpr double kRatioBase = 1.5, kSpreadPerRatioDB = 8.0; // ratio = base + level spread / this
constexpr double kMinRatio = 2.0, kMaxRatio = 4.0;
constexpr size_t kEnvelopeGroup = 8;              // samples per group of the envelope pass
constexpr double kEnvelopeFloor = 1.0e-9;
constexpr int kThresholdSteps = 4;                // corrections for the envelope's movement within a block

// De-esser.
constexpr double kSmoothingShare = 0.06;          // half-width of the smoothing, of the frequency: a sixth of an octave
constexpr double kNearPeakShare = 0.25;           // in power: what stands within 6 dB of the peak
constexpr double kSibilanceToleranceDB = 6.0;     // sibilant frames this far above the voiced ones are left alone
constexpr double kAmountPerDB = 2.0;              // % of de-essing per dB beyond that
constexpr double kMaxDeEssAmount = 60.0;

// The grid the choices are rounded to, so that the last bit of a sum cannot
// move them.
constexpr double kHertzStep = 1.0, kDeEssHertzStep = 10.0, kDecibelStep = 0.1, kRatioStep = 0.1, kPercentStep = 1.0;

// The assistant's filters: a fourth-order Butterworth as two sections.
constexpr double kButterworthQ1 = 0.5411961, kButterworthQ2 = 1.3065630;

constexpr double kPowerFloor = 1.0e-30, kPowerFloorDB = -300.0;

//==============================================================================
inline double roundTo (double v, double step) { return std::round (v / step) * step; }

inline double dBPower (double p) { return p > kPowerFloor ? 10.0 * std::log10 (p) : kPowerFloorDB; }

// Linear interpolation between ranks (of a sorted copy).
inline double percentile (std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    const double pos = p * (double) (v.size() - 1);
    const auto i = (size_t) std::floor (pos);
    const double f = pos - (double) i;
    return i + 1 < v.size() ? v[i] + f * (v[i + 1] - v[i]) : v[i];
}

inline double median (std::vector<double> v) { return percentile (std::move (v), 0.5); }

// A parameter's range and default, as the host has it.
inline const ParameterInfo& parameter (const char* id) { return ParameterTable::get (id); }

inline double clampToRange (const char* id, double v)
{
    const auto& p = parameter (id);
    return juce::jlimit ((double) p.minimum, (double) p.maximum, v);
}

inline juce::String hz (double f)
{
    return f >= 1000.0 ? juce::String (f / 1000.0, 1) + " kHz" : juce::String (juce::roundToInt (f)) + " Hz";
}

inline juce::String db (double v, int decimals = 1)
{
    return (v > 0.0 ? "+" : "") + juce::String (v, decimals) + " dB";
}

// "100-250 Hz", "2-3.15 kHz".
inline juce::String span (double lo, double hi)
{
    auto kilo = [] (double f) { return juce::String (f / 1000.0, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); };
    if (lo >= 1000.0)
        return kilo (lo) + "-" + kilo (hi) + " kHz";
    return juce::String (juce::roundToInt (lo)) + "-" + (hi >= 1000.0 ? kilo (hi) + " kHz" : juce::String (juce::roundToInt (hi)) + " Hz");
}

//==============================================================================
// Second-order sections in double precision for the analysis' own filters.
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;

    double process (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    static Biquad lowPass (double f, double fs, double q)
    {
        const double w = 2.0 * kPi * f / fs, c = std::cos (w), alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
        return { (1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0 };
    }

    static Biquad highPass (double f, double fs, double q)
    {
        const double w = 2.0 * kPi * f / fs, c = std::cos (w), alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
        return { (1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0 };
    }
};

//==============================================================================
// How the recording is cut up.
struct Framing
{
    double fs;
    int fftSize, hop;
    size_t numBlocks;
    double blockSeconds;

    Framing (size_t numSamples, double rate)
        : fs (rate),
          fftSize (juce::nextPowerOfTwo ((int) std::ceil (kFrameSeconds * rate))),
          hop (fftSize / kBlocksPerFrame),
          numBlocks (numSamples / (size_t) hop),
          blockSeconds (hop / rate)
    {
    }
};

// What is known of each block.
struct Blocks
{
    std::vector<double> level, hfShare, f0, aperiodicity;
    std::vector<char> voiced, speech, sibilant;
    double activeFloor = kSilenceDBFS;
    bool silent = true;
    size_t voicedCount = 0, speechCount = 0, sibilantCount = 0;
};

// Long-term power spectra, summed over frames.
struct Spectra
{
    size_t bins;
    double binHz;
    std::vector<double> speech, sibilant, voiced;
    size_t speechFrames = 0, sibilantFrames = 0, voicedFrames = 0;
};

//==============================================================================
// The choices, each from what the passes measured (VoiceDecisions.cpp).
VoiceAnalysis::Choice chooseHighPass (const VoiceAnalysis::Measurements&);
ToneSection::Settings chooseTone (const Spectra& s, double fs, float hpf, const VoiceAnalysis::Context& context,
                                  VoiceAnalysis::Measurements& m, std::vector<VoiceAnalysis::Choice>& choices);
void chooseCompressor (const float* mono, const Framing& f, const Blocks& b, const ToneSection::Settings& tone,
                       const VoiceAnalysis::Context& context, VoiceAnalysis::Measurements& m,
                       std::vector<VoiceAnalysis::Choice>& choices);
void chooseDeEsser (const Spectra& s, double fs, VoiceAnalysis::Measurements& m, std::vector<VoiceAnalysis::Choice>& choices);
std::vector<VoiceAnalysis::Choice> inParameterOrder (const std::vector<VoiceAnalysis::Choice>& choices);
} // namespace VoiceAnalysisParts

#pragma once

// Listens to a voice recording and chooses a starting point for the strip:
// the high-pass below the lowest sustained fundamental, the de-esser where the
// sibilance sits, the compressor from the level distribution of the voiced
// speech, and the four tone bands toward the long-term average speech
// spectrum. Each choice comes with a one-line reason.
//
// Deterministic: a single thread, double-precision sums in a fixed order, its
// own FFT, and results rounded to a coarse grid, so that the same samples give
// the same settings on every machine, however they were cut into blocks.
#include <juce_core/juce_core.h>

#include "../parameters/ParameterTable.h"

#include <optional>
#include <vector>

class VoiceAnalysis
{
public:
    // What the strip is set to now: what the compressor will hear depends on
    // the input gain and the Tone section, and what is not chosen stays.
    // By default, the parameters' defaults.
    struct Context
    {
        float inputGain = ParameterTable::get (ParamIDs::inputGain).defaultValue;
        bool toneBypassed = ParameterTable::get (ParamIDs::toneBypass).defaultValue >= 0.5f;
        float lpfFreq = ParameterTable::get (ParamIDs::lpfFreq).defaultValue;
        float compAttack = ParameterTable::get (ParamIDs::compAttack).defaultValue;
        float compRelease = ParameterTable::get (ParamIDs::compRelease).defaultValue;
    };

    struct Choice
    {
        const char* parameterID;
        float value;
        juce::String reason;
    };

    struct Measurements
    {
        double voiceSeconds = 0.0;         // speech: voiced frames and the consonants around them
        double voicedSeconds = 0.0;        // frames with a clear fundamental
        double lowestFundamentalHz = 0.0;  // 5th percentile of the sustained fundamental
        double medianFundamentalHz = 0.0;
        std::optional<double> sibilanceHz; // none: no sibilance found
        double sibilanceExcessDB = 0.0;    // sibilant frames above the voiced ones, in the de-esser's band
        double sibilantSeconds = 0.0;
        double speechLevelMedianDBFS = 0.0; // RMS of the voiced frames (20 ms)
        double speechLevelLowDBFS = 0.0;    // 10th percentile
        double speechLevelHighDBFS = 0.0;   // 90th percentile
        double loudHalfReductionDB = 0.0;   // median gain reduction the chosen compressor gives the louder half
        // Departure of each tone band's region from the reference spectrum
        // (dB, after the overall level is taken out); none where not measurable.
        std::optional<double> lowDepartureDB, midDepartureDB, highDepartureDB, airDepartureDB;
    };

    struct Result
    {
        juce::String error;               // empty on success; what was wrong with the audio
        std::vector<Choice> choices;      // in parameter order
        Measurements measured;

        bool ok() const { return error.isEmpty(); }
        std::optional<float> valueOf (const juce::String& parameterID) const;
    };

    // At least this much speech is needed.
    static constexpr double minimumVoiceSeconds = 3.0;
    // Why a window with only this much voice gives no settings.
    static juce::String tooLittleVoice (double voiceSeconds)
    {
        return "only " + juce::String (voiceSeconds, 1) + " s of voice; at least " + juce::String (minimumVoiceSeconds, 0)
               + " s are needed";
    }

    // mono: the voice, one channel (see mixToMono), at sampleRate.
    static Result analyse (const float* mono, size_t numSamples, double sampleRate, const Context&);

    // The one way a multi-channel signal becomes the analysed mono signal, so
    // that the renderer and the editor's capture give the same samples.
    static void mixToMono (const float* const* channels, int numChannels, int numSamples, float* out) noexcept;
};

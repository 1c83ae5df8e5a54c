#pragma once

// One input file through a fresh processor to one output file, measured and
// normalised on the way when asked.
#include <juce_audio_processors/juce_audio_processors.h>

#include "assist/VoiceAnalysis.h"
#include "Loudness.h"
#include "Normalisation.h"

#include <array>
#include <atomic>
#include <optional>

class OndrelAudioProcessor;

// What the command line says about every file.
struct RenderSettings
{
    // The chain, set up in the order a user expects: host chunk, preset,
    // preset file, --hq, then each --set.
    juce::MemoryBlock stateChunk;
    std::optional<juce::String> presetName;
    std::optional<juce::File> presetFile;
    juce::StringArray sets;
    bool hq = false;             // "HQ saturation" on, after the preset file
    bool assist = false;         // each input analysed; its choices go between the presets and the sets

    int blockSize = 512;
    std::optional<int> bits;     // else as the input where the format allows, else 24
    double tailSeconds = 0.0;
    bool measure = false;        // loudness of the input and of the output
    bool measureReductions = false; // the compressor's and the de-esser's reduction over the loud blocks
    std::optional<LoudnessTarget> target;
    double ceilingDBTP = -1.0;
    // Where the gain to the target would pass the ceiling, the limiter holds
    // the peaks (--no-limiter: the gain stops at the ceiling).
    bool limitToTarget = true;
    std::optional<juce::File> metersCsv;
};

struct FileResult
{
    juce::File input, output;
    juce::String error;          // empty when the output was written
    double secondsTaken = 0.0;

    int channels = 0, bits = 0;
    double sampleRate = 0.0, audioSeconds = 0.0;
    double peakIn = 0.0, peakOut = 0.0; // linear
    std::array<float, 4> meters {};     // input left, right, output left, right, at the end
    float gainReduction = 0.0f, deEssReduction = 0.0f; // dB, at the end
    // The output loudness meter's momentary, short-term and integrated
    // values (LUFS, -inf for none), at the end.
    std::array<float, 3> loudness {};

    // Over the blocks whose input peaks above -50 dBFS, as the reduction
    // meters read after each: the compressor's median and largest reduction
    // (dB) and the share of those blocks where the de-esser takes off more
    // than 1 dB; empty when no block is that loud (or not measured).
    std::optional<double> compressorMedianReductionDB, compressorLargestReductionDB, deEsserActiveShare;

    std::optional<Loudness> inputLoudness, outputLoudness;
    std::optional<double> targetLUFS;
    NormalisationGain gain;
    // What the normalisation's limiter took off, when it ran; and what the
    // plug-in's own limiter took off, as its meter read after each block,
    // when it was on.
    std::optional<LimiterActivity> normalisationLimiter, pluginLimiter;
    std::optional<VoiceAnalysis::Result> assist;

    bool ok() const { return error.isEmpty(); }
};

// Applies the settings; fails on the first that does not apply.
void configure (OndrelAudioProcessor&, const RenderSettings&, bool quiet);

// Input frames plus tail, or 0 when the file cannot be read: the share of a
// batch this file is, for the progress line.
juce::int64 framesToRender (const RenderSettings&, const juce::File& input);

// Never throws: a failure is the result's error. framesDone grows block by block.
FileResult renderFile (const RenderSettings&, const juce::File& input, const juce::File& output,
                       std::atomic<juce::int64>& framesDone);

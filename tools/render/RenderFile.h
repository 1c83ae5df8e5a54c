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
    // preset file, then each --set.
    juce::MemoryBlock stateChunk;
    std::optional<juce::String> presetName;
    std::optional<juce::File> presetFile;
    juce::StringArray sets;
    bool assist = false;         // each input analysed; its choices go between the presets and the sets

    int blockSize = 512;
    std::optional<int> bits;     // else as the input where the format allows, else 24
    double tailSeconds = 0.0;
    bool measure = false;        // loudness of the input and of the output
    std::optional<LoudnessTarget> target;
    double ceilingDBTP = -1.0;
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

    std::optional<Loudness> inputLoudness, outputLoudness;
    std::optional<double> targetLUFS;
    NormalisationGain gain;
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

#pragma once

// Running the renderer as a user runs it (a child process on real files), and
// the files it reads and writes.
#include <juce_audio_formats/juce_audio_formats.h>

#include "../tools/render/Loudness.h"

namespace test
{
struct RenderRun
{
    int exitCode;        // 128 + the signal's number when one killed it (which fails the test too)
    juce::String output; // stdout and stderr together
};

RenderRun runRenderer (const juce::StringArray& args);

struct TempDir
{
    juce::File dir = juce::File::createTempFile ("ondrel-render-test");
    TempDir() { dir.createDirectory(); }
    ~TempDir() { dir.deleteRecursively(); }
    juce::String path (const char* name) const { return dir.getChildFile (name).getFullPathName(); }
};

void writeWav (const juce::File& f, const juce::AudioBuffer<float>& audio, double sr, int bits = 24);

struct Loaded
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0;
    int bits = 0;
};

Loaded readAudio (const juce::File& f);

// The whole buffer through the renderer's loudness meter.
Loudness measure (const juce::AudioBuffer<float>& audio, double sampleRate);
} // namespace test

#pragma once

// The renderer's command line: its options, checked, and its usage text.
#include "RenderFile.h"

#include <optional>

struct CommandLine
{
    RenderSettings settings;             // but the state chunk and the default tail, which main fills in
    std::optional<juce::File> loadState, saveState, report, outDir;
    std::optional<juce::String> savePreset; // as a user preset, with --overwrite replacing one
    std::optional<double> tailSeconds;
    juce::StringArray positional;
    juce::String format;                 // output extension with its dot, or empty: the input's
    int jobs = 1;
    bool overwrite = false;
    bool quiet = false, printMeters = false, printLoudness = false;
    bool listParameters = false, listPresets = false, help = false;

    static const char* const usage;

    // Fails with a one-line message on an unknown option or a bad value.
    static CommandLine parse (const juce::ArgumentList&);
};

// A path as given on the command line, relative to the working folder.
juce::File fileArg (const juce::String& path);

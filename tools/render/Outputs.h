#pragma once

// Which output each input is rendered to; refuses, before anything runs, any
// output that would overwrite an input or another output.
#include <juce_core/juce_core.h>

#include <vector>

struct Job
{
    juce::File input, output;
};

// INPUT OUTPUT.
std::vector<Job> singleJob (const juce::File& input, const juce::File& output);

// INPUT... --out-dir DIR: each input under its own name, with `extension`
// (".flac", ...) or else its own.
std::vector<Job> batchJobs (const juce::StringArray& inputs, const juce::File& dir, const juce::String& extension);

/*
 * Pairs each input with the file it will be rendered to and stops the run through tool::fail
 * before anything is rendered. singleJob checks its one pair. batchJobs first names every output
 * from the directory, the input's stem and the chosen or original extension, then compares every
 * job with every other.
 */
#include "Outputs.h"

#include "CommandLine.h"
#include "../common/ToolSettings.h"

#include <filesystem>

namespace
{
// The same path, or two paths (links, hard links) to one existing file.
bool sameFile (const juce::File& a, const juce::File& b)
{
    // The non-throwing overload of std::filesystem::equivalent returns false on error, for example
    // when the output does not exist yet, so such a path matches only by equal name.
    std::error_code error;
    return a == b || std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);
}
} // namespace

std::vector<Job> singleJob (const juce::File& input, const juce::File& output)
{
    if (sameFile (input, output))
        tool::fail ("the output path is the input path; choose another output file");
    return { { input, output } };
}

std::vector<Job> batchJobs (const juce::StringArray& inputs, const juce::File& dir, const juce::String& extension)
{
    std::vector<Job> jobs;
    for (auto& path : inputs)
    {
        const auto in = fileArg (path);
        // With extension ".flac", the input rec/take.wav becomes DIR/take.flac; with an empty
        // extension it stays DIR/take.wav, so two take.wav inputs from different folders collide
        // and are refused below.
        jobs.push_back ({ in, dir.getChildFile (in.getFileNameWithoutExtension() + (extension.isEmpty() ? in.getFileExtension() : extension)) });
    }

    for (auto& job : jobs)
        for (auto& other : jobs)
        {
            if (sameFile (job.output, other.input))
                tool::fail ("refusing to run: " + job.output.getFullPathName() + " would overwrite the input "
                            + other.input.getFullPathName() + "; choose another --out-dir or --format");
            if (&job != &other && job.output == other.output)
                tool::fail ("refusing to run: " + job.input.getFullPathName() + " and " + other.input.getFullPathName()
                            + " would both be written to " + job.output.getFullPathName());
        }
    return jobs;
}

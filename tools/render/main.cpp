// ondrel-render: runs the real processor over audio files the way a host
// would (one prepare, then host-sized blocks), for batch work and for checks;
// measures loudness and normalises the result on the way.
#include "parameters/ParameterIDs.h"
#include "PluginProcessor.h"
#include "XmlLimits.h"
#include "../common/ToolSettings.h"
#include "../common/VersionOption.h"
#include "Assist.h"
#include "Batch.h"
#include "CommandLine.h"
#include "Report.h"
#include "Summary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
using namespace tool;

void list (OndrelAudioProcessor& proc, const CommandLine& c)
{
    if (c.listParameters)
    {
        for (auto* id : ParamIDs::all)
        {
            auto* p = proc.apvts.getParameter (id);
            std::printf ("%-16s %-20s %-32s default %s\n", id, p->getName (64).toRawUTF8(),
                         describeParameter (*p).toRawUTF8(),
                         formatNumber (p->convertFrom0to1 (p->getDefaultValue())).toRawUTF8());
        }
    }
    if (c.listPresets)
    {
        for (auto& n : proc.getFactoryPresetNames())
            std::printf ("factory  %s\n", n.toRawUTF8());
        for (auto& n : proc.getUserPresetNames())
            std::printf ("user     %s\n", n.toRawUTF8());
    }
}

juce::MemoryBlock readStateChunk (const juce::File& file)
{
    juce::MemoryBlock chunk;
    if (! file.loadFileAsData (chunk) || chunk.getSize() == 0)
        fail ("cannot read state file " + file.getFullPathName());
    if (XmlLimits::parseChunk (chunk.getData(), (int) chunk.getSize()) == nullptr)
        fail ("state file " + file.getFullPathName() + " is not a state chunk");
    return chunk;
}

int run (const juce::ArgumentList& args)
{
    auto c = CommandLine::parse (args);
    if (c.help)
    {
        std::fputs (CommandLine::usage, stdout);
        return 0;
    }

    // Set up once here, so that a bad setting fails before any file is
    // touched; each file then gets a fresh processor set up the same way.
    OndrelAudioProcessor proc;
    if (c.listParameters || c.listPresets)
    {
        list (proc, c);
        return 0;
    }

    std::vector<Job> jobs;
    if (c.outDir)
    {
        if (c.positional.isEmpty())
            fail ("expected at least one INPUT before --out-dir (see --help)");
        jobs = batchJobs (c.positional, *c.outDir, c.format);
    }
    else
    {
        if (c.positional.size() != 2)
            fail ("expected INPUT and OUTPUT (see --help)");
        jobs = singleJob (fileArg (c.positional[0]), fileArg (c.positional[1]));
    }

    if (c.loadState)
        c.settings.stateChunk = readStateChunk (*c.loadState);
    const auto noPreset = proc.getCurrentPresetName();
    configure (proc, c.settings, c.quiet);
    const auto presetName = proc.getCurrentPresetName() == noPreset ? juce::String() : proc.getCurrentPresetName();
    c.settings.tailSeconds = c.tailSeconds.value_or (proc.getTailLengthSeconds());
    if (c.savePreset)
        assist::checkPresetName (proc, *c.savePreset, c.overwrite);

    if (c.outDir && ! c.outDir->createDirectory())
        fail ("cannot create the output folder " + c.outDir->getFullPathName());

    const auto start = juce::Time::getMillisecondCounterHiRes();
    const bool showProgress = ! c.quiet && isatty (fileno (stderr));
    const auto results = renderAll (c.settings, jobs, c.jobs, showProgress,
                                    [&c] (const FileResult& r) { printResult (r, c); });

    const bool anyRendered = std::any_of (results.begin(), results.end(), [] (const FileResult& r) { return r.ok(); });
    // One file: what is saved is what it was rendered with, assisted values
    // included.
    if (results.size() == 1 && results[0].assist)
        assist::apply (proc, *results[0].assist, c.settings.sets);
    if (c.savePreset && anyRendered)
        assist::savePreset (proc, *c.savePreset);
    if (c.saveState && anyRendered)
    {
        juce::MemoryBlock chunk;
        proc.getStateInformation (chunk);
        if (! c.saveState->replaceWithData (chunk.getData(), chunk.getSize()))
            fail ("cannot write state file " + c.saveState->getFullPathName());
    }
    if (c.report)
        writeReport (*c.report, c, proc, presetName, results);

    return finishBatch (results, c, (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
}
} // namespace

int main (int argc, char* argv[])
{
    if (tool::printVersionIfAsked (argc, argv, "ondrel-render"))
        return 0;

    // The framework's argument list drops empty arguments, which would
    // shift every later one into another role ("--save-preset '' in out"
    // would take the input as the preset's name).
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '\0')
        {
            const bool presetName = i > 1 && std::strcmp (argv[i - 1], "--save-preset") == 0;
            std::fprintf (stderr, "ondrel-render: error: %s\n",
                          presetName ? "--save-preset: an empty name is not a preset" : "an argument is empty");
            return 1;
        }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::ArgumentList args (argc, argv);

    try
    {
        return run (args);
    }
    catch (const Failure& f)
    {
        std::fprintf (stderr, "ondrel-render: error: %s\n", f.message.toRawUTF8());
        return 1;
    }
}

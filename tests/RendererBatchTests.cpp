// Many files at once: ondrel-render IN... --out-dir DIR.
#include <gtest/gtest.h>

#include "RendererHelpers.h"
#include "TestHelpers.h"

#include <cstdio>
#include <map>
#include <string>

using namespace test;

namespace
{
// Full path names in the order given, ready to be passed as command-line arguments.
juce::StringArray paths (const juce::Array<juce::File>& files)
{
    juce::StringArray p;
    for (auto& f : files)
        p.add (f.getFullPathName());
    return p;
}

// Every file and folder below the folder, with the files' bytes.
std::map<juce::String, std::string> snapshot (const juce::File& dir)
{
    std::map<juce::String, std::string> entries;
    // Recursive, with relative paths as keys. Folders get a marker value, so a folder that appears
    // or disappears also changes the snapshot, even when it is empty.
    for (const auto& entry : juce::RangedDirectoryIterator (dir, true, "*", juce::File::findFilesAndDirectories))
    {
        juce::MemoryBlock bytes;
        // For a folder the load fails and bytes stays empty, which the marker replaces.
        entry.getFile().loadFileAsData (bytes);
        entries[entry.getFile().getRelativePathFrom (dir)] =
            entry.isDirectory() ? "folder" : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }
    return entries;
}

// A few seconds of voice-like sound per file, in varied shapes.
juce::Array<juce::File> makeInputs (const juce::File& dir)
{
    dir.createDirectory();
    juce::Array<juce::File> files;
    struct Shape { const char* name; int channels; double rate; int bits; };
    // Each shape varies the channel count, sample rate and bit depth the renderer has to read.
    for (const auto& s : { Shape { "a.wav", 2, 44100.0, 24 }, Shape { "b.wav", 1, 48000.0, 16 },
                           Shape { "c.wav", 2, 48000.0, 32 }, Shape { "d.wav", 2, 22050.0, 16 } })
    {
        // Three seconds at each file's own rate, for example 132300 samples for a.wav. The tone is
        // 220 Hz per channel, so 440 Hz in the stereo files.
        auto audio = sine (s.channels, (int) (3 * s.rate), 220.0 * s.channels, s.rate, 0.3f);
        auto hiss = noise (s.channels, audio.getNumSamples(), 0.05f, s.bits);
        for (int ch = 0; ch < s.channels; ++ch)
            audio.addFrom (ch, 0, hiss, ch, 0, audio.getNumSamples());
        files.add (dir.getChildFile (s.name));
        writeWav (files.getLast(), audio, s.rate, s.bits);
    }
    // The example voice is added after the four generated files, giving five inputs.
    files.add (juce::File (ONDREL_SOURCE_DIR "/examples/voice.wav"));
    return files;
}
} // namespace

// A batch run on two jobs must produce files that are byte-identical to rendering each input alone
// with the same options.
TEST (RendererBatch, TwoJobsWriteWhatOneFileRendersWrite)
{
    TempDir t;
    const auto inputs = makeInputs (t.dir.getChildFile ("in"));

    // batchOnly holds arguments passed only to the batch run. In the second case the single runs
    // get FLAC from the .flac output name, and the batch gets it from --format.
    struct Case { juce::StringArray options, batchOnly; const char* extension; };
    const Case cases[] = {
        { { "--preset", "Rock", "--set", "reverbMix=30", "--set", "width=160" }, {}, ".wav" },
        { { "--preset", "Podcast", "--normalize", "podcast" }, { "--format", "flac" }, ".flac" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options.joinIntoString (" "));
        const auto batch = t.dir.getChildFile ("batch"), single = t.dir.getChildFile ("single");
        // Both folders are cleared for each case, so the file count and the comparisons only see
        // this case's output.
        batch.deleteRecursively();
        single.deleteRecursively();
        single.createDirectory();

        auto args = c.options;
        args.addArray (c.batchOnly);
        args.addArray ({ "--quiet", "--jobs", "2" });
        args.addArray (paths (inputs));
        args.addArray ({ "--out-dir", batch.getFullPathName() });
        auto r = runRenderer (args);
        ASSERT_EQ (r.exitCode, 0) << r.output;
        // With --quiet, a successful batch prints nothing at all.
        EXPECT_TRUE (r.output.isEmpty()) << r.output;

        for (auto& in : inputs)
        {
            const auto name = in.getFileNameWithoutExtension() + c.extension;
            auto one = c.options;
            one.addArray ({ "--quiet", in.getFullPathName(), single.getChildFile (name).getFullPathName() });
            r = runRenderer (one);
            ASSERT_EQ (r.exitCode, 0) << r.output;

            juce::MemoryBlock fromBatch, fromOne;
            ASSERT_TRUE (batch.getChildFile (name).loadFileAsData (fromBatch)) << name;
            ASSERT_TRUE (single.getChildFile (name).loadFileAsData (fromOne)) << name;
            // Requiring more than 10000 bytes stops two empty or truncated files from passing the
            // equality check.
            EXPECT_GT (fromOne.getSize(), 10000u) << name;
            EXPECT_TRUE (fromBatch == fromOne) << name;
        }
        // Exactly one output per input, with no stray files in the folder.
        EXPECT_EQ (batch.getNumberOfChildFiles (juce::File::findFiles), inputs.size());
    }
}

TEST (RendererBatch, ABadFileIsReportedAndTheOthersStillRender)
{
    TempDir t;
    const auto good = makeInputs (t.dir.getChildFile ("in"));
    const auto junk = t.dir.getChildFile ("junk.wav");
    junk.replaceWithText ("not audio");
    const auto wide = t.dir.getChildFile ("wide.wav");
    writeWav (wide, sine (3, 4410, 440.0, 44100.0, 0.5f), 44100.0);

    // Six inputs, the good ones at positions 0, 2 and 5. missing.wav is never created.
    auto args = paths ({ good[0], junk, good[1], wide, t.dir.getChildFile ("missing.wav"), good[2] });
    const auto out = t.dir.getChildFile ("out");
    const auto report = t.dir.getChildFile ("report.json");
    args.addArray ({ "--jobs", "2", "--report", report.getFullPathName(), "--out-dir", out.getFullPathName() });
    const auto r = runRenderer (args);

    // One failure makes the exit code nonzero even though the other files are rendered.
    EXPECT_NE (r.exitCode, 0);
    EXPECT_TRUE (r.output.contains ("error: junk.wav: cannot read input")) << r.output;
    EXPECT_TRUE (r.output.contains ("not a supported audio file")) << r.output;
    EXPECT_TRUE (r.output.contains ("error: wide.wav: input has 3 channels")) << r.output;
    EXPECT_TRUE (r.output.contains ("error: missing.wav: cannot read input")) << r.output;
    EXPECT_TRUE (r.output.contains ("rendered 3 of 6 files")) << r.output;
    EXPECT_TRUE (r.output.contains ("failed: junk.wav, wide.wav, missing.wav")) << r.output;

    // The good ones whole, nothing else (no temporary left behind).
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), 3);
    for (int i : { 0, 1, 2 })
    {
        const auto in = readAudio (good[i]), rendered = readAudio (out.getChildFile (good[i].getFileName()));
        // Each output runs 1.5 s longer than its input: for a.wav that is 132300 + 66150 = 198450
        // samples.
        EXPECT_EQ (rendered.audio.getNumSamples(), in.audio.getNumSamples() + (int) std::llround (1.5 * in.sampleRate));
    }

    // One record per file, in the order given; the failures with their reason.
    const auto files = juce::JSON::parse (report.loadFileAsString())["files"];
    // One record per argument, in argument order, so index 4 is missing.wav.
    ASSERT_EQ (files.size(), 6);
    EXPECT_TRUE (files[0]["error"].isVoid());
    EXPECT_TRUE (files[1]["error"].toString().contains ("not a supported audio file"));
    EXPECT_TRUE (files[3]["error"].toString().contains ("3 channels"));
    EXPECT_TRUE (files[4]["input"].toString().endsWith ("missing.wav"));
    EXPECT_GT ((double) files[5]["seconds"], 0.0);
}

TEST (RendererBatch, AnOutputThatWouldOverwriteAnInputIsRefusedBeforeAnythingRuns)
{
    TempDir t;
    const auto in = t.dir.getChildFile ("in");
    const auto inputs = makeInputs (in);
    const auto a = inputs[0].getFullPathName(), b = inputs[1].getFullPathName();
    // A file that sits beside a.wav under the same base name.
    in.getChildFile ("a.flac").replaceWithText ("never read");
    in.getChildFile ("sub").createDirectory();
    // A second a.wav under a different folder, so both map to the same output name.
    inputs[0].copyFileTo (in.getChildFile ("sub/a.wav"));
    // The link points to the input folder, so writing through it lands on the inputs.
    const bool linked = in.createSymbolicLink (t.dir.getChildFile ("link"), false);
   #if JUCE_WINDOWS
    // Creating a link needs a privilege on Windows (and is refused under Wine).
    if (! linked)
        std::printf ("[   NOTE   ] the symbolic-link case is not run: this Windows user may not create links\n");
   #else
    ASSERT_TRUE (linked);
   #endif
    const auto out = t.path ("out");

    struct Case { juce::StringArray args; const char* mustSay; };
    const Case cases[] = {
        { { b, a, "--out-dir", in.getFullPathName() }, "would overwrite the input" },
        { { b, a, "--out-dir", t.path ("link") }, "would overwrite the input" },
        { { in.getChildFile ("a.flac").getFullPathName(), b, "--format", "wav", "--out-dir", in.getFullPathName() }, "would overwrite the input" },
        { { a, in.getChildFile ("sub/a.wav").getFullPathName(), "--out-dir", out }, "would both be written to" },
    };

    // Every refused run must leave the whole temporary folder unchanged, including not creating
    // the output folder.
    const auto before = snapshot (t.dir);
    for (const auto& c : cases)
    {
        // The link case is skipped only where the link could not be made.
        if (! linked && c.args.contains (t.path ("link")))
            continue;
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto r = runRenderer (c.args);
        EXPECT_NE (r.exitCode, 0);
        EXPECT_TRUE (r.output.contains (c.mustSay)) << r.output;
        // Each refusal is reported on a single line.
        EXPECT_EQ (r.output.trim().indexOfChar ('\n'), -1) << r.output; // one line
        EXPECT_TRUE (snapshot (t.dir) == before);
    }
}

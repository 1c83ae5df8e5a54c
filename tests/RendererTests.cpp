// The renderer, run as a user runs it: a child process on real files.
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "RendererHelpers.h"
#include "TestHelpers.h"

using namespace test;

TEST (Renderer, RendersLikeAHostAndSaysWhatItDid)
{
    TempDir t;
    const auto in = t.dir.getChildFile ("in.wav");
    // Different content per channel: 2.5 kHz on the left, 700 Hz and noise
    // on the right, so that a swapped, dropped or mixed channel shows.
    auto stereo = sine (2, 44100, 2500.0, 44100.0, 0.1f);
    stereo.copyFrom (1, 0, sine (1, 44100, 700.0, 44100.0, 0.25f), 0, 0, 44100);
    stereo.addFrom (1, 0, noise (1, 44100, 0.05f, 3), 0, 0, 44100);
    writeWav (in, stereo, 44100.0);

    auto r = runRenderer ({ "--set", "midGain=18", "--set", "toneBypass=0", in.getFullPathName(), t.path ("out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("peak in")) << r.output;

    const auto out = readAudio (t.dir.getChildFile ("out.wav"));
    EXPECT_EQ (out.audio.getNumChannels(), 2);
    EXPECT_EQ (out.sampleRate, 44100.0);
    EXPECT_EQ (out.bits, 24);                                   // as the input
    EXPECT_EQ (out.audio.getNumSamples(), 44100 + 66150);       // plus the 1.5 s tail
    // +18 dB at 2.5 kHz, then the default compressor pulls it back some way.
    const double gain = toneAmplitude (out.audio.getReadPointer (0), 22050, 22050, 2500.0, 44100.0) / 0.1;
    EXPECT_GT (dB (gain), 6.0);

    // Same file through the processor in memory, 512-sample blocks: identical.
    Harness h (44100.0, 512);
    h.set (ParamIDs::midGain, 18.0f);
    h.prepare();
    auto expected = h.render (readAudio (in).audio); // the file's own 24-bit samples
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (maxAbsDiff (expected, out.audio, ch, 0, 44100), 2.0f / (1 << 23)) << "channel " << ch;

    // Mono, float output, another block size and tail.
    writeWav (in, sine (1, 8000, 440.0, 22050.0, 0.5f), 22050.0, 16);
    r = runRenderer ({ "--quiet", "--bits", "32", "--block-size", "17", "--tail", "0.5", in.getFullPathName(), t.path ("mono.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.isEmpty()) << r.output;
    const auto mono = readAudio (t.dir.getChildFile ("mono.wav"));
    EXPECT_EQ (mono.audio.getNumChannels(), 1);
    EXPECT_EQ (mono.bits, 32);
    EXPECT_EQ (mono.audio.getNumSamples(), 8000 + 11025);
}

TEST (Renderer, BadInputFailsClearlyAndLosesNothing)
{
    TempDir t;
    const auto in = t.dir.getChildFile ("in.wav");
    writeWav (in, sine (2, 4410, 440.0, 44100.0, 0.5f), 44100.0);
    const auto wide = t.dir.getChildFile ("wide.wav");
    writeWav (wide, sine (3, 4410, 440.0, 44100.0, 0.5f), 44100.0);
    const auto junk = t.dir.getChildFile ("junk.wav");
    junk.replaceWithText ("not audio");

    const auto out = t.dir.getChildFile ("out.wav");
    const auto inPath = in.getFullPathName(), outPath = out.getFullPathName();

    struct Case { juce::StringArray args; const char* mustSay; };
    const Case cases[] = {
        { { "--set", "hpfFreqq=100", inPath, outPath }, "valid IDs: mainBypass" },
        { { "--set", "hpfFreq=1000", inPath, outPath }, "20 .. 500" },
        { { "--set", "hpfFreq=abc", inPath, outPath }, "not a number" },
        { { "--preset", "Nope", inPath, outPath }, "Airy, Bright" },
        { { "--bits", "12", inPath, outPath }, "16, 24 or 32" },
        { { t.path ("missing.wav"), outPath }, "no such file" },
        { { junk.getFullPathName(), outPath }, "not a supported audio file" },
        { { wide.getFullPathName(), outPath }, "3 channels" },
        { { inPath, inPath }, "output path is the input path" },
        { { inPath }, "expected INPUT and OUTPUT" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        out.replaceWithText ("precious");
        const auto r = runRenderer (c.args);
        EXPECT_NE (r.exitCode, 0);
        EXPECT_TRUE (r.output.contains (c.mustSay)) << r.output;
        EXPECT_EQ (r.output.trim().indexOfChar ('\n'), -1) << r.output; // one line
        EXPECT_EQ (out.loadFileAsString(), "precious");
        EXPECT_EQ (t.dir.getNumberOfChildFiles (juce::File::findFiles), 4); // no temporary left behind
    }
    EXPECT_GT (in.getSize(), 1000);
}

TEST (Renderer, PresetsStateAndMeters)
{
    TempDir t;
    const auto in = t.dir.getChildFile ("in.wav");
    writeWav (in, noise (2, 22050, 0.3f), 44100.0);

    auto r = runRenderer ({ "--list-parameters" });
    ASSERT_EQ (r.exitCode, 0);
    EXPECT_EQ (juce::StringArray::fromLines (r.output.trim()).size(), 28);

    r = runRenderer ({ "--list-presets" });
    EXPECT_TRUE (r.output.contains ("factory  Wide"));

    // Preset, then --set, then the chunk: the saved chunk holds both.
    r = runRenderer ({ "--preset", "Podcast", "--set", "reverbMix=10", "--save-state", t.path ("a.state"), "--meters",
                       "--meters-csv", t.path ("m.csv"), in.getFullPathName(), t.path ("a.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("factory preset 'Podcast'")) << r.output;
    EXPECT_TRUE (r.output.contains ("meters: inputLeft ")) << r.output;

    const auto rows = juce::StringArray::fromLines (t.dir.getChildFile ("m.csv").loadFileAsString().trim());
    EXPECT_EQ (rows.size(), 1 + (22050 + 66150 + 511) / 512);
    EXPECT_EQ (rows[0], "block,time,inputLeft,inputRight,outputLeft,outputRight,gainReduction,deEssReduction,"
                       "momentaryLUFS,shortTermLUFS,integratedLUFS");

    OndrelAudioProcessor p;
    juce::MemoryBlock chunk;
    ASSERT_TRUE (t.dir.getChildFile ("a.state").loadFileAsData (chunk));
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (ParamIDs::reverbMix)->load(), 10.0f);
    EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (ParamIDs::compRatio)->load(), 4.5f);

    // Loading that chunk in a second run renders the same audio.
    r = runRenderer ({ "--load-state", t.path ("a.state"), "--save-state", t.path ("b.state"), in.getFullPathName(), t.path ("b.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto a = readAudio (t.dir.getChildFile ("a.wav")), b = readAudio (t.dir.getChildFile ("b.wav"));
    EXPECT_EQ (maxAbsDiff (a.audio, b.audio, 0, 0, a.audio.getNumSamples()), 0.0f);
    EXPECT_EQ (t.dir.getChildFile ("a.state").loadFileAsString(), t.dir.getChildFile ("b.state").loadFileAsString());
}

TEST (Renderer, LoadStateRendersTheShownSlot)
{
    TempDir t;
    const auto in = t.dir.getChildFile ("in.wav");
    writeWav (in, noise (2, 22050, 0.3f), 44100.0);

    // A: "Warm"; B (shown): other values.
    OndrelAudioProcessor p;
    p.applyFactoryPreset ("Warm");
    p.switchSlot();
    const std::pair<const char*, float> bValues[] = { { ParamIDs::compBypass, 1.0f }, { ParamIDs::outputGain, -6.5f },
                                                      { ParamIDs::inputGain, 3.0f }, { ParamIDs::reverbMix, 40.0f },
                                                      { ParamIDs::width, 150.0f } };
    for (const auto& [id, v] : bValues)
        setReal (p, id, v);
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    ASSERT_TRUE (t.dir.getChildFile ("b.state").replaceWithData (chunk.getData(), chunk.getSize()));

    auto r = runRenderer ({ "--quiet", "--bits", "32", "--load-state", t.path ("b.state"), in.getFullPathName(),
                            t.path ("state.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // B's values given one by one: B is "Warm" (A's settings when B was
    // first shown) with these moved.
    r = runRenderer ({ "--quiet", "--bits", "32", "--preset", "Warm", "--set", "compBypass=1", "--set", "outputGain=-6.5", "--set",
                       "inputGain=3", "--set", "reverbMix=40", "--set", "width=150", in.getFullPathName(),
                       t.path ("values.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto fromState = readAudio (t.dir.getChildFile ("state.wav")), fromValues = readAudio (t.dir.getChildFile ("values.wav"));
    ASSERT_EQ (fromState.audio.getNumSamples(), fromValues.audio.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (maxAbsDiff (fromState.audio, fromValues.audio, ch, 0, fromState.audio.getNumSamples()), 0.0f);

    // And A ("Warm" alone) would sound different.
    r = runRenderer ({ "--quiet", "--bits", "32", "--preset", "Warm", in.getFullPathName(), t.path ("a.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_GT (maxAbsDiff (readAudio (t.dir.getChildFile ("a.wav")).audio, fromState.audio, 0, 0, 22050), 1.0e-3f);
}

TEST (Renderer, FindsUserPresetsAndPresetFiles)
{
    TempDir t;
    const auto in = t.dir.getChildFile ("in.wav");
    writeWav (in, noise (2, 4410, 0.3f), 44100.0);

    // A user preset in the (temporary) home folder, saved at +12 dB input gain.
    OndrelAudioProcessor p;
    setReal (p, ParamIDs::inputGain, 12.0f);
    setReal (p, ParamIDs::reverbMix, 44.0f);
    ASSERT_TRUE (p.saveUserPreset ("My Vox"));
    const auto file = p.presetManager.getPresetFile ("My Vox");

    auto r = runRenderer ({ "--list-presets" });
    EXPECT_TRUE (r.output.contains ("user     My Vox")) << r.output;

    r = runRenderer ({ "--preset", "My Vox", "--save-state", t.path ("u.state"), in.getFullPathName(), t.path ("u.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("user preset 'My Vox'")) << r.output;

    r = runRenderer ({ "--preset-file", file.getFullPathName(), "--save-state", t.path ("f.state"), in.getFullPathName(), t.path ("f.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    for (auto* name : { "u.state", "f.state" })
    {
        OndrelAudioProcessor q;
        juce::MemoryBlock chunk;
        ASSERT_TRUE (t.dir.getChildFile (name).loadFileAsData (chunk));
        q.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_FLOAT_EQ (real (q, ParamIDs::reverbMix), 44.0f) << name;
        EXPECT_FLOAT_EQ (real (q, ParamIDs::inputGain), 0.0f) << name; // kept, as a user preset does
    }
    file.deleteFile();
}

TEST (Renderer, ReductionsInTheMetersAndTheReport)
{
    // 1 s of a 100 Hz sine peaking at 0.5 into threshold -30 dB, ratio 4,
    // with a peak detector that rides the crests: 23.98 dB over, 3/4 of it
    // taken off, 17.98 dB (tests/ReductionMeterTests.cpp works it out). Then
    // 1 s of the same tone at -60 dBFS, which the report leaves out (below
    // -50 dBFS), as it does the tail; the compressor's release would still
    // read a reduction there.
    TempDir t;
    const double fs = 48000.0;
    juce::AudioBuffer<float> audio (2, 96000);
    audio.clear();
    const auto loud = sine (2, 48000, 100.0, fs, 0.5f);
    const auto quiet = sine (2, 48000, 100.0, fs, 0.001f);
    for (int ch = 0; ch < 2; ++ch)
    {
        audio.copyFrom (ch, 0, loud, ch, 0, 48000);
        audio.copyFrom (ch, 48000, quiet, ch, 0, 48000);
    }
    const auto in = t.dir.getChildFile ("tone.wav");
    writeWav (in, audio, fs, 32);

    const juce::StringArray settings { "--set", "compThresh=-30", "--set", "compRatio=4", "--set", "compAttack=0.1",
                                       "--set", "compRelease=500", "--set", "toneBypass=1", "--set", "characterBypass=1",
                                       "--set", "spaceBypass=1" };
    const double worked = (20.0 * std::log10 (0.5) + 30.0) * 0.75;

    auto args = settings;
    args.addArray ({ "--quiet", "--tail", "0", "--meters", "--meters-csv", t.path ("m.csv"), "--report", t.path ("r.json"),
                     in.getFullPathName(), t.path ("out.wav") });
    const auto r = runRenderer (args);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // The end of the quiet second: the release has let go; the de-esser is off.
    EXPECT_TRUE (r.output.contains ("deEssReduction 0.000000")) << r.output;

    // The CSV's last loud block reads the worked reduction.
    const auto rows = juce::StringArray::fromLines (t.dir.getChildFile ("m.csv").loadFileAsString().trim());
    const auto lastLoud = juce::StringArray::fromTokens (rows[48000 / 512], ",", "");
    ASSERT_EQ (lastLoud.size(), 11);
    EXPECT_NEAR (lastLoud[6].getDoubleValue(), worked, 0.02);

    const auto file = juce::JSON::parse (t.dir.getChildFile ("r.json").loadFileAsString())["files"][0];
    EXPECT_NEAR ((double) file["compressorMedianReductionDB"], worked, 0.02);
    EXPECT_NEAR ((double) file["compressorLargestReductionDB"], worked, 0.02);
    EXPECT_EQ ((double) file["deEsserActiveShare"], 0.0);

    // Sibilance: a steady 8 kHz tone at the de-esser's full amount takes off
    // 9.1 dB in every loud block (the first already reads 0.55 of it).
    juce::AudioBuffer<float> hiss = sine (2, 48000, 8000.0, fs, 0.5f);
    const auto hissFile = t.dir.getChildFile ("hiss.wav");
    writeWav (hissFile, hiss, fs, 32);
    const auto h = runRenderer ({ "--quiet", "--tail", "0", "--set", "deEssAmount=100", "--set", "compBypass=1",
                                  "--report", t.path ("h.json"), hissFile.getFullPathName(), t.path ("hiss-out.wav") });
    ASSERT_EQ (h.exitCode, 0) << h.output;
    const auto hissRecord = juce::JSON::parse (t.dir.getChildFile ("h.json").loadFileAsString())["files"][0];
    EXPECT_EQ ((double) hissRecord["deEsserActiveShare"], 1.0);
    EXPECT_EQ ((double) hissRecord["compressorLargestReductionDB"], 0.0);

    // Silence only: nothing to report.
    writeWav (in, juce::AudioBuffer<float> (constant (2, 4800, 0.0f)), fs, 32);
    const auto s = runRenderer ({ "--quiet", "--report", t.path ("s.json"), in.getFullPathName(), t.path ("s.wav") });
    ASSERT_EQ (s.exitCode, 0) << s.output;
    EXPECT_TRUE (juce::JSON::parse (t.dir.getChildFile ("s.json").loadFileAsString())["files"][0]["deEsserActiveShare"].isVoid());
}

TEST (Renderer, HqRendersAsTheProcessorWithHqOn)
{
    // --hq through the renderer gives what the processor with "HQ saturation"
    // on gives, and the saved chunk carries the setting.
    TempDir t;
    const auto in = t.dir.getChildFile ("in.wav");
    writeWav (in, sine (2, 22050, 5000.0, 44100.0, 0.5f), 44100.0);

    auto r = runRenderer ({ "--quiet", "--hq", "--set", "satDrive=24", "--set", "satMix=100", "--bits", "32", "--tail", "0",
                            "--save-state", t.path ("hq.state"), in.getFullPathName(), t.path ("hq.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    {
        OndrelAudioProcessor p;
        juce::MemoryBlock chunk;
        ASSERT_TRUE (t.dir.getChildFile ("hq.state").loadFileAsData (chunk));
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_TRUE (p.isHqSaturationOn());
    }

    Harness h (44100.0, 512, 2, false);
    h.set (ParamIDs::satDrive, 24.0f);
    h.set (ParamIDs::satMix, 100.0f);
    h.proc->setHqSaturation (true);
    h.prepare();
    const auto expected = h.render (readAudio (in).audio);
    const auto hq = readAudio (t.dir.getChildFile ("hq.wav"));
    EXPECT_EQ (maxAbsDiff (expected, hq.audio, 0, 0, 22050), 0.0f);

    // Without it, the plain curve: a different signal.
    r = runRenderer ({ "--quiet", "--set", "satDrive=24", "--set", "satMix=100", "--bits", "32", "--tail", "0",
                       in.getFullPathName(), t.path ("plain.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_GT (maxAbsDiff (readAudio (t.dir.getChildFile ("plain.wav")).audio, hq.audio, 0, 0, 22050), 1.0e-3f);

    EXPECT_TRUE (runRenderer ({ "--help" }).output.contains ("--hq"));
}

// A session saved by the build before the limiter existed (Airy, output
// -3.5 dB) renders now exactly as that build rendered it: the fixture's output
// was written by that build from the fixture's input, on x86-64 Linux. Other
// processors and maths libraries (ARM, Windows) render the same chain within
// about 2.4e-7 of it, so there the 24-bit samples may land a step or two apart.
TEST (Renderer, AStateFromBeforeTheLimiterRendersAsItDid)
{
   #if defined(__x86_64__) && defined(__linux__)
    constexpr float allowed = 0.0f;
   #else
    constexpr float allowed = 4.0f / 8388608.0f;
   #endif
    TempDir t;
    const juce::File dir (ONDREL_SOURCE_DIR "/tests/state");
    const auto r = runRenderer ({ "--quiet", "--bits", "24", "--tail", "0", "--load-state",
                                  dir.getChildFile ("before-limiter.state").getFullPathName(),
                                  dir.getChildFile ("before-limiter-in.wav").getFullPathName(), t.path ("now.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto now = readAudio (t.dir.getChildFile ("now.wav")), then = readAudio (dir.getChildFile ("before-limiter-out.wav"));
    ASSERT_EQ (now.audio.getNumSamples(), then.audio.getNumSamples());
    ASSERT_EQ (now.audio.getNumChannels(), 2);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LE (maxAbsDiff (now.audio, then.audio, ch, 0, then.audio.getNumSamples()), allowed) << ch;
    EXPECT_GT (then.audio.getMagnitude (0, then.audio.getNumSamples()), 0.01f);
}

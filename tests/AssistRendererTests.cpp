// The renderer's --assist and --save-preset, run as a user runs them, on
// synthetic voices with known truth and on real recorded and spoken speech.
#include <gtest/gtest.h>

#include "assist/VoiceAnalysis.h"
#include "ChildRun.h"
#include "RendererHelpers.h"
#include "SyntheticVoice.h"
#include "TestHelpers.h"

#include <optional>

using namespace test;

namespace
{
// Parses a report the renderer wrote; the tests then reach into it with the var's operator[],
// which gives a void var for any key or index that is missing.
juce::var readJson (const juce::File& f)
{
    return juce::JSON::parse (f.loadFileAsString());
}

// The report keeps one entry under "files" per input, in the order the inputs were given, so index
// 1 in a batch is the second file named on the command line.
juce::var assistOf (const juce::var& report, int file = 0)
{
    return report["files"][file]["assist"];
}

// The chosen values of an assist object (parameter ID -> value).
std::map<juce::String, double> chosen (const juce::var& assist)
{
    // Only numeric properties are kept, so the nested "measured" and "reasons" objects drop out
    // and what remains maps each chosen parameter to its value.
    std::map<juce::String, double> values;
    if (auto* o = assist.getDynamicObject())
        for (auto& p : o->getProperties())
            if (p.value.isDouble() || p.value.isInt())
                values[p.name.toString()] = (double) p.value;
    return values;
}

// Writes speech made by espeak-ng. Where it is not installed (and not in CI,
// whose setup installs it) the reason is returned, to skip on; espeak-ng
// failing when it is there fails the test.
std::optional<juce::String> speak (const juce::File& wav, const juce::String& voice, const juce::String& text)
{
    // "-s 150" sets the speaking rate and "-w" writes the speech to the file rather than playing
    // it; the text is a single argument however many words it has.
    const auto run = runChild ({ "espeak-ng", "-v", voice, "-s", "150", "-w", wav.getFullPathName(), text });
    // Not started means the program could not be launched at all, which is treated as not
    // installed rather than as a failure of espeak-ng.
    if (! run.started)
    {
        const juce::String why = "espeak-ng is not installed (scripts/setup installs it)";
       #if JUCE_LINUX
        // On Linux in CI the missing tool is also recorded as a failure, while the reason is still
        // returned so the caller skips the rest.
        if (juce::SystemStats::getEnvironmentVariable ("CI", {}) == "true")
            ADD_FAILURE() << why << "; in CI every tool a test needs is there";
       #endif
        return why;
    }
    // Once it has run, a bad exit or a missing file only marks the test failed; nullopt is still
    // returned so the caller goes on and its own check on the file stops it.
    EXPECT_EQ (run.exitCode, 0) << "espeak-ng -v " << voice << ": " << run.output;
    EXPECT_TRUE (wav.existsAsFile()) << "espeak-ng wrote no " << wav.getFullPathName();
    return std::nullopt;
}

// Rich in s and sh sounds, so the spoken text has sibilance for the de-esser's analysis to find.
const char* const paragraph =
    "She sells sea shells by the sea shore, and the shells she sells are surely seashells. "
    "Six slippery snails slid slowly seaward, while the sun set softly over the silent city. "
    "Please call Stella and ask her to bring these things with her from the store: "
    "six spoons of fresh snow peas, five thick slabs of blue cheese, and maybe a snack for her brother Bob.";

// The rules every assisted setting keeps, whatever the voice.
void expectInsideTheRules (const std::map<juce::String, double>& v, const juce::var& measured)
{
    // The high-pass must sit between half and 0.95 of the lowest measured pitch: with a lowest
    // fundamental of 100 Hz, anything from 50 to 95 Hz passes.
    const double lowest = measured["lowestFundamentalHz"];
    EXPECT_GE (v.at ("hpfFreq"), 0.5 * lowest);
    EXPECT_LE (v.at ("hpfFreq"), 0.95 * lowest);
    // The de-esser frequency is not always in the assist object; it is checked only when one was
    // chosen.
    if (v.count ("deEssFreq") > 0)
    {
        EXPECT_GE (v.at ("deEssFreq"), 3000.0);
        EXPECT_LE (v.at ("deEssFreq"), 10000.0);
    }
    EXPECT_GE (v.at ("deEssAmount"), 0.0);
    EXPECT_LE (v.at ("deEssAmount"), 100.0);
    // Each shelf or band gain that was chosen must stay within plus or minus 6 dB.
    for (auto* band : { "lowGain", "midGain", "highGain", "airGain" })
        if (v.count (band) > 0)
        {
            EXPECT_LE (std::abs (v.at (band)), 6.0) << band;
        }
    // The measured reduction on the loud half of the speech must fall between 2 and 8 dB.
    EXPECT_GE ((double) measured["loudHalfReductionDB"], 2.0);
    EXPECT_LE ((double) measured["loudHalfReductionDB"], 8.0);
    // The threshold has to lie below the 90th percentile of the voiced level, so the loudest
    // voiced passages reach the compressor.
    EXPECT_LT (v.at ("compThresh"), (double) measured["voicedLevel90thPercentileDBFS"]);
    EXPECT_GE (v.at ("compRatio"), 2.0);
    EXPECT_LE (v.at ("compRatio"), 4.0);
    EXPECT_GE (v.at ("compMakeup"), 0.0);
    EXPECT_LE (v.at ("compMakeup"), 12.0);
}

// The same voice cut a second later: the same settings, within what a
// second less of speech can move.
void expectStable (const std::map<juce::String, double>& a, const std::map<juce::String, double>& b, const juce::String& what)
{
    // Labels every failure below with the case it came from, as the caller passes it in.
    SCOPED_TRACE (what.toStdString());
    // The high-pass may move by 12% of the first value: at 84 Hz the second may be anywhere from
    // 73.92 to 94.08 Hz.
    EXPECT_NEAR (a.at ("hpfFreq"), b.at ("hpfFreq"), 0.12 * a.at ("hpfFreq"));
    EXPECT_NEAR (a.at ("compThresh"), b.at ("compThresh"), 2.0);
    EXPECT_NEAR (a.at ("compRatio"), b.at ("compRatio"), 0.5);
    EXPECT_NEAR (a.at ("compMakeup"), b.at ("compMakeup"), 1.5);
    EXPECT_NEAR (a.at ("deEssAmount"), b.at ("deEssAmount"), 10.0);
    // The de-esser frequency is compared only when both runs chose one, since either may leave it
    // out.
    if (a.count ("deEssFreq") > 0 && b.count ("deEssFreq") > 0)
    {
        EXPECT_NEAR (a.at ("deEssFreq"), b.at ("deEssFreq"), 0.15 * a.at ("deEssFreq"));
    }
    for (auto* band : { "lowGain", "midGain", "highGain", "airGain" })
    {
        if (a.count (band) > 0 && b.count (band) > 0)
        {
            EXPECT_NEAR (a.at (band), b.at (band), 3.0) << band;
        }
    }
}

// Drops exactly sampleRate samples, one second at any rate: 22050 samples at 22.05 kHz. The audio
// must be longer than that, or the buffer size goes negative.
juce::AudioBuffer<float> withoutFirstSecond (const Loaded& l)
{
    const int cut = (int) l.sampleRate;
    juce::AudioBuffer<float> out (l.audio.getNumChannels(), l.audio.getNumSamples() - cut);
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        out.copyFrom (ch, 0, l.audio, ch, cut, out.getNumSamples());
    return out;
}

// Runs --assist with a report on one file; the assist object.
juce::var assistReport (const TempDir& t, const juce::File& in, const juce::String& tag)
{
    // The report and the rendered file are named after the tag, so several runs in one temporary
    // folder never overwrite each other.
    const auto report = t.dir.getChildFile (tag + ".json");
    const auto r = runRenderer ({ "--quiet", "--assist", "--report", report.getFullPathName(), in.getFullPathName(),
                                  t.dir.getChildFile (tag + "-out.wav").getFullPathName() });
    // Only an expectation, so the assist object is returned even after a failed run; callers check
    // that it is an object before using it.
    EXPECT_EQ (r.exitCode, 0) << tag << ": " << r.output;
    return assistOf (readJson (report));
}
} // namespace

TEST (RendererAssist, ListensChoosesSaysWhyAndRendersTheAssistedChain)
{
    TempDir t;
    SyntheticVoice synth;
    synth.channels = 2;
    const auto voice = synth.make();
    const auto in = t.dir.getChildFile ("voice.wav");
    // Written at 32 bits, so the renderer reads the same samples the harness renders below.
    writeWav (in, voice.audio, synth.sampleRate, 32);

    const auto report = t.dir.getChildFile ("report.json");
    // The reverb mix is pinned to 0 and set the same way on the harness below, so file and harness
    // differ in nothing but the assisted values.
    const auto r = runRenderer ({ "--assist", "--report", report.getFullPathName(), "--set", "reverbMix=0",
                                  in.getFullPathName(), t.path ("out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // One line per chosen value, with its reason.
    for (auto* id : { "hpfFreq", "lowGain", "midGain", "highGain", "airGain", "compThresh", "compRatio", "compMakeup",
                      "deEssFreq", "deEssAmount" })
        EXPECT_TRUE (r.output.contains (juce::String ("assist voice.wav: ") + id + " ")) << id << "\n" << r.output;

    const auto json = readJson (report);
    const auto values = chosen (assistOf (json));
    const auto measured = assistOf (json)["measured"];
    // The sibilance the analysis measured must lie within 15% of the centre the synthetic voice
    // was built with.
    EXPECT_NEAR ((double) measured["sibilanceHz"], synth.sibilanceCentre(), 0.15 * synth.sibilanceCentre());
    // 0.7 times the lowest pitch the voice sustains, known from how it was made.
    EXPECT_NEAR (values.at ("hpfFreq") / (0.7 * synth.lowestSustainedFundamental (voice)), 1.0, 0.04);
    EXPECT_TRUE (assistOf (json)["reasons"]["hpfFreq"].toString().isNotEmpty());
    expectInsideTheRules (values, measured);

    // The file is what the processor gives with those settings.
    Harness h (synth.sampleRate, 512, 2, false);
    // Every value from the assist object is applied before the harness is prepared, as the
    // renderer applies them before it renders.
    for (auto& [id, value] : values)
        h.set (id.toRawUTF8(), (float) value);
    h.set (ParamIDs::reverbMix, 0.0f);
    h.prepare();
    const auto expected = h.render (readAudio (in).audio);
    const auto out = readAudio (t.dir.getChildFile ("out.wav"));
    // Each channel may differ from the harness's render by less than 2 / 2^23, about 2.4e-7 of
    // full scale.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (maxAbsDiff (expected, out.audio, ch, 0, expected.getNumSamples()), 2.0f / (1 << 23));
    // The report's settings are the ones rendered with.
    EXPECT_NEAR ((double) json["settings"]["parameters"]["hpfFreq"], values.at ("hpfFreq"), 0.01);

    // Makeup gives the compressed speech back its loudness: with the
    // compressor on and off, the render is equally loud (EBU R128).
    auto loudness = [&] (bool compressorOn)
    {
        Harness g (synth.sampleRate, 512, 2, false);
        for (auto& [id, value] : values)
            g.set (id.toRawUTF8(), (float) value);
        g.set (ParamIDs::compBypass, compressorOn ? 0.0f : 1.0f);
        g.set (ParamIDs::characterBypass, 1.0f);
        g.set (ParamIDs::spaceBypass, 1.0f);
        g.prepare();
        return measure (g.render (voice.audio), synth.sampleRate).integrated;
    };
    const double on = loudness (true), off = loudness (false);
    // The integrated loudness of the two renders must agree within 1 LU.
    EXPECT_NEAR (on, off, 1.0);
    std::printf ("[ assist   ] loudness with the assisted compressor and makeup %.2f LUFS, compressor off %.2f LUFS\n", on, off);
}

TEST (RendererAssist, SetPinsAValueAndTheOrderIsPresetAssistSet)
{
    TempDir t;
    SyntheticVoice synth;
    const auto in = t.dir.getChildFile ("voice.wav");
    writeWav (in, synth.make().audio, synth.sampleRate, 32);

    const auto report = t.dir.getChildFile ("report.json");
    const auto r = runRenderer ({ "--quiet", "--preset", "Podcast", "--assist", "--set", "hpfFreq=300", "--report",
                                  report.getFullPathName(), in.getFullPathName(), t.path ("out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto json = readJson (report);
    const auto parameters = json["settings"]["parameters"];
    EXPECT_EQ ((double) parameters["hpfFreq"], 300.0);                                // --set wins
    // The assist object still records its own choice for the high-pass, below 150 Hz, apart from
    // the value the --set pinned.
    EXPECT_LT ((double) assistOf (json)["hpfFreq"], 150.0);                           // what was heard
    EXPECT_NEAR ((double) parameters["compThresh"], (double) assistOf (json)["compThresh"], 0.01); // assist over the preset
    // The assist object sets neither attack nor drive, so these values come from the preset
    // unchanged.
    EXPECT_NEAR ((double) parameters["compAttack"], 6.0, 0.01);                       // the preset's, kept
    EXPECT_NEAR ((double) parameters["satDrive"], 2.0, 0.01);
}

TEST (RendererAssist, NoVoiceNoRenderNoPreset)
{
    TempDir t;
    SyntheticVoice shortVoice;
    // At 2.9 s the voice is just under the 3 s the message below asks for.
    shortVoice.seconds = 2.9;
    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        const char* says;
    };
    // Each case holds the words the renderer's output must contain for it.
    Case cases[] = {
        { "silence", constant (2, 5 * 48000, 0.0f), "silent" },
        { "noise", noise (1, 5 * 48000, 0.2f), "no voice" },
        { "short", shortVoice.make().audio, "at least 3 s" },
    };
    for (auto& c : cases)
    {
        const auto in = t.dir.getChildFile (juce::String (c.name) + ".wav");
        writeWav (in, c.audio, 48000.0);
        const auto out = t.dir.getChildFile (juce::String (c.name) + "-out.wav");
        // The case's name is also the name of the preset asked for, so the preset list below shows
        // whether anything was saved under it.
        const auto r = runRenderer ({ "--assist", "--save-preset", c.name, in.getFullPathName(), out.getFullPathName() });
        EXPECT_NE (r.exitCode, 0) << c.name;
        EXPECT_TRUE (r.output.contains (c.says)) << c.name << ": " << r.output;
        EXPECT_FALSE (out.exists()) << c.name;
        EXPECT_FALSE (runRenderer ({ "--list-presets" }).output.contains (c.name)) << c.name;
    }
}

TEST (RendererAssist, SavePresetFollowsTheStoresRules)
{
    TempDir t;
    SyntheticVoice synth;
    const auto in = t.dir.getChildFile ("voice.wav");
    writeWav (in, synth.make().audio, synth.sampleRate, 32);
    const auto report = t.dir.getChildFile ("report.json");

    auto r = runRenderer ({ "--quiet", "--assist", "--save-preset", "My Voice", "--report", report.getFullPathName(),
                            in.getFullPathName(), t.path ("out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // The preset list prints the store, padding and the name on one line.
    EXPECT_TRUE (runRenderer ({ "--list-presets" }).output.contains ("user     My Voice"));

    // The editor offers it, and loading it gives the assisted values.
    OndrelAudioProcessor proc;
    ASSERT_TRUE (proc.getUserPresetNames().contains ("My Voice"));
    const auto file = proc.presetManager.getPresetFile ("My Voice");
    // The saved bytes are kept, so the refused saves below can be shown to leave the file exactly
    // as it was.
    const auto saved = file.loadFileAsString();
    ASSERT_TRUE (proc.loadUserPreset ("My Voice"));
    for (auto& [id, value] : chosen (assistOf (readJson (report))))
        EXPECT_NEAR (real (proc, id.toRawUTF8()), value, 0.01) << id;

    // Saved again under the same name (in another case too): refused, the
    // preset kept byte for byte, and no output rendered.
    for (auto* name : { "My Voice", "my voice" })
    {
        // The --set would change the preset if it were written, so an unchanged file proves that
        // the save was refused; the lower-case name shows that names match regardless of case.
        r = runRenderer ({ "--quiet", "--assist", "--save-preset", name, "--set", "hpfFreq=300", in.getFullPathName(),
                           t.path ("again.wav") });
        EXPECT_NE (r.exitCode, 0);
        EXPECT_TRUE (r.output.contains ("already exists")) << r.output;
        EXPECT_TRUE (r.output.contains ("--overwrite")) << r.output;
        EXPECT_EQ (file.loadFileAsString(), saved);
        EXPECT_FALSE (t.dir.getChildFile ("again.wav").exists());
    }

    // With --overwrite it is replaced.
    r = runRenderer ({ "--quiet", "--assist", "--save-preset", "My Voice", "--overwrite", "--set", "hpfFreq=300",
                       in.getFullPathName(), t.path ("again.wav") });
    // With --overwrite the same run succeeds, and loading the preset again shows the pinned 300
    // Hz.
    ASSERT_EQ (r.exitCode, 0) << r.output;
    ASSERT_TRUE (proc.loadUserPreset ("My Voice"));
    EXPECT_NEAR (real (proc, ParamIDs::hpfFreq), 300.0f, 0.01f);

    // A name the store refuses, and misuse: a clear error, nothing written.
    const auto before = proc.getUserPresetNames();
    // A name of spaces only, one name for two inputs rendered into a folder, and --overwrite with
    // no preset to save: each must end with an error.
    for (const auto& args : { juce::StringArray { "--assist", "--save-preset", "   ", in.getFullPathName(), t.path ("x.wav") },
                              juce::StringArray { "--assist", "--save-preset", "Two", in.getFullPathName(), in.getFullPathName(),
                                                  "--out-dir", t.path ("many") },
                              juce::StringArray { "--assist", "--overwrite", in.getFullPathName(), t.path ("x.wav") } })
    {
        r = runRenderer (args);
        EXPECT_NE (r.exitCode, 0) << args.joinIntoString (" ");
        EXPECT_TRUE (r.output.contains ("error:")) << r.output;
        EXPECT_FALSE (t.dir.getChildFile ("x.wav").exists());
    }
    // None of the three refused runs added a preset or removed one.
    EXPECT_EQ (proc.getUserPresetNames(), before);

    // Names the store cannot take are refused by name, before anything is
    // rendered: an empty one and one too long for a file.
    const struct
    {
        juce::String option;
        const char* says;
    } refused[] = { { "--save-preset=", "--save-preset: an empty name is not a preset" },
                    { "--save-preset=" + juce::String::repeatedString ("a", 300),
                      "--save-preset: the name is too long (300 characters; at most 100)" } };
    for (const auto& c : refused)
    {
        // The option and its name come as one argument joined by "=", which the framework keeps
        // even when the name is empty.
        r = runRenderer ({ "--assist", c.option, in.getFullPathName(), t.path ("x.wav") });
        // Exit code 1 exactly, for a refused name found before anything is rendered.
        EXPECT_EQ (r.exitCode, 1) << c.says;
        EXPECT_TRUE (r.output.contains (c.says)) << r.output;
        EXPECT_FALSE (t.dir.getChildFile ("x.wav").exists()) << c.says;
    }
#if ! JUCE_WINDOWS
    // An empty argument of its own, which the framework's argument list
    // drops: the input must not become the preset's name (the test's child
    // runner passes it as it is on POSIX).
    r = runRenderer ({ "--assist", "--save-preset", "", in.getFullPathName(), t.path ("x.wav") });
    EXPECT_EQ (r.exitCode, 1);
    EXPECT_TRUE (r.output.contains ("--save-preset: an empty name is not a preset")) << r.output;
    EXPECT_FALSE (t.dir.getChildFile ("x.wav").exists());
#endif
    EXPECT_EQ (proc.getUserPresetNames(), before);
}

TEST (RendererAssist, TheSameAudioGivesTheSameSettingsEveryRunAndInABatch)
{
    TempDir t;
    SyntheticVoice a, b;
    // The second voice is higher in pitch and at another rate, so its settings should differ from
    // the first's.
    b.f0Low = 180.0;
    b.f0High = 230.0;
    b.sampleRate = 44100.0;
    const auto first = t.dir.getChildFile ("a.wav"), second = t.dir.getChildFile ("b.wav");
    writeWav (first, a.make().audio, a.sampleRate, 24);
    writeWav (second, b.make().audio, b.sampleRate, 24);

    const auto one = chosen (assistReport (t, first, "one"));
    const auto again = chosen (assistReport (t, first, "again"));
    // Two runs on the same file must give exactly equal values, not merely close ones.
    EXPECT_EQ (one, again);

    const auto report = t.dir.getChildFile ("batch.json");
    // Both files run in a batch of two jobs; each must get exactly what it gets when run alone.
    const auto r = runRenderer ({ "--quiet", "--assist", "--jobs", "2", "--report", report.getFullPathName(),
                                  first.getFullPathName(), second.getFullPathName(), "--out-dir", t.path ("batch") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto batch = readJson (report);
    EXPECT_EQ (chosen (assistOf (batch, 0)), one);
    EXPECT_EQ (chosen (assistOf (batch, 1)), chosen (assistReport (t, second, "second")));
    EXPECT_NE (chosen (assistOf (batch, 1)), one); // a higher voice is heard as one
}

TEST (RendererAssist, RealSpeechGetsSettingsInsideTheRulesStableToACut)
{
    TempDir t;
    std::vector<juce::File> voices;

    // espeak-ng: a male and a female voice, as spoken (22.05 kHz) and at 44.1 kHz.
    for (auto* voice : { "en-us", "en+f3" })
    {
        // The '+' in the voice name becomes '-' in the file's name.
        const auto wav = t.dir.getChildFile (juce::String (voice).replaceCharacter ('+', '-') + ".wav");
        // Without espeak-ng the whole test is skipped, since both spoken voices come from it.
        if (const auto why = speak (wav, voice, paragraph))
            GTEST_SKIP() << *why;
        ASSERT_TRUE (wav.existsAsFile());
        voices.push_back (wav);
    }
    {
        auto l = readAudio (voices[0]);
        juce::LagrangeInterpolator up;
        // The ratio is input rate over output rate: 22050 / 44100 = 0.5, so the output has about
        // twice as many samples.
        const double ratio = l.sampleRate / 44100.0;
        // The output is a few samples short, so that the interpolator, which reads ahead of its
        // position, stays inside the input; only the first channel is resampled.
        juce::AudioBuffer<float> out (1, (int) (l.audio.getNumSamples() / ratio) - 4);
        up.process (ratio, l.audio.getReadPointer (0), out.getWritePointer (0), out.getNumSamples());
        const auto wav = t.dir.getChildFile ("en-us-44k.wav");
        writeWav (wav, out, 44100.0);
        voices.push_back (wav);
    }

    // Debian's alsa-utils prompts ("Front left", ...): a real recorded voice,
    // the eight spoken ones one after the other.
    const juce::File alsa ("/usr/share/sounds/alsa");
    // The recorded prompts are used only where that folder exists.
    if (alsa.isDirectory())
    {
        juce::AudioBuffer<float> all;
        double rate = 0.0;
        for (auto* name : { "Front_Left", "Front_Center", "Front_Right", "Side_Left", "Side_Right", "Rear_Left",
                            "Rear_Center", "Rear_Right" })
        {
            const auto l = readAudio (alsa.getChildFile (juce::String (name) + ".wav"));
            ASSERT_GT (l.audio.getNumSamples(), 0) << name;
            // The rate is the last file's; all eight prompts are taken to share one rate.
            rate = l.sampleRate;
            const int at = all.getNumSamples();
            // Growing the buffer with the existing samples kept appends each prompt after the ones
            // before it.
            all.setSize (1, at + l.audio.getNumSamples(), true);
            all.copyFrom (0, at, l.audio, 0, 0, l.audio.getNumSamples());
        }
        const auto wav = t.dir.getChildFile ("alsa-prompts.wav");
        writeWav (wav, all, rate, 16);
        voices.push_back (wav);
    }
    else
    {
       #if JUCE_LINUX
        // On Linux the missing prompts are a failure, yet the spoken voices are still tested.
        ADD_FAILURE() << "alsa-utils is not installed (scripts/setup installs it)";
       #else
        std::printf ("[ assist   ] no alsa-utils prompts on this system: the recorded voice is left out\n");
       #endif
    }

    for (const auto& wav : voices)
    {
        SCOPED_TRACE (wav.getFileName().toStdString());
        // Each file's name without its extension is the tag, so the runs on the full files and on
        // the cut ones never share a report.
        const auto full = assistReport (t, wav, wav.getFileNameWithoutExtension());
        ASSERT_TRUE (full.isObject());
        expectInsideTheRules (chosen (full), full["measured"]);

        const auto loaded = readAudio (wav);
        const auto cut = t.dir.getChildFile (wav.getFileNameWithoutExtension() + "-cut.wav");
        // The cut copy is written at the rate the file was read at, so only its length changes.
        writeWav (cut, withoutFirstSecond (loaded), loaded.sampleRate, 32);
        const auto later = assistReport (t, cut, cut.getFileNameWithoutExtension());
        ASSERT_TRUE (later.isObject());
        expectStable (chosen (full), chosen (later), "cut a second later");

        // The full assist object is printed for each voice, measured values and reasons included.
        std::printf ("[ assist   ] %s: %s\n", wav.getFileName().toRawUTF8(),
                     juce::JSON::toString (full, true).toRawUTF8());
    }
}

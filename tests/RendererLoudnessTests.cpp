// The renderer's loudness figures, normalisation and report, checked by
// measuring the files it read and wrote.
#include <gtest/gtest.h>

#include "RendererHelpers.h"
#include "ChildRun.h"
#include "TestHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

using namespace test;

namespace
{
const juce::File voiceFile { ONDREL_SOURCE_DIR "/examples/voice.wav" };

juce::var readReport (const juce::File& f)
{
    return juce::JSON::parse (f.loadFileAsString());
}

juce::var fileRecord (const juce::var& report, int index)
{
    return report["files"][index];
}

// The voice's left channel as a mono file.
juce::File monoVoice (const TempDir& t)
{
    const auto voice = readAudio (voiceFile);
    juce::AudioBuffer<float> left (1, voice.audio.getNumSamples());
    left.copyFrom (0, 0, voice.audio, 0, 0, voice.audio.getNumSamples());
    const auto f = t.dir.getChildFile ("mono-voice.wav");
    writeWav (f, left, voice.sampleRate, 16);
    return f;
}
} // namespace

TEST (RendererLoudness, PrintsTheLoudnessOfInputAndOutput)
{
    // Tech 3341 case 1 (and its mono form) through the switched-off chain.
    TempDir t;
    struct Case { int channels; const char* expected; };
    const Case cases[] = {
        { 2, "-23.0 LUFS, range 0.0 LU, sample peak -23.0 dBFS, true peak -23.0 dBTP" },
        { 1, "-26.0 LUFS, range 0.0 LU, sample peak -23.0 dBFS, true peak -23.0 dBTP" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels);
        const auto in = t.dir.getChildFile ("sine.wav");
        writeWav (in, sine (c.channels, 48000 * 20, 1000.0, 48000.0, juce::Decibels::decibelsToGain (-23.0f)), 48000.0);

        const auto r = runRenderer ({ "--loudness", "--set", "mainBypass=1", "--tail", "0", in.getFullPathName(), t.path ("out.wav") });
        ASSERT_EQ (r.exitCode, 0) << r.output;
        EXPECT_TRUE (r.output.contains (juce::String ("loudness sine.wav (input): ") + c.expected)) << r.output;
        EXPECT_TRUE (r.output.contains (juce::String ("loudness out.wav (output): ") + c.expected)) << r.output;
    }
}

TEST (RendererLoudness, NormalisesSpeechToTheTarget)
{
    TempDir t;
    const auto mono = monoVoice (t);
    const auto report = t.dir.getChildFile ("report.json");

    struct Case { juce::File input; juce::StringArray options; double expected; };
    const Case cases[] = {
        { voiceFile, { "--normalize", "podcast" }, -16.0 },
        { mono, { "--normalize", "podcast" }, -19.0 },
        { voiceFile, { "--target", "broadcast", "--preset", "Podcast" }, -23.0 },
        { mono, { "--target", "broadcast" }, -23.0 },
        { voiceFile, { "--normalize", "-18.5", "--preset", "Podcast", "--bits", "16" }, -18.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options.joinIntoString (" ") + " " + c.input.getFileName());
        auto args = c.options;
        args.addArray ({ "--report", report.getFullPathName(), c.input.getFullPathName(), t.path ("out.wav") });
        const auto r = runRenderer (args);
        ASSERT_EQ (r.exitCode, 0) << r.output;
        EXPECT_TRUE (r.output.contains ("normalised out.wav to " + juce::String (c.expected, 1) + " LUFS")) << r.output;

        const auto in = readAudio (c.input), out = readAudio (t.dir.getChildFile ("out.wav"));
        ASSERT_EQ (out.audio.getNumChannels(), in.audio.getNumChannels());
        const auto measuredIn = measure (in.audio, in.sampleRate), measuredOut = measure (out.audio, out.sampleRate);
        EXPECT_NEAR (measuredOut.integrated, c.expected, 0.1);
        EXPECT_LE (measuredOut.truePeak, -1.0 + 0.05);

        // The report tells what the files on disk measure.
        const auto record = fileRecord (readReport (report), 0);
        EXPECT_EQ ((bool) record["limitedByCeiling"], false);
        EXPECT_NEAR ((double) record["targetLUFS"], c.expected, 1e-9);
        EXPECT_NEAR ((double) record["inputLoudness"]["integratedLUFS"], measuredIn.integrated, 0.01);
        EXPECT_NEAR ((double) record["inputLoudness"]["rangeLU"], measuredIn.range, 0.01);
        EXPECT_NEAR ((double) record["inputLoudness"]["truePeakDBTP"], measuredIn.truePeak, 0.01);
        EXPECT_NEAR ((double) record["outputLoudness"]["integratedLUFS"], measuredOut.integrated, 0.02);
        EXPECT_NEAR ((double) record["outputLoudness"]["rangeLU"], measuredOut.range, 0.05);
        EXPECT_NEAR ((double) record["outputLoudness"]["samplePeakDBFS"], measuredOut.samplePeak, 0.02);
        EXPECT_NEAR ((double) record["outputLoudness"]["truePeakDBTP"], measuredOut.truePeak, 0.02);
    }
}

// --no-limiter: the gain stops where the true peak meets the ceiling.
TEST (RendererLoudness, StopsAtTheTruePeakCeilingAndSaysSo)
{
    TempDir t;
    const auto in = voiceFile.getFullPathName();
    const auto report = t.dir.getChildFile ("report.json");

    // The chain alone, as float, to compare the normalised outputs with.
    auto r = runRenderer ({ "--quiet", "--bits", "32", in, t.path ("plain.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto plain = readAudio (t.dir.getChildFile ("plain.wav"));

    struct Case { juce::StringArray options; double target, ceiling; };
    const Case cases[] = {
        { { "--normalize", "-10", "--no-limiter" }, -10.0, -1.0 },
        { { "--normalize", "podcast", "--true-peak", "-6", "--no-limiter" }, -16.0, -6.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options.joinIntoString (" "));
        auto args = c.options;
        args.addArray ({ "--quiet", "--bits", "32", "--report", report.getFullPathName(), in, t.path ("out.wav") });
        r = runRenderer (args);
        ASSERT_EQ (r.exitCode, 0) << r.output;

        const auto out = readAudio (t.dir.getChildFile ("out.wav"));
        const auto measured = measure (out.audio, out.sampleRate);
        EXPECT_NEAR (measured.truePeak, c.ceiling, 0.01);
        EXPECT_LT (measured.integrated, c.target - 0.5);

        // Said plainly, even when quiet: which file, the loudness reached and
        // how far it is from the target.
        const auto said = "voice.wav stopped at the true-peak ceiling of " + juce::String (c.ceiling, 1) + " dBTP: it reaches "
                          + juce::String (measured.integrated, 1) + " LUFS, " + juce::String (c.target - measured.integrated, 1)
                          + " LU below the " + juce::String (c.target, 1) + " LUFS target";
        EXPECT_TRUE (r.output.contains (said)) << r.output << "\nexpected: " << said;
        EXPECT_EQ ((bool) fileRecord (readReport (report), 0)["limitedByCeiling"], true);

        // Nothing but one static gain on the chain's output: no compression.
        ASSERT_EQ (out.audio.getNumSamples(), plain.audio.getNumSamples());
        const auto loudest = std::max_element (plain.audio.getReadPointer (0), plain.audio.getReadPointer (0) + plain.audio.getNumSamples(),
                                               [] (float a, float b) { return std::abs (a) < std::abs (b); });
        const double gain = out.audio.getSample (0, (int) (loudest - plain.audio.getReadPointer (0))) / *loudest;
        EXPECT_NEAR (dB (gain), (double) fileRecord (readReport (report), 0)["gainDB"], 0.001);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.audio.getNumSamples(); ++i)
                ASSERT_NEAR (out.audio.getSample (ch, i), gain * plain.audio.getSample (ch, i), 1e-6) << ch << " " << i;
    }
}

namespace
{
// ffmpeg's EBU R128 meter (another implementation than the renderer's) on a
// file: integrated loudness and true peak from its summary. Where ffmpeg is
// missing (never in CI, whose setup installs it) nothing is returned.
std::optional<std::pair<double, double>> ffmpegLoudness (const juce::File& f)
{
    const auto run = runChild ({ "ffmpeg", "-hide_banner", "-nostats", "-i", f.getFullPathName(), "-filter_complex",
                                 "ebur128=peak=true", "-f", "null", "-" });
    if (! run.started)
    {
       #if JUCE_LINUX
        if (juce::SystemStats::getEnvironmentVariable ("CI", {}) == "true")
            ADD_FAILURE() << "ffmpeg is not installed; in CI every tool a test needs is there";
       #endif
        return std::nullopt;
    }
    EXPECT_EQ (run.exitCode, 0) << run.output;
    const auto summary = run.output.fromLastOccurrenceOf ("Summary:", false, false);
    auto after = [&] (const char* label)
    {
        return summary.fromFirstOccurrenceOf (label, false, false).trimStart().upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
    };
    return std::make_pair (after ("I:"), after ("Peak:"));
}

// A voice with what makes normalising hard: plosive pops (a burst of 150 Hz
// starting at full scale and dying away over 40 ms, every 2.5 s, too sudden
// for the compressor's attack), and one sentence shouted 6 dB louder. Its
// true peak sits far above the speech, so the gain to a target meets the
// ceiling before the loudness does (1.4 to 2.7 LU short without a limiter).
juce::AudioBuffer<float> voiceWithPops (const juce::AudioBuffer<float>& voice, double rate, int channels)
{
    juce::AudioBuffer<float> x (channels, voice.getNumSamples());
    for (int ch = 0; ch < channels; ++ch)
        x.copyFrom (ch, 0, voice, ch % voice.getNumChannels(), 0, voice.getNumSamples());
    const int shoutStart = (int) (0.6 * x.getNumSamples()), shoutEnd = (int) (0.75 * x.getNumSamples());
    x.applyGain (shoutStart, shoutEnd - shoutStart, (float) std::pow (10.0, 0.3));

    const int popLength = (int) (0.04 * rate);
    for (int start = (int) (0.7 * rate); start + popLength < x.getNumSamples(); start += (int) (2.5 * rate))
        for (int i = 0; i < popLength; ++i)
        {
            const double envelope = 1.0 - (double) i / popLength;
            const float pop = (float) (0.99 * envelope * std::sin (2.0 * juce::MathConstants<double>::pi * 150.0 * i / rate));
            for (int ch = 0; ch < channels; ++ch)
                x.setSample (ch, start + i, juce::jlimit (-1.0f, 1.0f, x.getSample (ch, start + i) + pop));
        }
    return x;
}
} // namespace

// Where the gain to the target would push the true peak over the ceiling,
// the limiter holds the peaks and the file still lands on the target: within
// 0.1 LU by the renderer's meter and 0.5 LU by ffmpeg's, the true peak at or
// under the ceiling by both; the report says what the limiter took off.
TEST (RendererLoudness, TheLimiterBringsAVoiceWithPopsToTheTarget)
{
    TempDir t;
    const auto voice = readAudio (voiceFile);
    const auto report = t.dir.getChildFile ("report.json");

    struct Case { int channels; juce::StringArray options; double target, ceiling; };
    const Case cases[] = {
        { 2, { "--normalize", "podcast" }, -16.0, -1.0 },
        { 1, { "--normalize", "-16" }, -16.0, -1.0 },
        { 2, { "--normalize", "-14", "--true-peak", "-2", "--preset", "Podcast" }, -14.0, -2.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options.joinIntoString (" ") + " " + juce::String (c.channels) + " ch");
        const auto in = t.dir.getChildFile ("popped.wav");
        const auto popped = voiceWithPops (voice.audio, voice.sampleRate, c.channels);
        writeWav (in, popped, voice.sampleRate, 24);
        ASSERT_GT (measure (popped, voice.sampleRate).truePeak, -1.0) << "the pops do not reach the ceiling";

        // Without the limiter the gain stops short: this file needs it.
        auto args = c.options;
        args.addArray ({ "--no-limiter", "--quiet", in.getFullPathName(), t.path ("short.wav") });
        ASSERT_EQ (runRenderer (args).exitCode, 0);
        const auto unlimited = readAudio (t.dir.getChildFile ("short.wav"));
        EXPECT_LT (measure (unlimited.audio, unlimited.sampleRate).integrated, c.target - 1.0);

        args = c.options;
        args.addArray ({ "--report", report.getFullPathName(), in.getFullPathName(), t.path ("out.wav") });
        const auto r = runRenderer (args);
        ASSERT_EQ (r.exitCode, 0) << r.output;
        EXPECT_TRUE (r.output.contains ("the limiter holding the true peak")) << r.output;
        EXPECT_FALSE (r.output.contains ("warning")) << r.output;

        const auto out = readAudio (t.dir.getChildFile ("out.wav"));
        ASSERT_EQ (out.audio.getNumSamples(), popped.getNumSamples() + (int) std::lround (1.5 * voice.sampleRate));
        const auto measured = measure (out.audio, out.sampleRate);
        EXPECT_NEAR (measured.integrated, c.target, 0.1);
        EXPECT_LE (measured.truePeak, c.ceiling + 0.005);

        if (const auto ffmpeg = ffmpegLoudness (t.dir.getChildFile ("out.wav")))
        {
            EXPECT_NEAR (ffmpeg->first, c.target, 0.5);
            EXPECT_LE (ffmpeg->second, c.ceiling + 0.05); // its summary rounds to 0.1
        }

        const auto record = fileRecord (readReport (report), 0);
        EXPECT_EQ ((bool) record["limitedByCeiling"], false);
        const double largest = record["normalisationLimiter"]["largestReductionDB"];
        EXPECT_GT (largest, 1.0);
        EXPECT_LT (largest, 12.0);
        const double share = record["normalisationLimiter"]["limitingShare"];
        EXPECT_GT (share, 0.0);
        EXPECT_LT (share, 1.0);
    }
}

// A target the limiter could only reach by crushing the voice: it takes off
// at most 12 dB (the gain goes no further than 12 dB past where the true peak
// meets the ceiling), the file stays under the ceiling, and the warning and
// the report say how far short it is.
TEST (RendererLoudness, TheLimiterStopsShortOfCrushingTheVoice)
{
    TempDir t;
    const auto voice = readAudio (voiceFile);
    const auto in = t.dir.getChildFile ("popped.wav");
    writeWav (in, voiceWithPops (voice.audio, voice.sampleRate, 2), voice.sampleRate, 24);
    const auto report = t.dir.getChildFile ("report.json");

    const auto r = runRenderer ({ "--normalize", "-8", "--true-peak", "-3", "--report", report.getFullPathName(),
                                  in.getFullPathName(), t.path ("out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto out = readAudio (t.dir.getChildFile ("out.wav"));
    const auto measured = measure (out.audio, out.sampleRate);
    EXPECT_LE (measured.truePeak, -3.0 + 0.005);
    EXPECT_LT (measured.integrated, -8.0 - 1.0);
    EXPECT_TRUE (r.output.contains ("popped.wav reaches " + juce::String (measured.integrated, 1) + " LUFS, "
                                    + juce::String (-8.0 - measured.integrated, 1) + " LU below the -8.0 LUFS target"))
        << r.output;

    const auto record = fileRecord (readReport (report), 0);
    EXPECT_EQ ((bool) record["limitedByCeiling"], true);
    EXPECT_NEAR ((double) record["normalisationLimiter"]["largestReductionDB"], 12.0, 0.5);
}

// The plug-in's own limiter, switched on like any parameter, delays the chain
// by its look-ahead; the renderer trims that, so the file lines up with the
// input: below the ceiling it is the render without the limiter, sample for
// sample and as long.
TEST (RendererLoudness, ThePluginsLimiterIsTrimmedToLineUp)
{
    TempDir t;
    const auto in = voiceFile.getFullPathName();
    auto r = runRenderer ({ "--quiet", "--bits", "32", "--preset", "Podcast", in, t.path ("plain.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    r = runRenderer ({ "--quiet", "--bits", "32", "--preset", "Podcast", "--set", "limiterOn=1", "--set", "limiterCeiling=0",
                       in, t.path ("limited.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto plain = readAudio (t.dir.getChildFile ("plain.wav")), limited = readAudio (t.dir.getChildFile ("limited.wav"));
    ASSERT_LT (measure (plain.audio, plain.sampleRate).truePeak, -0.5);
    ASSERT_EQ (limited.audio.getNumSamples(), plain.audio.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (maxAbsDiff (plain.audio, limited.audio, ch, 0, plain.audio.getNumSamples()), 0.0f) << ch;
}

TEST (RendererLoudness, BadTargetsFailBeforeRendering)
{
    TempDir t;
    struct Case { juce::StringArray args; const char* mustSay; };
    const Case cases[] = {
        { { "--normalize", "loud" }, "not a number" },
        { { "--normalize", "5" }, "between -60 and 0 LUFS" },
        { { "--normalize", "podcast", "--true-peak", "1" }, "between -60 and 0 dBTP" },
        { { "--true-peak", "-2" }, "give a target too" },
        { { "--no-limiter" }, "goes with --normalize" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        auto args = c.args;
        args.addArray ({ voiceFile.getFullPathName(), t.path ("out.wav") });
        const auto r = runRenderer (args);
        EXPECT_NE (r.exitCode, 0);
        EXPECT_TRUE (r.output.contains (c.mustSay)) << r.output;
        EXPECT_FALSE (t.dir.getChildFile ("out.wav").exists());
    }
}

TEST (RendererLoudness, SilenceCannotBeNormalised)
{
    TempDir t;
    const auto in = t.dir.getChildFile ("silence.wav");
    writeWav (in, constant (2, 48000, 0.0f), 48000.0);

    const auto r = runRenderer ({ "--normalize", "podcast", "--set", "reverbMix=0", in.getFullPathName(), t.path ("out.wav") });
    EXPECT_NE (r.exitCode, 0);
    EXPECT_TRUE (r.output.contains ("silent")) << r.output;
    EXPECT_FALSE (t.dir.getChildFile ("out.wav").exists());
}

TEST (RendererLoudness, MetersCsvLoudnessAgreesWithFfmpeg)
{
    // The output loudness the meters file gives block by block, against
    // another implementation: ffmpeg's ebur128 filter on the rendered file.
    // Speech (the example voice three times over, 12.9 s, at 48 kHz, which
    // ffmpeg's filter measures at as it is) through the Podcast preset, in
    // 480-sample blocks: the row of block 10k + 9 is the meter after the
    // window ending at 100 ms step k + 1, the moment of ffmpeg's frame k.
    // Both K-weight with the standard's 48 kHz filter in double precision;
    // ffmpeg prints three decimals, so each figure is within 0.0005 LU of
    // its own: 0.002 LU leaves room for that and for the float the meter
    // publishes. Integrated: ffmpeg sums its blocks as the centres of
    // 0.01 LU bins (up to 0.005 LU off), the meter their own energies.
    const auto probe = runChild ({ "ffmpeg", "-hide_banner", "-version" }, 60000);
    if (! probe.started || probe.exitCode != 0)
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup --daw installs it)";

    TempDir t;
    const auto in = t.path ("speech.wav"), out = t.path ("out.wav"), csv = t.path ("m.csv"), meta = t.path ("ffmpeg.txt");
    auto ffmpeg = [] (const juce::StringArray& args)
    {
        juce::StringArray command { "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y" };
        command.addArray (args);
        const auto r = runChild (command, 120000);
        EXPECT_EQ (r.exitCode, 0) << r.output;
    };

    const int voiceFrames = readAudio (voiceFile).audio.getNumSamples();
    ffmpeg ({ "-i", voiceFile.getFullPathName(), "-af", "aloop=loop=2:size=" + juce::String (voiceFrames) + ",aresample=48000",
              "-c:a", "pcm_f32le", in });
    const auto r = runRenderer ({ "--quiet", "--preset", "Podcast", "--tail", "0", "--block-size", "480", "--meters-csv", csv, in, out });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    ffmpeg ({ "-i", out, "-af", "ebur128=metadata=1,ametadata=mode=print:file=" + meta, "-f", "null", "-" });

    // ffmpeg: "frame:K pts:..." then "lavfi.r128.M=-23.456" and the like.
    struct Frame
    {
        double momentary = 0.0, shortTerm = 0.0, integrated = 0.0;
    };
    std::vector<Frame> frames;
    for (const auto& line : juce::StringArray::fromLines (juce::File (meta).loadFileAsString()))
    {
        if (line.startsWith ("frame:"))
            frames.emplace_back();
        else if (! frames.empty() && line.startsWith ("lavfi.r128.M="))
            frames.back().momentary = line.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
        else if (! frames.empty() && line.startsWith ("lavfi.r128.S="))
            frames.back().shortTerm = line.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
        else if (! frames.empty() && line.startsWith ("lavfi.r128.I="))
            frames.back().integrated = line.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
    }

    const auto rows = juce::StringArray::fromLines (juce::File (csv).loadFileAsString().trim());
    ASSERT_EQ (rows[0].fromLastOccurrenceOf ("deEssReduction,", false, false), "momentaryLUFS,shortTermLUFS,integratedLUFS");
    ASSERT_GE (frames.size(), 125u);

    // ffmpeg floors the energy of silence at 1e-12 (-120.691 LUFS); the
    // meter reads it as -inf.
    auto compare = [] (const juce::String& ours, double theirs, double& largest)
    {
        if (theirs <= -120.69)
            return ours == "-inf" || ours.getDoubleValue() <= -120.0;
        largest = juce::jmax (largest, std::abs (ours.getDoubleValue() - theirs));
        return std::abs (ours.getDoubleValue() - theirs) <= 0.002;
    };

    double largestMomentary = 0.0, largestShortTerm = 0.0;
    int compared = 0;
    for (size_t k = 0; k < frames.size(); ++k)
    {
        const int row = 1 + 10 * (int) k + 9;
        if (row >= rows.size())
            break;
        const auto cells = juce::StringArray::fromTokens (rows[row], ",", "");
        ASSERT_EQ (cells.size(), 11);
        // Until its window is full ffmpeg reads nothing, where the meter
        // counts the time before the start as silence (as libebur128 does).
        if (k >= 3)
        {
            EXPECT_TRUE (compare (cells[8], frames[k].momentary, largestMomentary))
                << "frame " << k << ": " << cells[8] << " vs " << frames[k].momentary;
        }
        if (k >= 29)
        {
            EXPECT_TRUE (compare (cells[9], frames[k].shortTerm, largestShortTerm))
                << "frame " << k << ": " << cells[9] << " vs " << frames[k].shortTerm;
        }
        ++compared;
    }
    EXPECT_GE (compared, 125);

    const auto last = juce::StringArray::fromTokens (rows[rows.size() - 1], ",", "");
    EXPECT_NEAR (last[10].getDoubleValue(), frames.back().integrated, 0.02);
    std::printf ("loudness against ffmpeg over %d frames: momentary within %.4f LU, short-term within %.4f LU, "
                 "integrated %.3f vs %.3f LUFS\n",
                 compared, largestMomentary, largestShortTerm, last[10].getDoubleValue(), frames.back().integrated);
}

/*
 * Renders one input file through a freshly configured processor into one output file, collecting
 * meters, loudness and reduction figures into a FileResult. renderFile times the internal render
 * and turns a Failure or an allocation failure into the result's error. render opens and checks
 * the input, can run the voice analysis first, and prepares the processor. It then streams blocks
 * either straight to a temporary file or, when normalising, into one whole-file buffer that is
 * scaled or limited afterwards. The temporary file replaces the target only at the end; framesDone
 * is a counter shared with the caller and grows after each block.
 */
#include "RenderFile.h"

#include "PluginProcessor.h"
#include "Assist.h"
#include "assist/ProcessorAssistant.h"
#include "../common/ToolSettings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <new>
#include <vector>

namespace
{
using namespace tool;

// Linear, the largest absolute sample of any channel over the first numSamples frames; 0 for
// silence.
double peakOf (const juce::AudioBuffer<float>& b, int numSamples)
{
    float peak = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        peak = juce::jmax (peak, b.getMagnitude (ch, 0, numSamples));
    return peak;
}

// A loudness in the meters file: LUFS, or -inf for silence.
juce::String lufs (float value)
{
    // Six decimals for finite values; the meters' non-finite silence value is written as the text
    // -inf.
    return std::isfinite (value) ? juce::String (value, 6) : juce::String ("-inf");
}

std::unique_ptr<juce::AudioFormatReader> openInput (juce::AudioFormatManager& formats, const juce::File& input)
{
    // Checking existence first gives a missing file and an unreadable format different messages.
    if (! input.existsAsFile())
        fail ("cannot read input " + input.getFullPathName() + ": no such file");

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));
    if (reader == nullptr)
        fail ("cannot read input " + input.getFullPathName() + ": not a supported audio file");
    return reader;
}

// An explicit --bits must be one of the format's listed depths or the run fails. Otherwise the
// input's depth is kept only when it is 16, 24 or 32 and the format lists it; an 8-bit input, for
// example, gets 24.
int outputBits (const RenderSettings& s, juce::AudioFormat& format, const juce::AudioFormatReader& reader)
{
    if (s.bits)
    {
        if (! format.getPossibleBitDepths().contains (*s.bits))
            fail (format.getFormatName() + " cannot hold " + juce::String (*s.bits) + "-bit samples");
        return *s.bits;
    }
    const int inBits = (int) reader.bitsPerSample;
    if (format.getPossibleBitDepths().contains (inBits) && (inBits == 16 || inBits == 24 || inBits == 32))
        return inBits;
    return 24;
}

void render (const RenderSettings& s, FileResult& result, std::atomic<juce::int64>& framesDone)
{
    juce::AudioFormatManager formats;
    // Each call builds its own format manager, so concurrent renders share no reader or writer
    // factory.
    formats.registerBasicFormats();
    auto reader = openInput (formats, result.input);

    const int numChannels = (int) reader->numChannels;
    // Only one or two channels pass; the bus layout below is built from this count.
    if (numChannels < 1 || numChannels > 2)
        fail ("input has " + juce::String (numChannels) + " channels; Ondrel takes mono or stereo");
    const double sampleRate = reader->sampleRate;
    if (sampleRate < 8000.0 || sampleRate > 768000.0)
        fail ("input sample rate " + juce::String (sampleRate) + " Hz is not supported");

    // The writer is chosen by the output's extension alone.
    auto* format = formats.findFormatForFileExtension (result.output.getFileExtension());
    if (format == nullptr)
        fail ("cannot write '" + result.output.getFileExtension() + "' files; use .wav, .aiff, .flac or .ogg");
    const int bits = outputBits (s, *format, *reader);

    const juce::int64 inputLength = reader->lengthInSamples;
    // The tail is silence fed after the input: 1.5 s at 48000 Hz adds 72000 frames.
    const juce::int64 totalLength = inputLength + (juce::int64) std::llround (s.tailSeconds * sampleRate);
    result.channels = numChannels;
    result.bits = bits;
    result.sampleRate = sampleRate;
    // The reported audio length excludes the tail.
    result.audioSeconds = (double) inputLength / sampleRate;

    // Normalising keeps the whole output in memory until its gain is known,
    // so that the chain runs once and no file is read back.
    const bool normalising = s.target.has_value();
    // The whole buffer is indexed by int. The limit in hours is INT_MAX frames over the rate: at
    // 48000 Hz about 12.4 hours.
    if (normalising && totalLength > INT_MAX)
        fail ("too long to normalise: at most " + juce::String (INT_MAX / sampleRate / 3600.0, 1) + " hours");

    OndrelAudioProcessor proc;
    configure (proc, s, true);
    if (s.assist)
    {
        // Listened to before anything is written: a file without a voice
        // fails whole, leaving no output behind.
        const auto mono = assist::readMono (*reader);
        // The analysis reads the whole input as mono before any processing; a failed analysis
        // throws before the temporary file exists.
        auto analysis = VoiceAnalysis::analyse (mono.data(), mono.size(), sampleRate, ProcessorAssistant::contextOf (proc));
        if (! analysis.ok())
            fail ("--assist: " + analysis.error + "; nothing was rendered");
        assist::apply (proc, analysis, s.sets);
        // Kept in the result for the summary line and the report.
        result.assist = std::move (analysis);
    }

    const auto layoutSet = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (layoutSet);
    layout.outputBuses.add (layoutSet);
    // Input and output buses get the same channel set, so processBlock works in place on one
    // buffer.
    if (! proc.setBusesLayout (layout))
        fail ("the processor refused a " + juce::String (numChannels) + "-channel layout");

    proc.setRateAndBufferSizeDetails (sampleRate, s.blockSize);
    proc.prepareToPlay (sampleRate, s.blockSize);
    // The limiter's look-ahead: the chain runs that much longer and the
    // output starts that much later, so that it lines up with the input.
    const int latency = proc.currentLatencySamples();
    // With a latency of 64 frames and 48000 frames of input plus tail, 48064 frames are processed
    // and the first 64 output frames are dropped.
    const juce::int64 processLength = totalLength + latency;
    // Plug-in limiter activity is recorded only when the processor reports a latency.
    if (latency > 0)
        result.pluginLimiter.emplace();
    int limitingBlocks = 0, blocks = 0;

    // Written beside the target and moved into place only when complete, so a
    // failed run never leaves a truncated file or destroys an existing one.
    juce::TemporaryFile temp (result.output);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile());
        if (! stream->openedOk())
            fail ("cannot write beside " + result.output.getFullPathName() + ": " + stream->getStatus().getErrorMessage());
        {
            // The Ogg writer numbers its stream from the framework's one
            // shared, unlocked random generator: workers take turns.
            static std::mutex sharedRandom;
            const std::lock_guard<std::mutex> turn (sharedRandom);
            // No metadata and quality option 0 are passed.
            writer.reset (format->createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bits, {}, 0));
        }
        if (writer == nullptr)
            fail ("cannot create a " + format->getFormatName() + " writer for this file");
        // Released only once the writer exists; when creation fails, the unique_ptr still owns the
        // stream and frees it as fail unwinds.
        stream.release(); // the writer owns it now
    }
    auto write = [&] (const juce::AudioBuffer<float>& audio, int start, int n)
    {
        if (! writer->writeFromAudioSampleBuffer (audio, start, n))
            fail ("writing " + result.output.getFullPathName() + " failed (disk full?)");
    };

    std::unique_ptr<juce::FileOutputStream> csv;
    if (s.metersCsv)
    {
        // Deleted first because a file output stream opened on an existing file writes after its
        // old contents.
        s.metersCsv->deleteFile();
        csv = std::make_unique<juce::FileOutputStream> (*s.metersCsv);
        if (! csv->openedOk())
            fail ("cannot write meters file " + s.metersCsv->getFullPathName());
        *csv << "block,time,inputLeft,inputRight,outputLeft,outputRight,gainReduction,deEssReduction,"
                "momentaryLUFS,shortTermLUFS,integratedLUFS\n";
    }

    // Input loudness only for --measure; the output meter also runs when normalising, since the
    // gain comes from its integrated loudness.
    std::optional<LoudnessMeter> inMeter, outMeter;
    if (s.measure)
        inMeter.emplace (numChannels, sampleRate);
    if (s.measure || normalising)
        outMeter.emplace (numChannels, sampleRate);

    // When normalising, every processed frame, latency included, stays here; otherwise the buffer
    // is empty and one block-sized scratch buffer is reused.
    juce::AudioBuffer<float> whole (numChannels, normalising ? (int) processLength : 0);
    juce::AudioBuffer<float> scratch (numChannels, s.blockSize);
    juce::MidiBuffer midi;
    juce::int64 blockIndex = 0;

    // The reductions of the blocks loud enough to be worth compressing.
    const float loudBlockPeak = juce::Decibels::decibelsToGain (-50.0f);
    std::vector<float> loudGainReductions, loudDeEssReductions;

    for (juce::int64 pos = 0; pos < processLength; pos += s.blockSize, ++blockIndex)
    {
        // The last block is shorter: 1000 frames at 512 per block run as 512 then 488.
        const int n = (int) juce::jmin ((juce::int64) s.blockSize, processLength - pos);
        float* channels[2] = {};
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch] = normalising ? whole.getWritePointer (ch, (int) pos) : scratch.getWritePointer (ch);
        juce::AudioBuffer<float> block (channels, numChannels, n);

        // Cleared first, so frames past the end of the input are zeros that feed the tail.
        block.clear();
        if (pos < inputLength && n > 0)
        {
            const int fromFile = (int) juce::jmin ((juce::int64) n, inputLength - pos);
            reader->read (&block, 0, fromFile, pos, true, true);
            if (inMeter)
                inMeter->add (block, fromFile);
        }

        // Taken before processBlock, which overwrites the block.
        const auto blockPeakIn = peakOf (block, n);
        result.peakIn = juce::jmax (result.peakIn, blockPeakIn);
        proc.processBlock (block, midi);
        // The reduction meters are sampled after each loud block, giving one entry per loud block
        // in both vectors.
        if (s.measureReductions && blockPeakIn > loudBlockPeak)
        {
            loudGainReductions.push_back (proc.gainReduction.load());
            loudDeEssReductions.push_back (proc.deEssReduction.load());
        }
        if (result.pluginLimiter)
        {
            const double reduction = proc.limiterReduction.load();
            result.pluginLimiter->largestReductionDB = juce::jmax (result.pluginLimiter->largestReductionDB, reduction);
            limitingBlocks += reduction > 0.0 ? 1 : 0;
            // A running share: 3 limiting blocks out of 10 gives 0.3.
            result.pluginLimiter->limitingShare = (double) limitingBlocks / ++blocks;
        }
        result.peakOut = juce::jmax (result.peakOut, peakOf (block, n));

        // The part of the block that lines up with the input.
        const int skip = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, (juce::int64) latency - pos);
        juce::AudioBuffer<float> aligned (block.getArrayOfWritePointers(), numChannels, skip, n - skip);
        if (outMeter && n > skip)
            outMeter->add (aligned, n - skip);
        if (! normalising && n > skip)
            write (aligned, 0, n - skip);

        if (csv != nullptr)
            *csv << juce::String (blockIndex) << "," << juce::String ((double) pos / sampleRate, 6) << ","
                 << juce::String (proc.inputLevelLeft.load(), 6) << "," << juce::String (proc.inputLevelRight.load(), 6) << ","
                 << juce::String (proc.outputLevelLeft.load(), 6) << "," << juce::String (proc.outputLevelRight.load(), 6) << ","
                 << juce::String (proc.gainReduction.load(), 6) << "," << juce::String (proc.deEssReduction.load(), 6) << ","
                 << lufs (proc.momentaryLoudness.load()) << "," << lufs (proc.shortTermLoudness.load()) << ","
                 << lufs (proc.integratedLoudness.load()) << "\n";

        // Counts processed frames, latency frames included.
        framesDone += n;
    }

    if (inMeter)
        result.inputLoudness = inMeter->result();
    if (outMeter)
        result.outputLoudness = outMeter->result();

    if (normalising)
    {
        // Integrated loudness is non-finite when nothing passes the meter's gate, so no gain can
        // be derived.
        if (! std::isfinite (result.outputLoudness->integrated))
            fail ("the output is silent (or shorter than 0.4 s): it has no loudness to normalise");

        result.targetLUFS = s.target->forChannels (numChannels);
        result.gain = normalisationGain (*result.outputLoudness, *result.targetLUFS, s.ceilingDBTP);
        // A view of the whole buffer past the latency frames, exactly totalLength frames long,
        // lined up with the input.
        juce::AudioBuffer<float> aligned (whole.getArrayOfWritePointers(), numChannels, latency, (int) totalLength);

        // The limiter path runs only when the plain gain would have been stopped by the ceiling
        // and the limiter is allowed.
        if (result.gain.limitedByCeiling && s.limitToTarget)
        {
            const auto limited = normaliseWithLimiter (aligned, (int) totalLength, sampleRate, *result.outputLoudness,
                                                       *result.targetLUFS, s.ceilingDBTP);
            // Short of the target only where the limiter could not get there
            // in its passes (said as the ceiling's stop is).
            result.gain = { limited.gainDB, ! limited.reachedTarget };
            result.normalisationLimiter = limited.limiter;
            result.outputLoudness = limited.loudness;
            // Recomputed from the limited audio rather than scaled from the processed peak.
            result.peakOut = peakOf (aligned, (int) totalLength);
        }
        else
        {
            // The measured loudness is shifted by the gain instead of being measured again; a gain
            // of +6 dB multiplies samples and the peak by about 1.995.
            result.outputLoudness = result.outputLoudness->withGain (result.gain.gainDB);
            const double gain = std::pow (10.0, result.gain.gainDB / 20.0);
            aligned.applyGain ((float) gain);
            result.peakOut *= gain;
        }
        // Written in 65536-frame chunks, so each copy the writer makes stays bounded.
        for (int pos = 0; pos < aligned.getNumSamples(); pos += 65536) // a float writer copies what it is given
            write (aligned, pos, juce::jmin (65536, aligned.getNumSamples() - pos));
    }

    // Closed before the move, so the file moved into place is complete.
    writer.reset(); // flushes and closes the file
    if (csv != nullptr)
    {
        csv->flush();
        if (csv->getStatus().failed())
            fail ("writing the meters file failed");
    }

    // Only here does the target get replaced; an existing file with that name is overwritten.
    if (! temp.overwriteTargetFileWithTemporary())
        fail ("cannot move the rendered file into place at " + result.output.getFullPathName());

    // These are the meters' values after the last block, including any tail and latency frames.
    result.meters = { proc.inputLevelLeft.load(), proc.inputLevelRight.load(),
                      proc.outputLevelLeft.load(), proc.outputLevelRight.load() };
    result.gainReduction = proc.gainReduction.load();
    result.deEssReduction = proc.deEssReduction.load();
    result.loudness = { proc.momentaryLoudness.load(), proc.shortTermLoudness.load(), proc.integratedLoudness.load() };

    if (! loudGainReductions.empty())
    {
        // The median of an even count is the mean of the middle two.
        auto sorted = loudGainReductions;
        std::sort (sorted.begin(), sorted.end());
        const auto mid = sorted.size() / 2;
        // For the sorted values [1, 3, 4, 8], mid is 2, giving (3 + 4) / 2 = 3.5; for [1, 3, 4] it
        // gives 3.
        result.compressorMedianReductionDB = sorted.size() % 2 == 1 ? (double) sorted[mid]
                                                                     : 0.5 * ((double) sorted[mid - 1] + (double) sorted[mid]);
        result.compressorLargestReductionDB = (double) sorted.back();
        // Both vectors gain one entry per loud block, so this share is de-essing blocks out of
        // loud blocks.
        const auto active = std::count_if (loudDeEssReductions.begin(), loudDeEssReductions.end(),
                                           [] (float r) { return r > 1.0f; });
        result.deEsserActiveShare = (double) active / (double) loudDeEssReductions.size();
    }
}
} // namespace

// Applied in a fixed order, each step able to override the one before: host state chunk, named
// preset, preset file, HQ saturation, then each --set in command-line order.
void configure (OndrelAudioProcessor& proc, const RenderSettings& s, bool quiet)
{
    if (s.stateChunk.getSize() > 0)
        proc.setStateInformation (s.stateChunk.getData(), (int) s.stateChunk.getSize());
    if (s.presetName)
        applyPreset (proc, *s.presetName, quiet);
    // The preset file's name without its extension is passed as the preset's name.
    if (s.presetFile && ! proc.loadPresetFile (*s.presetFile, s.presetFile->getFileNameWithoutExtension()))
        fail ("cannot load preset file " + s.presetFile->getFullPathName());
    if (s.hq)
        proc.setHqSaturation (true);
    for (auto& assignment : s.sets)
        applySet (proc, assignment);
}

// Opens its own reader only to read the length; the plug-in latency is not included.
juce::int64 framesToRender (const RenderSettings& s, const juce::File& input)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));
    return reader == nullptr ? 0 : reader->lengthInSamples + (juce::int64) std::llround (s.tailSeconds * reader->sampleRate);
}

FileResult renderFile (const RenderSettings& s, const juce::File& input, const juce::File& output,
                       std::atomic<juce::int64>& framesDone)
{
    FileResult result;
    result.input = input;
    result.output = output;
    // High-resolution milliseconds, turned into seconds for secondsTaken below.
    const auto start = juce::Time::getMillisecondCounterHiRes();

    try
    {
        render (s, result, framesDone);
    }
    catch (const Failure& f)
    {
        // Fields filled before the failure stay in the result, but error marks it failed.
        result.error = f.message;
    }
    catch (const std::bad_alloc&)
    {
        result.error = "not enough memory to render this file";
    }

    result.secondsTaken = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    return result;
}

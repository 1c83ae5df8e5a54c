/*
 * Runs the renderer as a child process and handles the audio files it reads and writes:
 * runRenderer puts the built executable in front of the arguments and returns its exit code with
 * its combined output, writeWav and readAudio go through JUCE's audio formats, and measure passes
 * a buffer to the renderer's loudness meter.
 */
#include "RendererHelpers.h"

#include "ChildRun.h"

#include <gtest/gtest.h>

namespace test
{
RenderRun runRenderer (const juce::StringArray& args)
{
    juce::StringArray cmd { ONDREL_RENDER_EXE };
    cmd.addArray (args);
    // A renderer killed by a signal, or one that hangs, fails the test here.
    const auto run = runChild (cmd);
    // A renderer that could not be launched reads as exit code -1 with "could not start" as its
    // output, so a test expecting 0 fails and shows that text.
    if (! run.started)
        return { -1, "could not start" };
    return { run.exitCode, run.output };
}

void writeWav (const juce::File& f, const juce::AudioBuffer<float>& audio, double sr, int bits)
{
    // JUCE's FileOutputStream writes after any bytes already in the file, so the old file is
    // removed first and the WAV starts at byte zero.
    f.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), sr,
                                                                     (unsigned) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (w, nullptr);
    // The WAV header's sizes are written when the writer is destroyed, which happens as w goes out
    // of scope at the end of this function.
    w->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

Loaded readAudio (const juce::File& f)
{
    juce::AudioFormatManager m;
    m.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> r (m.createReaderFor (f));
    Loaded l;
    // An unreadable or unsupported file gives an empty buffer with sample rate and bits left at 0.
    if (r == nullptr)
        return l;
    l.audio.setSize ((int) r->numChannels, (int) r->lengthInSamples);
    r->read (&l.audio, 0, (int) r->lengthInSamples, 0, true, true);
    l.sampleRate = r->sampleRate;
    l.bits = (int) r->bitsPerSample;
    return l;
}

Loudness measure (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    LoudnessMeter meter (audio.getNumChannels(), sampleRate);
    meter.add (audio, audio.getNumSamples());
    return meter.result();
}
} // namespace test

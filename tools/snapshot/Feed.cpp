/*
 * Opens the file with the processor's stock audio-format readers and sets one input and one output
 * bus to the file's mono or stereo layout. It then prepares the processor at the file's sample
 * rate and pushes the audio through processBlock in 512-sample blocks, from the start up to the
 * requested moment. Nothing is returned: all that is left is the processor's own state, such as
 * its meters. Any problem ends in fail with a message naming the file.
 */
#include "Feed.h"

#include "PluginProcessor.h"
#include "../common/ToolSettings.h"

#include <cmath>

namespace tool
{
void feedProcessor (OndrelAudioProcessor& proc, const juce::File& audio, std::optional<double> atSeconds)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (audio));
    if (reader == nullptr)
        fail ("cannot read " + audio.getFullPathName() + ": no such file or not a supported audio file");

    const int numChannels = (int) reader->numChannels;
    if (numChannels < 1 || numChannels > 2)
        fail (audio.getFileName() + " has " + juce::String (numChannels) + " channels; Ondrel takes mono or stereo");

    const double sampleRate = reader->sampleRate;
    const double length = (double) reader->lengthInSamples / sampleRate;
    // With no moment given, the whole file is played; the end of the file itself is accepted, and
    // zero prepares the processor but feeds nothing.
    const double at = atSeconds.value_or (length);
    if (at < 0.0 || at > length)
        fail ("--at " + juce::String (at) + " is outside " + audio.getFileName() + " (0 .. "
              + juce::String (length, 3) + " s)");

    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! proc.setBusesLayout (layout))
        fail ("the processor refused a " + juce::String (numChannels) + "-channel layout");

    constexpr int blockSize = 512;
    // Set before prepareToPlay, as a host does, so that getSampleRate and getBlockSize already
    // report these values while preparing.
    proc.setRateAndBufferSizeDetails (sampleRate, blockSize);
    proc.prepareToPlay (sampleRate, blockSize);

    // Rounded to the nearest sample: 1.5 s at 48000 Hz gives 72000, which is 140 full blocks and a
    // last one of 320 samples.
    const auto end = (juce::int64) std::llround (at * sampleRate);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 pos = 0; pos < end; pos += blockSize)
    {
        const int n = (int) juce::jmin ((juce::int64) blockSize, end - pos);
        // Only the last block is shorter; avoiding reallocation keeps one storage for every pass,
        // and the old content is dropped because read overwrites it.
        block.setSize (numChannels, n, false, false, true);
        reader->read (&block, 0, n, pos, true, true);
        proc.processBlock (block, midi);
    }
}
} // namespace tool

#pragma once

// Plays an audio file through the processor as a host would, so that its
// meters show what that audio does to them at a chosen moment.
#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

class OndrelAudioProcessor;

namespace tool
{
// Prepares the processor for the file's channel count and sample rate and
// runs it over the file in 512-sample blocks up to `atSeconds` (the whole
// file when empty). Fails on a file that cannot be read, that is not mono or
// stereo, or a moment outside the file.
void feedProcessor (OndrelAudioProcessor&, const juce::File& audio, std::optional<double> atSeconds);
} // namespace tool

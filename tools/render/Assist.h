#pragma once

// --assist: the voice of each input analysed before it is rendered, the
// chosen values set between the presets and the --set values, told to the
// user and written into the report; --save-preset stores them.
#include "assist/VoiceAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>

class OndrelAudioProcessor;

namespace assist
{
// The input's samples mixed to the analysed mono signal.
std::vector<float> readMono (juce::AudioFormatReader&);

// Sets each chosen value as a host would, then every --set again, so that a
// value given on the command line wins.
void apply (OndrelAudioProcessor&, const VoiceAnalysis::Result&, const juce::StringArray& sets);

// One line per chosen value with its reason.
juce::String describe (const juce::String& fileName, const VoiceAnalysis::Result&);

// The report's `assist` object: parameter ID -> value, the measurements and
// the reasons.
juce::var toJson (const VoiceAnalysis::Result&);

// Fails before anything is rendered when the name is refused by the preset
// store (empty once trimmed) or a preset of that name exists and overwriting
// was not asked for.
void checkPresetName (OndrelAudioProcessor&, const juce::String& name, bool overwrite);

// Stores the processor's settings as the user preset `name`; fails when it
// cannot be written.
void savePreset (OndrelAudioProcessor&, const juce::String& name);
} // namespace assist

#pragma once

// --report FILE.json: the settings used and one record per file.
#include "CommandLine.h"

#include <vector>

class OndrelAudioProcessor;

// `configured` holds the chain's settings as every file got them; presetName
// is empty when no preset was applied.
void writeReport (const juce::File&, const CommandLine&, OndrelAudioProcessor& configured,
                  const juce::String& presetName, const std::vector<FileResult>&);

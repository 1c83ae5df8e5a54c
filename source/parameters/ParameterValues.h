#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterIDs.h"

#include <array>
#include <atomic>

// What the audio thread reads: the framework's atomic raw (real-unit) value
// of every parameter, bound once from the parameter table in host order so
// that no block searches by string.
struct ParameterValues
{
    explicit ParameterValues (juce::AudioProcessorValueTreeState& apvts);

    std::array<const std::atomic<float>*, ParamIDs::count> raw {};
};

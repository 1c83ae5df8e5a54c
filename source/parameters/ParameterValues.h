#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterIDs.h"

#include <atomic>

// What the audio thread reads: the framework's atomic raw (real-unit) value
// of every parameter, looked up once by ID so that no block searches by
// string. Members are bound by name, never by position.
struct ParameterValues
{
    explicit ParameterValues (juce::AudioProcessorValueTreeState& apvts);

    static float read (const std::atomic<float>& p) noexcept { return p.load (std::memory_order_relaxed); }
    // A switch counts as on from 0.5.
    static bool isOn (const std::atomic<float>& p) noexcept { return read (p) >= 0.5f; }

    const std::atomic<float>& mainBypassParam;
    const std::atomic<float>& inputGainParam;
    const std::atomic<float>& outputGainParam;
    const std::atomic<float>& toneBypassParam;
    const std::atomic<float>& hpfFreqParam;
    const std::atomic<float>& lpfFreqParam;
    const std::atomic<float>& lowGainParam;
    const std::atomic<float>& midGainParam;
    const std::atomic<float>& highGainParam;
    const std::atomic<float>& airGainParam;
    const std::atomic<float>& compBypassParam;
    const std::atomic<float>& compThreshParam;
    const std::atomic<float>& compRatioParam;
    const std::atomic<float>& compAttackParam;
    const std::atomic<float>& compReleaseParam;
    const std::atomic<float>& compMakeupParam;
    const std::atomic<float>& characterBypassParam;
    const std::atomic<float>& deEssFreqParam;
    const std::atomic<float>& deEssAmountParam;
    const std::atomic<float>& satDriveParam;
    const std::atomic<float>& satMixParam;
    const std::atomic<float>& spaceBypassParam;
    const std::atomic<float>& widthParam;
    const std::atomic<float>& reverbSizeParam;
    const std::atomic<float>& reverbDampingParam;
    const std::atomic<float>& reverbMixParam;

private:
    static const std::atomic<float>& raw (juce::AudioProcessorValueTreeState&, const char* id);
};

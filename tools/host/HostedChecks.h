#pragma once

// What the host checks share: the parameters the host must see, the test
// fixture that loads either format, and the renderer to compare with.
#include <gtest/gtest.h>

#include "HostHelpers.h"

namespace hostchecks
{
struct ParamRow
{
    const char* name;
    float min, max, skew, def;
};

// What the host must see, in host order.
inline const ParamRow expectedParams[] = {
    { "Main Bypass", 0, 1, 1, 0 }, { "Input Gain", -48, 48, 1, 0 }, { "Output Gain", -48, 48, 1, 0 },
    { "Tone Bypass", 0, 1, 1, 0 }, { "HPF", 20, 500, 0.35f, 80 }, { "LPF", 4000, 20000, 0.35f, 20000 },
    { "Low", -18, 18, 1, 0 }, { "Mid", -18, 18, 1, 0 }, { "High", -18, 18, 1, 0 }, { "Air", -18, 18, 1, 0 },
    { "Compression Bypass", 0, 1, 1, 0 }, { "Comp Threshold", -60, 0, 1, -18 }, { "Comp Ratio", 1, 20, 1, 3 },
    { "Comp Attack", 0.1f, 100, 0.35f, 10 }, { "Comp Release", 5, 500, 0.35f, 80 }, { "Comp Makeup", 0, 24, 1, 0 },
    { "Character Bypass", 0, 1, 1, 0 }, { "De-Esser Freq", 3000, 10000, 0.35f, 6000 }, { "De-Esser Amount", 0, 100, 1, 20 },
    { "Saturation Drive", 0, 24, 1, 0 }, { "Saturation Mix", 0, 100, 1, 0 }, { "Space Bypass", 0, 1, 1, 0 },
    { "Width", 0, 200, 1, 100 }, { "Reverb Size", 0, 100, 1, 18 }, { "Reverb Damping", 0, 100, 1, 35 },
    { "Reverb Mix", 0, 100, 1, 0 },
    // Added later: after the LV2's enabled port, which follows the first 26.
    { "Limiter", 0, 1, 1, 0 }, { "Limiter Ceiling", -12, 0, 1, -1 },
};
constexpr int numParams = (int) std::size (expectedParams);
constexpr int numFirstRelease = 26;

// A VST3 host sees the plug-in's own skewed 0..1 values; an LV2 host maps the
// real range of each control port linearly.
float normalised (const ParamRow& r, float v, bool skewed = true);

// Found by name: the checks do not depend on the order, which
// IdentityAndParameters checks on its own.
juce::AudioProcessorParameter* param (juce::AudioPluginInstance& p, const juce::String& name);

// The source as the offline renderer renders it with these options (32-bit
// float WAV, no tail, 512-sample blocks); empty if it cannot.
juce::AudioBuffer<float> renderedByTheRenderer (const juce::AudioBuffer<float>& source, const juce::StringArray& options);

class Hosted : public ::testing::TestWithParam<const char*>
{
protected:
    host::Loader loader;

    std::unique_ptr<juce::AudioPluginInstance> load (double sr = 48000.0, int block = 512)
    {
        juce::String error;
        auto p = isVST3() ? loader.loadVST3 (host::vst3Bundle(), sr, block, error)
                          : loader.loadLV2 (ONDREL_LV2_URI, host::lv2Folder(), sr, block, error);
        EXPECT_NE (p, nullptr) << error;
        return p;
    }

    static void prepare (juce::AudioPluginInstance& p, double sr, int block)
    {
        p.setRateAndBufferSizeDetails (sr, block);
        p.prepareToPlay (sr, block);
    }

    bool isVST3() const { return juce::String (GetParam()) == "VST3"; }

    // Sets a parameter in real units, the way this format's host maps it.
    void setReal (juce::AudioPluginInstance& p, const char* name, float value) const
    {
        for (const auto& r : expectedParams)
            if (juce::String (r.name) == name)
                param (p, name)->setValueNotifyingHost (normalised (r, value, isVST3()));
    }
};
} // namespace hostchecks

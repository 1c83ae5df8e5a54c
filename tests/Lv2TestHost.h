#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "lv2/Lv2Ports.h"

#include <array>
#include <map>
#include <string>
#include <vector>

// A minimal LV2 host for the tests: it loads the built bundle's library from
// disk (the binary that ships, with its own copy of the framework), connects
// every port to its own buffers and calls the entry points as a host does.
namespace lv2test
{
// The URID map a host hands out.
class UridMap
{
public:
    LV2_URID map (const std::string& uri);
    const LV2_URID_Map* feature() { return &mapFeature; }

private:
    static LV2_URID mapCallback (LV2_URID_Map_Handle, const char* uri);
    std::vector<std::string> uris;
    LV2_URID_Map mapFeature { this, mapCallback };
};

// The library's descriptor for a variant (stereo 0, mono 1), or null.
const LV2_Descriptor* descriptor (uint32_t index);

// The one map of this host process, shared by every instance (as a host's is).
UridMap& hostMap();

// One property as a host stores it.
struct StoredProperty
{
    std::vector<char> value;
    uint32_t type = 0;
};

class Instance
{
public:
    using Variant = Lv2Ports::Variant;

    // Control ports start at the parameter table's defaults, enabled at 1.
    // withMap = false: a host that offers no features at all.
    explicit Instance (Variant v = Variant::stereo, double sampleRate = 48000.0, bool withMap = true,
                       const LV2_Options_Option* options = nullptr);
    ~Instance();

    bool isValid() const noexcept { return handle != nullptr; }

    float& control (const char* parameterId);
    float& enabled() { return controls[Lv2Ports::enabled]; }

    void activate();
    void deactivate();

    // Runs the input through in blocks of the given lengths (cycled), into
    // separate output buffers or, inPlace, in the input buffers themselves.
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input, std::vector<int> blockLengths,
                                      bool inPlace = false);
    // On the buffers last connected.
    void connectAudio (const float* const* in, float* const* out);
    // Any other port, such as an output control.
    void connectPort (uint32_t port, float* data);
    void run (uint32_t numSamples);

    // state:interface through the host's own store and retrieve.
    LV2_State_Status save (std::map<LV2_URID, StoredProperty>& into);
    LV2_State_Status restore (const std::map<LV2_URID, StoredProperty>& from);
    // The chunk this instance saves under its state property.
    juce::MemoryBlock saveChunk();

    UridMap& uridMap = hostMap();

    int numChannels() const noexcept { return (int) Lv2Ports::numChannels (variant); }

private:
    Variant variant;
    const LV2_Descriptor* desc = nullptr;
    LV2_Handle handle = nullptr;
    const LV2_State_Interface* state = nullptr;
    bool active = false;
    // By port index: every parameter's port and enabled are connected here.
    std::array<float, Lv2Ports::count (Lv2Ports::Variant::stereo)> controls {};
};
} // namespace lv2test

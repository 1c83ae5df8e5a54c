/*
 * Loads the plug-in's shared library with dlopen, looks up a descriptor by variant and drives one
 * instance through the LV2 C entry points. Instantiation offers an optional URID map and options,
 * then wires every control port into the instance's own array. After that the caller activates,
 * runs and deactivates it. process slices a JUCE buffer into blocks and reconnects the audio ports
 * before each run. save and restore pass state:interface through callbacks that keep each property
 * as bytes plus its type URID, and every instance shares one process-wide URID map.
 */
#include "Lv2TestHost.h"

#include "lv2/Lv2Uris.h"
#include "parameters/ParameterTable.h"

#include <lv2/atom/atom.h>

#include <dlfcn.h>
#include <stdexcept>

namespace lv2test
{
// URIDs are the list index plus one, so the first URI gets 1 and 0 is never handed out; a URI seen
// before gets its earlier id back.
LV2_URID UridMap::map (const std::string& uri)
{
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return (LV2_URID) i + 1;
    uris.push_back (uri);
    return (LV2_URID) uris.size();
}

// The handle is the UridMap that built the feature, so a plug-in's map calls land in that object's
// list.
LV2_URID UridMap::mapCallback (LV2_URID_Map_Handle h, const char* uri)
{
    return static_cast<UridMap*> (h)->map (uri);
}

UridMap& hostMap()
{
    static UridMap map;
    return map;
}

const LV2_Descriptor* descriptor (uint32_t index)
{
    // Loaded once and kept: the library's framework lives until the tests end.
    static const LV2_Descriptor_Function entry = []() -> LV2_Descriptor_Function
    {
        // The lambda runs once: a failed load or missing symbol leaves entry null for good, and
        // every later call then returns null.
        void* library = dlopen (ONDREL_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;
        return reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    }();
    return entry != nullptr ? entry (index) : nullptr;
}

Instance::Instance (Variant v, double sampleRate, bool withMap, const LV2_Options_Option* options) : variant (v)
{
    // Stereo asks for index 0, any other variant for index 1.
    desc = descriptor (v == Variant::stereo ? 0 : 1);
    if (desc == nullptr)
        return;

    const LV2_Feature mapFeature { LV2_URID__map, const_cast<LV2_URID_Map*> (uridMap.feature()) };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    std::vector<const LV2_Feature*> features;
    if (withMap)
        features.push_back (&mapFeature);
    if (options != nullptr)
        features.push_back (&optionsFeature);
    // LV2 reads features up to a null pointer; with withMap false and no options only that
    // terminator is passed.
    features.push_back (nullptr);

    handle = desc->instantiate (desc, sampleRate, ONDREL_LV2_BUNDLE, features.data());
    // On failure handle stays null, so isValid reports false and the destructor skips cleanup.
    if (handle == nullptr)
        return;
    state = static_cast<const LV2_State_Interface*> (desc->extension_data (LV2_STATE__interface));

    // controls is indexed by port number and sized for the stereo variant, so each parameter's
    // port lands in its own slot.
    for (int i = 0; i < (int) Lv2Ports::numParameters; ++i)
    {
        const auto port = Lv2Ports::parameter (variant, i);
        controls[port] = ParameterTable::all[(size_t) i].defaultValue;
        desc->connect_port (handle, port, &controls[port]);
    }
    controls[Lv2Ports::enabled] = 1.0f;
    desc->connect_port (handle, Lv2Ports::enabled, &controls[Lv2Ports::enabled]);
}

Instance::~Instance()
{
    if (handle == nullptr)
        return;
    // LV2 requires deactivate before cleanup on an active instance.
    if (active)
        deactivate();
    desc->cleanup (handle);
}

float& Instance::control (const char* parameterId)
{
    const int i = ParameterTable::indexOf (parameterId);
    // An unknown id throws, carrying the id as its message.
    if (i < 0)
        throw std::invalid_argument (parameterId);
    return controls[Lv2Ports::parameter (variant, i)];
}

void Instance::activate()
{
    desc->activate (handle);
    active = true;
}

void Instance::deactivate()
{
    desc->deactivate (handle);
    active = false;
}

void Instance::connectAudio (const float* const* in, float* const* out)
{
    // in and out must each hold at least numChannels pointers.
    for (uint32_t ch = 0; ch < Lv2Ports::numChannels (variant); ++ch)
    {
        desc->connect_port (handle, Lv2Ports::audioIn (variant, ch), const_cast<float*> (in[ch]));
        desc->connect_port (handle, Lv2Ports::audioOut (variant, ch), out[ch]);
    }
}

void Instance::connectPort (uint32_t port, float* data)
{
    desc->connect_port (handle, port, data);
}

void Instance::run (uint32_t numSamples)
{
    desc->run (handle, numSamples);
}

// Lengths are cycled and the last block cut to what remains: {64, 100} over 300 samples runs 64,
// 100, 64 and 72.
juce::AudioBuffer<float> Instance::process (const juce::AudioBuffer<float>& input, std::vector<int> blockLengths, bool inPlace)
{
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    if (inPlace)
        output.makeCopyOf (input);
    else
        output.clear();

    size_t next = 0;
    for (int start = 0; start < input.getNumSamples();)
    {
        const int len = std::min (blockLengths[next++ % blockLengths.size()], input.getNumSamples() - start);
        // Two slots, the stereo maximum; a mono input leaves the second null.
        const float* in[2] {};
        float* out[2] {};
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
        {
            out[ch] = output.getWritePointer (ch, start);
            in[ch] = inPlace ? out[ch] : input.getReadPointer (ch, start);
        }
        connectAudio (in, out);
        run ((uint32_t) len);
        start += len;
    }
    return output;
}

namespace
{
LV2_State_Status storeCallback (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
{
    // h is the map handed to save; a key stored twice keeps the later bytes.
    auto& into = *static_cast<std::map<LV2_URID, StoredProperty>*> (h);
    const auto* bytes = static_cast<const char*> (value);
    into[key] = { std::vector<char> (bytes, bytes + size), type };
    return LV2_STATE_SUCCESS;
}

const void* retrieveCallback (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto& from = *static_cast<const std::map<LV2_URID, StoredProperty>*> (h);
    const auto it = from.find (key);
    if (it == from.end())
        return nullptr;
    *size = it->second.value.size();
    *type = it->second.type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    // Null would mean the key is absent, so a zero-length value returns this byte with size 0.
    static const char nothing = 0; // an empty value is still a value
    return it->second.value.empty() ? &nothing : it->second.value.data();
}
} // namespace

LV2_State_Status Instance::save (std::map<LV2_URID, StoredProperty>& into)
{
    return state->save (handle, storeCallback, &into, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
}

LV2_State_Status Instance::restore (const std::map<LV2_URID, StoredProperty>& from)
{
    // The handle type is non-const, but retrieveCallback only reads the map.
    return state->restore (handle, retrieveCallback, const_cast<std::map<LV2_URID, StoredProperty>*> (&from), 0, nullptr);
}

juce::MemoryBlock Instance::saveChunk()
{
    std::map<LV2_URID, StoredProperty> saved;
    if (save (saved) != LV2_STATE_SUCCESS)
        return {};
    // An empty block means save failed, or the state property is missing or not typed atom:Chunk.
    const auto it = saved.find (uridMap.map (Lv2Uris::state));
    if (it == saved.end() || it->second.type != uridMap.map (LV2_ATOM__Chunk))
        return {};
    return { it->second.value.data(), it->second.value.size() };
}
} // namespace lv2test

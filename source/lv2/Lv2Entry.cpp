// The plug-in library's entry point: one descriptor per variant.
#include "Lv2Plugin.h"
#include "Lv2State.h"
#include "Lv2Uris.h"

#include <cstring>

namespace
{
// Walks the host's null-terminated feature list and returns the data of the first feature with a
// matching URI. A null list or no match gives null, so a missing optional feature reaches the
// plug-in as a null pointer.
const void* findFeature (const LV2_Feature* const* features, const char* uri) noexcept
{
    if (features != nullptr)
        for (auto* f = features; *f != nullptr; ++f)
            if (std::strcmp ((*f)->URI, uri) == 0)
                return (*f)->data;
    return nullptr;
}

template <Lv2Ports::Variant variant>
LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
{
    // Written as a negation so that a NaN rate fails as well; zero, negative and absurdly high
    // rates refuse instantiation.
    if (! (sampleRate > 0.0 && sampleRate < 1.0e7))
        return nullptr;

    const auto* map = static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*> (findFeature (features, LV2_OPTIONS__options));

    // No exception may cross into the C host: a failed construction becomes a null handle, which
    // the host reads as refusal.
    try
    {
        return new Lv2Plugin (variant, sampleRate, map, options);
    }
    catch (...)
    {
        return nullptr;
    }
}

Lv2Plugin& plugin (LV2_Handle instance) noexcept { return *static_cast<Lv2Plugin*> (instance); }

const void* extensionData (const char* uri)
{
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &Lv2State::interface;
    return nullptr;
}

template <Lv2Ports::Variant variant>
constexpr LV2_Descriptor describe (const char* uri)
{
    // Fields in LV2_Descriptor order: URI, instantiate, connect_port, activate, run, deactivate,
    // cleanup, extension_data; cleanup deletes the instance.
    return { uri,
             instantiate<variant>,
             [] (LV2_Handle h, uint32_t port, void* data) { plugin (h).connect (port, data); },
             [] (LV2_Handle h) { plugin (h).activate(); },
             [] (LV2_Handle h, uint32_t n) { plugin (h).run (n); },
             [] (LV2_Handle h) { plugin (h).deactivate(); },
             [] (LV2_Handle h) { delete &plugin (h); },
             extensionData };
}

const LV2_Descriptor stereoDescriptor = describe<Lv2Ports::Variant::stereo> (Lv2Uris::stereo);
const LV2_Descriptor monoDescriptor = describe<Lv2Ports::Variant::mono> (Lv2Uris::mono);
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    // Hosts ask for index 0, 1, ... until they get null.
    switch (index)
    {
        case 0: return &stereoDescriptor;
        case 1: return &monoDescriptor;
        default: return nullptr;
    }
}

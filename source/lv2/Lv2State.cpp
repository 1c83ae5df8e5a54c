/*
 * Saves the processor's chunk as one atom:Chunk property and restores from whichever of three
 * properties the host returns first: the chunk, the framework's base-64 text, or a factory
 * preset's name. Each restore path checks the property's type, then its size and content, before
 * anything reaches the processor, whose setters run through the plug-in's callOnMessageThread. The
 * exported interface turns the host's instance handle back into the plug-in and forwards to save
 * and restore.
 */
#include "Lv2State.h"

#include "../state/FullState.h"
#include "Lv2Plugin.h"
#include "Lv2Uris.h"

#include <lv2/atom/atom.h>

namespace Lv2State
{
namespace
{
// Each call asks the host's map feature again; nothing is cached here.
LV2_URID urid (const LV2_URID_Map& map, const char* uri) { return map.map (map.handle, uri); }

// A string property's text: up to its terminating zero, if it has one
// within its size.
juce::String textOf (const char* data, size_t size)
{
    // Stops at the size even without a zero, so an unterminated string is never read past its end.
    size_t length = 0;
    while (length < size && data[length] != 0)
        ++length;
    return juce::String::fromUTF8 (data, (int) length);
}

// The framework's base-64 text ("<size>.<characters>") back into bytes. Its
// own decoder trusts the size in front and allocates it: here a size the
// characters cannot hold refuses the text first.
bool decodeLegacyText (const char* data, size_t size, juce::MemoryBlock& out)
{
    const auto text = textOf (data, size);
    const int dot = text.indexOfChar ('.');
    if (dot <= 0 || dot > 9 || ! text.substring (0, dot).containsOnly ("0123456789"))
        return false;

    // At most nine digits passed the check above, so the value fits before the cast.
    const auto declared = (size_t) text.substring (0, dot).getLargeIntValue();
    const auto characters = (size_t) (text.length() - dot - 1);
    // Base-64 carries six bits per character: with 8 characters, 8 * 6 / 8 + 1 = 7, so a declared
    // size of 8 or more is refused before any allocation.
    if (declared == 0 || declared > characters * 6 / 8 + 1)
        return false;

    // The decoder reads the whole text, size prefix included; a result shorter or longer than
    // declared is refused.
    return out.fromBase64Encoding (text) && out.getSize() == declared;
}

bool applyChunk (Lv2Plugin& plugin, const void* data, size_t size)
{
    // A zero size or one over maxChunkBytes is refused before any parsing.
    if (size == 0 || size > maxChunkBytes)
        return false;
    // Parsed once to tell the host whether it worked; the processor reads it
    // again with the same guards.
    if (! FullState::readChunk (data, (int) size).isValid())
        return false;
    plugin.callOnMessageThread ([&] { plugin.getProcessor().setStateInformation (data, (int) size); });
    return true;
}
} // namespace

LV2_State_Status save (Lv2Plugin& plugin, LV2_State_Store_Function store, LV2_State_Handle handle)
{
    const auto* map = plugin.getMap();
    if (map == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    // An empty chunk stores nothing and reports failure rather than saving an empty property.
    const auto chunk = plugin.createChunk();
    if (chunk.isEmpty())
        return LV2_STATE_ERR_UNKNOWN;

    // POD and portable: plain bytes the host may copy and move between machines.
    return store (handle, urid (*map, Lv2Uris::state), chunk.getData(), chunk.getSize(),
                  urid (*map, LV2_ATOM__Chunk), LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status restore (Lv2Plugin& plugin, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    const auto* map = plugin.getMap();
    if (map == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    size_t size = 0;
    uint32_t type = 0, flags = 0;

    // The chunk is tried first, so when a host has both it and the legacy text, the chunk wins.
    if (const void* data = retrieve (handle, urid (*map, Lv2Uris::state), &size, &type, &flags))
    {
        if (type != urid (*map, LV2_ATOM__Chunk))
            return LV2_STATE_ERR_BAD_TYPE;
        return applyChunk (plugin, data, size) ? LV2_STATE_SUCCESS : LV2_STATE_ERR_UNKNOWN;
    }

    if (const void* data = retrieve (handle, urid (*map, Lv2Uris::legacyState), &size, &type, &flags))
    {
        if (type != urid (*map, LV2_ATOM__String))
            return LV2_STATE_ERR_BAD_TYPE;
        juce::MemoryBlock chunk;
        // Base-64 text is about four thirds of its bytes, so twice maxChunkBytes covers any
        // acceptable chunk while refusing oversized text before decoding.
        if (size > maxChunkBytes * 2 || ! decodeLegacyText (static_cast<const char*> (data), size, chunk))
            return LV2_STATE_ERR_UNKNOWN;
        return applyChunk (plugin, chunk.getData(), chunk.getSize()) ? LV2_STATE_SUCCESS : LV2_STATE_ERR_UNKNOWN;
    }

    if (const void* data = retrieve (handle, urid (*map, Lv2Uris::factoryPreset), &size, &type, &flags))
    {
        if (type != urid (*map, LV2_ATOM__String))
            return LV2_STATE_ERR_BAD_TYPE;
        // The name is capped at 256 bytes, and only a name in the processor's list is applied;
        // anything else fails and changes nothing.
        const auto name = textOf (static_cast<const char*> (data), std::min<size_t> (size, 256));
        auto& processor = plugin.getProcessor();
        if (! processor.getFactoryPresetNames().contains (name))
            return LV2_STATE_ERR_UNKNOWN;
        plugin.callOnMessageThread ([&] { processor.applyFactoryPreset (name); });
        return LV2_STATE_SUCCESS;
    }

    return LV2_STATE_ERR_NO_PROPERTY;
}

// Capture-free lambdas convert to the C function pointers the struct holds; the flags and features
// arguments are ignored.
const LV2_State_Interface interface {
    [] (LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*)
    { return save (*static_cast<Lv2Plugin*> (instance), store, handle); },
    [] (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*)
    { return restore (*static_cast<Lv2Plugin*> (instance), retrieve, handle); }
};
} // namespace Lv2State

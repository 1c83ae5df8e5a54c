/*
 * Works out the block size the plug-in prepares for from the options a host passes. blockSizeHint
 * scans the options array for the maximum and nominal block-length keys and decodes each value
 * found through readNumber, by its declared atom type. It takes the maximum first, then the
 * nominal, and falls back to 1024 when neither is positive and at most 1 << 20 samples.
 */
#include "Lv2Options.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace Lv2Options
{
namespace
{
constexpr int defaultBlockSize = 1024;
constexpr int64_t largestBlockSize = 1 << 20;

// A number option as its type says, read unaligned; nothing for a type that
// is not a number, a missing value, or a value smaller than its type.
std::optional<int64_t> readNumber (const LV2_URID_Map& map, const LV2_Options_Option& option) noexcept
{
    if (option.value == nullptr)
        return std::nullopt;

    auto is = [&map, &option] (const char* uri) { return option.type == map.map (map.handle, uri); };
    auto read = [&option] (auto value) -> std::optional<decltype (value)>
    {
        // A value shorter than its type is refused; a longer one is read from its leading bytes.
        if (option.size < sizeof (value))
            return std::nullopt;
        // Copied bytewise because the host's value pointer need not be aligned for the type.
        std::memcpy (&value, option.value, sizeof (value));
        return value;
    };

    if (is (LV2_ATOM__Int))
        if (auto v = read (int32_t {}))
            return *v;
    if (is (LV2_ATOM__Long))
        if (auto v = read (int64_t {}))
            return *v;
    // Floating values truncate toward zero (512.7 gives 512); the finite and 1e9 checks keep the
    // integer cast defined.
    if (is (LV2_ATOM__Float))
        if (auto v = read (float {}); v && std::isfinite (*v) && std::abs (*v) < 1.0e9f)
            return (int64_t) *v;
    if (is (LV2_ATOM__Double))
        if (auto v = read (double {}); v && std::isfinite (*v) && std::abs (*v) < 1.0e9)
            return (int64_t) *v;
    return std::nullopt;
}
} // namespace

int blockSizeHint (const LV2_URID_Map* map, const LV2_Options_Option* options) noexcept
{
    if (map == nullptr || options == nullptr)
        return defaultBlockSize;

    const LV2_URID maxKey = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID nominalKey = map->map (map->handle, LV2_BUF_SIZE__nominalBlockLength);
    std::optional<int64_t> largest, usual;

    // The array ends at an entry whose key is 0 and whose value is null.
    for (auto* o = options; o->key != 0 || o->value != nullptr; ++o)
    {
        if (o->key == maxKey)
            largest = readNumber (*map, *o);
        else if (o->key == nominalKey)
            usual = readNumber (*map, *o);
    }

    // Maximum first: with the maximum at 0 (refused) and the nominal at 256, the hint is 256.
    for (const auto& v : { largest, usual })
        if (v && *v > 0 && *v <= largestBlockSize)
            return (int) *v;
    return defaultBlockSize;
}
} // namespace Lv2Options

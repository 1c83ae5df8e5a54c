#pragma once

#include <lv2/state/state.h>

class Lv2Plugin;

// The state:interface: the processor's chunk under one property (or, from
// presets.ttl, the name of a factory preset to load). State from a host is
// untrusted: anything that is not what this plug-in could have written
// (wrong type, wrong size, damaged, an unknown preset) changes nothing.
namespace Lv2State
{
// Larger than any chunk the plug-in writes by three orders of magnitude.
inline constexpr size_t maxChunkBytes = 1 << 20;

LV2_State_Status save (Lv2Plugin&, LV2_State_Store_Function, LV2_State_Handle);
LV2_State_Status restore (Lv2Plugin&, LV2_State_Retrieve_Function, LV2_State_Handle);

extern const LV2_State_Interface interface;
} // namespace Lv2State

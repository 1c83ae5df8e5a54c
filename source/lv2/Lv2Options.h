#pragma once

#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

// What the plug-in takes from the options a host passes at instantiation.
// Each option is read by its declared type, whatever size the host declares
// for it (hosts differ); an option that cannot be read is ignored, never a
// reason to refuse.
namespace Lv2Options
{
// The host's largest block (or else its usual block), in samples; a sensible
// default without either.
int blockSizeHint (const LV2_URID_Map* map, const LV2_Options_Option* options) noexcept;
} // namespace Lv2Options

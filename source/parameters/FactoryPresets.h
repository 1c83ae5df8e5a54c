#pragma once

#include <array>
#include <utility>

// The eleven factory presets: a name and the value of every parameter it
// sets, by ID, in real units.
struct FactoryPreset
{
    const char* name;
    std::array<std::pair<const char*, float>, 23> values;
};

namespace FactoryPresets
{
extern const std::array<FactoryPreset, 11> presets;
} // namespace FactoryPresets

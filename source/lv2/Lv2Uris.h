#pragma once

// The URIs of the LV2 bundle, built on the one plug-in URI the build defines
// (ONDREL_LV2_URI, from CMake). The plug-in, its UI and the Turtle generator
// all take them from here.
#ifndef ONDREL_LV2_URI
 #error "ONDREL_LV2_URI must be defined by the build"
#endif

namespace Lv2Uris
{
inline constexpr const char* stereo = ONDREL_LV2_URI;
inline constexpr const char* mono = ONDREL_LV2_URI "#mono";
inline constexpr const char* ui = ONDREL_LV2_URI "#ui";

// Followed by the factory preset's name without spaces.
inline constexpr const char* presetPrefix = ONDREL_LV2_URI "#preset-";

// The state property of a factory preset in presets.ttl: its name, as an
// atom:String. A host loading the preset sets its ports and restores this,
// which loads the preset as the editor's menu does (the current-preset record
// included).
inline constexpr const char* factoryPreset = ONDREL_LV2_URI "#factoryPreset";

// The state property: the processor's chunk, as an atom:Chunk.
inline constexpr const char* state = ONDREL_LV2_URI "#state";

// What the framework's LV2 client stored, read back so that sessions saved
// with it keep their settings: the same chunk in the framework's own base-64
// text, as an atom:String.
inline constexpr const char* legacyState = ONDREL_LV2_URI ":StateString";

// The shared object both variants and the UI live in.
inline constexpr const char* binary = "Ondrel.so";
} // namespace Lv2Uris

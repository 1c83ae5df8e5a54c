/*
 * Turns the flat array of parameter values into a ChainSettings, either from the live atomics or
 * from the table's defaults. Both paths first copy every value into a local array and then share
 * one mapping in build.
 */
#include "ChainSettings.h"

#include "../parameters/ParameterTable.h"
#include "../parameters/ParameterValues.h"

namespace
{
using Values = std::array<float, ParamIDs::count>;

// A parameter's position in the table, as a template argument so that it is
// found when compiling, never by comparing strings on the audio thread.
template <int index>
constexpr size_t at = (size_t) index;
// Expands to an index into v that is fixed at compile time; name must be a member of ParamIDs.
#define ONDREL_VALUE(name) v[at<ParameterTable::indexOf (ParamIDs::name)>]

// The one place where the parameters meet the chain's settings.
ChainSettings build (const Values& v, bool hqSaturation) noexcept
{
    // Switches are stored as floats, and 0.5 or above counts as on.
    auto on = [] (float value) { return value >= 0.5f; };

    ChainSettings s;
    s.mainBypass = on (ONDREL_VALUE (mainBypass));
    s.inputGain = ONDREL_VALUE (inputGain);
    s.outputGain = ONDREL_VALUE (outputGain);

    s.toneBypass = on (ONDREL_VALUE (toneBypass));
    s.tone = { ONDREL_VALUE (hpfFreq), ONDREL_VALUE (lpfFreq),  ONDREL_VALUE (lowGain),
               ONDREL_VALUE (midGain), ONDREL_VALUE (highGain), ONDREL_VALUE (airGain) };

    s.compBypass = on (ONDREL_VALUE (compBypass));
    s.compression = { ONDREL_VALUE (compThresh), ONDREL_VALUE (compRatio), ONDREL_VALUE (compAttack),
                      ONDREL_VALUE (compRelease) };
    s.compMakeup = ONDREL_VALUE (compMakeup);

    s.characterBypass = on (ONDREL_VALUE (characterBypass));
    s.character = { ONDREL_VALUE (deEssFreq), ONDREL_VALUE (deEssAmount), ONDREL_VALUE (satDrive), ONDREL_VALUE (satMix) };
    s.hqSaturation = hqSaturation;

    s.spaceBypass = on (ONDREL_VALUE (spaceBypass));
    s.space = { ONDREL_VALUE (width), ONDREL_VALUE (reverbSize), ONDREL_VALUE (reverbDamping), ONDREL_VALUE (reverbMix) };

    s.limiterOn = on (ONDREL_VALUE (limiterOn));
    s.limiter = { ONDREL_VALUE (limiterCeiling) };
    return s;
}
#undef ONDREL_VALUE
} // namespace

ChainSettings ChainSettings::read (const ParameterValues& params, bool hqSaturation) noexcept
{
    Values v;
    // Each load is relaxed and separate, so the copy is not one atomic snapshot: a parameter moved
    // by another thread during the loop can sit beside older values.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = params.raw[i]->load (std::memory_order_relaxed);
    return build (v, hqSaturation);
}

ChainSettings ChainSettings::defaults() noexcept
{
    Values v;
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = ParameterTable::all[i].defaultValue;
    // Defaults always leave HQ saturation off.
    return build (v, false);
}

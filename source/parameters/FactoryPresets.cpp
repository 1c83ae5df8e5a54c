/*
 * Holds the factory presets as a compile-time table: each entry pairs a name with 23 parameter IDs
 * and values in real units. A constexpr check walks every preset against ParameterTable, looking
 * each ID up, counting repeats and comparing each value with that parameter's range and section. A
 * static_assert runs the check, so a bad entry stops the build instead of surfacing when a preset
 * loads. The ParamIDs names are brought into an anonymous namespace only so the table can spell
 * IDs without the prefix.
 */
#include "FactoryPresets.h"

#include "ParameterTable.h"

namespace FactoryPresets
{
namespace
{
using namespace ParamIDs;
}

// Every preset switches the four sections on and sets every control but the
// main switch and the two gains, which a preset never changes.
constexpr std::array<FactoryPreset, 11> presets { {
    { "Airy",
      { {
        { toneBypass, 0.0f }, { compBypass, 0.0f }, { characterBypass, 0.0f }, { spaceBypass, 0.0f },
        { hpfFreq, 90.0f }, { lpfFreq, 20000.0f }, { lowGain, -1.0f }, { midGain, -0.5f }, { highGain, 2.5f }, { airGain, 5.5f },
        { compThresh, -19.0f }, { compRatio, 3.0f }, { compAttack, 12.0f }, { compRelease, 95.0f }, { compMakeup, 3.0f },
        { deEssFreq, 7000.0f }, { deEssAmount, 28.0f }, { satDrive, 3.5f }, { satMix, 15.0f },
        { width, 118.0f }, { reverbSize, 22.0f }, { reverbDamping, 32.0f }, { reverbMix, 14.0f }
      } } },
    { "Bright",
      { {
        { toneBypass, 0.0f }, { compBypass, 0.0f }, { characterBypass, 0.0f }, { spaceBypass, 0.0f },
        { hpfFreq, 85.0f }, { lpfFreq, 18500.0f }, { lowGain, -1.0f }, { midGain, 1.0f }, { highGain, 3.0f }, { airGain, 3.0f },
        { compThresh, -20.0f }, { compRatio, 3.5f }, { compAttack, 8.0f }, { compRelease, 80.0f }, { compMakeup, 3.5f },
        { deEssFreq, 6800.0f }, { deEssAmount, 24.0f }, { satDrive, 5.0f }, { satMix, 18.0f },
        { width, 108.0f }, { reverbSize, 16.0f }, { reverbDamping, 35.0f }, { reverbMix, 8.0f }
      } } },
    { "Clean",
      { {
        { toneBypass, 0.0f }, { compBypass, 0.0f }, { characterBypass, 0.0f }, { spaceBypass, 0.0f },
        { hpfFreq, 80.0f }, { lpfFreq, 20000.0f }, { lowGain, 0.0f }, { midGain, 0.0f }, { highGain, 1.5f }, { airGain, 2.0f },
        { compThresh, -18.0f }, { compRatio, 3.0f }, { compAttack, 12.0f }, { compRelease, 85.0f }, { compMakeup, 3.0f },
        { deEssFreq, 6200.0f }, { deEssAmount, 25.0f }, { satDrive, 4.0f }, { satMix, 18.0f },
        { width, 105.0f }, { reverbSize, 12.0f }, { reverbDamping, 40.0f }, { reverbMix, 6.0f }
      } } },
    { "Dark",
      { {
        { toneBypass, 0.0f }, { compBypass, 0.0f }, { characterBypass, 0.0f }, { spaceBypass, 0.0f },
        { hpfFreq, 70.0f }, { lpfFreq, 14500.0f }, { lowGain, 1.5f }, { midGain, -1.5f }, { highGain, -2.5f }, { airGain, -4.0f },
        { compThresh, -17.0f }, { compRatio, 2.8f }, { compAttack, 16.0f }, { compRelease, 110.0f }, { compMakeup, 2.0f },
        { deEssFreq, 5600.0f }, { deEssAmount, 14.0f }, { satDrive, 6.0f }, { satMix, 20.0f },
        { width, 98.0f }, { reverbSize, 10.0f }, { reverbDamping, 52.0f }, { reverbMix, 4.0f }
      } } },
    { "Intimate",
      { {
        { toneBypass, 0.0f }, { compBypass, 0.0f }, { characterBypass, 0.0f }, { spaceBypass, 0.0f },
        { hpfFreq, 75.0f }, { lpfFreq, 17000.0f }, { lowGain, 1.0f }, { midGain, 1.2f }, { highGain, -0.8f }, { airGain, -1.0f },
        { compThresh, -22.0f }, { compRatio, 4.0f }, { compAttack, 10.0f }, { compRelease, 75.0f }, { compMakeup, 4.0f },
        { deEssFreq, 6100.0f }, { deEssAmount, 20.0f }, { satDrive, 4.5f }, { satMix, 16.0f },
        { width, 92.0f }, { reverbSize, 8.0f }, { reverbDamping, 48.0f }, { reverbMix, 4.0f }
      } } },
    { "Podcast",
      { {
        { toneBypass, 0.0f }, { compBypass, 0.0f }, { characterBypass, 0.0f }, { spaceBypass, 0.0f },
        { hpfFreq, 85.0f }, { lpfFreq, 15000.0f }, { lowGain, 0.5f }, { midGain, 1.5f }, { highGain, -0.5f }, { airGain, 0.5f },
        { compThresh, -24.0f }, { compRatio, 4.5f }, { compAttack, 6.0f }, { compRelease, 70.0f }, { compMakeup, 5.0f },
        { deEssFreq, 6200.0f }, { deEssAmount, 18.0f }, { satDrive, 2.0f }, { satMix, 10.0f },
        { width, 100.0f }, { reverbSize, 0.0f }, { reverbDamping, 35.0f }, { reverbMix, 0.0f }
      } } },
    { "Presence",
      { {
        { toneBypass, 0.0f }, { compBypass, 0.0f }, { characterBypass, 0.0f }, { spaceBypass, 0.0f },
        { hpfFreq, 80.0f }, { lpfFreq, 19000.0f }, { lowGain, -0.5f }, { midGain, 2.5f }, { highGain, 1.5f }, { airGain, 1.0f },
        { compThresh, -20.0f }, { compRatio, 3.8f }, { compAttack, 8.0f }, { compRelease, 72.0f }, { compMakeup, 4.0f },
        { deEssFreq, 6500.0f }, { deEssAmount, 22.0f }, { satDrive, 6.0f }, { satMix, 20.0f },
        { width, 106.0f }, { reverbSize, 10.0f }, { reverbDamping, 38.0f }, { reverbMix, 5.0f }
      } } },
    { "Rap",
      { {
        { toneBypass, 0.0f }, { compBypass, 0.0f }, { characterBypass, 0.0f }, { spaceBypass, 0.0f },
        { hpfFreq, 95.0f }, { lpfFreq, 17500.0f }, { lowGain, -0.5f }, { midGain, 2.0f }, { highGain, 2.5f }, { airGain, 1.0f },
        { compThresh, -26.0f }, { compRatio, 6.0f }, { compAttack, 3.0f }, { compRelease, 45.0f }, { compMakeup, 5.0f },
        { deEssFreq, 6800.0f }, { deEssAmount, 28.0f }, { satDrive, 10.0f }, { satMix, 35.0f },
        { width, 110.0f }, { reverbSize, 14.0f }, { reverbDamping, 40.0f }, { reverbMix, 5.0f }
      } } },
    { "Rock",
      { {
        { toneBypass, 0.0f }, { compBypass, 0.0f }, { characterBypass, 0.0f }, { spaceBypass, 0.0f },
        { hpfFreq, 95.0f }, { lpfFreq, 16500.0f }, { lowGain, 0.0f }, { midGain, 2.2f }, { highGain, 1.8f }, { airGain, 0.8f },
        { compThresh, -24.0f }, { compRatio, 5.0f }, { compAttack, 4.0f }, { compRelease, 55.0f }, { compMakeup, 5.0f },
        { deEssFreq, 6500.0f }, { deEssAmount, 20.0f }, { satDrive, 12.0f }, { satMix, 40.0f },
        { width, 108.0f }, { reverbSize, 12.0f }, { reverbDamping, 42.0f }, { reverbMix, 6.0f }
      } } },
    { "Warm",
      { {
        { toneBypass, 0.0f }, { compBypass, 0.0f }, { characterBypass, 0.0f }, { spaceBypass, 0.0f },
        { hpfFreq, 75.0f }, { lpfFreq, 16500.0f }, { lowGain, 1.0f }, { midGain, 0.6f }, { highGain, -1.0f }, { airGain, -1.8f },
        { compThresh, -18.0f }, { compRatio, 2.6f }, { compAttack, 14.0f }, { compRelease, 95.0f }, { compMakeup, 2.5f },
        { deEssFreq, 5800.0f }, { deEssAmount, 14.0f }, { satDrive, 6.5f }, { satMix, 24.0f },
        { width, 102.0f }, { reverbSize, 9.0f }, { reverbDamping, 50.0f }, { reverbMix, 4.0f }
      } } },
    { "Wide",
      { {
        { toneBypass, 0.0f }, { compBypass, 0.0f }, { characterBypass, 0.0f }, { spaceBypass, 0.0f },
        { hpfFreq, 85.0f }, { lpfFreq, 19000.0f }, { lowGain, -0.5f }, { midGain, 0.8f }, { highGain, 1.5f }, { airGain, 2.0f },
        { compThresh, -20.0f }, { compRatio, 3.2f }, { compAttack, 10.0f }, { compRelease, 80.0f }, { compMakeup, 3.0f },
        { deEssFreq, 6500.0f }, { deEssAmount, 22.0f }, { satDrive, 4.0f }, { satMix, 18.0f },
        { width, 140.0f }, { reverbSize, 20.0f }, { reverbDamping, 36.0f }, { reverbMix, 10.0f }
      } } }
} };

// A preset that sets a switch, a gain, the limiter or the same parameter twice, or an ID
// that is not a parameter, does not build.
constexpr bool setsEachPresetParameterOnce()
{
    // Each preset is checked on its own, so two presets may set the same parameter.
    for (const auto& preset : presets)
    {
        // One counter per parameter in host order, all 28 of them, zeroed again for each preset.
        int seen[ParamIDs::count] = {};
        // Of 28 parameters, three are in the main section and two in the limiter, leaving 23; with
        // 23 entries and no repeats allowed, each preset must set every one of those exactly once.
        for (const auto& [id, value] : preset.values)
        {
            // A comparison of text, not of pointers, so an ID written as a literal string would
            // pass as long as it matches a parameter's ID.
            const int i = ParameterTable::indexOf (id);
            // An unknown ID gives -1; a second entry for the same ID makes its counter 2. Either
            // one fails the whole check.
            if (i < 0 || ++seen[i] > 1)
                return false;
            // Section switches such as toneBypass are in their own sections, so presets may set
            // them; mainBypass and the two gains are in main, limiterOn and limiterCeiling in
            // limiter, and all five are refused.
            const auto& p = ParameterTable::all[(size_t) i];
            // Range check in real units: the width of 140 in "Wide" passes against 0 to 200, while
            // an hpfFreq of 10 would fail against its minimum of 20. Step sizes are not checked.
            if (p.section == Section::main || p.section == Section::limiter || value < p.minimum || value > p.maximum)
                return false;
        }
    }
    // Reached only when every entry of every preset passed.
    return true;
}
// Evaluated at compile time: any false return, or an indexOf that cannot run as a constant, makes
// the build fail at this line.
static_assert (setsEachPresetParameterOnce());
} // namespace FactoryPresets

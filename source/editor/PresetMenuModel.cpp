// The preset menu's item numbering and its decoding.
#include "PresetMenuModel.h"

namespace PresetMenuModel
{
// Indices below 3000 use the three blocks. For example, index 5 gets Load 2005, Rename 5005 and
// Delete 8005.
UserItemIds userItemIds (int index) noexcept
{
    if (index < userPresetsPerBlock)
        return { loadBase + index, renameBase + index, deleteBase + index };

    // Later presets take three consecutive IDs each: index 3001 gives 1000000 + 3 × 1 = 1000003,
    // so Load 1000003, Rename 1000004, Delete 1000005.
    const auto late = lateBase + 3 * (index - userPresetsPerBlock);
    return { late, late + 1, late + 2 };
}

Choice decode (int id) noexcept
{
    if (id >= factoryBase && id < loadBase)
        return { Action::applyFactory, id - factoryBase };

    if (id >= loadBase && id < renameBase)
        return { Action::load, id - loadBase };

    if (id >= renameBase && id < deleteBase)
        return { Action::rename, id - renameBase };

    if (id >= deleteBase && id <= lastDeleteId)
        return { Action::remove, id - deleteBase };

    if (id >= lateBase)
    {
        // Inverts that row layout: 1000004 gives offset 4, so Rename (4 % 3 = 1) on index 3000 + 4
        // / 3 = 3001.
        const auto offset = id - lateBase;
        const Action inRow[] = { Action::load, Action::rename, Action::remove };
        return { inRow[offset % 3], userPresetsPerBlock + offset / 3 };
    }

    return {};
}
} // namespace PresetMenuModel

#pragma once

// The preset menu's item numbering: the IDs of the factory items and of each
// user preset's Load, Rename and Delete items, and which preset and action a
// chosen ID stands for. Plain arithmetic, so it is checked without a menu.

namespace PresetMenuModel
{
// Factory preset i is 1000 + i. The first 3000 user presets use three blocks
// of 3000 IDs (Load at 2000 + i, Rename at 5000 + i, Delete at 8000 + i).
// Presets beyond them get IDs above every block, three in a row per preset
// (Load, Rename, Delete from 1000000 on), so that no item of a long list
// lands in another block.
constexpr int factoryBase = 1000;
constexpr int loadBase = 2000;
constexpr int renameBase = 5000;
constexpr int deleteBase = 8000;
constexpr int lastDeleteId = 910000; // the Delete range reaches this far, as it always has
constexpr int userPresetsPerBlock = 3000;
constexpr int lateBase = 1000000;
constexpr int assistItemId = 930001; // between every block: decodes to no preset action

constexpr int factoryItemId (int index) noexcept { return factoryBase + index; }

struct UserItemIds
{
    int load, rename, remove;
};

// The three item IDs of the user preset at this index of the list.
UserItemIds userItemIds (int index) noexcept;

enum class Action
{
    none,
    applyFactory,
    load,
    rename,
    remove
};

// An action on the preset at an index of the factory or the user list.
struct Choice
{
    Action action = Action::none;
    int index = 0;

    bool operator== (const Choice& other) const noexcept { return action == other.action && index == other.index; }
};

// What a menu result stands for: 0 (the menu dismissed) and IDs outside
// every range stand for nothing. The index may lie beyond the list as it is
// now; the caller checks it against the list fetched at that moment.
Choice decode (int resultId) noexcept;
} // namespace PresetMenuModel

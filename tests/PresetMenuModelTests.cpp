// The preset menu's item numbering without a menu: the IDs the items get and
// what a chosen ID stands for, against the numbering rule worked out by hand.
#include <gtest/gtest.h>

#include "editor/PresetMenuModel.h"

using PresetMenuModel::Action;
using PresetMenuModel::Choice;

namespace
{
// Gives each Action a readable name, so a failed decode check prints which action came back
// instead of a bare enum value.
const char* nameOf (Action a)
{
    switch (a)
    {
        case Action::none:         return "none";
        case Action::applyFactory: return "factory";
        case Action::load:         return "load";
        case Action::rename:       return "rename";
        case Action::remove:       return "delete";
    }
    // Reached only by a value that matches none of the listed enumerators.
    return "?";
}
} // namespace

TEST (PresetMenuModel, ItemIdsOfFactoryAndUserPresets)
{
    // Factory items are numbered from 1000 upward by index, so index 10 gives 1010.
    EXPECT_EQ (PresetMenuModel::factoryItemId (0), 1000);
    EXPECT_EQ (PresetMenuModel::factoryItemId (10), 1010);

    struct Case
    {
        int index, load, rename, remove;
    };

    // Three blocks of 3000 for the first presets; beyond them, three IDs in
    // a row per preset from 1000000 on.
    const Case cases[] = {
        { 0, 2000, 5000, 8000 },
        { 1, 2001, 5001, 8001 },
        { 2999, 4999, 7999, 10999 },
        { 3000, 1000000, 1000001, 1000002 },
        { 3001, 1000003, 1000004, 1000005 },
        { 4000, 1003000, 1003001, 1003002 },
    };

    for (const auto& c : cases)
    {
        // Each user preset gets three IDs, one per action. Past the blocks, index 3001 gives load
        // = 1000000 + 3 × (3001 − 3000) = 1000003, with rename and delete at +1 and +2.
        const auto ids = PresetMenuModel::userItemIds (c.index);
        EXPECT_EQ (ids.load, c.load) << c.index;
        EXPECT_EQ (ids.rename, c.rename) << c.index;
        EXPECT_EQ (ids.remove, c.remove) << c.index;
    }
}

TEST (PresetMenuModel, ChosenIdsDecoded)
{
    struct Case
    {
        int id;
        Action action;
        int index;
    };

    // The ranges are: 1000–1999 factory, 2000–4999 load, 5000–7999 rename, and delete from 8000
    // through 910000. IDs below 1000, and from 910001 through 999999, decode as none. From 1000000
    // on, (id − 1000000) / 3 + 3000 is the index and the remainder picks load, rename or delete:
    // 1000005 gives index 3001, remainder 2, delete.
    const Case cases[] = {
        { 0, Action::none, 0 },                 // dismissed
        { -1, Action::none, 0 },
        { 999, Action::none, 0 },
        { 1000, Action::applyFactory, 0 },
        { 1010, Action::applyFactory, 10 },
        { 1999, Action::applyFactory, 999 },
        { 2000, Action::load, 0 },
        { 4999, Action::load, 2999 },
        { 5000, Action::rename, 0 },
        { 7999, Action::rename, 2999 },
        { 8000, Action::remove, 0 },
        { 10999, Action::remove, 2999 },
        { 11000, Action::remove, 3000 },        // the Delete range runs on to 910000
        { 910000, Action::remove, 902000 },
        { 910001, Action::none, 0 },
        { 920003, Action::none, 0 },            // a display-size item
        { 999999, Action::none, 0 },
        { 1000000, Action::load, 3000 },
        { 1000001, Action::rename, 3000 },
        { 1000002, Action::remove, 3000 },
        { 1000003, Action::load, 3001 },
        { 1000005, Action::remove, 3001 },
    };

    for (const auto& c : cases)
    {
        const auto choice = PresetMenuModel::decode (c.id);
        EXPECT_EQ (choice.action, c.action) << c.id << " gave " << nameOf (choice.action);
        // The index is compared only for a real action, since a none result carries no index worth
        // checking.
        if (c.action != Action::none)
        {
            EXPECT_EQ (choice.index, c.index) << c.id;
        }
    }
}

// Round trip: every ID made for a preset must decode back to that same preset and action.
TEST (PresetMenuModel, EveryItemStandsForItsOwnPresetAndAction)
{
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (PresetMenuModel::decode (PresetMenuModel::factoryItemId (i)), (Choice { Action::applyFactory, i })) << i;

    // Running to 7000 reaches well past the 3000 block presets, so both numberings and their
    // boundary at index 3000 are covered.
    for (int i = 0; i < 7000; ++i)
    {
        const auto ids = PresetMenuModel::userItemIds (i);
        ASSERT_EQ (PresetMenuModel::decode (ids.load), (Choice { Action::load, i })) << i;
        ASSERT_EQ (PresetMenuModel::decode (ids.rename), (Choice { Action::rename, i })) << i;
        ASSERT_EQ (PresetMenuModel::decode (ids.remove), (Choice { Action::remove, i })) << i;
    }
}

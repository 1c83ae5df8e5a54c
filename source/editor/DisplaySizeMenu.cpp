// The menu bar's display sizes: their texts, the "Display Size" menu's items
// and what a choice in it stores in the per-user preferences file.
#include "MenuBar.h"

juce::String MenuBar::getStoredText (GuiScalePreset preset)
{
    switch (preset)
    {
        case Scale50:  return "50";
        case Scale75:  return "75";
        case Scale125: return "125";
        case Scale150: return "150";
        case Scale100:
        default:       return "100";
    }
}

juce::String MenuBar::getMenuText (GuiScalePreset preset)
{
    return getStoredText (preset) + "%";
}

void MenuBar::DisplaySizeMenu::openPreferences (const AppInfo& info)
{
    userPreferences.initialise (info);
}

MenuBar::GuiScalePreset MenuBar::DisplaySizeMenu::getSavedDefault() const
{
    const auto text = userPreferences.loadDefaultGuiScalePreset().trim().toLowerCase();

    for (int i = Scale50; i <= Scale150; ++i)
        if (text == getStoredText ((GuiScalePreset) i))
            return (GuiScalePreset) i;

    return Scale100;
}

juce::PopupMenu MenuBar::DisplaySizeMenu::create (GuiScalePreset shown) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Display Size");

    for (int i = Scale50; i <= Scale150; ++i)
    {
        const auto preset = static_cast<GuiScalePreset> (i);
        menu.addItem (firstScaleMenuItemId + i, getMenuText (preset), true, preset == shown);
    }

    menu.addSeparator();
    menu.addItem (makeDefaultMenuItemId, "Make Default", true, userPreferences.loadGuiScaleAutoSaveEnabled());
    return menu;
}

std::optional<MenuBar::GuiScalePreset> MenuBar::DisplaySizeMenu::store (int result, GuiScalePreset shown)
{
    if (result >= firstScaleMenuItemId && result <= firstScaleMenuItemId + Scale150)
    {
        const auto preset = static_cast<GuiScalePreset> (result - firstScaleMenuItemId);

        if (userPreferences.isAvailable() && userPreferences.loadGuiScaleAutoSaveEnabled())
            userPreferences.saveDefaultGuiScalePreset (getStoredText (preset));

        return preset;
    }

    if (result == makeDefaultMenuItemId)
    {
        if (userPreferences.isAvailable())
        {
            // Switching on makes the shown size the default at once;
            // switching off leaves the stored default as it is.
            const auto wasOn = userPreferences.loadGuiScaleAutoSaveEnabled();
            userPreferences.saveGuiScaleAutoSaveEnabled (! wasOn);

            if (! wasOn)
                userPreferences.saveDefaultGuiScalePreset (getStoredText (shown));
        }
        else
        {
            // Without a preferences file both calls do nothing.
            userPreferences.saveGuiScaleAutoSaveEnabled (true);
            userPreferences.saveDefaultGuiScalePreset (getStoredText (shown));
        }
    }

    return std::nullopt;
}

// The editor's tooltips, made when the pointer arrives and dropped when it goes.
#include "HoverTooltips.h"

HoverTooltips::HoverTooltips (juce::Component& ownerToWatch, juce::LookAndFeel& lookToUse, int delay)
    : owner (ownerToWatch), look (lookToUse), delayMs (delay)
{
    owner.addMouseListener (this, true);
}

HoverTooltips::~HoverTooltips()
{
    owner.removeMouseListener (this);
}

void HoverTooltips::pointerEntered()
{
    if (window != nullptr)
        return;

    window = std::make_unique<juce::TooltipWindow> (&owner, delayMs);
    window->setLookAndFeel (&look);
    window->setOpaque (false); // its box has rounded corners
}

void HoverTooltips::pointerLeft()
{
    if (window != nullptr)
        window->setLookAndFeel (nullptr);
    window.reset();
}

void HoverTooltips::mouseEnter (const juce::MouseEvent&)
{
    pointerEntered();
}

void HoverTooltips::mouseExit (const juce::MouseEvent& e)
{
    // Moving from one control to the next leaves one and enters the other,
    // both inside the editor: only a pointer outside it has left.
    if (! owner.getLocalBounds().contains (e.getEventRelativeTo (&owner).getPosition()))
        pointerLeft();
}

#pragma once

#include "GUI.h"

#include <juce_graphics/juce_graphics.h>

// A titled card of the panel; its bounds are written by the layout and
// read by the painting.
struct OndrelGUI::SectionCard
{
    juce::String title;
    juce::Rectangle<int> bounds;
};

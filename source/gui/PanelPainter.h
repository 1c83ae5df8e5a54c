#pragma once

// Paints the panel's face: everything of the panel that is not a child
// component, from what the panel hands it (size, header, cards, switches).

#include "GUI.h"

#include <array>
#include <vector>

namespace PanelPainter
{
// What the face shows.
struct Face
{
    int width = 0, height = 0;
    juce::Rectangle<float> header;
    const std::vector<OndrelGUI::SectionCard>& cards; // in card order
    std::array<bool, OndrelGUI::numCards> dimmed {}; // title and rule faded
    bool mainBypassed = false;                        // the header's accent lines grey
    float logoRight = 0.0f;                           // the brand text starts right of it
    float markFontHeight = 0.0f;                      // the group titles' font height
};

// Background, chassis, header with brand plate, title and subtitle, the
// seven cards and the four group outlines. What lies wholly outside the
// area being repainted is skipped.
void paintFace (juce::Graphics&, const Face&);

// One card: shadow, body, rims, and its title with the rule under it.
void drawSectionCard (juce::Graphics&, const OndrelGUI::SectionCard&, bool dimmed, int panelWidth, int panelHeight);

// A rounded outline round a group of dials, its top edge broken by the
// group's title.
void drawConsoleGroup (juce::Graphics&, const juce::String& title, juce::Rectangle<float> area,
                       float titleFontHeight, float cornerSize, float lineThickness);
} // namespace PanelPainter

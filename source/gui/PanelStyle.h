/*
 * The shared palette as fixed ARGB constants, plus one helper that reuses a palette colour at
 * another opacity. The helper lets the panel, meters and buttons dim a palette colour for an off
 * state without needing a separate constant. The constants are inline, so every file that includes
 * this header shares one definition of each.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The panel's palette, shared by the panel, the dial look-and-feel, the
// meters and the power buttons.

// Palette (ARGB).
inline const juce::Colour kBgTop            { 0xff0f1216 };
// The gradient stops of the area behind the chassis, read from top to bottom together with kBgTop.
inline const juce::Colour kBgMid            { 0xff07090b };
inline const juce::Colour kBgBottom         { 0xff050709 };
inline const juce::Colour kPanelOuter       { 0xff0c0f12 };
inline const juce::Colour kPanelOutline     { 0xff2f3944 };
inline const juce::Colour kChassisTop       { 0xff191e24 };
inline const juce::Colour kChassisMid       { 0xff12161b };
inline const juce::Colour kChassisSheen     { 0x0affffff };
inline const juce::Colour kHeaderTop        { 0xff12161b };
inline const juce::Colour kHeaderBottom     { 0xff090c0f };
inline const juce::Colour kBrandPlateTop    { 0xff0c0f13 };
inline const juce::Colour kBrandPlateBottom { 0xff050709 };
// The card tints and glows carry their own alpha bytes, so they are drawn over an opaque base
// rather than alone.
inline const juce::Colour kCardTopTint      { 0x1237414d };
inline const juce::Colour kCardEdge         { 0xff272f39 };
inline const juce::Colour kInnerPanelGlow   { 0x08ffffff };
inline const juce::Colour kTextMain         { 0xffeaeff6 };
inline const juce::Colour kTextSecondary    { 0xffa9b7c7 };
inline const juce::Colour kTextMuted        { 0xff6c7a8a };
inline const juce::Colour kConsoleMark      { 0x9ab0becd };
inline const juce::Colour kConsoleMarkSoft  { 0x4269798b };
inline const juce::Colour kAccentDeep       { 0xff006816 };
inline const juce::Colour kAccent           { 0xff00ff40 };
inline const juce::Colour kAccentBright     { 0xff48ff24 };
inline const juce::Colour kAccentHot        { 0xfff6fff8 };
inline const juce::Colour kCardBase         { 0xff0e1115 };
inline const juce::Colour kCardBottomTint   { 0x3e000000 };

// The colour with its alpha byte replaced, the other three bytes kept.
inline juce::Colour withAlphaByte (juce::Colour c, juce::uint8 alpha)
{
    // The low three bytes are masked and kept, and the new alpha goes into the top byte. For
    // example, kConsoleMark with 0x3a gives 0x3ab0becd. Any alpha the colour had before is
    // discarded, not multiplied.
    return juce::Colour ((c.getARGB() & 0x00ffffffu) | ((juce::uint32) alpha << 24));
}

#pragma once

// What screen readers and keyboard users get from the editor: accessible
// names, descriptions and values of the dials, lamps, meters and menu-bar
// buttons, the keyboard focus order, and keyboard control of a dial.
//
// Everything goes through the framework's own mechanisms: each control's
// AccessibilityHandler (title, description, value, actions), explicit focus
// orders for the framework's focus traversers, and keyPressed. Nothing here
// paints, except the focus outline a control draws while it has keyboard
// focus (and only then).

#include "parameters/ParameterTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Accessibility
{
//==============================================================================
// Dials

// The dial's accessible title: its section's word and its name label
// ("Tone HPF", "Compression Threshold", "Space Mix"); the Input and Output
// dials, whose cards carry their own name, are just "Input" and "Output".
juce::String dialTitle (const ParameterInfo&);

// Sets the dial's accessible title and its description: the section and the
// range as the read-out shows its ends ("Tone section, from 20 Hz to
// 500 Hz"). Call once the dial has its parameter's range.
void describeDial (juce::Slider&, const ParameterInfo&);

// The dial's accessibility handler: a slider whose value reads as the
// read-out shows it ("80 Hz", "-18.0 dB"), whose range steps by the
// read-out's resolution, and whose every change (a value set by a screen
// reader, typed as text or stepped) is one gesture and so one undo step.
std::unique_ptr<juce::AccessibilityHandler> createDialHandler (juce::Slider&);

// Keyboard control of a focused dial, one gesture (one undo step) per key
// press: up/right and down/left move by one step of the read-out's
// resolution, Page Up/Page Down by ten, Home and End go to the range's ends.
// Returns false (the key is not the dial's) for any other key or with a
// modifier held, so that Tab and shortcuts go on as usual.
bool handleDialKey (juce::Slider&, const juce::KeyPress&);

// Sets the dial inside one drag gesture, as a mouse drag would: the dial's
// drag callbacks open and commit the undo step and the attachment tells the
// host of one gesture.
void setDialAsOneGesture (juce::Slider&, double newValue);

//==============================================================================
// Lamps (section power buttons and the main switch)

juce::String lampTitle (bool isMainSwitch, const juce::String& sectionWord);
juce::String lampDescription (bool isMainSwitch, const juce::String& sectionWord);

// A toggle button whose value is "On" while the lamp's switch lets its
// section (or, for the main switch, the whole strip) run and "Off" while it
// bypasses it; checked means on. Pressing or toggling it runs `toggle`,
// which must make the change one undo step.
std::unique_ptr<juce::AccessibilityHandler> createLampHandler (juce::Button&, std::function<bool()> isOn,
                                                               std::function<void()> toggle);

//==============================================================================
// Meters

// A read-only level indicator whose value reads the two channels in dB
// ("Left -12.0 dB, right below -60 dB"), or "Off" while bypassed.
std::unique_ptr<juce::AccessibilityHandler> createMeterHandler (juce::Component& meter,
                                                                std::function<juce::String()> valueText);

// A read-only value that can be pressed (a screen reader's default action):
// a button whose value reads as valueText says, and whose press runs `press`.
std::unique_ptr<juce::AccessibilityHandler> createPressableValueHandler (juce::Component&,
                                                                        std::function<juce::String()> valueText,
                                                                        std::function<void()> press);

// The level of one channel as the meter's value reads it: one decimal
// place, a plus sign above 0 dB, "below -60 dB" at the meter's floor.
juce::String meterLevelText (float levelInDb);

//==============================================================================
// Menu bar

// Titles, descriptions and the left-to-right focus order of the menu bar's
// seven buttons.
void describeMenuBarButtons (juce::Button& undo, juce::Button& redo, juce::Button& preset, juce::Button& save,
                             juce::Button& slot, juce::Button& copySlot, juce::Button& settings);

//==============================================================================
// Focus outline

// The outline a control draws round `area` while it has keyboard focus; a
// rounded square for dials and menu buttons, a ring for the round lamps.
void drawFocusOutline (juce::Graphics&, juce::Rectangle<float> area, bool round);
} // namespace Accessibility

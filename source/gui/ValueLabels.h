#pragma once

// The read-out under each dial: the dial's value as text with its unit, and
// a small text field that applies a typed number to the dial.

#include "parameters/ParameterTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class UndoGestures;

// Marks the dial with the read-out kind of its parameter (kept in the dial's
// properties), which decides how formatSliderValue writes its value.
void setReadout (juce::Slider&, Readout);

// The read-out text for the dial's current value in the dial's read-out
// kind: "+3.0 dB", "3.0 : 1", "10 ms", "80 Hz", "20 %". Whole-number
// read-outs round halves away from zero, taking the value to the dial's step
// first so that single-precision noise on a legal value (2.5 stored as
// 2.49999976) does not decide the rounding. A dial without a kind (or with a
// switch's) shows the bare number with at least one decimal place.
juce::String formatSliderValue (const juce::Slider&);

// The same for any value of the dial's range, as the read-out would show it.
juce::String formatSliderValue (const juce::Slider&, double value);

// The smallest change the read-out shows: 0.1 for decibels and ratios (one
// decimal place), 1 for milliseconds, hertz and percentages (whole numbers);
// for a dial without a kind, one unit of its last displayed decimal place.
double readoutResolution (const juce::Slider&);

// The number at the start of an entry, read as the framework's
// String::getDoubleValue reads it (so "-3.5 dB" is -3.5 and "12k" is 12).
// Nothing for an empty entry, and nothing for one that reads as not-a-number
// or infinity ("nan", "inf", "1e999"): such text must never reach a dial.
std::optional<double> readEnteredNumber (const juce::String& text);

// Installs the label's editor callbacks: opening the editor opens an undo
// step named "Edit " + the dial's name; closing it applies the text to the
// dial and commits the step.
void bindEditableValueLabel (juce::Label&, juce::Slider&, UndoGestures&);

// Applies the label's text to the dial (limited to the dial's range), then
// shows the dial's read-out again. An entry without a usable number changes
// nothing.
void commitLabelToSlider (juce::Label&, juce::Slider&);

// The dials' read-outs: their texts and the editing that applies typed numbers.
#include "ValueLabels.h"

#include "UndoGestures.h"

#include <cmath>

namespace
{
// The dial property that holds its read-out kind.
constexpr const char* readoutProperty = "ondrelReadout";

// Fixed notation, so a small negative value keeps its sign ("-0.0").
juce::String oneDecimal (double v) { return juce::String (v, 1); }

// Decimal places of a step such as 0.01 (2); none for no step.
int decimalPlacesOf (double interval)
{
    if (! (interval > 0.0))
        return -1;

    auto scaled = std::llabs (std::llround (interval * 1.0e7));
    int places = 7;

    while (places > 0 && scaled % 10 == 0)
    {
        scaled /= 10;
        --places;
    }

    return places;
}

// Halves away from zero, of the value as the dial's step states it: the
// parameters hold single-precision values, so a legal 2.5 ms is stored as
// 2.49999976 and would otherwise tip down to 2. Frequencies stay in hertz
// however large.
juce::String wholeNumber (double v, double interval)
{
    if (const auto places = decimalPlacesOf (interval); places >= 0)
    {
        const auto scale = std::pow (10.0, places);
        v = std::round (v * scale) / scale;
    }

    return juce::String ((juce::int64) std::llround (v));
}
} // namespace

void setReadout (juce::Slider& slider, Readout kind)
{
    slider.getProperties().set (readoutProperty, (int) kind);
}

namespace
{
// Decimal places the read-out shows for a kind: one for decibels and ratios,
// none for times, frequencies and percentages; -1 for a dial without a kind
// (or with a switch's), whose bare number has its own rule.
int readoutPlaces (const juce::Slider& slider)
{
    if (const auto* kind = slider.getProperties().getVarPointer (readoutProperty))
    {
        switch ((Readout) (int) *kind)
        {
            case Readout::decibels:
            case Readout::ratio:        return 1;
            case Readout::milliseconds:
            case Readout::hertz:
            case Readout::percent:      return 0;
            case Readout::onOff:        break;
        }
    }

    return -1;
}
} // namespace

juce::String formatSliderValue (const juce::Slider& slider)
{
    return formatSliderValue (slider, slider.getValue());
}

juce::String formatSliderValue (const juce::Slider& slider, double v)
{
    const auto step = slider.getInterval();
    const auto places = readoutPlaces (slider);

    if (places >= 0)
    {
        const auto number = places == 1 ? oneDecimal (v) : wholeNumber (v, step);

        switch ((Readout) (int) slider.getProperties()[readoutProperty])
        {
            case Readout::decibels:     return (v > 0.0 ? "+" : "") + number + " dB";
            case Readout::ratio:        return number + " : 1";
            case Readout::milliseconds: return number + " ms";
            case Readout::hertz:        return number + " Hz";
            case Readout::percent:      return number + " %";
            case Readout::onOff:        break;
        }
    }

    return juce::String (v, juce::jmax (slider.getNumDecimalPlacesToDisplay(), 1));
}

double readoutResolution (const juce::Slider& slider)
{
    const auto places = readoutPlaces (slider);

    if (places >= 0)
        return std::pow (10.0, -places);

    return std::pow (10.0, -juce::jmax (slider.getNumDecimalPlacesToDisplay(), 1));
}

std::optional<double> readEnteredNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return std::nullopt;

    const auto x = trimmed.getDoubleValue();

    if (! std::isfinite (x))
        return std::nullopt;

    return x;
}

void commitLabelToSlider (juce::Label& label, juce::Slider& slider)
{
    if (const auto x = readEnteredNumber (label.getText()))
        slider.setValue (juce::jlimit (slider.getMinimum(), slider.getMaximum(), *x), juce::sendNotificationSync);

    label.setText (formatSliderValue (slider), juce::dontSendNotification);
}

void bindEditableValueLabel (juce::Label& label, juce::Slider& slider, UndoGestures& undo)
{
    // What the read-out showed and the dial stood at when editing began.
    static const juce::Identifier textAtEdit ("ondrelTextAtEdit"), valueAtEdit ("ondrelValueAtEdit");

    label.onEditorShow = [&label, &slider, &undo]
    {
        undo.begin ("Edit " + slider.getName());
        label.getProperties().set (textAtEdit, label.getText());
        label.getProperties().set (valueAtEdit, slider.getValue());

        if (auto* editor = label.getCurrentTextEditor())
            editor->setJustification (juce::Justification::centred);
    };

    label.onEditorHide = [&label, &slider, &undo]
    {
        // The text as it was shown (Escape puts it back) applies the value
        // as displayed, unless someone else (the host, automation) moved the
        // parameter during the edit: then that text is stale, and the
        // read-out shows the value as it is now.
        const bool textAsShown = label.getText() == label.getProperties()[textAtEdit].toString();
        const bool movedMeanwhile = slider.getValue() != (double) label.getProperties()[valueAtEdit];
        if (textAsShown && movedMeanwhile)
            label.setText (formatSliderValue (slider), juce::dontSendNotification);
        else
            commitLabelToSlider (label, slider);
        undo.commit();
    };
}

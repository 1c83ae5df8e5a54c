// Accessible names, values and actions of the editor's controls, keyboard
// control of the dials, and the keyboard focus outline.
#include "Accessibility.h"

#include "PanelStyle.h"
#include "ValueLabels.h"

#include <optional>

namespace Accessibility
{
namespace
{
// The word a section goes by on the panel; the strip-wide gains have their
// own cards named after them.
juce::String sectionWordOf (const ParameterInfo& info)
{
    // The main section's own parameters use their own label as the section word. Every other
    // section takes the label of its section's switch entry in ParameterTable.
    if (info.section == Section::main)
        return info.label;

    return ParameterTable::switchOf (info.section).label;
}

//==============================================================================
class DialValue : public juce::AccessibilityValueInterface
{
public:
    // Exposes the dial's number to assistive technology. It is writable, and its text is the same
    // formatted read-out the panel shows.
    explicit DialValue (juce::Slider& s) : slider (s) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return slider.getValue(); }
    juce::String getCurrentValueAsString() const override { return formatSliderValue (slider); }

    // An out-of-range request is clamped to the slider's range rather than refused, then sent as
    // one gesture like a keyboard step.
    void setValue (double newValue) override
    {
        setDialAsOneGesture (slider, juce::jlimit (slider.getMinimum(), slider.getMaximum(), newValue));
    }

    // Read as a number typed into the read-out is read.
    void setValueAsString (const juce::String& text) override
    {
        // Text that does not read as a number leaves the dial unchanged.
        if (const auto x = readEnteredNumber (text))
            setValue (*x);
    }

    AccessibleValueRange getRange() const override
    {
        // The step reported with the range is the read-out resolution, so assistive increments
        // match the precision the read-out shows.
        return { { slider.getMinimum(), slider.getMaximum() }, readoutResolution (slider) };
    }

private:
    juce::Slider& slider;
};

class DialHandler : public juce::AccessibilityHandler
{
public:
    // The role is slider with no actions of its own; changes go through the DialValue interface,
    // which the handler owns.
    explicit DialHandler (juce::Slider& s)
        : juce::AccessibilityHandler (s, juce::AccessibilityRole::slider, juce::AccessibilityActions {},
                                      Interfaces { std::make_unique<DialValue> (s) }),
          slider (s)
    {
    }

    // The help text is the dial's tooltip, so the two never disagree.
    juce::String getHelp() const override { return slider.getTooltip(); }

private:
    juce::Slider& slider;
};

//==============================================================================
class LampValue : public juce::AccessibilityTextValueInterface
{
public:
    // The lamp's state is asked of the function on every read, so the text follows the switch
    // without being told; it cannot be set as text.
    explicit LampValue (std::function<bool()> on) : isOn (std::move (on)) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return isOn() ? "On" : "Off"; }
    void setValueAsString (const juce::String&) override {}

private:
    std::function<bool()> isOn;
};

class LampHandler : public juce::AccessibilityHandler
{
public:
    // The toggle function is copied into both the press and the toggle action, so either request
    // flips the lamp the same way.
    LampHandler (juce::Button& b, std::function<bool()> on, std::function<void()> toggle)
        : juce::AccessibilityHandler (b, juce::AccessibilityRole::toggleButton,
                                      juce::AccessibilityActions()
                                          .addAction (juce::AccessibilityActionType::press, toggle)
                                          .addAction (juce::AccessibilityActionType::toggle, toggle),
                                      Interfaces { std::make_unique<LampValue> (on) }),
          button (b), isOn (std::move (on))
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        // The lamp is always reported as checkable, and as checked only while isOn returns true.
        auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
        return isOn() ? state.withChecked() : state;
    }

    juce::String getHelp() const override { return button.getTooltip(); }

private:
    juce::Button& button;
    std::function<bool()> isOn;
};

//==============================================================================
class MeterValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit MeterValue (std::function<juce::String()> text) : valueText (std::move (text)) {}

    bool isReadOnly() const override { return true; }
    // An empty function reads as empty text instead of being called.
    juce::String getCurrentValueAsString() const override { return valueText ? valueText() : juce::String(); }
    void setValueAsString (const juce::String&) override {}

private:
    std::function<juce::String()> valueText;
};
} // namespace

//==============================================================================
juce::String dialTitle (const ParameterInfo& info)
{
    const auto word = sectionWordOf (info);

    // When the section word is the label itself (a main-section parameter), the title is that word
    // alone instead of the word twice.
    if (word == info.label)
        return word;

    return word + " " + info.label;
}

void describeDial (juce::Slider& dial, const ParameterInfo& info)
{
    dial.setTitle (dialTitle (info));
    // The description names the section and the whole range, with both ends formatted as the
    // read-out would show them.
    dial.setDescription (sectionWordOf (info) + " section, from " + formatSliderValue (dial, dial.getMinimum())
                         + " to " + formatSliderValue (dial, dial.getMaximum()));
}

std::unique_ptr<juce::AccessibilityHandler> createDialHandler (juce::Slider& dial)
{
    return std::make_unique<DialHandler> (dial);
}

void setDialAsOneGesture (juce::Slider& dial, double newValue)
{
    // The drag notification brackets the change, so listeners see a start, the synchronous value
    // change and an end as one gesture.
    const juce::Slider::ScopedDragNotification gesture (dial);
    dial.setValue (newValue, juce::sendNotificationSync);
}

bool handleDialKey (juce::Slider& dial, const juce::KeyPress& key)
{
    // Keys with any modifier are left unhandled (false) so that shortcuts reach other handlers.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    // Arrows move one read-out step, Page Up/Down ten steps, Home/End jump to the ends. For
    // example, value 0.5 with step 0.1 and Page Up targets 1.5, which the clamp then limits to the
    // maximum.
    const auto step = readoutResolution (dial);
    const auto value = dial.getValue();
    const auto code = key.getKeyCode();
    std::optional<double> target;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        target = value + step;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        target = value - step;
    else if (code == juce::KeyPress::pageUpKey)
        target = value + 10.0 * step;
    else if (code == juce::KeyPress::pageDownKey)
        target = value - 10.0 * step;
    else if (code == juce::KeyPress::homeKey)
        target = dial.getMinimum();
    else if (code == juce::KeyPress::endKey)
        target = dial.getMaximum();

    // Any other key is not consumed.
    if (! target)
        return false;

    // Clamped so stepping past an end stops there. The key still counts as handled at an end, so
    // it does not fall through.
    setDialAsOneGesture (dial, juce::jlimit (dial.getMinimum(), dial.getMaximum(), *target));
    return true;
}

//==============================================================================
juce::String lampTitle (bool isMainSwitch, const juce::String& sectionWord)
{
    return isMainSwitch ? juce::String ("Main power") : sectionWord + " section power";
}

juce::String lampDescription (bool isMainSwitch, const juce::String& sectionWord)
{
    if (isMainSwitch)
        return "Switches the whole strip on and off; off passes the signal through unprocessed";

    return "Switches the " + sectionWord + " section on and off; off passes the signal round it";
}

std::unique_ptr<juce::AccessibilityHandler> createLampHandler (juce::Button& button, std::function<bool()> isOn,
                                                               std::function<void()> toggle)
{
    return std::make_unique<LampHandler> (button, std::move (isOn), std::move (toggle));
}

//==============================================================================
std::unique_ptr<juce::AccessibilityHandler> createMeterHandler (juce::Component& meter,
                                                                std::function<juce::String()> valueText)
{
    // Meters read as a progress bar with a read-only text value and no actions.
    return std::make_unique<juce::AccessibilityHandler> (meter, juce::AccessibilityRole::progressBar,
                                                         juce::AccessibilityActions {},
                                                         juce::AccessibilityHandler::Interfaces {
                                                             std::make_unique<MeterValue> (std::move (valueText)) });
}

std::unique_ptr<juce::AccessibilityHandler> createPressableValueHandler (juce::Component& component,
                                                                        std::function<juce::String()> valueText,
                                                                        std::function<void()> press)
{
    // For a read-out that can also be pressed: a button role whose press action runs the given
    // function, with its value read through the same text interface as a meter.
    return std::make_unique<juce::AccessibilityHandler> (
        component, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, std::move (press)),
        juce::AccessibilityHandler::Interfaces { std::make_unique<MeterValue> (std::move (valueText)) });
}

juce::String meterLevelText (float levelInDb)
{
    // Everything at or below -60 dB reads as one floor text. Positive levels get a plus sign and
    // one decimal, e.g. 3.46 reads as "+3.5 dB", while 0 reads as "0.0 dB".
    if (levelInDb <= -60.0f)
        return "below -60 dB";

    return (levelInDb > 0.0f ? "+" : "") + juce::String (levelInDb, 1) + " dB";
}

//==============================================================================
void describeMenuBarButtons (juce::Button& undo, juce::Button& redo, juce::Button& preset, juce::Button& save,
                             juce::Button& slot, juce::Button& copySlot, juce::Button& settings)
{
    struct Entry
    {
        juce::Button& button;
        const char* title;
        const char* description;
    };

    const Entry entries[] = {
        { undo, "Undo", "Takes back the last change" },
        { redo, "Redo", "Makes the last undone change again" },
        { preset, "Preset", "Opens the preset menu: factory and user presets, rename and delete" },
        { save, "Save preset", "Saves the current settings as a user preset" },
        { slot, "A/B slot", "Shows the other of the two settings slots, A and B" },
        { copySlot, "Copy slot", "Copies the shown slot's settings to the other slot" },
        { settings, "Display size", "Opens the display size menu" },
    };

    // Focus order runs 1 to 7 in the listed order, so keyboard traversal of the menu bar follows
    // this table.
    int order = 1;

    for (const auto& e : entries)
    {
        e.button.setTitle (e.title);
        e.button.setDescription (e.description);
        e.button.setExplicitFocusOrder (order++);
    }
}

//==============================================================================
void drawFocusOutline (juce::Graphics& g, juce::Rectangle<float> area, bool round)
{
    const auto size = juce::jmin (area.getWidth(), area.getHeight());
    // The thickness is 3 % of the shorter side, but at least 1.5: a 100 px area gets 3.0, a 40 px
    // area gets 1.5 rather than 1.2.
    const auto thickness = juce::jmax (1.5f, 0.03f * size);
    // Inset by half the thickness so the whole stroke stays inside the given area.
    const auto r = area.reduced (0.5f * thickness);

    g.setColour (withAlphaByte (kAccent, 0xc8));

    // Round controls get an ellipse. Others get a rounded rectangle whose corner radius is 20 % of
    // the shorter side, capped at 6: 20 px gives 4, 100 px gives 6.
    if (round)
        g.drawEllipse (r, thickness);
    else
        g.drawRoundedRectangle (r, juce::jmin (0.2f * size, 6.0f), thickness);
}
} // namespace Accessibility

/*
 * Helpers that turn command-line text into changes on the processor: numbers are parsed strictly,
 * each value is checked against its parameter's range before it is set, and a preset name is
 * looked up among factory presets first, then user presets. Every error goes through fail, which
 * throws Failure with the message, so a caller catches one type and can print what went wrong.
 */
#include "ToolSettings.h"

#include "parameters/ParameterIDs.h"
#include "PluginProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tool
{
void fail (const juce::String& message)
{
    throw Failure { message };
}

double parseNumber (const juce::String& text, const juce::String& what)
{
    const auto s = text.trim();
    char* end = nullptr;
    const double v = std::strtod (s.toRawUTF8(), &end);
    // strtod stops at the first character it cannot read, so requiring end to sit on the
    // terminator rejects trailing text such as "3dB"; isfinite rejects "inf" and "nan"; the empty
    // check is needed because strtod on "" returns 0.
    if (s.isEmpty() || end == nullptr || *end != '\0' || ! std::isfinite (v))
        fail (what + " is not a number: '" + text + "'");
    return v;
}

juce::String formatNumber (float v)
{
    auto s = juce::String (v, 2);
    // Drops trailing zeros and then the point, e.g. "2.50" becomes "2.5" and "3.00" becomes "3";
    // the containsChar guard keeps "100" whole.
    while (s.containsChar ('.') && (s.endsWithChar ('0') || s.endsWithChar ('.')))
        s = s.dropLastCharacters (1);
    return s;
}

juce::String describeParameter (juce::RangedAudioParameter& p)
{
    const auto& r = p.getNormalisableRange();
    const bool isSwitch = dynamic_cast<juce::AudioParameterBool*> (&p) != nullptr;
    return isSwitch ? juce::String ("0 or 1 (switch, 1 = bypassed)")
                    : formatNumber (r.start) + " .. " + formatNumber (r.end);
}

juce::String validIDs()
{
    juce::StringArray ids;
    for (auto* id : ParamIDs::all)
        ids.add (id);
    return ids.joinIntoString (", ");
}

void applySet (OndrelAudioProcessor& proc, const juce::String& assignment)
{
    // The ID is the text before the first '=', so "a=b=c" gives ID "a" and value text "b=c", which
    // parseNumber then rejects.
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    if (! assignment.containsChar ('=') || id.isEmpty())
        fail ("--set expects ID=VALUE, got '" + assignment + "'");

    auto* p = proc.apvts.getParameter (id);
    if (p == nullptr)
        fail ("unknown parameter '" + id + "'; valid IDs: " + validIDs());

    const auto value = (float) parseNumber (assignment.fromFirstOccurrenceOf ("=", false, false), id);
    const auto& r = p->getNormalisableRange();
    // The check is in real units, before conversion to 0..1, so an out-of-range value is reported
    // rather than passed on.
    if (value < r.start || value > r.end)
        fail ("value " + formatNumber (value) + " for " + id + " is outside its range " + describeParameter (*p));

    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

void applyPreset (OndrelAudioProcessor& proc, const juce::String& name, bool quiet)
{
    // A factory preset wins over a user preset with the same name.
    if (proc.getFactoryPresetNames().contains (name))
    {
        proc.applyFactoryPreset (name);
        if (! quiet)
            std::fprintf (stderr, "preset: factory preset '%s'\n", name.toRawUTF8());
        return;
    }

    if (proc.getUserPresetNames().contains (name))
    {
        if (! proc.loadUserPreset (name))
            fail ("user preset '" + name + "' could not be read: " + proc.presetManager.getPresetFile (name).getFullPathName());
        if (! quiet)
            std::fprintf (stderr, "preset: user preset '%s' (%s)\n", name.toRawUTF8(),
                          proc.presetManager.getPresetFile (name).getFullPathName().toRawUTF8());
        return;
    }

    auto valid = proc.getFactoryPresetNames();
    valid.addArray (proc.getUserPresetNames());
    fail ("unknown preset '" + name + "'; valid presets: " + valid.joinIntoString (", "));
}

} // namespace tool

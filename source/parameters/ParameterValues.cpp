#include "ParameterValues.h"

#include "ParameterTable.h"

ParameterValues::ParameterValues (juce::AudioProcessorValueTreeState& apvts)
{
    // The layout is built from the same table, so every lookup succeeds; a
    // missing one is a programming error caught here at once.
    for (size_t i = 0; i < raw.size(); ++i)
    {
        raw[i] = apvts.getRawParameterValue (ParameterTable::all[i].id);
        jassert (raw[i] != nullptr);
    }
}

#include "Normalisation.h"

#include "Loudness.h"
#include "../common/ToolSettings.h"

LoudnessTarget LoudnessTarget::parse (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    if (t == "podcast")
        return { -19.0, -16.0 };
    if (t == "broadcast")
        return { -23.0, -23.0 };

    const double lufs = tool::parseNumber (text, "the loudness target (podcast, broadcast or LUFS)");
    if (lufs < -60.0 || lufs > 0.0)
        tool::fail ("the loudness target must be between -60 and 0 LUFS, got " + text);
    return { lufs, lufs };
}

NormalisationGain normalisationGain (const Loudness& measured, double targetLUFS, double ceilingDBTP)
{
    const double wanted = targetLUFS - measured.integrated;
    const double room = ceilingDBTP - measured.truePeak;
    return room < wanted ? NormalisationGain { room, true } : NormalisationGain { wanted, false };
}

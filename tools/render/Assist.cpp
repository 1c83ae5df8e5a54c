/*
 * Reads an input into one mono signal for voice analysis, then turns the analysis result into
 * processor settings, console lines and the report's JSON object. It also checks a preset name
 * before rendering and writes the preset afterwards. apply sets the analysed choices first and
 * replays the --set assignments after them, so command-line values override the analysis. Every
 * failure here ends the tool through tool::fail instead of returning an error.
 */
#include "Assist.h"

#include "PluginProcessor.h"
#include "assist/ProcessorAssistant.h"
#include "../common/ToolSettings.h"

namespace assist
{
std::vector<float> readMono (juce::AudioFormatReader& reader)
{
    const auto length = reader.lengthInSamples;
    // An empty or unknown length returns an empty vector without calling the reader.
    if (length <= 0)
        return {};

    std::vector<float> mono ((size_t) length);
    const int numChannels = (int) reader.numChannels;
    // Reads 65536 frames at a time, so only the mono vector grows with the file. For example,
    // 100000 frames are read as 65536 at position 0, then 34464 at position 65536.
    juce::AudioBuffer<float> chunk (numChannels, 65536);
    for (juce::int64 pos = 0; pos < length; pos += chunk.getNumSamples())
    {
        // Shortens the last chunk to what is left of the file.
        const int n = (int) juce::jmin ((juce::int64) chunk.getNumSamples(), length - pos);
        // A failed read stops the tool rather than analysing partly filled audio.
        if (! reader.read (&chunk, 0, n, pos, true, true))
            tool::fail ("cannot read the input's samples");
        // Writes the n mixed samples at the same offset they came from, so the mono vector lines
        // up frame for frame with the file.
        VoiceAnalysis::mixToMono (chunk.getArrayOfReadPointers(), numChannels, n, mono.data() + pos);
    }
    return mono;
}

void apply (OndrelAudioProcessor& proc, const VoiceAnalysis::Result& result, const juce::StringArray& sets)
{
    // Order matters: the --set loop below runs afterwards and overwrites any parameter that both
    // set.
    for (auto& c : result.choices)
        proc.setParamValue (c.parameterID, c.value);
    for (auto& assignment : sets)
        tool::applySet (proc, assignment);
}

juce::String describe (const juce::String& fileName, const VoiceAnalysis::Result& result)
{
    juce::StringArray lines;
    for (auto& c : result.choices)
        lines.add ("assist " + fileName + ": " + juce::String (c.parameterID) + " " + tool::formatNumber (c.value) + " - "
                   + c.reason);
    return lines.joinIntoString ("\n");
}

juce::var toJson (const VoiceAnalysis::Result& result)
{
    const auto& m = result.measured;
    // The raw objects become owned by the reference-counted juce::var once they are stored in a
    // property or returned.
    auto* measured = new juce::DynamicObject();
    measured->setProperty ("voiceSeconds", m.voiceSeconds);
    measured->setProperty ("voicedSeconds", m.voicedSeconds);
    measured->setProperty ("lowestFundamentalHz", m.lowestFundamentalHz);
    measured->setProperty ("medianFundamentalHz", m.medianFundamentalHz);
    // With no sibilance frequency, both sibilance fields are written as JSON null, since the
    // excess is only meaningful alongside a frequency.
    measured->setProperty ("sibilanceHz", m.sibilanceHz ? juce::var (*m.sibilanceHz) : juce::var());
    measured->setProperty ("sibilanceExcessDB", m.sibilanceHz ? juce::var (m.sibilanceExcessDB) : juce::var());
    measured->setProperty ("sibilantSeconds", m.sibilantSeconds);
    // The report keys say "voicedLevel" while the fields are named speechLevel, so renaming either
    // side changes the report format.
    measured->setProperty ("voicedLevelMedianDBFS", m.speechLevelMedianDBFS);
    measured->setProperty ("voicedLevel10thPercentileDBFS", m.speechLevelLowDBFS);
    measured->setProperty ("voicedLevel90thPercentileDBFS", m.speechLevelHighDBFS);
    measured->setProperty ("loudHalfReductionDB", m.loudHalfReductionDB);
    auto optional = [] (const std::optional<double>& v) { return v ? juce::var (*v) : juce::var(); };
    measured->setProperty ("lowDepartureDB", optional (m.lowDepartureDB));
    measured->setProperty ("midDepartureDB", optional (m.midDepartureDB));
    measured->setProperty ("highDepartureDB", optional (m.highDepartureDB));
    measured->setProperty ("airDepartureDB", optional (m.airDepartureDB));

    auto* reasons = new juce::DynamicObject();
    auto* o = new juce::DynamicObject();
    // Each parameter ID becomes a key in both the top-level object and "reasons". A repeated ID
    // keeps its last value.
    for (auto& c : result.choices)
    {
        o->setProperty (c.parameterID, c.value);
        reasons->setProperty (c.parameterID, c.reason);
    }
    o->setProperty ("measured", measured);
    o->setProperty ("reasons", reasons);
    return o;
}

void checkPresetName (OndrelAudioProcessor& proc, const juce::String& name, bool overwrite)
{
    if (const auto problem = PresetManager::nameProblem (name); problem.isNotEmpty())
        tool::fail ("--save-preset: " + problem);

    // As the editor's save dialog: a name that equals an existing one
    // ignoring case, or whose file exists, is that preset.
    const auto file = proc.presetManager.getPresetFile (name);
    // The existing-name check is case-insensitive on the trimmed name, as the comment above
    // requires.
    const bool exists = proc.getUserPresetNames().contains (name.trim(), true) || file.exists();
    if (exists && ! overwrite)
        tool::fail ("a user preset named '" + name.trim() + "' already exists (" + file.getFullPathName()
                    + "); give --overwrite to replace it");
    // Fails if the preset's path names a folder, even when overwriting was asked for.
    if (file.isDirectory())
        tool::fail ("cannot save the preset: " + file.getFullPathName() + " is a folder");
}

void savePreset (OndrelAudioProcessor& proc, const juce::String& name)
{
    if (! proc.saveUserPreset (name.trim()))
        tool::fail ("cannot write the preset file " + proc.presetManager.getPresetFile (name).getFullPathName());
}
} // namespace assist

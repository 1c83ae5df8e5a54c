/*
 * Builds the JSON report from a settings object and one record per file, serialised by a local
 * writer that rounds numbers. The settings come from the command line and from a processor already
 * configured as every file was; each record comes from a FileResult. Failed files get only paths,
 * error and time, and absent optional values become null. writeReport replaces the file whole and
 * ends the tool when it cannot.
 */
#include "Report.h"

#include "parameters/ParameterIDs.h"
#include "PluginProcessor.h"
#include "Assist.h"
#include "../common/ToolSettings.h"

namespace
{
// JSON with numbers in thousandths, finer than any meter reads (the
// framework's writer prints seventeen digits); silence (-inf) is null.
juce::String toJson (const juce::var& v, int indent = 0)
{
    // Indentation grows by two spaces per nesting level.
    const auto pad = juce::String::repeatedString (" ", indent + 2);
    // Properties are written in the order they were set, so the report's fields follow the
    // setProperty calls below.
    if (auto* o = v.getDynamicObject())
    {
        juce::StringArray items;
        for (auto& p : o->getProperties())
            items.add (pad + juce::JSON::toString (p.name.toString()) + ": " + toJson (p.value, indent + 2));
        return "{\n" + items.joinIntoString (",\n") + "\n" + juce::String::repeatedString (" ", indent) + "}";
    }
    if (auto* a = v.getArray())
    {
        juce::StringArray items;
        for (auto& item : *a)
            items.add (pad + toJson (item, indent + 2));
        return "[\n" + items.joinIntoString (",\n") + "\n" + juce::String::repeatedString (" ", indent) + "]";
    }
    if (v.isDouble())
    {
        if (! std::isfinite ((double) v))
            return "null";
        // Three decimals with trailing zeros and a bare point removed: -23.0 becomes "-23.000",
        // then "-23"; 12.25 becomes "12.25".
        auto text = juce::String ((double) v, 3);
        while (text.endsWithChar ('0'))
            text = text.dropLastCharacters (1);
        return text.endsWithChar ('.') ? text.dropLastCharacters (1) : text;
    }
    // Strings are escaped and quoted; integers and booleans are written as the framework's JSON
    // writer prints them, on one line.
    return juce::JSON::toString (v, true);
}

juce::var orNull (const juce::String& s)
{
    // An empty string becomes a void var, written as null.
    return s.isEmpty() ? juce::var() : juce::var (s);
}

juce::var loudness (const std::optional<Loudness>& l)
{
    if (! l)
        return {};
    // The returned var holds a reference to the new object, which keeps it alive for as long as
    // that var or its copies exist.
    auto* o = new juce::DynamicObject();
    o->setProperty ("integratedLUFS", l->integrated);
    o->setProperty ("rangeLU", l->range);
    o->setProperty ("samplePeakDBFS", l->samplePeak);
    o->setProperty ("truePeakDBTP", l->truePeak);
    return o;
}

juce::var record (const FileResult& r)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("input", r.input.getFullPathName());
    o->setProperty ("output", r.output.getFullPathName());
    o->setProperty ("error", orNull (r.error));
    o->setProperty ("seconds", r.secondsTaken);
    // Measurement fields exist only for files that rendered; a failed file's partial values are
    // left out.
    if (r.ok())
    {
        o->setProperty ("channels", r.channels);
        o->setProperty ("sampleRate", r.sampleRate);
        o->setProperty ("inputLoudness", loudness (r.inputLoudness));
        o->setProperty ("outputLoudness", loudness (r.outputLoudness));
        o->setProperty ("targetLUFS", r.targetLUFS ? juce::var (*r.targetLUFS) : juce::var());
        o->setProperty ("gainDB", r.gain.gainDB);
        o->setProperty ("limitedByCeiling", r.gain.limitedByCeiling);

        auto orNullNumber = [] (const std::optional<double>& v) { return v ? juce::var (*v) : juce::var(); };
        o->setProperty ("compressorMedianReductionDB", orNullNumber (r.compressorMedianReductionDB));
        o->setProperty ("compressorLargestReductionDB", orNullNumber (r.compressorLargestReductionDB));
        o->setProperty ("deEsserActiveShare", orNullNumber (r.deEsserActiveShare));
        auto limiter = [] (const std::optional<LimiterActivity>& a)
        {
            if (! a)
                return juce::var();
            auto* l = new juce::DynamicObject();
            l->setProperty ("largestReductionDB", a->largestReductionDB);
            l->setProperty ("limitingShare", a->limitingShare);
            return juce::var (l);
        };
        o->setProperty ("normalisationLimiter", limiter (r.normalisationLimiter));
        o->setProperty ("pluginLimiter", limiter (r.pluginLimiter));
        if (r.assist)
            o->setProperty ("assist", assist::toJson (*r.assist));
    }
    return o;
}

juce::var settings (const CommandLine& c, OndrelAudioProcessor& proc, const juce::String& presetName)
{
    const auto& s = c.settings;
    auto* parameters = new juce::DynamicObject();
    // The raw value of each listed parameter, read from the processor after configuration.
    for (auto* id : ParamIDs::all)
        parameters->setProperty (id, proc.apvts.getRawParameterValue (id)->load());

    auto* o = new juce::DynamicObject();
    o->setProperty ("preset", orNull (presetName));
    o->setProperty ("parameters", parameters);
    o->setProperty ("hqSaturation", proc.isHqSaturationOn());
    o->setProperty ("blockSize", s.blockSize);
    o->setProperty ("tailSeconds", s.tailSeconds);
    o->setProperty ("bits", s.bits ? juce::var (*s.bits) : juce::var());
    // ".flac" is written as "flac"; no format gives null.
    o->setProperty ("format", orNull (c.format.trimCharactersAtStart (".")));
    // Normalisation settings appear only when a target was given.
    if (s.target)
    {
        o->setProperty ("targetMonoLUFS", s.target->mono);
        o->setProperty ("targetStereoLUFS", s.target->stereo);
        o->setProperty ("truePeakCeilingDBTP", s.ceilingDBTP);
        o->setProperty ("limiter", s.limitToTarget);
    }
    return o;
}
} // namespace

void writeReport (const juce::File& file, const CommandLine& c, OndrelAudioProcessor& configured,
                  const juce::String& presetName, const std::vector<FileResult>& results)
{
    juce::Array<juce::var> files;
    for (auto& r : results)
        files.add (record (r));

    auto* root = new juce::DynamicObject();
    root->setProperty ("settings", settings (c, configured, presetName));
    root->setProperty ("files", files);

    // A trailing newline ends the file; a write failure ends the tool with an error.
    if (! file.replaceWithText (toJson (juce::var (root)) + "\n"))
        tool::fail ("cannot write the report " + file.getFullPathName());
}

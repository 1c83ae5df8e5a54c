/*
 * Parses the renderer's arguments into CommandLine. Numeric option texts are kept during the scan
 * and checked only after the whole list is read, so checks that involve two options give the same
 * answer in any order. Each option value may follow as "--opt=value" or as the next argument.
 * Every problem goes through tool::fail with a one-line message. The last lines derive the
 * measurement flags from the outputs that were asked for.
 */
#include "CommandLine.h"

#include "../common/ToolSettings.h"

#include <cmath>
#include <thread>

using namespace tool;

const char* const CommandLine::usage =
    "usage: ondrel-render [options] INPUT OUTPUT\n"
    "       ondrel-render [options] INPUT... --out-dir DIR\n"
    "\n"
    "Runs Ondrel over INPUT (WAV, AIFF, FLAC, Ogg; mono or stereo) and writes OUTPUT\n"
    "with the same channel count and sample rate. The format follows OUTPUT's extension.\n"
    "With --out-dir, renders every INPUT into DIR under its own name, on several cores.\n"
    "\n"
    "options:\n"
    "  --set ID=VALUE        set a parameter in real units (repeatable), e.g. --set hpfFreq=120\n"
    "  --preset NAME         apply a factory preset, or else a user preset, before any --set\n"
    "  --preset-file FILE    apply a preset file with the rules of a user preset\n"
    "  --assist              listen to each input's voice and set the high-pass, tone bands,\n"
    "                        compressor and de-esser from it (after the presets, before --set)\n"
    "  --save-preset NAME    store the final settings as a user preset (one INPUT)\n"
    "  --overwrite           with --save-preset: replace a user preset of that name\n"
    "  --load-state FILE     apply a host state chunk first (as the host would)\n"
    "  --hq                  turn \"HQ saturation\" on: the saturation oversampled, free of aliasing\n"
    "  --save-state FILE     write the host state chunk of the final settings\n"
    "  --block-size N        host block size in samples (default 512)\n"
    "  --bits 16|24|32       output sample format; 32 is float (default: as the input, else 24)\n"
    "  --tail SECONDS        silence appended to let the reverb ring out (default: the plug-in's tail)\n"
    "  --loudness            print integrated loudness, loudness range, sample and true peak\n"
    "                        of the input and of the output (EBU R128)\n"
    "  --normalize TARGET    one static gain after the chain brings the output to TARGET:\n"
    "                        LUFS, podcast (-16 stereo, -19 mono) or broadcast (-23);\n"
    "                        where that gain would push the true peak over the ceiling, a\n"
    "                        true-peak limiter holds the peaks and the gain is corrected\n"
    "                        after it; --target TARGET says the same\n"
    "  --true-peak DBTP      the ceiling --normalize never pushes the true peak above (default -1)\n"
    "  --no-limiter          with --normalize: no limiter; the gain stops at the ceiling (with a\n"
    "                        warning when that leaves the output short of the target)\n"
    "  --out-dir DIR         render each INPUT to DIR under its own name\n"
    "  --format FORMAT       with --out-dir: wav, flac, aiff or ogg (default: as each input)\n"
    "  --jobs N              with --out-dir: files rendered at once (default: the cores)\n"
    "  --report FILE.json    write the settings and one record per file, with the compressor's\n"
    "                        median and largest reduction, the share of blocks where the\n"
    "                        de-esser takes off more than 1 dB (over blocks above -50 dBFS) and\n"
    "                        what a limiter took off (largest reduction, share of time)\n"
    "  --meters              print the final meter values: four levels, the compressor's\n"
    "                        and the de-esser's reduction in dB and the output's momentary,\n"
    "                        short-term and integrated loudness in LUFS (one file only)\n"
    "  --meters-csv FILE     write the meter values of every block as CSV (one file only)\n"
    "  --quiet               no progress and no summary\n"
    "  --list-parameters     list the parameter IDs with ranges and defaults\n"
    "  --list-presets        list the factory and user presets\n"
    "  --help                this text\n"
    "  --version             print the version and exit\n";

juce::File fileArg (const juce::String& path)
{
    // Surrounding quotes are stripped and a relative path is resolved against the working folder.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path.unquoted());
}

namespace
{
int wholeNumber (const juce::String& text, const juce::String& what, int min, int max)
{
    const double v = parseNumber (text, what);
    // The range is inclusive and fractions are refused: "4" passes, "2.5" fails.
    if (v != std::floor (v) || v < min || v > max)
        fail (what + " must be a whole number between " + juce::String (min) + " and " + juce::String (max));
    return (int) v;
}

juce::String formatExtension (const juce::String& name)
{
    // Trimmed and case-insensitive, with the extension taken from the list in lower case: " FLAC"
    // gives ".flac".
    for (auto* known : { "wav", "flac", "aiff", "ogg" })
        if (name.trim().equalsIgnoreCase (known))
            return juce::String (".") + known;
    fail ("--format must be wav, flac, aiff or ogg, got '" + name + "'");
}
} // namespace

CommandLine CommandLine::parse (const juce::ArgumentList& args)
{
    CommandLine c;
    auto& s = c.settings;
    // These hold raw texts until the scan ends, when they are checked together with the other
    // options.
    std::optional<juce::String> blockText, bitsText, tailText, ceilingText, jobsText;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i].text;
        // Yields the text after the first '=' of a "--" argument, so "--set=hpfFreq=120" gives
        // "hpfFreq=120". Otherwise it consumes the following argument, advancing i so that
        // argument is not parsed again.
        auto next = [&]() -> juce::String
        {
            if (a.containsChar ('=') && a.startsWith ("--"))
                return a.fromFirstOccurrenceOf ("=", false, false);
            if (i + 1 >= args.size())
                fail ("option " + a + " needs a value");
            return args[++i].text;
        };
        // Valued options are matched on the part before '='. Flags compare the whole argument, so
        // "--quiet=1" falls through to the unknown-option error.
        const auto name = a.upToFirstOccurrenceOf ("=", false, false);

        if (a == "--help" || a == "-h") c.help = true;
        else if (a == "--quiet" || a == "-q") c.quiet = true;
        else if (a == "--meters") c.printMeters = true;
        else if (a == "--loudness") c.printLoudness = true;
        else if (a == "--list-parameters") c.listParameters = true;
        else if (a == "--list-presets") c.listPresets = true;
        else if (a == "--hq") s.hq = true;
        else if (a == "--assist") s.assist = true;
        else if (a == "--overwrite") c.overwrite = true;
        else if (a == "--no-limiter") s.limitToTarget = false;
        else if (name == "--save-preset") c.savePreset = next();
        else if (name == "--set") s.sets.add (next());
        else if (name == "--preset") s.presetName = next();
        else if (name == "--preset-file") s.presetFile = fileArg (next());
        else if (name == "--load-state") c.loadState = fileArg (next());
        else if (name == "--save-state") c.saveState = fileArg (next());
        else if (name == "--meters-csv") s.metersCsv = fileArg (next());
        else if (name == "--bits") bitsText = next();
        else if (name == "--block-size") blockText = next();
        else if (name == "--tail") tailText = next();
        else if (name == "--normalize" || name == "--target") s.target = LoudnessTarget::parse (next());
        else if (name == "--true-peak") ceilingText = next();
        else if (name == "--out-dir") c.outDir = fileArg (next());
        else if (name == "--format") c.format = formatExtension (next());
        else if (name == "--jobs") jobsText = next();
        else if (name == "--report") c.report = fileArg (next());
        else if (a.startsWith ("-") && a.length() > 1) fail ("unknown option " + a + " (see --help)");
        else c.positional.add (a);
    }

    if (blockText)
        s.blockSize = wholeNumber (*blockText, "--block-size", 1, 1 << 20);
    if (bitsText)
    {
        s.bits = (int) parseNumber (*bitsText, "--bits");
        // Only the three listed sample formats are accepted.
        if (*s.bits != 16 && *s.bits != 24 && *s.bits != 32)
            fail ("--bits must be 16, 24 or 32");
    }
    if (tailText)
    {
        c.tailSeconds = parseNumber (*tailText, "--tail");
        if (*c.tailSeconds < 0.0 || *c.tailSeconds > 3600.0)
            fail ("--tail must be between 0 and 3600 seconds");
    }
    // --no-limiter only has meaning with a loudness target, whichever order the two are given in.
    if (! s.limitToTarget && ! s.target)
        fail ("--no-limiter goes with --normalize");
    if (ceilingText)
    {
        if (! s.target)
            fail ("--true-peak is the ceiling of --normalize; give a target too");
        s.ceilingDBTP = parseNumber (*ceilingText, "--true-peak");
        // The ceiling must lie between -60 and 0 dBTP inclusive.
        if (s.ceilingDBTP < -60.0 || s.ceilingDBTP > 0.0)
            fail ("--true-peak must be between -60 and 0 dBTP");
    }

    // hardware_concurrency may return 0, hence the floor of one job.
    c.jobs = jobsText ? wholeNumber (*jobsText, "--jobs", 1, 256) : (int) juce::jmax (1u, std::thread::hardware_concurrency());
    // Only an explicit --jobs counts here, so the default job count never trips this check.
    if (! c.outDir && (c.format.isNotEmpty() || jobsText))
        fail ("--format and --jobs go with --out-dir");
    if (c.outDir && (c.printMeters || s.metersCsv))
        fail ("--meters and --meters-csv take a single INPUT OUTPUT");

    if (c.overwrite && ! c.savePreset)
        fail ("--overwrite goes with --save-preset");
    // With --out-dir the single positional is the input, and without it the input and output make
    // two. "in.wav out.wav --save-preset X" passes, while two inputs with --out-dir fail.
    if (c.savePreset && c.positional.size() != (c.outDir ? 1 : 2))
        fail ("--save-preset takes a single INPUT: the preset holds the settings of one file");

    // Loudness is measured for printing or the report, and the compressor and de-esser reductions
    // only for the report.
    s.measure = c.printLoudness || c.report.has_value();
    s.measureReductions = c.report.has_value();
    return c;
}

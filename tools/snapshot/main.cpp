// ondrel-snapshot: paints the real editor (menu bar and panel) into a PNG
// without a screen or a host, at a chosen display size or pixel size, with a
// chosen preset, parameter settings and meter levels, or with the meters as
// an audio file leaves them at a chosen moment.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "editor/WindowSizing.h"
#include "../common/ToolSettings.h"
#include "Feed.h"
#include "../common/VersionOption.h"

#include <cstdio>
#include <optional>

namespace
{
using namespace tool;

// Printed as it stands for --help or -h.
const char* const usageText =
    "usage: ondrel-snapshot [options] OUTPUT.png\n"
    "\n"
    "Paints the Ondrel editor into OUTPUT.png, as a host would show it.\n"
    "\n"
    "options:\n"
    "  --scale 50|75|100|125|150  display size on the display (default 100)\n"
    "  --display WxH              usable display area (default 1920x1055)\n"
    "  --size WxH                 editor size in pixels (instead of the display size)\n"
    "  --preset NAME              apply a factory preset, or else a user preset\n"
    "  --set ID=VALUE             set a parameter in real units (repeatable)\n"
    "  --hq                       turn \"HQ saturation\" on (ticked in the settings menu)\n"
    "  --meters IL,IR,OL,OR       meter levels (linear, 1 = full scale) of the\n"
    "                             input and output meters, left and right\n"
    "  --feed FILE                run the processor over an audio file (mono or\n"
    "                             stereo) first, so that every meter shows what\n"
    "                             it does\n"
    "  --at SECONDS               with --feed: stop there (default: the file's end)\n"
    "  --help                     this text\n"
    "  --version                  print the version and exit\n";

// Splits at the first 'x'. Both sides must be whole numbers from 1 to 16384, so "1920x1055" gives
// (1920, 1055). The split ignores case, but the containsChar check only passes a lowercase 'x'.
juce::Point<int> parseSize (const juce::String& text, const juce::String& what)
{
    const auto w = text.upToFirstOccurrenceOf ("x", false, true);
    const auto h = text.fromFirstOccurrenceOf ("x", false, true);
    const auto pw = parseNumber (w, what), ph = parseNumber (h, what);

    if (! text.containsChar ('x') || pw < 1.0 || ph < 1.0 || pw > 16384.0 || ph > 16384.0
        || pw != std::floor (pw) || ph != std::floor (ph))
        fail (what + " expects WxH in whole pixels, got '" + text + "'");

    return { (int) pw, (int) ph };
}

// Returns the position of the matched value as the preset, so "125" gives preset 3. This takes the
// enumerators to follow 50 to 150 in that order.
MenuBar::GuiScalePreset parseScale (const juce::String& text)
{
    const int values[] = { 50, 75, 100, 125, 150 };

    for (int i = 0; i < 5; ++i)
        if (text.trim() == juce::String (values[i]))
            return (MenuBar::GuiScalePreset) i;

    fail ("--scale expects 50, 75, 100, 125 or 150, got '" + text + "'");
}

// The desktop hands out its display list read-only; on a machine without a
// screen it is empty, and the editor sizes itself from it.
void useDisplay (juce::Point<int> usable)
{
    // Replaces every display the desktop knows with one main display, whose user and total area
    // both span the given size at scale 1 and 96 dpi. Editor sizing then works from exactly that
    // area.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    juce::Displays::Display d;
    d.isMain = true;
    d.userArea = d.totalArea = { 0, 0, usable.x, usable.y };
    d.scale = 1.0;
    d.dpi = 96.0;
    displays.displays.clearQuick();
    displays.displays.add (d);
}

// Options may come in any order, as "--name value" or "--name=value". Every value is only
// collected in this loop and checked after it.
int run (const juce::StringArray& args)
{
    juce::StringArray sets;
    std::optional<juce::String> output, presetName, sizeText, metersText, feedText, atText;
    juce::String scaleText ("100"), displayText ("1920x1055");
    bool hq = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Takes the text after '=' in the same argument. Otherwise it consumes the next argument
        // by advancing i, so that the loop does not read it again.
        auto next = [&]() -> juce::String
        {
            if (a.startsWith ("--") && a.containsChar ('='))
                return a.fromFirstOccurrenceOf ("=", false, false);
            if (i + 1 >= args.size())
                fail ("option " + a + " needs a value");
            return args[++i];
        };
        // Only the part before '=' is matched. "--hq" is compared whole, so "--hq=1" falls through
        // to the unknown-option error.
        const auto name = a.upToFirstOccurrenceOf ("=", false, false);

        if (name == "--help" || name == "-h") { std::printf ("%s", usageText); return 0; }
        else if (name == "--scale") scaleText = next();
        else if (name == "--display") displayText = next();
        else if (name == "--size") sizeText = next();
        else if (name == "--preset") presetName = next();
        else if (name == "--set") sets.add (next());
        else if (name == "--meters") metersText = next();
        else if (name == "--feed") feedText = next();
        else if (name == "--at") atText = next();
        else if (a == "--hq") hq = true;
        else if (a.startsWith ("--")) fail ("unknown option " + a + " (see --help)");
        else if (output.has_value()) fail ("only one OUTPUT, got '" + *output + "' and '" + a + "'");
        else output = a;
    }

    if (! output.has_value())
        fail ("no OUTPUT given (see --help)");

    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (*output);
    if (! outFile.hasFileExtension ("png"))
        fail ("OUTPUT must be a .png file, got '" + *output + "'");

    // The defaults go through the same parsing as given values, and --display is checked even when
    // --size makes it unused.
    const auto scale = parseScale (scaleText);
    const auto display = parseSize (displayText, "--display");
    std::optional<juce::Point<int>> size;
    if (sizeText.has_value())
        size = parseSize (*sizeText, "--size");

    // Without --meters or --feed, all four levels stay 0, so the meters show silence.
    float meters[4] = {};
    if (metersText.has_value())
    {
        juce::StringArray parts;
        parts.addTokens (*metersText, ",", {});
        if (parts.size() != 4)
            fail ("--meters expects four levels IL,IR,OL,OR, got '" + *metersText + "'");
        for (int i = 0; i < 4; ++i)
        {
            const auto v = parseNumber (parts[i], "meter level");
            // Levels are linear, so anything up to 16 (about 24 dB over full scale) is accepted.
            if (v < 0.0 || v > 16.0)
                fail ("meter level " + parts[i] + " is outside 0 .. 16");
            meters[i] = (float) v;
        }
    }

    if (atText.has_value() && ! feedText.has_value())
        fail ("--at goes with --feed");
    if (feedText.has_value() && metersText.has_value())
        fail ("--meters and --feed both set the meters; give one");
    std::optional<double> feedAt;
    if (atText.has_value())
        feedAt = parseNumber (*atText, "--at");

    // Must come before the editor is built, because the editor sizes itself from the display list.
    useDisplay (display);

    OndrelAudioProcessor proc;
    // The preset goes first and each --set after it, so a --set overrides the preset's value for
    // that parameter.
    if (presetName.has_value())
        applyPreset (proc, *presetName, true);
    if (hq)
        proc.setHqSaturation (true);
    for (const auto& s : sets)
        applySet (proc, s);

    if (feedText.has_value())
    {
        // The audio runs after all settings are applied, so the meters show the configured
        // processor.
        feedProcessor (proc, juce::File::getCurrentWorkingDirectory().getChildFile (*feedText), feedAt);
    }
    else
    {
        // What the processor would have published while playing.
        proc.inputLevelLeft = meters[0];
        proc.inputLevelRight = meters[1];
        proc.outputLevelLeft = meters[2];
        proc.outputLevelRight = meters[3];
    }

    OndrelAudioProcessorEditor editor (proc);

    // An explicit pixel size takes the place of the size worked out from the display and --scale.
    if (size.has_value())
    {
        editor.setSize (size->x, size->y);
    }
    else
    {
        const auto s = WindowSizing::defaultSize (display.x, display.y, scale, AppInfo {});
        editor.setSize (s.width, s.height);
    }

    // One tick of the panel brings lamps, read-outs and meters up to date.
    editor.getPanel().timerCallback();

    // Rendered at scale 1, so the image has exactly the editor's pixel size, with child components
    // included.
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    // Written beside the target first, so a failed write leaves no half file.
    const juce::TemporaryFile temp (outFile);
    {
        juce::FileOutputStream stream (temp.getFile());
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            fail ("cannot write " + outFile.getFullPathName());
    }
    // The target is replaced only after the whole image has been written.
    if (! temp.overwriteTargetFileWithTemporary())
        fail ("cannot write " + outFile.getFullPathName());

    // Reports the full path and the image size, for instance "…/out.png: 800 x 600".
    std::printf ("%s: %d x %d\n", outFile.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Handled before the framework starts, so --version needs no GUI set-up.
    if (tool::printVersionIfAsked (argc, argv, "ondrel-snapshot"))
        return 0;

    // Kept alive for the whole run, because painting components needs the framework's GUI side
    // initialised.
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::StringArray args;
    // argv[0] is skipped, and every argument is decoded as UTF-8.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return run (args);
    }
    catch (const Failure& f)
    {
        // Every failure ends here with one line on stderr and exit status 1.
        std::fprintf (stderr, "ondrel-snapshot: %s\n", f.message.toRawUTF8());
        return 1;
    }
}

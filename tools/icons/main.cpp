// ondrel-icons: writes the application icon, the maker's logo as the panel
// draws it, into a freedesktop icon-theme tree: OUTDIR/NxN/apps/NAME.png for
// each size and OUTDIR/scalable/apps/NAME.svg. Run at build time; not installed.
#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/BrandLogoSimple.h"

#include <cstdio>

namespace
{
// Draws the logo into a transparent square image of the given size and saves it as PNG; false if
// the file cannot be opened or encoding fails.
bool writePng (const juce::Drawable& logo, int size, const juce::File& file)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    {
        // The inner block ends the Graphics context so its drawing is finished before the image is
        // encoded.
        juce::Graphics g (image);
        // Scaled to fill the icon, where the panel only ever shrinks it.
        logo.drawWithin (g, { 0.0f, 0.0f, (float) size, (float) size }, juce::RectanglePlacement::centred, 1.0f);
    }
    // A JUCE FileOutputStream appends to an existing file, so an old icon is removed first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

int run (const juce::StringArray& args)
{
    // Needs OUTDIR, NAME and at least one size; 2 marks a usage error, 1 a failed write.
    if (args.size() < 3)
    {
        std::fputs ("usage: ondrel-icons OUTDIR NAME SIZE...\n", stderr);
        return 2;
    }
    const auto outDir = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    const auto name = args[1];

    const auto xml = juce::parseXML (BrandLogoSimple::svgDocument);
    const auto logo = xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
    if (logo == nullptr)
    {
        std::fputs ("ondrel-icons: the logo does not parse\n", stderr);
        return 1;
    }

    for (int i = 2; i < args.size(); ++i)
    {
        // A non-numeric size reads as 0 and fails the range check below; the folder name keeps the
        // argument's text, so "48" gives 48x48/apps/NAME.png.
        const int size = args[i].getIntValue();
        const auto apps = outDir.getChildFile (args[i] + "x" + args[i]).getChildFile ("apps");
        // The range check comes first, so no folder is made for a rejected size; the first failure
        // stops the run.
        if (size < 8 || size > 1024 || ! apps.createDirectory() || ! writePng (*logo, size, apps.getChildFile (name + ".png")))
        {
            std::fprintf (stderr, "ondrel-icons: cannot write the %s px icon\n", args[i].toRawUTF8());
            return 1;
        }
    }

    const auto scalable = outDir.getChildFile ("scalable").getChildFile ("apps");
    // The SVG is written as the source text, not re-rendered.
    if (! scalable.createDirectory() || ! scalable.getChildFile (name + ".svg").replaceWithText (BrandLogoSimple::svgDocument))
    {
        std::fputs ("ondrel-icons: cannot write the scalable icon\n", stderr);
        return 1;
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return run (args);
}

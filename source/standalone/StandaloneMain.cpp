// The Standalone's entry point, in place of the framework's: it answers
// --version and --help on the terminal before the application (which needs a
// display) starts, and otherwise starts it exactly as the framework would.
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstring>

// Defined by the framework's Standalone wrapper.
juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
const char* const usageText =
    "usage: ondrel [--version | --help]\n"
    "\n"
    "Runs the Ondrel vocal channel strip as an application: audio in from the\n"
    "sound card, through the strip, and out again. Audio and MIDI devices are\n"
    "chosen in its Options menu.\n"
    "\n"
    "options:\n"
    "  --version  print the version and exit\n"
    "  --help     this text\n";
} // namespace

int main (int argc, char* argv[])
{
    if (argc == 2 && std::strcmp (argv[1], "--version") == 0)
    {
        std::printf ("%s %s\n", JucePlugin_Name, JucePlugin_VersionString);
        return 0;
    }
    if (argc == 2 && (std::strcmp (argv[1], "--help") == 0 || std::strcmp (argv[1], "-h") == 0))
    {
        std::fputs (usageText, stdout);
        return 0;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
   #if JUCE_WINDOWS
    // Windows: the framework reads the command line itself (as its WinMain does).
    return juce::JUCEApplicationBase::main();
   #else
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
   #endif
}

// ondrel-host: a small host on the framework's VST3 and LV2 hosting.
//   ondrel-host [gtest options]   the host checks on the built bundles
//   ondrel-host bench [options]   Ondrel against a chain of peer LV2 plug-ins
// On Windows it checks the VST3 only (no LV2 is built there).
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <cstring>

#include "../common/ForgivingXErrors.h"

#if JUCE_PLUGINHOST_LV2
int runPeerBench (int argc, char** argv);
#endif

int main (int argc, char** argv)
{
   #if ! JUCE_WINDOWS
    // Never touch the real user folders. (On Windows they do not follow HOME:
    // scripts/test-windows runs the host in a throw-away Wine prefix.)
    char homeTemplate[] = "/tmp/ondrel-host-home-XXXXXX";
    if (const char* home = mkdtemp (homeTemplate))
        setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");
   #endif

    juce::ScopedJuceInitialiser_GUI juceInit;

    installForgivingXErrorHandler();

   #if JUCE_PLUGINHOST_LV2
    if (argc > 1 && std::strcmp (argv[1], "bench") == 0)
        return runPeerBench (argc - 1, argv + 1);
   #endif

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

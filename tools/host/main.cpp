// ondrel-host: a small host on the framework's VST3 and LV2 hosting.
//   ondrel-host [gtest options]   the host checks on the built bundles
//   ondrel-host bench [options]   Ondrel against a chain of peer LV2 plug-ins
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <cstring>

#include "../common/ForgivingXErrors.h"

int runPeerBench (int argc, char** argv);

int main (int argc, char** argv)
{
    // Never touch the real user folders.
    char homeTemplate[] = "/tmp/ondrel-host-home-XXXXXX";
    if (const char* home = mkdtemp (homeTemplate))
        setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");

    juce::ScopedJuceInitialiser_GUI juceInit;

    installForgivingXErrorHandler();

    if (argc > 1 && std::strcmp (argv[1], "bench") == 0)
        return runPeerBench (argc - 1, argv + 1);

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

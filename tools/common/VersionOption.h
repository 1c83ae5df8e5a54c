#pragma once

#include <cstdio>
#include <cstring>

namespace tool
{
// --version anywhere on the command line prints "COMMAND VERSION" with the
// version the plug-in reports to hosts, so a user and a host read the same
// number. Checked before anything else starts, so it always answers.
inline bool printVersionIfAsked (int argc, char* argv[], const char* command)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--version") == 0)
        {
            std::printf ("%s %s\n", command, JucePlugin_VersionString);
            return true;
        }
    }
    return false;
}
} // namespace tool

#pragma once

// A child process run to its end, as the tests start the renderer and other
// tools: its output, and how it ended. The framework's own child process
// reads a child killed by a signal as exit code 0, so a crash would pass for
// success; here it is told apart, and counted as a test failure.
#include <juce_core/juce_core.h>

namespace test
{
struct ChildRun
{
    bool started = false;
    int exitCode = -1;     // the child's own exit code; 128 + the signal when one killed it
    int signal = 0;        // the signal that killed it (POSIX), else 0
    bool timedOut = false; // it ran past the time given and was killed
    juce::String output;   // stdout and stderr together

    // "exit code N", "killed by SIGSEGV", ...
    juce::String howItEnded() const;
};

// Runs the command (the program, then its arguments), waiting at most
// timeoutMs. A child that dies by a signal (or, on Windows, of an unhandled
// exception) or runs out of time adds a failure to the running test, named.
ChildRun runChild (const juce::StringArray& command, int timeoutMs = 600000);
} // namespace test

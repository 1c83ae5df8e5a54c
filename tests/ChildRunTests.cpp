// How the tests' child processes end: a crash or a hang is never taken for
// success, whatever the exit code the platform would report.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "ChildRun.h"

using test::ChildRun;
using test::runChild;

#if ! JUCE_WINDOWS
TEST (ChildRun, ADeathBySignalFailsTheTestAndIsNamed)
{
    // The child writes its output, then dies as a crashing renderer would
    // after writing its file.
    struct Case
    {
        const char* signal;
        const char* named;
    };
    for (const auto& c : { Case { "SEGV", "killed by SIGSEGV" }, Case { "ABRT", "killed by SIGABRT" },
                           Case { "KILL", "killed by SIGKILL" } })
    {
        SCOPED_TRACE (c.signal);
        ChildRun run;
        EXPECT_NONFATAL_FAILURE (run = runChild ({ "/bin/sh", "-c", juce::String ("echo written; kill -") + c.signal + " $$" }),
                                 c.named);
        EXPECT_TRUE (run.started);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_GT (run.signal, 0);
        EXPECT_EQ (run.output.trim(), "written");
    }
}

TEST (ChildRun, AnExitCodeIsReadAsItIsAndAHangFailsWithinItsTime)
{
    // An ordinary exit, whatever its code, is the caller's to judge.
    for (int code : { 0, 1, 3 })
    {
        const auto run = runChild ({ "/bin/sh", "-c", "echo out; echo err >&2; exit " + juce::String (code) });
        EXPECT_EQ (run.exitCode, code);
        EXPECT_EQ (run.signal, 0);
        EXPECT_TRUE (run.output.contains ("out") && run.output.contains ("err")) << run.output;
    }

    // A program that is not there does not start.
    EXPECT_FALSE (runChild ({ "ondrel-no-such-program" }).started);

    // One that outlives its time is killed and named.
    const auto before = juce::Time::getMillisecondCounterHiRes();
    ChildRun run;
    EXPECT_NONFATAL_FAILURE (run = runChild ({ "/bin/sh", "-c", "sleep 30" }, 300), "timed out");
    EXPECT_TRUE (run.timedOut);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 10000.0);
}
#endif

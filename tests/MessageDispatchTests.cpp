#include "GuiTestHelpers.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

// The GUI tests let asynchronous calls happen with dispatchPendingMessages.
// A thread posting at the same time (the framework's timer thread does, for
// every running timer) must not make it return before a message the test has
// posted has run. Under Wine, stopping at the first empty system queue misses
// such a message some 50 to 100 times in 2000 here; on Linux never.
TEST (MessageDispatch, AMessagePostedHereRunsWhileAnotherThreadPosts)
{
    std::atomic<bool> stop { false };
    std::thread poster ([&stop]
    {
        while (! stop)
        {
            juce::MessageManager::callAsync ([] {});
            std::this_thread::sleep_for (std::chrono::microseconds (20));
        }
    });

    int missedByTheSystemQueue = 0, missed = 0;
    for (int i = 0; i < 2000; ++i)
    {
        auto ran = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([ran] { *ran = true; });
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        missedByTheSystemQueue += *ran ? 0 : 1;
        test::dispatchPendingMessages();

        *ran = false;
        juce::MessageManager::callAsync ([ran] { *ran = true; });
        test::dispatchPendingMessages();
        missed += *ran ? 0 : 1;
    }

    stop = true;
    poster.join();
    test::dispatchPendingMessages();
    std::printf ("messages not yet run when the system queue looked empty: %d of 2000\n", missedByTheSystemQueue);
    EXPECT_EQ (missed, 0);
}

// A loop that cannot get through its queue in time (here a message that
// blocks longer than the time given) fails the test: what a test checks
// after it ("nothing was sent back") would otherwise pass on nothing.
TEST (MessageDispatch, AStuckLoopFailsTheTest)
{
    auto after = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([] { std::this_thread::sleep_for (std::chrono::milliseconds (600)); });
    juce::MessageManager::callAsync ([after] { *after = true; });
    EXPECT_NONFATAL_FAILURE (test::dispatchPendingMessages (1000, 200), "did not get through its queue");

    // What was left runs on the next call, which then fails nothing.
    test::dispatchPendingMessages();
    EXPECT_TRUE (*after);
}

#include "GuiTestHelpers.h"

#include <gtest/gtest.h>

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

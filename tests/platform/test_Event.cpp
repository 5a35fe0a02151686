/*
 * Checks events and the waits on them, both on one thread and between threads. Zero or short
 * timeouts probe an event's state, and such a probe itself takes an auto-reset event that is set,
 * so the order of the checks matters. Threads are started through the same platform layer, and
 * their handles can be waited on like events.
 */
#include "oePlatform/Event.h"
#include "oePlatform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace OE::Platform;

namespace
{
// Both waiting threads share one of these through a plain pointer, so it must live until they have
// ended.
struct WAITER
{
    void* hEvent;
    std::atomic<int>* pReleased;
};

// Counts only after the wait returns, so the counter tells how many waits have ended.
uint32_t WaitThenCount(void* pArgument)
{
    WAITER* pWaiter = static_cast<WAITER*>(pArgument);
    const uint32_t result = WaitForHandle(pWaiter->hEvent, WAIT_FOREVER);
    ++*pWaiter->pReleased;
    return result;
}

uint32_t SetLater(void* hEvent)
{
    // Gives the main thread time to be inside its wait before the event is set.
    SleepFor(20);
    return SetWaitEvent(hEvent) ? 1 : 0;
}
}

TEST(PlatformEvent, ManualStaysSetAutoReleasesOneWait)
{
    struct
    {
        bool manualReset;
        uint32_t secondWait;
    } cases[] = {{true, WAIT_RESULT_SIGNALED}, {false, WAIT_RESULT_TIMEOUT}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.manualReset ? "manual" : "auto");
        void* hEvent = CreateWaitEvent(c.manualReset, true, nullptr);
        ASSERT_NE(hEvent, nullptr);
        // The event is created set, so the first wait succeeds for both kinds; only the second
        // tells them apart.
        EXPECT_EQ(WaitForHandle(hEvent, 0), WAIT_RESULT_SIGNALED);
        EXPECT_EQ(WaitForHandle(hEvent, 0), c.secondWait);
        EXPECT_TRUE(SetWaitEvent(hEvent));
        EXPECT_TRUE(ResetWaitEvent(hEvent));
        EXPECT_EQ(WaitForHandle(hEvent, 10), WAIT_RESULT_TIMEOUT);
        EXPECT_TRUE(CloseWaitHandle(hEvent));
    }
}

TEST(PlatformEvent, InfiniteWaitEndsWhenAnotherThreadSets)
{
    void* hEvent = CreateWaitEvent(false, false, nullptr);
    void* hThread = StartThread(SetLater, 0, hEvent);
    ASSERT_NE(hThread, nullptr);
    EXPECT_EQ(WaitForHandle(hEvent, WAIT_FOREVER), WAIT_RESULT_SIGNALED);
    // The exit code is read once the thread has ended; 1 means its SetWaitEvent succeeded.
    EXPECT_EQ(WaitForHandle(hThread, 5000), WAIT_RESULT_SIGNALED);
    uint32_t code = 0;
    EXPECT_TRUE(GetThreadExitCode(hThread, &code));
    EXPECT_EQ(code, 1u);
    CloseWaitHandle(hThread);
    CloseWaitHandle(hEvent);
}

TEST(PlatformEvent, AutoResetSetReleasesOneOfTwoWaiters)
{
    std::atomic<int> released{0};
    WAITER waiter{CreateWaitEvent(false, false, nullptr), &released};
    void* hThreads[2] = {StartThread(WaitThenCount, 0, &waiter), StartThread(WaitThenCount, 0, &waiter)};
    ASSERT_NE(hThreads[0], nullptr);
    ASSERT_NE(hThreads[1], nullptr);

    SetWaitEvent(waiter.hEvent);
    // Waits at most about 5 seconds (500 times 10 ms) for the first release.
    for (int i = 0; i < 500 && released == 0; ++i)
        SleepFor(10);
    // A second waiter released by mistake gets time to count itself before the check.
    SleepFor(50);
    EXPECT_EQ(released, 1);
    // The event was taken by the wait it released.
    EXPECT_EQ(WaitForHandle(waiter.hEvent, 0), WAIT_RESULT_TIMEOUT);

    SetWaitEvent(waiter.hEvent);
    // Waiting for both threads proves the second set freed the other one, and keeps the local
    // waiter alive until neither uses it.
    EXPECT_EQ(WaitForHandles(2, hThreads, true, 5000), WAIT_RESULT_SIGNALED);
    EXPECT_EQ(released, 2);
    CloseWaitHandle(hThreads[0]);
    CloseWaitHandle(hThreads[1]);
    CloseWaitHandle(waiter.hEvent);
}

TEST(PlatformEvent, WaitForSeveral)
{
    void* hEvents[3] = {CreateWaitEvent(false, false, nullptr), CreateWaitEvent(false, true, nullptr),
                        CreateWaitEvent(true, true, nullptr)};

    // Any: the first signalled one, and only that one is taken.
    EXPECT_EQ(WaitForHandles(3, hEvents, false, 0), WAIT_RESULT_SIGNALED + 1);
    // The result is the base value plus the index. Event 0 was never set and the previous wait
    // took event 1, so the manual event at index 2 answers now.
    EXPECT_EQ(WaitForHandles(3, hEvents, false, 0), WAIT_RESULT_SIGNALED + 2);

    // All: nothing is taken while one is missing.
    SetWaitEvent(hEvents[1]);
    EXPECT_EQ(WaitForHandles(3, hEvents, true, 10), WAIT_RESULT_TIMEOUT);
    // Event 1 is still set, so the timed-out wait for all didn't take it. This check does take it,
    // hence the set that follows.
    EXPECT_EQ(WaitForHandle(hEvents[1], 0), WAIT_RESULT_SIGNALED);
    SetWaitEvent(hEvents[1]);
    SetWaitEvent(hEvents[0]);
    EXPECT_EQ(WaitForHandles(3, hEvents, true, 0), WAIT_RESULT_SIGNALED);
    // A successful wait for all takes both auto-reset events, while the manual one stays set.
    EXPECT_EQ(WaitForHandle(hEvents[0], 0), WAIT_RESULT_TIMEOUT);
    EXPECT_EQ(WaitForHandle(hEvents[1], 0), WAIT_RESULT_TIMEOUT);
    EXPECT_EQ(WaitForHandle(hEvents[2], 0), WAIT_RESULT_SIGNALED);

    for (void* hEvent : hEvents)
        CloseWaitHandle(hEvent);
}

TEST(PlatformEvent, SameNameIsOneEvent)
{
    void* hFirst = CreateWaitEvent(true, false, "oePlatformTests.SameNameIsOneEvent");
    // The second creation keeps the first one's kind and state.
    void* hSecond = CreateWaitEvent(false, true, "oePlatformTests.SameNameIsOneEvent");
    ASSERT_NE(hFirst, nullptr);
    ASSERT_NE(hSecond, nullptr);
    EXPECT_EQ(WaitForHandle(hSecond, 0), WAIT_RESULT_TIMEOUT);
    SetWaitEvent(hFirst);
    EXPECT_EQ(WaitForHandle(hSecond, 0), WAIT_RESULT_SIGNALED);
    // A second success shows the event is manual-reset, as first created, though the second
    // creation asked for auto-reset.
    EXPECT_EQ(WaitForHandle(hSecond, 0), WAIT_RESULT_SIGNALED);
    CloseWaitHandle(hFirst);
    CloseWaitHandle(hSecond);

    // Once every handle is closed the name is free again.
    void* hNew = CreateWaitEvent(true, false, "oePlatformTests.SameNameIsOneEvent");
    // The old event was left set, so a timeout here proves this is a new one.
    EXPECT_EQ(WaitForHandle(hNew, 0), WAIT_RESULT_TIMEOUT);
    CloseWaitHandle(hNew);
}

TEST(PlatformEvent, BadHandlesAndCountsFail)
{
    void* hEvent = CreateWaitEvent(true, true, nullptr);
    void* hOther = CreateWaitEvent(true, true, nullptr);
    // One entry more than the limit, each a valid handle, so only the count can make those waits
    // fail.
    void* hMany[MAX_WAIT_HANDLES + 1];
    for (void*& h : hMany)
        h = hEvent;
    EXPECT_EQ(WaitForHandles(0, hMany, false, 0), WAIT_RESULT_FAILED);
    EXPECT_EQ(WaitForHandles(MAX_WAIT_HANDLES + 1, hMany, false, 0), WAIT_RESULT_FAILED);

    // Nothing is created after the close, so the closed value is not reused.
    EXPECT_TRUE(CloseWaitHandle(hEvent));
    void* hMixed[2] = {hOther, hEvent};
    EXPECT_FALSE(CloseWaitHandle(hEvent));
    EXPECT_FALSE(SetWaitEvent(hEvent));
    // The valid, signalled handle comes first, yet the wait fails: one bad handle spoils the whole
    // call.
    EXPECT_EQ(WaitForHandles(2, hMixed, false, 0), WAIT_RESULT_FAILED);
    EXPECT_FALSE(CloseWaitHandle(nullptr));
    EXPECT_FALSE(SetWaitEvent(nullptr));
    EXPECT_FALSE(ResetWaitEvent(nullptr));
    EXPECT_EQ(WaitForHandle(nullptr, 0), WAIT_RESULT_FAILED);
    EXPECT_TRUE(CloseWaitHandle(hOther));
}

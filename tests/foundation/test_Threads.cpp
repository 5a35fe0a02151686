/*
 * Runs the thread functions against real threads and events: names, start and end, waits, and the
 * stored thread ids. The Threads fixture opens the name table before a test and closes it
 * afterwards; tests outside the fixture manage that themselves or do without it. Worker functions
 * report through a RUN on the test's stack, so a test has to wait for its thread before that RUN
 * goes away.
 */
#include "oeCore/oeResult.h"
#include "oeCore/oeThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

namespace
{
class Threads : public ::testing::Test
{
protected:
    // Names last until ShutdownThreads, so a name from one test cannot count as the first name of
    // the same id in the next.
    void SetUp() override { InitThreads(); }
    void TearDown() override { ShutdownThreads(); }
};

struct RUN
{
    // Set before the thread starts and only read by it, so it needs no atomic, unlike the fields
    // that the worker writes.
    void* hGo;
    std::atomic<oeUInt> threadId{0};
    std::atomic<bool> bPastEnd{false};
};

oeUInt WaitThenName(void* pArgument)
{
    RUN* const pRun = static_cast<RUN*>(pArgument);
    // Stored before the wait. The name follows only after the event, so the test decides when the
    // thread may finish.
    pRun->threadId = GetCurrentThreadID();
    WaitForSingleThreadEvent(pRun->hGo, OE::THREAD_WAIT_INFINITE);
    SetThreadName(GetCurrentThreadID(), "Worker");
    return 0;
}

oeUInt EndsEarly(void* pArgument)
{
    RUN* const pRun = static_cast<RUN*>(pArgument);
    EndThread(3);
    // Reached only if EndThread came back to its caller.
    pRun->bPastEnd = true;
    return 0;
}

// Names a thousand threads while the main thread reads an earlier name.
oeUInt NameMany(void*)
{
    // These ids are plain numbers, not running threads. They include 1500, which the test has
    // named already, so that entry must also withstand a second name.
    for (oeUInt id = 1000; id < 2000; ++id)
        SetThreadName(id, "Many");
    return 0;
}
}

TEST_F(Threads, FirstNameWinsAndIsCutTo31Characters)
{
    SetThreadName(7, "Render");
    SetThreadName(7, "Audio");
    ASSERT_NE(GetThreadName(7), nullptr);
    EXPECT_STREQ(GetThreadName(7), "Render");

    const std::string forty(40, 'n');
    SetThreadName(8, forty.c_str());
    EXPECT_EQ(std::string(GetThreadName(8)), forty.substr(0, 31));

    EXPECT_EQ(GetThreadName(9), nullptr);
    // No name to record: the id stays free.
    SetThreadName(9, nullptr);
    EXPECT_EQ(GetThreadName(9), nullptr);
}

TEST(ThreadNames, OutsideTheTableTheyOnlyNameForTheDebugger)
{
    SetThreadName(11, "Early");
    EXPECT_EQ(GetThreadName(11), nullptr);
    InitThreads();
    // "Early" was not recorded, so it does not count as the first name and this one is taken.
    SetThreadName(11, "Inside");
    EXPECT_STREQ(GetThreadName(11), "Inside");
    ShutdownThreads();
    EXPECT_EQ(GetThreadName(11), nullptr);
    SetThreadName(11, "Late");
    EXPECT_EQ(GetThreadName(11), nullptr);
}

// A name handed out stays where it is while another thread grows the table.
TEST_F(Threads, NamesStayPutWhileOthersAreAdded)
{
    // Named before the thread starts, so that the pointer is already held when the table begins to
    // grow.
    SetThreadName(1500, "Kept");
    const char* const szKept = GetThreadName(1500);
    ASSERT_NE(szKept, nullptr);
    void* const hThread = BeginThread(NameMany, 0, nullptr);
    ASSERT_NE(hThread, nullptr);
    for (int i = 0; i < 1000; ++i)
        ASSERT_STREQ(szKept, "Kept");
    EXPECT_EQ(WaitForSingleThreadEvent(hThread, OE::THREAD_WAIT_INFINITE), OE::THREAD_WAIT_SIGNALED);
    EXPECT_EQ(CloseThreadHandle(hThread), 0);
    EXPECT_STREQ(szKept, "Kept");
    // Compares addresses: the entry was neither moved nor replaced.
    EXPECT_EQ(GetThreadName(1500), szKept);
    EXPECT_STREQ(GetThreadName(1999), "Many");
}

TEST_F(Threads, ThreadRunsWithItsArgumentAndNamesItself)
{
    RUN run;
    // Starts unset, which holds the worker in its wait.
    run.hGo = CreateThreadEvent(true, false, nullptr);
    ASSERT_NE(run.hGo, nullptr);
    void* const hThread = BeginThread(WaitThenName, 0, &run);
    ASSERT_NE(hThread, nullptr);
    // The timeout shows that the worker is still held by the event and has not run through.
    EXPECT_EQ(WaitForSingleThreadEvent(hThread, 20), OE::THREAD_WAIT_TIMEOUT);
    EXPECT_EQ(SetThreadEvent(run.hGo), 0);
    // Once the thread has ended, its id and name are sure to be in place; the name outlives the
    // thread.
    EXPECT_EQ(WaitForSingleThreadEvent(hThread, OE::THREAD_WAIT_INFINITE), OE::THREAD_WAIT_SIGNALED);
    EXPECT_NE(run.threadId.load(), 0u);
    EXPECT_NE(run.threadId.load(), GetCurrentThreadID());
    EXPECT_STREQ(GetThreadName(run.threadId), "Worker");
    EXPECT_EQ(CloseThreadHandle(hThread), 0);
    EXPECT_EQ(CloseThreadHandle(run.hGo), 0);
}

TEST_F(Threads, EndThreadEndsTheCallingThread)
{
    RUN run;
    void* const hThread = BeginThread(EndsEarly, 64 * 1024, &run);
    ASSERT_NE(hThread, nullptr);
    EXPECT_EQ(WaitForSingleThreadEvent(hThread, OE::THREAD_WAIT_INFINITE), OE::THREAD_WAIT_SIGNALED);
    EXPECT_FALSE(run.bPastEnd);
    EXPECT_EQ(CloseThreadHandle(hThread), 0);
    // Without a function to run there is no thread, and the result is null.
    EXPECT_EQ(BeginThread(nullptr, 0, nullptr), nullptr);
}

TEST_F(Threads, EventsAndWaitsGiveTheSystemsValues)
{
    // The first flag makes the event stay set until it is reset, the second gives its state at the
    // start. With the first flag false, a successful wait resets the event.
    void* const hManual = CreateThreadEvent(true, true, nullptr);
    void* const hAuto = CreateThreadEvent(false, false, nullptr);
    ASSERT_NE(hManual, nullptr);
    ASSERT_NE(hAuto, nullptr);
    EXPECT_EQ(WaitForSingleThreadEvent(hManual, 0), OE::THREAD_WAIT_SIGNALED);
    EXPECT_EQ(ResetThreadEvent(hManual), 0);
    EXPECT_EQ(WaitForSingleThreadEvent(hManual, 0), OE::THREAD_WAIT_TIMEOUT);

    void* const handles[2] = {hManual, hAuto};
    EXPECT_EQ(SetThreadEvent(hAuto), 0);
    // When one handle is enough, the result is THREAD_WAIT_SIGNALED plus its index: hManual is
    // unset, so hAuto at index 1 answers.
    EXPECT_EQ(WaitForMultipleThreadEvents(2, handles, false, 0), OE::THREAD_WAIT_SIGNALED + 1);
    // The auto-reset event was taken by that wait.
    EXPECT_EQ(WaitForMultipleThreadEvents(2, handles, false, 0), OE::THREAD_WAIT_TIMEOUT);
    EXPECT_EQ(SetThreadEvent(hManual), 0);
    // Waiting for all fails while hAuto is unset, even though hManual is set.
    EXPECT_EQ(WaitForMultipleThreadEvents(2, handles, true, 0), OE::THREAD_WAIT_TIMEOUT);
    EXPECT_EQ(SetThreadEvent(hAuto), 0);
    EXPECT_EQ(WaitForMultipleThreadEvents(2, handles, true, 0), OE::THREAD_WAIT_SIGNALED);

    EXPECT_EQ(CloseThreadHandle(hManual), 0);
    EXPECT_EQ(CloseThreadHandle(hAuto), 0);
}

TEST_F(Threads, RefusedHandlesFail)
{
    void* const hClosed = CreateThreadEvent(true, false, nullptr);
    ASSERT_NE(hClosed, nullptr);
    ASSERT_EQ(CloseThreadHandle(hClosed), 0);
    // Null and a made-up number that no create call returned.
    void* const bad[] = {nullptr, reinterpret_cast<void*>(0x12345678)};
    for (void* h : bad)
    {
        EXPECT_EQ(CloseThreadHandle(h), OE_F_FAIL);
        EXPECT_EQ(SetThreadEvent(h), OE_F_FAIL);
        EXPECT_EQ(ResetThreadEvent(h), OE_F_FAIL);
        // A wait reports failure with its own value, not with OE_F_FAIL.
        EXPECT_EQ(WaitForSingleThreadEvent(h, 0), OE::THREAD_WAIT_FAILED);
    }
}

TEST(ThreadRoles, IdsAreKeptAsSet)
{
    SetMainThreadID(GetCurrentThreadID());
    // Any number is stored as it is; 22 and 33 need not belong to a thread.
    SetGraphicsThreadID(22);
    SetDynamicGeometryThreadID(33);
    EXPECT_EQ(GetMainThreadID(), GetCurrentThreadID());
    EXPECT_EQ(GetGraphicsThreadID(), 22u);
    EXPECT_EQ(GetDynamicGeometryThreadID(), 33u);
    // The ids outlive the test, so they go back to 0 for whatever runs next.
    SetMainThreadID(0);
    SetGraphicsThreadID(0);
    SetDynamicGeometryThreadID(0);
}

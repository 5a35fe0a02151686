/*
 * Starts real threads and checks their handles, exit codes, ids and debug names, and that sleeping
 * moves the millisecond clock. Most of it rests on WaitForGo, which stores its thread id and then
 * waits for an event, so that a test can look at a thread known to be alive before letting it
 * finish. The exit code is there only after the thread has ended.
 */
#include "oePlatform/Clock.h"
#include "oePlatform/Event.h"
#include "oePlatform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

using namespace OE::Platform;

namespace
{
struct RUN
{
    void* hGo;
    // Written by the new thread while the test may be polling it, hence atomic; 0 means not yet
    // running.
    std::atomic<uint32_t> threadId;
};

uint32_t WaitForGo(void* pArgument)
{
    // The id is stored before the wait, so a test can read it while the thread is held.
    RUN* pRun = static_cast<RUN*>(pArgument);
    pRun->threadId = CurrentThreadId();
    WaitForHandle(pRun->hGo, WAIT_FOREVER);
    return 42;
}

uint32_t EndEarly(void*)
{
    // Does not come back, so no return follows.
    EndCurrentThread(7);
}
}

TEST(PlatformThread, RunsWithItsArgumentAndReportsItsCode)
{
    // A single byte is far too small for a stack, yet the thread must still start and run.
    const size_t stackSizes[] = {0, 1, 1024 * 1024};
    for (size_t stackSize : stackSizes)
    {
        SCOPED_TRACE(stackSize);
        RUN run{CreateWaitEvent(true, false, nullptr), 0};
        void* hThread = StartThread(WaitForGo, stackSize, &run);
        ASSERT_NE(hThread, nullptr);
        uint32_t code = 0;
        // The thread is held by hGo, so the wait must run out and no exit code may be given.
        EXPECT_EQ(WaitForHandle(hThread, 10), WAIT_RESULT_TIMEOUT);
        EXPECT_FALSE(GetThreadExitCode(hThread, &code));

        SetWaitEvent(run.hGo);
        ASSERT_EQ(WaitForHandle(hThread, 5000), WAIT_RESULT_SIGNALED);
        EXPECT_TRUE(GetThreadExitCode(hThread, &code));
        EXPECT_EQ(code, 42u);
        EXPECT_NE(run.threadId, 0u);
        EXPECT_NE(run.threadId, CurrentThreadId());
        EXPECT_TRUE(CloseWaitHandle(hThread));
        CloseWaitHandle(run.hGo);
    }
}

TEST(PlatformThread, EndedEarlyKeepsItsCode)
{
    void* hThread = StartThread(EndEarly, 0, nullptr);
    ASSERT_NE(hThread, nullptr);
    ASSERT_EQ(WaitForHandle(hThread, 5000), WAIT_RESULT_SIGNALED);
    uint32_t code = 0;
    EXPECT_TRUE(GetThreadExitCode(hThread, &code));
    EXPECT_EQ(code, 7u);
    CloseWaitHandle(hThread);
}

TEST(PlatformThread, RefusesWhatIsNoThread)
{
    EXPECT_EQ(StartThread(nullptr, 0, nullptr), nullptr);
    uint32_t code = 0;
    EXPECT_FALSE(GetThreadExitCode(nullptr, &code));
    void* hEvent = CreateWaitEvent(true, true, nullptr);
    // A valid handle, already signalled, but of an event and not of a thread.
    EXPECT_FALSE(GetThreadExitCode(hEvent, &code));
    CloseWaitHandle(hEvent);
}

TEST(PlatformThread, SleepLetsTheTimerMove)
{
    const uint32_t before = ReadMilliseconds();
    SleepFor(30);
    // Unsigned subtraction gives the right span even if the counter wraps in between.
    const uint32_t elapsed = ReadMilliseconds() - before;
    // Half the sleep is enough, which leaves room for a coarse timer.
    EXPECT_GE(elapsed, 15u);
    EXPECT_LT(elapsed, 60000u);
}

TEST(PlatformThread, DebugNameOfThisAndAnotherThread)
{
    RUN run{CreateWaitEvent(true, false, nullptr), 0};
    void* hThread = StartThread(WaitForGo, 0, &run);
    // The name is set by id, so the thread must have stored its id first.
    while (run.threadId == 0)
        SleepFor(1);
    const char* szLong = "AVeryLongThreadNameOfFortyCharacters0123";
    SetThreadDebugName(run.threadId, szLong);
    SetThreadDebugName(CurrentThreadId(), "oePlatformTests");
    SetThreadDebugName(CurrentThreadId(), nullptr);
#ifndef _WIN32
    // The kernel keeps 15 characters of the name.
    char path[64];
    snprintf(path, sizeof(path), "/proc/self/task/%u/comm", unsigned(run.threadId));
    char name[64] = {};
    if (FILE* pFile = fopen(path, "r"))
    {
        if (!fgets(name, sizeof(name), pFile))
            name[0] = '\0';
        fclose(pFile);
    }
    // The first 15 characters are "AVeryLongThread", and the kernel ends the line with a newline.
    EXPECT_EQ(std::string(name), std::string(szLong, 15) + "\n");
#endif
    SetWaitEvent(run.hGo);
    WaitForHandle(hThread, 5000);
    CloseWaitHandle(hThread);
    // Closed last, because the thread waits on it until it ends.
    CloseWaitHandle(run.hGo);
}

/*
 * Checks the platform clock in two ways: the real counter and millisecond timer must agree roughly
 * over a short sleep, and a test can put its own functions in their place. The override stays in
 * force across calls until it is replaced or cleared, so the second test ends by clearing it.
 */
#include "oePlatform/Clock.h"
#include "oePlatform/Thread.h"

#include <gtest/gtest.h>

using namespace OE::Platform;

TEST(PlatformClock, CounterNeverGoesBackAndMovesWithTheTimer)
{
    int64_t frequency = 0;
    ASSERT_TRUE(QueryCounterFrequency(&frequency));
    EXPECT_GT(frequency, 0);

    BeginTimerPeriod();
    const int64_t counterStart = ReadCounter();
    const uint32_t timerStart = ReadMilliseconds();
    int64_t last = counterStart;
    for (int i = 0; i < 1000; ++i)
    {
        const int64_t now = ReadCounter();
        ASSERT_GE(now, last);
        last = now;
    }
    SleepFor(30);
    const int64_t counterMs = (ReadCounter() - counterStart) * 1000 / frequency;
    // Unsigned subtraction stays right across a wrap: from 0xFFFFFFF0 to 0x10 gives 0x20.
    const uint32_t timerMs = ReadMilliseconds() - timerStart;
    EndTimerPeriod();

    // The bounds are wide on purpose: half the 30 ms sleep allows for a coarse timer, a minute for
    // a busy machine.
    EXPECT_GE(counterMs, 15);
    EXPECT_LT(counterMs, 60000);
    EXPECT_GE(timerMs, 15u);
    EXPECT_LT(timerMs, 60000u);
}

namespace
{
bool NoCounter(int64_t* pFrequency)
{
    *pFrequency = 0;
    return false;
}

int64_t FixedCounter()
{
    return 12345;
}

uint32_t NearWrap()
{
    return 0xFFFFFFF0u;
}
}

TEST(PlatformClock, OverrideReplacesOnlyWhatItNames)
{
    const CLOCK_OVERRIDE all{NoCounter, FixedCounter, NearWrap};
    SetClockOverride(&all);
    int64_t frequency = -1;
    EXPECT_FALSE(QueryCounterFrequency(&frequency));
    EXPECT_EQ(frequency, 0);
    EXPECT_EQ(ReadCounter(), 12345);
    EXPECT_EQ(ReadMilliseconds(), 0xFFFFFFF0u);

    // Null members fall back to the real clock, so only the milliseconds stay fixed here.
    const CLOCK_OVERRIDE timerOnly{nullptr, nullptr, NearWrap};
    SetClockOverride(&timerOnly);
    EXPECT_TRUE(QueryCounterFrequency(&frequency));
    EXPECT_GT(frequency, 0);
    EXPECT_NE(ReadCounter(), 12345);
    EXPECT_EQ(ReadMilliseconds(), 0xFFFFFFF0u);

    SetClockOverride(nullptr);
    EXPECT_TRUE(QueryCounterFrequency(&frequency));
    const uint32_t first = ReadMilliseconds();
    SleepFor(20);
    EXPECT_NE(ReadMilliseconds(), first);
}

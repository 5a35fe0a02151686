/*
 * Takes the counter and the milliseconds from the monotonic clock, which setting the date does not
 * move, and the local time from the real-time clock. The counter is in nanoseconds, hence its
 * fixed frequency.
 */
#include "oePlatform/Clock.h"

#include "oePlatform/common/ClockParts.h"

#include <time.h>

namespace OE
{
namespace Platform
{
namespace
{
int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}
}

bool SystemCounterFrequency(int64_t* pFrequency)
{
    if (pFrequency)
        *pFrequency = 1000000000;
    return true;
}

int64_t SystemCounter()
{
    return MonotonicNanoseconds();
}

// Wraps to 0 about every 49.7 days, so intervals need unsigned subtraction.
uint32_t SystemMilliseconds()
{
    // Kept modulo 2^32, as the timer it stands in for.
    return uint32_t(uint64_t(MonotonicNanoseconds() / 1000000));
}

// The monotonic clock resolves far below a millisecond already.
void BeginTimerPeriod()
{
}

void EndTimerPeriod()
{
}
LOCAL_TIME GetLocalTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // tm counts years from 1900 and months from 0: 124 and 0 give January 2024.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min,         local.tm_sec,     int(now.tv_nsec / 1000000)};
}
}
}

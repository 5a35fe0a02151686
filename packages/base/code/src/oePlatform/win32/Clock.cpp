/*
 * Reads the high-resolution counter, the millisecond tick count and the local date and time from
 * Windows.
 */
#include "oePlatform/Clock.h"

#include "oePlatform/common/ClockParts.h"

#include <windows.h>
#include <mmsystem.h>

namespace OE
{
namespace Platform
{
bool SystemCounterFrequency(int64_t* pFrequency)
{
    LARGE_INTEGER frequency{};
    const bool has = QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0;
    if (pFrequency)
        *pFrequency = has ? frequency.QuadPart : 0;
    return has;
}

int64_t SystemCounter()
{
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

// Wraps to zero after about 49.7 days, so compare two values by unsigned subtraction rather than
// by size.
uint32_t SystemMilliseconds()
{
    return timeGetTime();
}

// Asks for a 1 ms timer resolution. Each call needs a matching EndTimerPeriod(), which must name
// the same period.
void BeginTimerPeriod()
{
    timeBeginPeriod(1);
}

void EndTimerPeriod()
{
    timeEndPeriod(1);
}
LOCAL_TIME GetLocalTime()
{
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}
}
}

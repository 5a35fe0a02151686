// The performance counter, the millisecond timer and the local time.
#pragma once

#include <cstdint>

namespace OE
{
namespace Platform
{
// True, with counts per second, when the machine has a performance counter.
bool QueryCounterFrequency(int64_t* pFrequency);
int64_t ReadCounter();

// The millisecond timer wraps after about 49.7 days. Ask for its 1 ms
// resolution around its use; each begin takes one end.
void BeginTimerPeriod();
void EndTimerPeriod();
uint32_t ReadMilliseconds();

// Replaces the clocks' readings for tests; a null member keeps the system's.
struct CLOCK_OVERRIDE
{
    bool (*fpQueryFrequency)(int64_t* pFrequency);
    int64_t (*fpReadCounter)();
    uint32_t (*fpReadMilliseconds)();
};
// The record is used in place, not copied, so it must outlive its use; null
// restores the system's clocks.
void SetClockOverride(const CLOCK_OVERRIDE* pOverride);

// The wall clock in the local time zone; month and day count from 1.
struct LOCAL_TIME
{
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int milliseconds;
};
LOCAL_TIME GetLocalTime();
}
}

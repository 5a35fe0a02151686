// The clocks' readings under a test's control while it lives: a counter of the
// given frequency (or none, so the core falls back to the millisecond timer)
// and a millisecond timer, both starting at the values given.
#pragma once

#include "oePlatform/Clock.h"

#include <atomic>
#include <cstdint>

namespace OETest
{
class CInjectedClock
{
public:
    explicit CInjectedClock(int64_t frequency = 1000000, bool bHasCounter = true)
    {
        s_Frequency = frequency;
        s_bHasCounter = bHasCounter;
        s_Counter = 0;
        s_Milliseconds = 0;
        OE::Platform::SetClockOverride(&s_Override);
    }
    ~CInjectedClock() { OE::Platform::SetClockOverride(nullptr); }

    CInjectedClock(const CInjectedClock&) = delete;
    CInjectedClock& operator=(const CInjectedClock&) = delete;

    void setCounter(int64_t counter) { s_Counter = counter; }
    void setMilliseconds(uint32_t milliseconds) { s_Milliseconds = milliseconds; }
    // The counter at seconds, in whole counts.
    void setSeconds(double seconds) { s_Counter = static_cast<int64_t>(seconds * static_cast<double>(s_Frequency) + 0.5); }
    void advanceSeconds(double seconds) { s_Counter += static_cast<int64_t>(seconds * static_cast<double>(s_Frequency) + 0.5); }

private:
    static bool queryFrequency(int64_t* pFrequency)
    {
        *pFrequency = s_bHasCounter ? s_Frequency.load() : 0;
        return s_bHasCounter;
    }
    static int64_t readCounter() { return s_Counter; }
    static uint32_t readMilliseconds() { return s_Milliseconds; }

    static inline std::atomic<int64_t> s_Frequency{1000000};
    static inline std::atomic<bool> s_bHasCounter{true};
    static inline std::atomic<int64_t> s_Counter{0};
    static inline std::atomic<uint32_t> s_Milliseconds{0};
    static inline const OE::Platform::CLOCK_OVERRIDE s_Override = {&queryFrequency, &readCounter, &readMilliseconds};
};
}

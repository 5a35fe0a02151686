#include "oeCore_Win32/RunTimeClock.h"

#include "oeCore/foundation/FileLog.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeTime.h"
#include "oePlatform/Clock.h"

#include <atomic>
#include <cstdint>

namespace
{
typedef oeUInt (*RUN_TIME_FUNCTION)();
typedef double (*RUN_TIME_SECONDS_FUNCTION)();
typedef void (*SHUTDOWN_FUNCTION)();

// Any thread may read the clock, so the selection is published with release
// and read with acquire: a reader that sees a function sees its start values.
std::atomic<RUN_TIME_FUNCTION> g_fpGetRunTime{nullptr};
std::atomic<RUN_TIME_SECONDS_FUNCTION> g_fpGetRunTimeSeconds{nullptr};
std::atomic<SHUTDOWN_FUNCTION> g_fpShutdownRunTime{nullptr};

int64_t g_CounterFrequency = 0;
int64_t g_CounterStart = 0;
std::atomic<int64_t> g_CounterLast{0};
uint32_t g_TimerStart = 0;

// A counter that steps back (another core's reading, a bad clock) gives the
// last reading again. The compare-exchange only ever moves the value forward,
// however threads interleave.
int64_t ElapsedCounts()
{
    const int64_t reading = OE::Platform::ReadCounter();
    int64_t last = g_CounterLast.load(std::memory_order_relaxed);
    while (reading > last)
    {
        if (g_CounterLast.compare_exchange_weak(last, reading, std::memory_order_relaxed))
        {
            last = reading;
            break;
        }
    }
    return last - g_CounterStart;
}

oeUInt CounterRunTime()
{
    const int64_t elapsed = ElapsedCounts();
    // Whole seconds and the rest apart, so that counts times 1000 cannot overflow.
    const int64_t milliseconds = (elapsed / g_CounterFrequency) * 1000 + ((elapsed % g_CounterFrequency) * 1000) / g_CounterFrequency;
    return static_cast<oeUInt>(static_cast<uint64_t>(milliseconds));
}

double CounterRunTimeSeconds()
{
    return static_cast<double>(ElapsedCounts()) / static_cast<double>(g_CounterFrequency);
}

void CounterShutdown()
{
}

oeUInt TimerRunTime()
{
    return OE::Platform::ReadMilliseconds() - g_TimerStart;
}

double TimerRunTimeSeconds()
{
    return static_cast<double>(TimerRunTime()) * 0.001;
}

void TimerShutdown()
{
    OE::Platform::EndTimerPeriod();
}

// The log's stamps: 0 outside the clock's life, and never an assertion, which
// would be logged in turn.
double LogRunTimeSeconds()
{
    const RUN_TIME_SECONDS_FUNCTION fpSeconds = g_fpGetRunTimeSeconds.load(std::memory_order_acquire);
    return fpSeconds ? fpSeconds() : 0.0;
}
}

namespace OE
{
oeResult InitRunTime()
{
    int64_t frequency = 0;
    if (Platform::QueryCounterFrequency(&frequency) && frequency > 0)
    {
        g_CounterFrequency = frequency;
        g_CounterStart = Platform::ReadCounter();
        g_CounterLast.store(g_CounterStart, std::memory_order_relaxed);
        g_fpShutdownRunTime.store(&CounterShutdown, std::memory_order_release);
        g_fpGetRunTimeSeconds.store(&CounterRunTimeSeconds, std::memory_order_release);
        g_fpGetRunTime.store(&CounterRunTime, std::memory_order_release);
    }
    else
    {
        g_CounterFrequency = 0;
        Platform::BeginTimerPeriod();
        g_TimerStart = Platform::ReadMilliseconds();
        g_fpShutdownRunTime.store(&TimerShutdown, std::memory_order_release);
        g_fpGetRunTimeSeconds.store(&TimerRunTimeSeconds, std::memory_order_release);
        g_fpGetRunTime.store(&TimerRunTime, std::memory_order_release);
    }
    SetLogRunTimeSource(&LogRunTimeSeconds);
    return 0;
}

void ShutdownRunTime()
{
    SetLogRunTimeSource(nullptr);
    if (const SHUTDOWN_FUNCTION fpShutdown = g_fpShutdownRunTime.exchange(nullptr))
        fpShutdown();
    g_fpGetRunTime.store(nullptr, std::memory_order_release);
    g_fpGetRunTimeSeconds.store(nullptr, std::memory_order_release);
}
}

OE_C_API oeUInt GetRunTime()
{
    const RUN_TIME_FUNCTION fpRunTime = g_fpGetRunTime.load(std::memory_order_acquire);
    if (!OE_VERIFY_TEXT(fpRunTime, "g_fpGetRunTime"))
        return 0;
    return fpRunTime();
}

OE_C_API double GetRunTimeSeconds()
{
    const RUN_TIME_SECONDS_FUNCTION fpSeconds = g_fpGetRunTimeSeconds.load(std::memory_order_acquire);
    if (!OE_VERIFY_TEXT(fpSeconds, "g_fpGetRunTimeSeconds"))
        return 0.0;
    return fpSeconds();
}

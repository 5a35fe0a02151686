/*
 * Answers clock readings from an installed override, or from the system where there is none. Each
 * reading loads the pointer once and tests just the function it needs, so an override may leave
 * others null. The structure is not copied, so it must outlive its use here.
 */
#include "oePlatform/Clock.h"

#include "oePlatform/common/ClockParts.h"

#include <atomic>

namespace OE
{
namespace Platform
{
namespace
{
std::atomic<const CLOCK_OVERRIDE*> g_pClockOverride{nullptr};
}

void SetClockOverride(const CLOCK_OVERRIDE* pOverride)
{
    g_pClockOverride.store(pOverride);
}

bool QueryCounterFrequency(int64_t* pFrequency)
{
    const CLOCK_OVERRIDE* pOverride = g_pClockOverride.load();
    if (pOverride && pOverride->fpQueryFrequency)
        return pOverride->fpQueryFrequency(pFrequency);
    return SystemCounterFrequency(pFrequency);
}

int64_t ReadCounter()
{
    const CLOCK_OVERRIDE* pOverride = g_pClockOverride.load();
    if (pOverride && pOverride->fpReadCounter)
        return pOverride->fpReadCounter();
    return SystemCounter();
}

uint32_t ReadMilliseconds()
{
    const CLOCK_OVERRIDE* pOverride = g_pClockOverride.load();
    if (pOverride && pOverride->fpReadMilliseconds)
        return pOverride->fpReadMilliseconds();
    return SystemMilliseconds();
}
}
}

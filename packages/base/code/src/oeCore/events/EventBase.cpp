// The out-of-line parts of the event bases.
#include "oeCore/Utils/CEventBase.h"

#include "oeCore/system/Config.h"

#include <atomic>

namespace OE
{
namespace Events
{
namespace
{
// One flag for every event class, rewritten by each construction, from
// whichever thread builds an event.
std::atomic<bool> g_bLoadPropertiesFailed{true};
}

void RefreshLoadPropertiesFailed()
{
    g_bLoadPropertiesFailed.store(GetSystemConfigBool("Core.LoadPropertiesFailed", true), std::memory_order_relaxed);
}

bool LoadPropertiesFailed()
{
    return g_bLoadPropertiesFailed.load(std::memory_order_relaxed);
}
}
}

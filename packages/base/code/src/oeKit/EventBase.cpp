// The event bases' load-warning flag for code built on the kit.
#include "oeCore/Utils/CEventBase.h"

#include <atomic>

namespace OE
{
namespace Kit
{
bool GetConfigBool(oeConstStr szName, bool bDefault);
}

namespace Events
{
namespace
{
std::atomic<bool> g_bLoadPropertiesFailed{true};
}

void RefreshLoadPropertiesFailed()
{
    g_bLoadPropertiesFailed.store(Kit::GetConfigBool("Core.LoadPropertiesFailed", true), std::memory_order_relaxed);
}

bool LoadPropertiesFailed()
{
    return g_bLoadPropertiesFailed.load(std::memory_order_relaxed);
}
}
}

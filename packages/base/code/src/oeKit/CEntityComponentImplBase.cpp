// The entity component implementations' load-warning flag for code built on the kit.
#include "oeCore/Utils/CEntityComponentImplBase.h"

#include <atomic>

namespace OE
{
namespace Kit
{
bool GetConfigBool(oeConstStr szName, bool bDefault);
}

namespace EntityComponentImpls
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

// The out-of-line part of the entity component implementation base: the
// load-warning flag that all implementations share.
#include "oeCore/Utils/CEntityComponentImplBase.h"

#include "oeCore/system/Config.h"

#include <atomic>

namespace OE
{
namespace EntityComponentImpls
{
namespace
{
// Implementations may be made on other threads than the scene's (the Lua
// states, for one), so the flag is atomic.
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

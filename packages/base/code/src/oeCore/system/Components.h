// The component registries inside the core: created with the module
// registries at start-up step 6 and freed with them.
#pragma once

#include "oeCore/oeComponents.h"

namespace OE
{
// The instance and type-map registries, each when absent, and the route of
// "Instance.property" configuration keys to live instances.
void CreateComponentRegistries();
// Takes the route out first, so no configuration read reaches a freed registry.
void FreeComponentRegistries();

// CreateComponent answering the interface's own type; null on failure.
template <class INTERFACE>
oeResult CreateComponentAs(oeConstStr szType, oeUInt interfaceId, INTERFACE** ppInterface)
{
    void* pInterface = nullptr;
    const oeResult result = CreateComponent(szType, interfaceId, &pInterface);
    *ppInterface = OE_FAILED(result) ? nullptr : static_cast<INTERFACE*>(pInterface);
    return result;
}
}

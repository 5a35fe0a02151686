// The component registries inside the core: created with the module
// registries at start-up step 6 and freed with them. Beside them, the shapes
// the core's own components share: their factories and their typed creation.
#pragma once

#include "oeCore/oeComponents.h"

namespace OE
{
// The instance and type-map registries, each when absent, and the route of
// "Instance.property" configuration keys to live instances.
void CreateComponentRegistries();
// Takes the route out first, so no configuration read reaches a freed registry.
void FreeComponentRegistries();

// The factory a component class makes on first use, with make.
template <class FACTORY, class MAKE> FACTORY* FactoryOnFirstUse(FACTORY*& pFactory, MAKE&& make)
{
    if (!pFactory)
        pFactory = make();
    return pFactory;
}

// The deleter of a factory the core module adopted: the class forgets it
// when it is the one it made.
template <class FACTORY> void DeleteAdoptedFactory(FACTORY*& pMade, void* pFactory)
{
    if (pFactory == pMade)
        pMade = nullptr;
    delete static_cast<FACTORY*>(pFactory);
}

// Removes the instance of that name only while it is the object: an instance
// published under the name later belongs to another owner.
inline oeResult RemoveComponentInstanceOf(oeConstStr szName, const IObject* pObject)
{
    void* pInstance = nullptr;
    if (OE_FAILED(GetComponentInstance(szName, OE_IID_OBJECT, &pInstance)) || pInstance != pObject)
        return OE_F_FAIL;
    return RemoveComponentInstance(szName);
}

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

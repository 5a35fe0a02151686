// Entity component implementation factories: one per entity component type,
// registered by modules and found by type name (GetEntityComponentImplFactory).
#pragma once

#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OE
{
struct SCRIPTING_INFO;
class IEntityComponent;
class IEntityComponentImpl;

// Components of this type are made while their entity is pre-caching.
constexpr uint8_t ENTITY_COMPONENT_INFO_PRECACHE = 0x01;

// What a factory tells about its type. The registries order factories by
// szType, the first member.
struct ENTITY_COMPONENT_INFO
{
    oeConstStr szType;
    oeConstStr szDescription;
    // The declaring source path.
    oeConstStr szFilename;
    // Null for a type without properties or commands.
    const SCRIPTING_INFO* pScriptingInfo;
    // Taken by a component whose own priority is NULL_ENTITY_COMPONENT_PRIORITY.
    int8_t defaultPriority;
    // ENTITY_COMPONENT_INFO_PRECACHE.
    uint8_t flags;
};

class IEntityComponentImplFactory
{
public:
    // Never null for a registered factory; it lives as long as the factory.
    virtual const ENTITY_COMPONENT_INFO* getInfo() = 0;
    // A new implementation bound to its owning component, which it does not
    // hold a reference on; the implementation's release gives it back.
    virtual oeResult createImpl(IEntityComponent* pOwner, IEntityComponentImpl** ppImpl) = 0;
    // Frees every block of implementations, live ones included, and zeroes the counts.
    virtual void freeAll() = 0;
    // Bytes of the live implementations.
    virtual oeUInt getMemoryUsed() = 0;

protected:
    // Owned by the module that lists it, never deleted through this face.
    virtual ~IEntityComponentImplFactory() = default;
};
}

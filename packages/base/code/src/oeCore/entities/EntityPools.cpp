/*
 * Creates and destroys the five entity pools as one group and counts how often they have been
 * destroyed.
 */
#include "oeCore/entities/EntityPools.h"

#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/CEntityComponent.h"
#include "oeCore/entities/CEntityComponentState.h"
#include "oeCore/entities/CEntityState.h"
#include "oeCore/entities/CSceneState.h"
#include "oeCore/entities/GuardedCall.h"

namespace OE
{
namespace
{
oeUInt g_PoolsEnds = 0;
}

oeResult StartEntityPools()
{
    // An exception from any step skips the remaining ones and becomes OE_F_OUT_OF_MEMORY; nothing
    // here takes back the pools already made.
    return GuardedCall(OE_F_OUT_OF_MEMORY, [] {
        CEntity::createAllocator();
        CEntityComponent::createAllocator();
        CSceneState::createAllocator();
        CEntityState::createAllocator();
        CEntityComponentState::createAllocator();
        return 0;
    });
}

void EndEntityPools()
{
    // Owners before what they hold: a scene state releases its entity states,
    // an entity state its component states.
    CSceneState::destroyAllocator();
    CEntityState::destroyAllocator();
    CEntityComponentState::destroyAllocator();
    CEntity::destroyAllocator();
    CEntityComponent::destroyAllocator();
    // Counted after the last pool is gone, and also when a preceding start had failed partway.
    ++g_PoolsEnds;
}

oeUInt GetEntityPoolsEnds()
{
    return g_PoolsEnds;
}
}

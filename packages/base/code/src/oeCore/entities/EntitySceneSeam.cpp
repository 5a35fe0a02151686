#include "oeCore/entities/EntitySceneSeam.h"

#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/CEntityComponentState.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/scenes/CSceneEntityLinks.h"

namespace OE
{
namespace
{
// Every entity with a scene has a CScene.
CSceneEntityLinks g_DefaultScenes;
// Null means that g_DefaultScenes answers; an installed seam is not owned here and must outlive
// its installation.
IEntitySceneSeam* g_pEntitySceneSeam = nullptr;
}

// Without a scene behind the seam nothing can be added to one.
oeResult IEntitySceneSeam::addEntity(IScene*, CEntity*)
{
    return OE_F_NOT_IMPLEMENTED;
}

oeResult IEntitySceneSeam::addEntityToNetwork(IScene*, CEntity*)
{
    // Unlike the plain "not implemented" answers, this is the refusal after which an entity is
    // still created, just without a network mapping.
    return OE_F_NOT_SUPPORTED_BY_NETWORK_MODE;
}

ISceneLayer* IEntitySceneSeam::getLayer(IScene*, oeConstStr)
{
    return nullptr;
}

void IEntitySceneSeam::addEntityToLayer(ISceneLayer*, CEntity*) {}

void IEntitySceneSeam::removeEntityFromLayer(ISceneLayer*, CEntity*) {}

IReferenceScene* IEntitySceneSeam::getReferenceScene(IScene*, oeConstStr)
{
    return nullptr;
}

void IEntitySceneSeam::addEntityToReferenceScene(IReferenceScene*, CEntity*) {}

void IEntitySceneSeam::removeEntityFromReferenceScene(IReferenceScene*, CEntity*) {}

oeResult IEntitySceneSeam::deferEntityComponentDestroy(IScene*, CEntityComponent*)
{
    return OE_F_NOT_IMPLEMENTED;
}

void IEntitySceneSeam::removeFromSceneUpdater(IScene*, oeConstStr, IEntityComponent*) {}

SCENE_TAG* IEntitySceneSeam::findEntityTag(IScene*, oeConstStr)
{
    return nullptr;
}

oeResult IEntitySceneSeam::createEntityTag(IScene*, oeConstStr, SCENE_TAG** ppTag)
{
    // Cleared even on failure, so a caller that looks only at the pointer finds no stale tag.
    if (ppTag)
        *ppTag = nullptr;
    return OE_F_NOT_IMPLEMENTED;
}

void IEntitySceneSeam::dropEntityTag(IScene*, SCENE_TAG*) {}

void IEntitySceneSeam::removeReferenceScene(IScene*, oeConstStr) {}

void IEntitySceneSeam::removeEntityFromNetwork(IScene*, CEntity*) {}

void IEntitySceneSeam::removeEntity(IScene*, CEntity*) {}

oeResult IEntitySceneSeam::addPreCachedEntity(IScene*, CEntity*)
{
    return OE_F_NOT_IMPLEMENTED;
}

void IEntitySceneSeam::removePreCachedEntity(IScene*, CEntity*) {}

void IEntitySceneSeam::setEntityPriority(IScene*, CEntity* pEntity, int16_t priority)
{
    pEntity->setPriorityValue(priority);
}

IEntityComponentState* IEntitySceneSeam::createEntityComponentState(IScene*)
{
    // Tested before the guarded call, so a missing pool gives null without an attempt to create
    // anything.
    if (!g_pEntityComponentStatePool)
        return nullptr;
    return GuardedCall<IEntityComponentState*>(nullptr, [] { return CEntityComponentState::createInstance(); });
}

oeInt IEntitySceneSeam::getNetworkMode(IScene*)
{
    // The same number that "None" has among the network mode names.
    return 0;
}

oeResult IEntitySceneSeam::syncEntity(IScene*, CEntity*)
{
    return OE_F_NOT_IMPLEMENTED;
}

IEntitySceneSeam& EntityScenes()
{
    return g_pEntitySceneSeam ? *g_pEntitySceneSeam : g_DefaultScenes;
}

IEntitySceneSeam* SetEntitySceneSeam(IEntitySceneSeam* pSeam)
{
    // Null when the defaults were in use, so handing the returned value back to this function
    // restores the former state in either case.
    IEntitySceneSeam* const pPrevious = g_pEntitySceneSeam;
    g_pEntitySceneSeam = pSeam;
    return pPrevious;
}
}

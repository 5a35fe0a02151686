/*
 * Forwards calls made on interface pointers to the concrete scene, layer and reference scene
 * objects behind them. Three file-local helpers turn the interface pointer into a reference, and
 * the wrapped method's result goes back to the caller as it is. Nothing is stored here, so any
 * ordering rules are those of the objects being called. Apart from the updater removal at the end,
 * the functions do not test the scene, layer or reference scene pointer, so callers must pass a
 * valid one.
 */
#include "oeCore/scenes/CSceneEntityLinks.h"

#include "oeCore/entities/GuardedCall.h"
#include "oeCore/scenes/CScene.h"

namespace OE
{
namespace
{
CScene& Scene(IScene* pScene)
{
    // The converted pointer is dereferenced untested, so pScene must be one for which
    // fromInterface yields an object.
    return *CScene::fromInterface(pScene);
}

CSceneLayer& Layer(ISceneLayer* pLayer)
{
    // static_cast makes no runtime check: the pointer must really refer to a CSceneLayer.
    return *static_cast<CSceneLayer*>(pLayer);
}

CReferenceScene& ReferenceScene(IReferenceScene* pReferenceScene)
{
    return *static_cast<CReferenceScene*>(pReferenceScene);
}
}

IReferenceScene* CSceneEntityLinks::getReferenceScene(IScene* pScene, oeConstStr szName)
{
    return Scene(pScene).findReferenceScene(szName);
}

void CSceneEntityLinks::addEntityToReferenceScene(IReferenceScene* pReferenceScene, CEntity* pEntity)
{
    // The cast runs inside the guarded lambda together with the add. Nothing is returned, so the
    // caller cannot tell from this call whether the entity was added.
    GuardedCall([&] { ReferenceScene(pReferenceScene).addEntity(pEntity); });
}

void CSceneEntityLinks::removeEntityFromReferenceScene(IReferenceScene* pReferenceScene, CEntity* pEntity)
{
    ReferenceScene(pReferenceScene).removeEntity(pEntity);
}

void CSceneEntityLinks::removeReferenceScene(IScene* pScene, oeConstStr szName)
{
    Scene(pScene).removeReferenceScene(szName);
}

oeResult CSceneEntityLinks::syncEntity(IScene* pScene, CEntity* pEntity)
{
    return Scene(pScene).syncEntity(pEntity);
}

oeResult CSceneEntityLinks::addEntity(IScene* pScene, CEntity* pEntity)
{
    return Scene(pScene).addEntity(pEntity);
}

oeResult CSceneEntityLinks::addEntityToNetwork(IScene* pScene, CEntity* pEntity)
{
    return Scene(pScene).addEntityToNetworkInternal(pEntity);
}

ISceneLayer* CSceneEntityLinks::getLayer(IScene* pScene, oeConstStr szName)
{
    return Scene(pScene).findLayer(szName);
}

void CSceneEntityLinks::addEntityToLayer(ISceneLayer* pLayer, CEntity* pEntity)
{
    Layer(pLayer).addEntity(pEntity);
}

void CSceneEntityLinks::removeEntityFromLayer(ISceneLayer* pLayer, CEntity* pEntity)
{
    Layer(pLayer).removeEntity(pEntity);
}

oeResult CSceneEntityLinks::deferEntityComponentDestroy(IScene* pScene, CEntityComponent* pComponent)
{
    return Scene(pScene).deferEntityComponentDestroy(pComponent);
}

SCENE_TAG* CSceneEntityLinks::findEntityTag(IScene* pScene, oeConstStr szTag)
{
    return Scene(pScene).findEntityTag(szTag);
}

oeResult CSceneEntityLinks::createEntityTag(IScene* pScene, oeConstStr szTag, SCENE_TAG** ppTag)
{
    return Scene(pScene).createEntityTag(szTag, ppTag);
}

void CSceneEntityLinks::dropEntityTag(IScene* pScene, SCENE_TAG* pTag)
{
    Scene(pScene).dropEntityTag(pTag);
}

void CSceneEntityLinks::removeEntityFromNetwork(IScene* pScene, CEntity* pEntity)
{
    Scene(pScene).removeEntityFromNetwork(pEntity);
}

void CSceneEntityLinks::removeEntity(IScene* pScene, CEntity* pEntity)
{
    Scene(pScene).removeEntity(pEntity);
}

oeResult CSceneEntityLinks::addPreCachedEntity(IScene* pScene, CEntity* pEntity)
{
    return Scene(pScene).addPreCachedEntity(pEntity);
}

void CSceneEntityLinks::removePreCachedEntity(IScene* pScene, CEntity* pEntity)
{
    Scene(pScene).removePreCachedEntity(pEntity);
}

void CSceneEntityLinks::setEntityPriority(IScene* pScene, CEntity* pEntity, int16_t priority)
{
    Scene(pScene).setEntityPriority(pEntity, priority);
}

IEntityComponentState* CSceneEntityLinks::createEntityComponentState(IScene* pScene)
{
    // The cast gives the null argument the interface pointer type; a bare nullptr would have type
    // std::nullptr_t.
    return GuardedCall(static_cast<IEntityComponentState*>(nullptr),
                       [pScene] { return Scene(pScene).createEntityComponentState(); });
}

oeInt CSceneEntityLinks::getNetworkMode(IScene* pScene)
{
    return Scene(pScene).getNetworkMode();
}

void CSceneEntityLinks::removeFromSceneUpdater(IScene* pScene, oeConstStr szUpdater, IEntityComponent* pComponent)
{
    // A null scene is accepted here and the call does nothing.
    if (!pScene)
        return;
    // The lookup goes through the interface itself, so no conversion is needed. If no updater is
    // found under that name, the component is left untouched.
    if (ISceneUpdater* const pUpdater = pScene->getUpdater(szUpdater))
        pUpdater->removeComponent(pComponent);
}
}

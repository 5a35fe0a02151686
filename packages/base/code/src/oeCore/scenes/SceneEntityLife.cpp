/*
 * Takes an entity's components through the steps of its life. Warm-up, activation and local events
 * walk a temporary list in priority order, while the destruction steps walk the entity's own
 * component list directly. Progress is kept as bits in the entity's state byte. Sync walks nothing
 * and leaves the work to the scene.
 */
#include "oeCore/scenes/SceneEntityLife.h"

#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/EntityLog.h"
#include "oeCore/entities/EntitySceneSeam.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeEvents.h"

namespace OE
{
namespace SceneEntities
{
namespace
{
// The list is made for this one walk and freed after it, so the call must not throw. Without a
// list nothing is called.
template<class F>
void ForEachByPriority(CEntity* pEntity, F&& call)
{
    PRIORITY_COMPONENT_LIST* const pList = EnityCreateCmptsByPriority(pEntity);
    if (!pList)
        return;
    for (CEntityComponent* pComponent : *pList)
        call(pComponent);
    EnityFreeCmptsByPriority(pList);
}
}

oeResult WarmUp(CEntity* pEntity)
{
    ForEachByPriority(pEntity, [pEntity](CEntityComponent* pComponent) {
        const oeResult result = pComponent->warmUp();
        if (OE_FAILED(result))
            LogTexts(result, 2, __FILE__, __LINE__,
                     {"WARNING: Entity component warmup failure for: ", pEntity->getNameText(), ".",
                      pComponent->getNameHandle()});
    });
    pEntity->setStateByte(static_cast<uint8_t>(pEntity->getStateByte() | CEntity::STATE_WARMED_UP));
    return 0;
}

oeResult ActivateScene(CEntity* pEntity, bool bActivate)
{
    ForEachByPriority(pEntity, [bActivate](CEntityComponent* pComponent) {
        // A component may have no implementation; it is passed over.
        IEntityComponentImpl* const pImpl = pComponent->getImpl();
        if (pImpl && bActivate)
            pImpl->activateScene();
        else if (pImpl)
            pImpl->deactivateScene();
    });
    pEntity->setStateByte(static_cast<uint8_t>(pEntity->getStateByte() | CEntity::STATE_WARMED_UP));
    return 0;
}

void SetToBeDestroyed(CEntity* pEntity)
{
    for (CEntityComponent* pComponent : pEntity->getComponents())
        pComponent->markToBeDestroyed();
    // Or-ed in, so that the other state bits, such as the warmed-up one, stay.
    pEntity->setStateByte(static_cast<uint8_t>(pEntity->getStateByte() | CEntity::STATE_TO_BE_DESTROYED));
}

void PreDestroyComponents(CEntity* pEntity)
{
    for (CEntityComponent* pComponent : pEntity->getComponents())
        if (IEntityComponentImpl* const pImpl = pComponent->getImpl())
            pImpl->preDestroyEntityComponent();
}

void SendLocalEvent(CEntity* pEntity, const IEvent* pEvent)
{
    if (!pEvent || !pEntity->isExisting())
        return;
    // The type info and data are asked for through a non-const pointer; handlers still get the
    // const event.
    IEvent* const pMutable = const_cast<IEvent*>(pEvent);
    const EVENT_TYPE_INFO* const pInfo = pMutable->getEventTypeInfo();
    if (!pInfo)
        return;
    const void* const pData = pMutable->getData();
    ForEachByPriority(pEntity, [&](CEntityComponent* pComponent) {
        // Asked again for each component, because an earlier handler may have destroyed one that
        // is still in the list.
        if (!pComponent->isExisting())
            return;
        if (IEventHandler* const pHandler = GetEntityComponentImplEventHandler(pComponent->getImpl()))
            pHandler->handleEvent(pInfo->id, pData, pEvent);
    });
}

oeResult Sync(CEntity* pEntity)
{
    IScene* const pScene = pEntity->getSceneLink();
    if (!pScene)
        return OE_F_FAIL;
    IEntitySceneSeam& scenes = EntityScenes();
    const oeInt mode = scenes.getNetworkMode(pScene);
    // Outside the server modes the answer is OE_F_NOT_IMPLEMENTED, distinct from the OE_F_FAIL of
    // an entity without a scene.
    if (mode != NETWORK_MODE_LISTEN_SERVER && mode != NETWORK_MODE_DEDICATED_SERVER)
        return OE_F_NOT_IMPLEMENTED;
    return scenes.syncEntity(pScene, pEntity);
}
}
}

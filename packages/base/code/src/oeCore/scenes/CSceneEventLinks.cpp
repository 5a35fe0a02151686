/*
 * Answers the event code's questions about scenes by asking GetActiveScene afresh on each call, so
 * a change of active scene needs no notice here. Without an active scene, loading counts as false
 * and acquiring an entity fails with its own result code.
 */
#include "oeCore/scenes/CSceneEventLinks.h"

#include "oeCore/oeScene.h"

namespace OE
{
IScene* CSceneEventLinks::getActiveScene()
{
    return GetActiveScene();
}

oeResult CSceneEventLinks::acquireActiveSceneEntity(oeConstStr szName, IEntity** ppEntity)
{
    *ppEntity = nullptr;
    IScene* const pScene = GetActiveScene();
    if (!pScene)
        return OE_F_NO_ACTIVE_SCENE;
    return pScene->acquireEntity(szName, ppEntity, false);
}

bool CSceneEventLinks::isActiveSceneLoading()
{
    const IScene* const pScene = GetActiveScene();
    return pScene && pScene->isLoading();
}

oeResult CSceneEventLinks::raiseSceneEvent(IScene* pScene, const IEvent* pEvent, uint8_t flags,
                                           const NETWORK_EVENT_OPTIONS* pOptions)
{
    // Without a scene there is nothing to raise on, so the base class decides what becomes of the
    // event.
    if (!pScene)
        return CEntityEventLinks::raiseSceneEvent(pScene, pEvent, flags, pOptions);
    return pScene->raiseEvent(pEvent, flags, pOptions);
}
}

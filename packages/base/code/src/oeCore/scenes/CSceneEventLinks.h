// What the events need of scenes: the active scene, its entities by name,
// whether it is loading, and a scene's own raise. The default event links.
#pragma once

#include "oeCore/entities/CEntityEventLinks.h"

namespace OE
{
class CSceneEventLinks : public CEntityEventLinks
{
public:
    IScene* getActiveScene() override;
    oeResult acquireActiveSceneEntity(oeConstStr szName, IEntity** ppEntity) override;
    bool isActiveSceneLoading() override;
    oeResult raiseSceneEvent(IScene* pScene, const IEvent* pEvent, uint8_t flags,
                             const NETWORK_EVENT_OPTIONS* pOptions) override;
};
}

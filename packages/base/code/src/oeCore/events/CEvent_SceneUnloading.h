// Raised before a scene is cleared.
#pragma once

#include "oeCore/events/CoreEventBases.h"
#include "oeCore/oeEvents.h"

namespace OE
{
class CEvent_SceneUnloading final : public CSceneEventBase<CEvent_SceneUnloading, SCENE_EVENT_DATA, CEmptyEventBase>
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;

    // Being explicit, it stops a scene pointer from turning silently into an event; without an
    // argument the scene stays null until setScene.
    explicit CEvent_SceneUnloading(IScene* pScene = nullptr) { setScene(pScene); }
};
}

// Raised once a scene has loaded.
#pragma once

#include "oeCore/events/CoreEventBases.h"
#include "oeCore/oeEvents.h"

namespace OE
{
// Tells which scene finished loading and nothing more; progress travels in a separate event type.
class CEvent_SceneLoaded final : public CSceneEventBase<CEvent_SceneLoaded, SCENE_EVENT_DATA, CEmptyEventBase>
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;

    explicit CEvent_SceneLoaded(IScene* pScene = nullptr) { setScene(pScene); }
};
}

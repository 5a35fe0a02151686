// Raised when a scene is cleared.
#pragma once

#include "oeCore/events/CoreEventBases.h"
#include "oeCore/oeEvents.h"

namespace OE
{
// Carries just the scene, so it passes CEmptyEventBase to its base and declares no script table.
class CEvent_SceneCleared final : public CSceneEventBase<CEvent_SceneCleared, SCENE_EVENT_DATA, CEmptyEventBase>
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;

    explicit CEvent_SceneCleared(IScene* pScene = nullptr) { setScene(pScene); }
};
}

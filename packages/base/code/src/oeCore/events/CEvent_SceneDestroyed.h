// Raised when a scene is destroyed.
#pragma once

#include "oeCore/events/CoreEventBases.h"
#include "oeCore/oeEvents.h"

namespace OE
{
// Has no data beyond the scene pointer and no script property, hence the CEmptyEventBase argument.
class CEvent_SceneDestroyed final : public CSceneEventBase<CEvent_SceneDestroyed, SCENE_EVENT_DATA, CEmptyEventBase>
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;

    explicit CEvent_SceneDestroyed(IScene* pScene = nullptr) { setScene(pScene); }
};
}

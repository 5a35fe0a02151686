// Raised when the main thread and the graphics synchronise.
#pragma once

#include "oeCore/events/CoreEventBases.h"
#include "oeCore/oeEvents.h"

namespace OE
{
class CEvent_SceneThreadSynch final : public CSceneEventBase<CEvent_SceneThreadSynch, SCENE_EVENT_DATA, CEmptyEventBase>
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;

    explicit CEvent_SceneThreadSynch(IScene* pScene = nullptr) { setScene(pScene); }
};
}

// Raised before a scene loads.
#pragma once

#include "oeCore/events/CoreEventBases.h"
#include "oeCore/oeEvents.h"

namespace OE
{
// Brings only the scene, with neither progress nor script properties, and takes CEmptyEventBase
// for that reason.
class CEvent_ScenePreLoad final : public CSceneEventBase<CEvent_ScenePreLoad, SCENE_EVENT_DATA, CEmptyEventBase>
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;

    explicit CEvent_ScenePreLoad(IScene* pScene = nullptr) { setScene(pScene); }
};
}

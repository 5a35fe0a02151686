// Raised when a scene is activated or deactivated.
#pragma once

#include "oeCore/events/CoreEventBases.h"
#include "oeCore/oeEvents.h"

namespace OE
{
// Holds a scene and whether it became active in the base's m_Data; one type serves both
// directions, so handlers must check isActive.
class CEvent_SceneActivation final : public CSceneEventBase<CEvent_SceneActivation, SCENE_ACTIVATION_EVENT_DATA>
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;
    static const CScriptingTable<CEvent_SceneActivation>& scriptingTable();

    // With no arguments it gives a null scene and an active flag of true.
    explicit CEvent_SceneActivation(IScene* pScene = nullptr, bool bActive = true)
    {
        setScene(pScene);
        m_Data.bActive = bActive;
    }

    bool isActive() const { return m_Data.bActive; }
    void setActive(bool bActive) { m_Data.bActive = bActive; }

private:
    bool getActiveProperty() const { return m_Data.bActive; }
    // Same effect as setActive, but with the result a property setter returns; both flag values
    // are accepted.
    oeResult setActiveProperty(bool bActive)
    {
        m_Data.bActive = bActive;
        return 0;
    }
};
}

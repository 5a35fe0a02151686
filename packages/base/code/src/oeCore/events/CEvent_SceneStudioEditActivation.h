// Raised when the studio changes its active scene.
#pragma once

#include "oeCore/events/CoreEventBases.h"
#include "oeCore/oeEvents.h"

namespace OE
{
// Uses the same data struct as the ordinary activation event but is a type of its own, so a
// handler registered for one does not receive the other.
class CEvent_SceneStudioEditActivation final : public CSceneEventBase<CEvent_SceneStudioEditActivation, SCENE_ACTIVATION_EVENT_DATA>
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;
    static const CScriptingTable<CEvent_SceneStudioEditActivation>& scriptingTable();

    // Defaults to a null scene and an active flag of true, the script property's default.
    explicit CEvent_SceneStudioEditActivation(IScene* pScene = nullptr, bool bActive = true)
    {
        setScene(pScene);
        m_Data.bActive = bActive;
    }

    bool isActive() const { return m_Data.bActive; }
    void setActive(bool bActive) { m_Data.bActive = bActive; }

private:
    bool getActiveProperty() const { return m_Data.bActive; }
    oeResult setActiveProperty(bool bActive)
    {
        m_Data.bActive = bActive;
        return 0;
    }
};
}

// Raised now and then while a scene is saved.
#pragma once

#include "oeCore/events/CoreEventBases.h"
#include "oeCore/oeEvents.h"

namespace OE
{
// Pairs a scene with a save percentage, both kept by the base; the public and private accessors
// work on the same m_Data.progress.
class CEvent_SceneSaving final : public CSceneEventBase<CEvent_SceneSaving, SCENE_PROGRESS_EVENT_DATA>
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;
    static const CScriptingTable<CEvent_SceneSaving>& scriptingTable();

    explicit CEvent_SceneSaving(IScene* pScene = nullptr, oeInt progress = 0)
    {
        setScene(pScene);
        m_Data.progress = progress;
    }

    // 0 to 100.
    oeInt getProgress() const { return m_Data.progress; }
    void setProgress(oeInt progress) { m_Data.progress = progress; }

private:
    oeInt getProgressProperty() const { return m_Data.progress; }
    // Stores the value unchecked and answers 0: keeping it within 0 to 100 is up to the caller, as
    // with setProgress.
    oeResult setProgressProperty(oeInt progress)
    {
        m_Data.progress = progress;
        return 0;
    }
};
}

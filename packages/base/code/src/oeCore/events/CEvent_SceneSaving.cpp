/*
 * Defines the scene-saving event's type record and a script table with the property "progress".
 */
#include "oeCore/events/CEvent_SceneSaving.h"

#include "oeCore/Utils/ScriptableTable.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_SceneSaving::TYPE_INFO = {8, "SceneSaving", "Raised periodically when a scene is saving.", __FILE__, 0};

const CScriptingTable<CEvent_SceneSaving>& CEvent_SceneSaving::scriptingTable()
{
    // The default "0" matches the constructor's default progress, so a fresh event and the table
    // agree.
    static const CScriptingTable<CEvent_SceneSaving> s_Table(
        "OE::CEvent_SceneSaving", {Property<&CEvent_SceneSaving::getProgressProperty, &CEvent_SceneSaving::setProgressProperty>(
                              "progress", "0", PROPERTY_FLAGS_PERSISTENT, "The progress (0 to 100%) of the scene that is saving.")});
    return s_Table;
}
}

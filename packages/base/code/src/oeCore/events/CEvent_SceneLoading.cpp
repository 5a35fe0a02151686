/*
 * Defines the scene-loading event's type record and a script table with the property "progress".
 */
#include "oeCore/events/CEvent_SceneLoading.h"

#include "oeCore/Utils/ScriptableTable.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_SceneLoading::TYPE_INFO = {7, "SceneLoading", "Is raised periodically when a scene is loading.", __FILE__, 0};

const CScriptingTable<CEvent_SceneLoading>& CEvent_SceneLoading::scriptingTable()
{
    // The default is given as text, "0", though the property is a percentage; the table is made on
    // the first call.
    static const CScriptingTable<CEvent_SceneLoading> s_Table(
        "OE::CEvent_SceneLoading", {Property<&CEvent_SceneLoading::getProgressProperty, &CEvent_SceneLoading::setProgressProperty>(
                              "progress", "0", PROPERTY_FLAGS_PERSISTENT, "The progress (0 to 100%) of the scene that is loading.")});
    return s_Table;
}
}

/*
 * Defines the type record and script table of the studio's edit-activation event, a type separate
 * from the ordinary scene activation one.
 */
#include "oeCore/events/CEvent_SceneStudioEditActivation.h"

#include "oeCore/Utils/ScriptableTable.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_SceneStudioEditActivation::TYPE_INFO = {3, "SceneStudioEditActivation", "Raised in studio when the currently active scene is changed.", __FILE__, 0};

const CScriptingTable<CEvent_SceneStudioEditActivation>& CEvent_SceneStudioEditActivation::scriptingTable()
{
    // Exposes "active" with the default "true", as the ordinary activation event does; the table
    // is made on the first call.
    static const CScriptingTable<CEvent_SceneStudioEditActivation> s_Table(
        "OE::CEvent_SceneStudioEditActivation", {Property<&CEvent_SceneStudioEditActivation::getActiveProperty, &CEvent_SceneStudioEditActivation::setActiveProperty>(
                              "active", "true", PROPERTY_FLAGS_PERSISTENT, "The studio edit activation state of the scene.")});
    return s_Table;
}
}

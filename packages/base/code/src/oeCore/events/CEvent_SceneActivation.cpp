/*
 * Defines the scene-activation event's type record and a script table with the one property
 * "active".
 */
#include "oeCore/events/CEvent_SceneActivation.h"

#include "oeCore/Utils/ScriptableTable.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_SceneActivation::TYPE_INFO = {2, "SceneActivation", "Raised when a scene is activated or deactivated.", __FILE__, 0};

const CScriptingTable<CEvent_SceneActivation>& CEvent_SceneActivation::scriptingTable()
{
    // The property's default text "true" agrees with the constructor's default for bActive; change
    // both together.
    static const CScriptingTable<CEvent_SceneActivation> s_Table(
        "OE::CEvent_SceneActivation", {Property<&CEvent_SceneActivation::getActiveProperty, &CEvent_SceneActivation::setActiveProperty>(
                              "active", "true", PROPERTY_FLAGS_PERSISTENT, "The activation state of the scene.")});
    return s_Table;
}
}

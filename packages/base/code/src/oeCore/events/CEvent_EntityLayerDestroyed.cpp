/*
 * Defines the layer-destroyed event's type record and a script table with "layer", the same
 * property name the layer-created event uses.
 */
#include "oeCore/events/CEvent_EntityLayerDestroyed.h"

#include "oeCore/Utils/ScriptableTable.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_EntityLayerDestroyed::TYPE_INFO = {16, "EntityLayerDestroyed", "Raised when an entity layer is destroyed.", __FILE__, 0};

const CScriptingTable<CEvent_EntityLayerDestroyed>& CEvent_EntityLayerDestroyed::scriptingTable()
{
    // Lives until the program ends once the first call has made it, so callers may keep the
    // reference.
    static const CScriptingTable<CEvent_EntityLayerDestroyed> s_Table(
        "OE::CEvent_EntityLayerDestroyed", {Property<&CEvent_EntityLayerDestroyed::getLayer, &CEvent_EntityLayerDestroyed::setLayer>(
                              "layer", "", PROPERTY_FLAGS_PERSISTENT, "The layer that was destroyed.")});
    return s_Table;
}
}

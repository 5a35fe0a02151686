/*
 * Defines the layer-created event's type record and a script table whose "layer" property is a
 * string, not an object.
 */
#include "oeCore/events/CEvent_EntityLayerCreated.h"

#include "oeCore/Utils/ScriptableTable.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_EntityLayerCreated::TYPE_INFO = {15, "EntityLayerCreated", "Raised when a new entity layer is created.", __FILE__, 0};

const CScriptingTable<CEvent_EntityLayerCreated>& CEvent_EntityLayerCreated::scriptingTable()
{
    // One table serves every event of this type, since it holds member accessors and no event's
    // data.
    static const CScriptingTable<CEvent_EntityLayerCreated> s_Table(
        "OE::CEvent_EntityLayerCreated", {Property<&CEvent_EntityLayerCreated::getLayer, &CEvent_EntityLayerCreated::setLayer>(
                              "layer", "", PROPERTY_FLAGS_PERSISTENT, "The layer that was created.")});
    return s_Table;
}
}

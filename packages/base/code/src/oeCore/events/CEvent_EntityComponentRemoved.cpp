/*
 * Defines the component-removed event's type record and its script table, whose one property,
 * "removedComponent", reads and writes the component the event holds.
 */
#include "oeCore/events/CEvent_EntityComponentRemoved.h"

#include "oeCore/Utils/ScriptableTable.h"

namespace OE
{
// The type's own description, word for word, though it repeats the added one's.
const EVENT_TYPE_INFO CEvent_EntityComponentRemoved::TYPE_INFO = {14, "EntityComponentRemoved", "Raised whenever a component is added to an entity.", __FILE__, 0};

const CScriptingTable<CEvent_EntityComponentRemoved>& CEvent_EntityComponentRemoved::scriptingTable()
{
    // A function-local static is made once, on first use, so the returned reference stays valid
    // between calls and does not depend on initialization order across files.
    static const CScriptingTable<CEvent_EntityComponentRemoved> s_Table(
        "OE::CEvent_EntityComponentRemoved", {Property<&CEvent_EntityComponentRemoved::getRemovedComponent, &CEvent_EntityComponentRemoved::setRemovedComponent>(
                              "removedComponent", "", PROPERTY_FLAGS_PERSISTENT, "The entity component that was removed from this entity.")});
    return s_Table;
}
}

/*
 * Defines the entity-created event's type record and a script table with the single property
 * "createdEntity".
 */
#include "oeCore/events/CEvent_EntityCreated.h"

#include "oeCore/Utils/ScriptableTable.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_EntityCreated::TYPE_INFO = {11, "EntityCreated", "Raised when an entity is created.", __FILE__, 0};

const CScriptingTable<CEvent_EntityCreated>& CEvent_EntityCreated::scriptingTable()
{
    // The accessors are template arguments, so they are bound at compile time; the table itself is
    // made on first call.
    static const CScriptingTable<CEvent_EntityCreated> s_Table(
        "OE::CEvent_EntityCreated", {Property<&CEvent_EntityCreated::getCreatedEntity, &CEvent_EntityCreated::setCreatedEntity>(
                              "createdEntity", "", PROPERTY_FLAGS_PERSISTENT, "The entity that was created.")});
    return s_Table;
}
}

/*
 * Defines the component-added event's type record and the table that lets scripts reach its
 * component as "addedComponent".
 */
#include "oeCore/events/CEvent_EntityComponentAdded.h"

#include "oeCore/Utils/ScriptableTable.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_EntityComponentAdded::TYPE_INFO = {13, "EntityComponentAdded", "Raised whenever a component is added to an entity.", __FILE__, 0};

const CScriptingTable<CEvent_EntityComponentAdded>& CEvent_EntityComponentAdded::scriptingTable()
{
    // Built on the first call and shared by every later one; being a class member, this function
    // may name the private accessors.
    static const CScriptingTable<CEvent_EntityComponentAdded> s_Table(
        "OE::CEvent_EntityComponentAdded", {Property<&CEvent_EntityComponentAdded::getAddedComponent, &CEvent_EntityComponentAdded::setAddedComponent>(
                              "addedComponent", "", PROPERTY_FLAGS_PERSISTENT, "The entity component that was added to this entity.")});
    return s_Table;
}
}

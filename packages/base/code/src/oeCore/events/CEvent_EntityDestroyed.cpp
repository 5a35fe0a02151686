/*
 * Defines the entity-destroyed event's type record and a script table that exposes the entity as
 * "destroyedEntity".
 */
#include "oeCore/events/CEvent_EntityDestroyed.h"

#include "oeCore/Utils/ScriptableTable.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_EntityDestroyed::TYPE_INFO = {12, "EntityDestroyed", "Raised when an entity is destroyed.", __FILE__, 0};

const CScriptingTable<CEvent_EntityDestroyed>& CEvent_EntityDestroyed::scriptingTable()
{
    // Made once on the first call; C++ guards this initialization, so calls from several threads
    // still make one table.
    static const CScriptingTable<CEvent_EntityDestroyed> s_Table(
        "OE::CEvent_EntityDestroyed", {Property<&CEvent_EntityDestroyed::getDestroyedEntity, &CEvent_EntityDestroyed::setDestroyedEntity>(
                              "destroyedEntity", "", PROPERTY_FLAGS_PERSISTENT, "The entity that was destroyed.")});
    return s_Table;
}
}

// Raised when an entity is created.
#pragma once

#include "oeCore/events/CoreEventBases.h"
#include "oeCore/oeEvents.h"

namespace OE
{
// Keeps the created entity in its base, which also converts it to and from the ENTITY_VALUE that
// the script property uses.
class CEvent_EntityCreated final : public CEntityEventBase<CEvent_EntityCreated>
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;
    static const CScriptingTable<CEvent_EntityCreated>& scriptingTable();

    // Makes an event without naming an entity; setCreatedEntity can supply one later.
    CEvent_EntityCreated() = default;
    explicit CEvent_EntityCreated(IEntity* pEntity) { setEntity(pEntity); }

private:
    ENTITY_VALUE getCreatedEntity() const { return heldEntityValue(); }
    oeResult setCreatedEntity(const ENTITY_VALUE& value) { return holdNamedEntity(value); }
};
}

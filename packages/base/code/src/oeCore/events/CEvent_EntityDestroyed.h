// Raised when an entity is destroyed.
#pragma once

#include "oeCore/events/CoreEventBases.h"
#include "oeCore/oeEvents.h"

namespace OE
{
// Shares its base with the entity-created event, so both hold and convert their entity alike; the
// separate type lets handlers register for either.
class CEvent_EntityDestroyed final : public CEntityEventBase<CEvent_EntityDestroyed>
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;
    static const CScriptingTable<CEvent_EntityDestroyed>& scriptingTable();

    // For an event whose entity is set afterwards, as by setDestroyedEntity.
    CEvent_EntityDestroyed() = default;
    explicit CEvent_EntityDestroyed(IEntity* pEntity) { setEntity(pEntity); }

private:
    ENTITY_VALUE getDestroyedEntity() const { return heldEntityValue(); }
    oeResult setDestroyedEntity(const ENTITY_VALUE& value) { return holdNamedEntity(value); }
};
}

// Raised when a component is added to an entity.
#pragma once

#include "oeCore/events/CoreEventBases.h"
#include "oeCore/oeEvents.h"

namespace OE
{
// Holds the added component through its base; the private accessors only give the script property
// a name and pass through to the base.
class CEvent_EntityComponentAdded final : public CEntityComponentEventBase<CEvent_EntityComponentAdded>
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;
    static const CScriptingTable<CEvent_EntityComponentAdded>& scriptingTable();

    // Declared because the constructor below suppresses the implicit one; such an event gets its
    // component later, for instance through the property.
    CEvent_EntityComponentAdded() = default;
    explicit CEvent_EntityComponentAdded(IEntityComponent* pComponent) { setEntityComponent(pComponent); }

private:
    ENTITY_COMPONENT_NAME getAddedComponent() const { return heldComponentName(); }
    oeResult setAddedComponent(const ENTITY_COMPONENT_NAME& name) { return holdNamedComponent(name); }
};
}

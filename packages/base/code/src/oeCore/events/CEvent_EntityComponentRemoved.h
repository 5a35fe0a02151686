// Raised when a component is removed from an entity.
#pragma once

#include "oeCore/events/CoreEventBases.h"
#include "oeCore/oeEvents.h"

namespace OE
{
// Twin of the component-added event: the same base holds the component, and only the type record
// and the script property's name differ.
class CEvent_EntityComponentRemoved final : public CEntityComponentEventBase<CEvent_EntityComponentRemoved>
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;
    static const CScriptingTable<CEvent_EntityComponentRemoved>& scriptingTable();

    // Leaves the component unset by this class, to be filled in afterwards through
    // setRemovedComponent.
    CEvent_EntityComponentRemoved() = default;
    explicit CEvent_EntityComponentRemoved(IEntityComponent* pComponent) { setEntityComponent(pComponent); }

private:
    ENTITY_COMPONENT_NAME getRemovedComponent() const { return heldComponentName(); }
    oeResult setRemovedComponent(const ENTITY_COMPONENT_NAME& name) { return holdNamedComponent(name); }
};
}

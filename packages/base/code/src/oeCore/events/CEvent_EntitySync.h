// Carries an entity's state over the network. The state is made on first use
// and released with the event.
#pragma once

#include "oeCore/Utils/CEmptyEventBase.h"
#include "oeCore/oeEvents.h"

namespace OE
{
class CEvent_EntitySync final : public CEmptyEventBase, public IEntitySyncEvent
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;

    CEvent_EntitySync() : m_pState(nullptr) {}
    ~CEvent_EntitySync() override;

    const EVENT_TYPE_INFO* getEventTypeInfo() override { return &TYPE_INFO; }
    // The entity state face.
    void* getData() override { return static_cast<IEntitySyncEvent*>(this); }
    // OE_IID_ENTITY_SYNC_EVENT gives the entity state face.
    oeResult getInterface(oeUInt id, void** ppInterface) override;

    IEntityState* getEntityState() override;
    const IEntityState* getEntityState() const override;

    // The state's payload; OE_F_FAIL when no state was made.
    oeResult serialize(ISerializeBuffer* pBuffer) override;
    // Reads nothing: the payload is read by whoever receives the entity.
    oeResult deserialize(ISerializeBuffer* pBuffer) override;

private:
    mutable IEntityState* m_pState;
};
}

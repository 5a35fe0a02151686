/*
 * Carries an entity state from sender to receiver. Either getter makes the state through
 * EventLinks on first use, serialize writes it, and the destructor gives it back.
 */
#include "oeCore/events/CEvent_EntitySync.h"

#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/events/EventLinkSeam.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_EntitySync::TYPE_INFO = {17, "EntitySync", "Entity sync event.", __FILE__,
                                                      EVENT_TYPE_FLAG_NETWORKED};

CEvent_EntitySync::~CEvent_EntitySync()
{
    if (m_pState)
        EventLinks().releaseEntityState(m_pState);
}

oeResult CEvent_EntitySync::getInterface(oeUInt id, void** ppInterface)
{
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    // The cast matters: with two bases, the interface's address can differ from this, and a void
    // pointer cannot be adjusted later.
    if (id == OE_IID_ENTITY_SYNC_EVENT)
    {
        *ppInterface = static_cast<IEntitySyncEvent*>(this);
        return 0;
    }
    return answerInterface(id, ppInterface);
}

IEntityState* CEvent_EntitySync::getEntityState()
{
    if (!m_pState)
        m_pState = EventLinks().createEntityState();
    return m_pState;
}

const IEntityState* CEvent_EntitySync::getEntityState() const
{
    // Creation is possible in a const method because m_pState is mutable.
    if (!m_pState)
        m_pState = EventLinks().createEntityState();
    return m_pState;
}

oeResult CEvent_EntitySync::serialize(ISerializeBuffer* pBuffer)
{
    // Does not make a state here, so a getter must have run first.
    if (!m_pState)
        return OE_F_FAIL;
    return EventLinks().writeEntityState(pBuffer, m_pState);
}

oeResult CEvent_EntitySync::deserialize(ISerializeBuffer* pBuffer)
{
    return static_cast<oeResult>(pBuffer->state());
}
}

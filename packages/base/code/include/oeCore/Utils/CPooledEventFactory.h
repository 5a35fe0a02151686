// The factory of one event type: events made fresh in slots taken from blocks
// of K, and given back to the free slots by their release. The type's record
// is the class's TYPE_INFO. Deleting the factory frees every block.
#pragma once

#include "oeCore/Utils/CEventBase.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeEvents.h"

namespace OE
{
template<class T, oeUInt K>
class CPooledEventFactory : public IEventFactory, public IEventPool
{
public:
    CPooledEventFactory() = default;
    virtual ~CPooledEventFactory() { m_Events.freeAll(); }
    CPooledEventFactory(const CPooledEventFactory&) = delete;
    CPooledEventFactory& operator=(const CPooledEventFactory&) = delete;

    const EVENT_TYPE_INFO* getEventTypeInfo() override { return &T::TYPE_INFO; }

    oeResult createEvent(IEvent** ppEvent) override
    {
        if (!OE_VERIFY_TEXT(ppEvent, "ppEvent"))
            return OE_F_INVALID_ARG;
        T* const pEvent = m_Events.make();
        *ppEvent = pEvent;
        if (!pEvent)
            return OE_F_OUT_OF_MEMORY;
        pEvent->setPool(this);
        return 0;
    }

    void recycle(CEventObject* pEvent) override { m_Events.releaseObject(static_cast<T*>(pEvent)); }

    oeUInt getLiveCount() const { return m_Events.getLiveCount(); }
    oeUInt getBlockCount() const { return m_Events.getBlockCount(); }

private:
    CPooledObjects<T, K> m_Events;
};
}

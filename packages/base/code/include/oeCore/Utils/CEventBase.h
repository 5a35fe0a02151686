// The base classes of event objects with data, and the object layout every
// event shares.
//
//   class CMyEvent final : public OE::CEventBase<CMyEvent, MY_DATA>
//   {
//   public:
//       static const OE::EVENT_TYPE_INFO TYPE_INFO;
//       static const OE::CScriptingTable<CMyEvent>& scriptingTable();
//   };
//
// with OE::EVENT_WIRE<MY_DATA> saying how the record travels, and the pooled
// factory of Utils/CPooledEventFactory.h making it. A class whose record has
// no property takes CEmptyEventBase as its COMMON and needs no table.
#pragma once

#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeObject.h"

#include <cstdint>

namespace OE
{
class CEventObject;

// Where a pooled event goes back when released: its factory.
class IEventPool
{
public:
    virtual void recycle(CEventObject* pEvent) = 0;

protected:
    ~IEventPool() = default;
};

// The three faces of every event object, in this order. The core's event
// bases all derive from it, and a plug-in's events must too: that is how the
// serialisation face is found from an IEvent (GetEventSerializable), since
// only the simple event answers an interface id for it.
class CEventObject : public IEvent, public ISerializable, public IObject
{
public:
    // OE_IID_EVENT and OE_IID_SCRIPTABLE give the event, OE_IID_OBJECT its
    // IObject face; any other id OE_F_NO_INTERFACE.
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
            return OE_F_INVALID_ARG;
        return answerInterface(id, ppInterface);
    }
    // A pooled event goes back to its factory, destroyed; an event built by
    // its raiser is not touched.
    void release() override
    {
        if (m_pPool)
            m_pPool->recycle(this);
    }
    // Set by the factory that made the event, once.
    void setPool(IEventPool* pPool) { m_pPool = pPool; }

protected:
    CEventObject() : m_pPool(nullptr) {}
    CEventObject(const CEventObject&) = delete;
    CEventObject& operator=(const CEventObject&) = delete;
    ~CEventObject() = default;

    oeResult answerInterface(oeUInt id, void** ppInterface)
    {
        switch (id)
        {
        case OE_IID_EVENT:
            *ppInterface = static_cast<IEvent*>(this);
            return 0;
        case OE_IID_SCRIPTABLE:
            *ppInterface = static_cast<IScriptable*>(static_cast<IEvent*>(this));
            return 0;
        case OE_IID_OBJECT:
            *ppInterface = static_cast<IObject*>(this);
            return 0;
        default:
            return OE_F_NO_INTERFACE;
        }
    }

private:
    IEventPool* m_pPool;
};

// The serialisation face of an event object.
inline ISerializable* GetEventSerializable(IEvent* pEvent)
{
    return pEvent ? static_cast<CEventObject*>(pEvent) : nullptr;
}

namespace Events
{
// "Core.LoadPropertiesFailed" (default true), read again by every event
// construction: whether a failed property load is logged.
void RefreshLoadPropertiesFailed();
bool LoadPropertiesFailed();
}

// How a data record travels: SIZE bytes, written and read field by field, so
// that no padding and no address ever crosses the wire. Every record type an
// event class carries specialises it:
//   static constexpr oeUInt SIZE;
//   static void write(const DATA& data, uint8_t* pBytes);  // SIZE bytes
//   static void read(DATA& data, const uint8_t* pBytes);   // SIZE bytes
template<class DATA>
struct EVENT_WIRE;

// The property operations of an event class with a table: the table's, with
// the failed-load warning under the event type's name.
template<class OWNER>
class CEventBaseCommon : public CScriptable<OWNER, CEventObject>
{
public:
    oeResult loadProperties(uint16_t count, PROPERTY_VALUE* values) override
    {
        const EVENT_TYPE_INFO* const pInfo = this->getEventTypeInfo();
        const oeConstStr szWarnOwner = Events::LoadPropertiesFailed() && pInfo ? pInfo->szName : nullptr;
        return OWNER::scriptingTable().loadProperties(static_cast<OWNER&>(*this), count, values, szWarnOwner);
    }

protected:
    CEventBaseCommon() = default;
    ~CEventBaseCommon() = default;
};

// An event with a data record of type DATA. COMMON is CEventBaseCommon<OWNER>
// for a class with a property table, CEmptyEventBase for one without.
template<class OWNER, class DATA, class COMMON = CEventBaseCommon<OWNER>>
class CEventBase : public COMMON
{
    typedef EVENT_WIRE<DATA> WIRE;

public:
    virtual ~CEventBase() = default;

    const EVENT_TYPE_INFO* getEventTypeInfo() override { return &OWNER::TYPE_INFO; }
    void* getData() override { return &m_Data; }

    oeResult serialize(ISerializeBuffer* pBuffer) override
    {
        uint8_t bytes[WIRE::SIZE];
        WIRE::write(m_Data, bytes);
        pBuffer->write(bytes, WIRE::SIZE);
        return static_cast<oeResult>(pBuffer->state());
    }
    // Fewer than SIZE bytes left: OE_F_SERIALIZE_READ_TOO_LARGE, the data unchanged.
    oeResult deserialize(ISerializeBuffer* pBuffer) override
    {
        uint8_t bytes[WIRE::SIZE];
        const bool bEnough = pBuffer->getBytesLeft() >= WIRE::SIZE;
        pBuffer->read(bytes, WIRE::SIZE);
        if (bEnough)
            WIRE::read(m_Data, bytes);
        return static_cast<oeResult>(pBuffer->state());
    }

protected:
    // The record starts zeroed; the class sets its initial values after.
    CEventBase() : m_Data() { Events::RefreshLoadPropertiesFailed(); }

    DATA m_Data;
};
}

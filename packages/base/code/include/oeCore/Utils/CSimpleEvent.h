// The general event of any type id that has no class of its own: a type id
// and one text. It is networkable and a system event: it travels without a
// registered factory. The manager makes one for each received system event.
#pragma once

#include "oeCore/Utils/CEventBase.h"
#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ScriptableTable.h"

#include <cstring>

namespace OE
{
class CSimpleEvent final : public CScriptable<CSimpleEvent, CEventObject>
{
public:
    explicit CSimpleEvent(oeUInt typeId = 0) : m_TypeId(typeId) {}
    virtual ~CSimpleEvent() = default;

    static const CScriptingTable<CSimpleEvent>& scriptingTable()
    {
        static const CScriptingTable<CSimpleEvent> s_Table(
            "OE::CSimpleEvent",
            {Property<&CSimpleEvent::m_Value>("value", "", PROPERTY_FLAGS_PERSISTENT, "The string value of the event")});
        return s_Table;
    }

    oeUInt getTypeId() const { return m_TypeId; }
    void setTypeId(oeUInt typeId) { m_TypeId = typeId; }
    oeConstStr getValue() const { return m_Value.c_str(); }
    void setValue(oeConstStr szValue) { m_Value = szValue ? szValue : ""; }

    // One record shared by every simple event: it carries the id of the event
    // asked last, so read the id at once.
    const EVENT_TYPE_INFO* getEventTypeInfo() override
    {
        static EVENT_TYPE_INFO s_Info = {0, "SimpleEvent", "A simple event.", __FILE__,
                                         EVENT_TYPE_FLAG_NETWORKED | EVENT_TYPE_FLAG_SYSTEM};
        s_Info.id = m_TypeId;
        return &s_Info;
    }
    // The event itself stands for its data.
    void* getData() override { return this; }

    // Only a text is stored: a value of another type is reported and refused.
    oeResult setProperty(PROPERTY_VALUE* pValue) override
    {
        if (pValue->index != 0)
            return OE_F_INVALID_PROPERTY;
        if (!OE_VERIFY_TEXT(Scripting::IsOfKind(&pValue->value, PROPERTY_KIND_STRING),
                            "Property.value.pType == CScriptValueTypeCache::getStringType()"))
            return OE_F_INVALID_PROPERTY_TYPE;
        return scriptingTable().setProperty(*this, pValue);
    }
    oeResult loadProperties(uint16_t count, PROPERTY_VALUE* values) override
    {
        return count ? setProperty(&values[0]) : 0;
    }
    oeResult saveProperties(uint16_t* pNumProperties, PROPERTY_VALUE* values) override
    {
        if (!Scripting::CheckSaveCapacity(*pNumProperties, 1))
        {
            *pNumProperties = 0;
            return 0;
        }
        *pNumProperties = 1;
        values[0].index = 0;
        getProperty(&values[0]);
        return 0;
    }

    // OE_IID_SIMPLE_EVENT gives the serialisation face.
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
            return OE_F_INVALID_ARG;
        if (id == OE_IID_SIMPLE_EVENT)
        {
            *ppInterface = static_cast<ISerializable*>(this);
            return 0;
        }
        return answerInterface(id, ppInterface);
    }

    // The type id as 4 bytes, then the text as its 32-bit length and characters.
    oeResult serialize(ISerializeBuffer* pBuffer) override
    {
        pBuffer->write(&m_TypeId, 4);
        WriteSerializedString(*pBuffer, m_Value);
        return static_cast<oeResult>(pBuffer->state());
    }
    // Both or neither: a short record leaves the event unchanged.
    oeResult deserialize(ISerializeBuffer* pBuffer) override
    {
        oeUInt typeId = 0;
        const bool bHasId = pBuffer->getBytesLeft() >= 4;
        pBuffer->read(&typeId, 4);
        if (!bHasId)
            return static_cast<oeResult>(pBuffer->state());
        // The length as ReadSerializedString will find it, to know whether it is refused.
        const oeUInt left = pBuffer->getBytesLeft();
        oeUInt length = 0;
        if (left >= 4)
            std::memcpy(&length, pBuffer->getBegin() + pBuffer->getCurPos(), 4);
        CString text;
        ReadSerializedString(*pBuffer, text);
        if (left < 4 || length > left - 4)
            return static_cast<oeResult>(pBuffer->state());
        m_TypeId = typeId;
        m_Value = text;
        return static_cast<oeResult>(pBuffer->state());
    }

private:
    oeUInt m_TypeId;
    CString m_Value;
};
}

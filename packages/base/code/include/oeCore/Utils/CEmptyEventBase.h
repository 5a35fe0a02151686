// The base of events without data and without properties. A class adds its
// TYPE_INFO and answers getEventTypeInfo with it.
#pragma once

#include "oeCore/Utils/CEventBase.h"

namespace OE
{
// Gives fixed answers to the property, command, data and serialisation calls, while interface
// lookup and the return to a pool stay with CEventObject.
class CEmptyEventBase : public CEventObject
{
public:
    virtual ~CEmptyEventBase() = default;

    const SCRIPTING_INFO* getScriptingInfo() override { return nullptr; }
    oeResult setProperty(PROPERTY_VALUE*) override { return OE_F_INVALID_PROPERTY; }
    oeResult getProperty(PROPERTY_VALUE*) override { return OE_F_INVALID_PROPERTY; }
    oeResult executeCommand(uint16_t, oeUInt, const SCRIPT_VALUE*, SCRIPT_VALUE*) override
    {
        return OE_F_INVALID_COMMAND;
    }
    // Succeeds whatever the count and leaves the values unread, although setProperty refuses a
    // single value.
    oeResult loadProperties(uint16_t, PROPERTY_VALUE*) override { return 0; }
    oeResult saveProperties(uint16_t* pNumProperties, PROPERTY_VALUE*) override
    {
        // In: the capacity of the array; out: the number saved, so 8 comes back as 0.
        if (pNumProperties)
            *pNumProperties = 0;
        return 0;
    }

    void* getData() override { return nullptr; }
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
            return OE_F_INVALID_ARG;
        return answerInterface(id, ppInterface);
    }

    // Like serialize, leaves the buffer untouched: writer and reader agree on zero bytes.
    oeResult deserialize(ISerializeBuffer*) override { return 0; }
    oeResult serialize(ISerializeBuffer*) override { return 0; }

protected:
    CEmptyEventBase() = default;
};
}

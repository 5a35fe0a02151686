// Properties and commands by index: the interface of every scriptable
// component, component implementation and event, the tables that describe
// them, and the helpers that callers use to reach them by name.
#pragma once

#include "oeCore/oePropertyInfo.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OE
{
// The flag sets the core's tables use.
constexpr uint8_t PROPERTY_FLAGS_PERSISTENT = 0xCF;
constexpr uint8_t PROPERTY_FLAGS_GET_SET = 0xCC;
constexpr uint8_t PROPERTY_FLAGS_READ_ONLY = 0xC4;

struct COMMAND_ARG_INFO
{
    oeConstStr szName;
    oeConstStr szType;
};

struct COMMAND_INFO
{
    oeConstStr szName; // first: SearchByName reads it
    oeConstStr szDescription;
    uint8_t numArgs;
    const COMMAND_ARG_INFO* args;
    oeUInt reserved; // always 0
    // Null for a command without a result.
    oeConstStr szReturnType;
};

// Both arrays are sorted by name, case-insensitively; a record's position is
// its index. A class without either has zero counts and null pointers.
struct SCRIPTING_INFO
{
    uint16_t numProperties;
    const PROPERTY_INFO* properties;
    uint16_t numCommands;
    const COMMAND_INFO* commands;
};

class IScriptable
{
public:
    // May be null: the class has no properties and no commands.
    virtual const SCRIPTING_INFO* getScriptingInfo() = 0;
    virtual oeResult setProperty(PROPERTY_VALUE* pValue) = 0;
    // Fills pValue->value; the caller frees it (ResetPropertyValue).
    virtual oeResult getProperty(PROPERTY_VALUE* pValue) = 0;
    // args holds numArgs values (null for none); result starts cleared.
    virtual oeResult executeCommand(uint16_t commandIndex, oeUInt numArgs, const SCRIPT_VALUE* args,
                                    SCRIPT_VALUE* pResult) = 0;
    virtual oeResult loadProperties(uint16_t count, PROPERTY_VALUE* values) = 0;
    // *pNumProperties: the capacity of values on entry, the number filled on return.
    virtual oeResult saveProperties(uint16_t* pNumProperties, PROPERTY_VALUE* values) = 0;

protected:
    // Owned by whoever implements it; never deleted through this face.
    ~IScriptable() = default;
};

// "Component.property" into its two names; a name without '.' is all
// component. The component keeps at most 62 characters, the property 63.
void SplitPropertyName(oeConstStr szName, char (&szProperty)[64], char (&szComponent)[64]);
// Clears the value, then parses the text as the named type.
// OE_F_UNKNOWN_SCRIPT_VALUE_TYPE leaves it cleared.
oeResult SetScriptValueFromString(SCRIPT_VALUE* pValue, oeConstStr szType, oeConstStr szText);
// Frees what the value holds through its type and clears it.
void FreeScriptValue(SCRIPT_VALUE* pValue);
// The value as text, owned by the value; null when it has no type.
oeConstStr PropertyValueToString(PROPERTY_VALUE* pValue);
void ResetPropertyValue(PROPERTY_VALUE* pValue);
// -1 when absent or when the info is null.
int16_t FindPropertyIndex(oeConstStr szName, const SCRIPTING_INFO* pInfo);
int16_t FindCommandIndex(oeConstStr szName, const SCRIPTING_INFO* pInfo);
// Null and *pIndex = NULL_PROPERTY_INDEX when absent.
const PROPERTY_INFO* FindPropertyInfo(oeConstStr szName, const SCRIPTING_INFO* pInfo, uint16_t* pIndex);
}

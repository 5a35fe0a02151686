// Typed values of properties, command arguments and command results, and the
// value type objects that convert them to and from text, raw memory,
// serialized bytes and Lua values.
#pragma once

#include "oeCore/oeEntityNames.h"
#include "oeCore/oeObject.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

// Lua's own state; only the Lua conversions need its header.
struct lua_State;

namespace OE
{
struct ISerializeBuffer;
class IScriptValueType;

// The name record of an "ENTITY" value: a name of at most 255 characters.
struct ENTITY_VALUE
{
    char name[ENTITY_NAME_SIZE];
};

// The name record of an "ENTITYCOMPONENT" value. name.componentName always
// points at this record's own componentName, so the record must never be
// copied byte for byte: compare and copy the names, not the pointer.
struct ENTITY_COMPONENT_VALUE
{
    ENTITY_COMPONENT_VALUE() = default;
    ENTITY_COMPONENT_VALUE(const ENTITY_COMPONENT_VALUE&) = delete;
    ENTITY_COMPONENT_VALUE& operator=(const ENTITY_COMPONENT_VALUE&) = delete;

    ENTITY_COMPONENT_NAME name;
    char componentName[ENTITY_COMPONENT_NAME_SIZE];
};

// The value itself, 16 bytes aligned to 8; which member holds it is the
// value type's business.
union SCRIPT_VALUE_DATA
{
    uint8_t bytes[16];
    // 0 or 1 ("BOOL"); a byte, so that any byte read in is a valid value.
    uint8_t boolValue;
    oeInt intValue;
    oeUInt uintValue;
    float floatValue;
    double doubleValue;
    oeResult resultValue;
    // "STRING", "COMMAND", "FILENAME": a heap text or null.
    char* szText;
    ENTITY_VALUE* pEntity;
    ENTITY_COMPONENT_VALUE* pEntityComponent;
};
static_assert(sizeof(SCRIPT_VALUE_DATA) == 16, "value data is 16 bytes");

// A typed value. A cleared value is all zero; its owner frees it through its
// type's freeValue before dropping it.
struct SCRIPT_VALUE
{
    alignas(8) SCRIPT_VALUE_DATA data;
    IScriptValueType* pType;
    // The text buffer that toString lent the value, kept until freeValue.
    void* pStorage;
};

// The exchange form of property loads and saves and of entity states.
constexpr uint16_t NULL_PROPERTY_INDEX = 0xFFFF;
struct PROPERTY_VALUE
{
    uint16_t index;
    SCRIPT_VALUE value;
};

// A value's bytes as typed getters and setters hand them to a type.
struct RAW_DATA
{
    const void* pData;
    oeUInt size;
};

struct SCRIPT_VALUE_TYPE_INFO
{
    oeConstStr szName;
    oeConstStr szDescription;
    // The source file of the type.
    oeConstStr szFilename;
    // The editor kind: "Bool", "Int", "UInt", "Float", "Double", "String" or "Filename".
    oeConstStr szFormat;
};

// One object per value type. Every operation that fills a value sets its
// pType; a data pointer is the address of a value's data.
class IScriptValueType
{
public:
    virtual const SCRIPT_VALUE_TYPE_INFO* getTypeInfo() = 0;
    // An empty value of this type.
    virtual oeResult initValue(SCRIPT_VALUE* pValue) = 0;
    // Gives back what the value holds outside itself.
    virtual oeResult freeValue(SCRIPT_VALUE* pValue) = 0;
    virtual bool isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB) = 0;
    virtual oeResult fromRawData(SCRIPT_VALUE* pValue, const void* pBytes, oeUInt size) = 0;
    virtual oeResult toRawData(RAW_DATA* pOut, const SCRIPT_VALUE_DATA* pValue) = 0;
    virtual oeResult fromString(SCRIPT_VALUE* pValue, oeConstStr szText) = 0;
    // The text stays owned by the value or the type.
    virtual oeResult toString(oeConstStr* pszText, SCRIPT_VALUE* pValue) = 0;
    // Both answer the buffer's state.
    virtual oeResult serialize(ISerializeBuffer* pBuffer, const SCRIPT_VALUE_DATA* pValue) = 0;
    virtual oeResult deserialize(SCRIPT_VALUE* pValue, ISerializeBuffer* pBuffer) = 0;
    // Initialises the destination as this type; texts and records are duplicated.
    virtual oeResult copy(const SCRIPT_VALUE_DATA* pSource, SCRIPT_VALUE* pDestination) = 0;
    // OE_IID_SCRIPT_VALUE_TYPE gives the type, OE_IID_SCRIPT_VALUE_LUA its Lua
    // part where it has one; anything else OE_F_NO_INTERFACE.
    virtual oeResult getInterface(oeUInt id, void** ppInterface) = 0;
    virtual ~IScriptValueType() = default;
};

// The Lua part of the numeric types ("BOOL", "INT", "UINT", "FLOAT",
// "DOUBLE", "RESULT"); the text and name types have none.
class IScriptValueLua
{
public:
    virtual oeConstStr getTypeName() = 0;
    // 0: the value travels as a plain Lua value. The core's types all answer 0.
    virtual oeUInt getLuaUserDataId() = 0;
    virtual oeResult pushToLua(lua_State* pState, const SCRIPT_VALUE_DATA* pValue) = 0;
    // Reads the Lua value at the stack index into the value as this type.
    virtual oeResult readFromLua(lua_State* pState, int index, SCRIPT_VALUE* pValue) = 0;

protected:
    // Reached through its value type, never deleted through this face.
    virtual ~IScriptValueLua() = default;
};
}

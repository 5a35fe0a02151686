// The core's eleven value types. The core module makes one of each when it is
// filled and deletes them with itself.
#pragma once

#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/oeScriptValue.h"

namespace OE
{
// What the six numeric types share: the value lives in the data, its text in
// a buffer lent from the text pools.
class CNumericScriptValueType : public IScriptValueType, public IScriptValueLua
{
public:
    // The info is part of the type object, so the pointer ends with the type.
    const SCRIPT_VALUE_TYPE_INFO* getTypeInfo() override { return &m_Info; }
    // Zeroes the data and forgets the storage; call it on a value that holds no lent text.
    oeResult initValue(SCRIPT_VALUE* pValue) override;
    // Gives back the lent text; the number stays in the data.
    oeResult freeValue(SCRIPT_VALUE* pValue) override;
    // Compares the raw bytes, which suits the integer types; the floating types replace it with a
    // tolerance.
    bool isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB) override;
    // Accepts a size above m_RawSize, after reporting it, and refuses a smaller one.
    oeResult fromRawData(SCRIPT_VALUE* pValue, const void* pBytes, oeUInt size) override;
    oeResult toRawData(RAW_DATA* pOut, const SCRIPT_VALUE_DATA* pValue) override;
    // Succeeds for any text, null included; whether the text held a number cannot be told from the
    // result.
    oeResult fromString(SCRIPT_VALUE* pValue, oeConstStr szText) override;
    // Changes the value by storing the lent buffer in it, which is why the value is not const
    // here.
    oeResult toString(oeConstStr* pszText, SCRIPT_VALUE* pValue) override;
    oeResult serialize(ISerializeBuffer* pBuffer, const SCRIPT_VALUE_DATA* pValue) override;
    // The result is the buffer's state. The value has this type afterwards even when the read
    // failed.
    oeResult deserialize(SCRIPT_VALUE* pValue, ISerializeBuffer* pBuffer) override;
    oeResult copy(const SCRIPT_VALUE_DATA* pSource, SCRIPT_VALUE* pDestination) override;
    // Besides the value type interface this also answers the Lua one, which the entity types
    // refuse.
    oeResult getInterface(oeUInt id, void** ppInterface) override;

    // Belongs to the Lua interface and gives the same name as the type info.
    oeConstStr getTypeName() override { return m_Info.szName; }
    // The same 0 for all six: they cross into Lua as plain booleans and numbers, not as userdata.
    oeUInt getLuaUserDataId() override { return 0; }
    oeResult readFromLua(lua_State* pState, int index, SCRIPT_VALUE* pValue) override;

protected:
    // szRawSizeCheck is the text of the raw size assertion; textCapacity the
    // size of the buffer toString lends (0: the type lends none).
    CNumericScriptValueType(oeConstStr szName, oeConstStr szDescription, oeConstStr szFormat, oeUInt rawSize,
                            oeConstStr szRawSizeCheck, oeUInt textCapacity);

    // The data is zero when these are called.
    virtual void parse(oeConstStr szText, SCRIPT_VALUE_DATA& data) = 0;
    // Must end the text within size characters; toString passes m_TextCapacity and hands the
    // buffer straight to its caller.
    virtual void format(char* szBuffer, oeUInt size, const SCRIPT_VALUE_DATA& data) = 0;
    // Cannot report a failure: a Lua value that does not convert must still leave usable data, and
    // readFromLua returns success.
    virtual void readLuaValue(lua_State* pState, int index, SCRIPT_VALUE_DATA& data) = 0;

    SCRIPT_VALUE_TYPE_INFO m_Info;
    // The bytes at the start of the data that make up the value: 1 for BOOL, 8 for DOUBLE, 4 for
    // the others. Every raw copy, comparison and serialization uses it, so it must match the
    // member the type reads.
    const oeUInt m_RawSize;
    // Kept as a pointer, so it has to be a literal or to outlive the type.
    const oeConstStr m_szRawSizeCheck;
    // Must be a capacity that LendScriptText has a pool for, else toString fails with out of
    // memory.
    const oeUInt m_TextCapacity;
};

// "BOOL" keeps whatever storage a value has and lends no text.
class CBoolScriptValueType final : public CNumericScriptValueType
{
public:
    CBoolScriptValueType();
    // This and the next three overrides exist to keep pStorage out of play; a new base method that
    // writes pStorage needs an override here too.
    oeResult initValue(SCRIPT_VALUE* pValue) override;
    oeResult freeValue(SCRIPT_VALUE* pValue) override;
    oeResult toString(oeConstStr* pszText, SCRIPT_VALUE* pValue) override;
    oeResult deserialize(SCRIPT_VALUE* pValue, ISerializeBuffer* pBuffer) override;
    oeResult pushToLua(lua_State* pState, const SCRIPT_VALUE_DATA* pValue) override;
    // The same conversion as in the base, but pStorage keeps its content.
    oeResult readFromLua(lua_State* pState, int index, SCRIPT_VALUE* pValue) override;

private:
    void parse(oeConstStr szText, SCRIPT_VALUE_DATA& data) override;
    void format(char* szBuffer, oeUInt size, const SCRIPT_VALUE_DATA& data) override;
    void readLuaValue(lua_State* pState, int index, SCRIPT_VALUE_DATA& data) override;
};

// Compared bit for bit by the base, and lends 32 characters for its text.
class CIntScriptValueType final : public CNumericScriptValueType
{
public:
    CIntScriptValueType();
    oeResult pushToLua(lua_State* pState, const SCRIPT_VALUE_DATA* pValue) override;

private:
    void parse(oeConstStr szText, SCRIPT_VALUE_DATA& data) override;
    void format(char* szBuffer, oeUInt size, const SCRIPT_VALUE_DATA& data) override;
    void readLuaValue(lua_State* pState, int index, SCRIPT_VALUE_DATA& data) override;
};

// Differs from INT in its text, where the top bit counts as value, but not in Lua, where both
// appear as signed numbers.
class CUIntScriptValueType final : public CNumericScriptValueType
{
public:
    CUIntScriptValueType();
    oeResult pushToLua(lua_State* pState, const SCRIPT_VALUE_DATA* pValue) override;

private:
    void parse(oeConstStr szText, SCRIPT_VALUE_DATA& data) override;
    void format(char* szBuffer, oeUInt size, const SCRIPT_VALUE_DATA& data) override;
    void readLuaValue(lua_State* pState, int index, SCRIPT_VALUE_DATA& data) override;
};

// Equality is by tolerance and so not transitive: a may equal b and b equal c while a differs from
// c. Do not use it to sort or hash.
class CFloatScriptValueType final : public CNumericScriptValueType
{
public:
    CFloatScriptValueType();
    bool isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB) override;
    oeResult pushToLua(lua_State* pState, const SCRIPT_VALUE_DATA* pValue) override;

private:
    void parse(oeConstStr szText, SCRIPT_VALUE_DATA& data) override;
    // Has a quick path for small whole numbers whose output must stay the same as that of "%g".
    void format(char* szBuffer, oeUInt size, const SCRIPT_VALUE_DATA& data) override;
    void readLuaValue(lua_State* pState, int index, SCRIPT_VALUE_DATA& data) override;
};

class CDoubleScriptValueType final : public CNumericScriptValueType
{
public:
    CDoubleScriptValueType();
    bool isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB) override;
    oeResult pushToLua(lua_State* pState, const SCRIPT_VALUE_DATA* pValue) override;

private:
    void parse(oeConstStr szText, SCRIPT_VALUE_DATA& data) override;
    // Goes through "%g" for every value and so keeps six significant digits.
    void format(char* szBuffer, oeUInt size, const SCRIPT_VALUE_DATA& data) override;
    void readLuaValue(lua_State* pState, int index, SCRIPT_VALUE_DATA& data) override;
};

// Its text is the code as an unsigned decimal, not the result's name.
class CResultScriptValueType final : public CNumericScriptValueType
{
public:
    CResultScriptValueType();
    oeResult pushToLua(lua_State* pState, const SCRIPT_VALUE_DATA* pValue) override;

private:
    void parse(oeConstStr szText, SCRIPT_VALUE_DATA& data) override;
    void format(char* szBuffer, oeUInt size, const SCRIPT_VALUE_DATA& data) override;
    // Reads a number, as INT does; a result's name given as a string is not looked up.
    void readLuaValue(lua_State* pState, int index, SCRIPT_VALUE_DATA& data) override;
};

// "STRING", "COMMAND" and "FILENAME": a heap text or null in the data.
class CTextScriptValueType : public IScriptValueType
{
public:
    // As with the numeric types, the info lives inside the type object.
    const SCRIPT_VALUE_TYPE_INFO* getTypeInfo() override { return &m_Info; }
    oeResult initValue(SCRIPT_VALUE* pValue) override;
    oeResult freeValue(SCRIPT_VALUE* pValue) override;
    oeResult fromRawData(SCRIPT_VALUE* pValue, const void* pBytes, oeUInt size) override;
    oeResult toRawData(RAW_DATA* pOut, const SCRIPT_VALUE_DATA* pValue) override;
    oeResult fromString(SCRIPT_VALUE* pValue, oeConstStr szText) override;
    oeResult toString(oeConstStr* pszText, SCRIPT_VALUE* pValue) override;
    // Not supported but by "STRING".
    oeResult serialize(ISerializeBuffer* pBuffer, const SCRIPT_VALUE_DATA* pValue) override;
    oeResult deserialize(SCRIPT_VALUE* pValue, ISerializeBuffer* pBuffer) override;
    oeResult copy(const SCRIPT_VALUE_DATA* pSource, SCRIPT_VALUE* pDestination) override;
    oeResult getInterface(oeUInt id, void** ppInterface) override;

protected:
    // Protected, since the base leaves isEqual open: how null and "" compare is decided by each
    // derived type.
    CTextScriptValueType(oeConstStr szName, oeConstStr szDescription, oeConstStr szFormat,
                         oeConstStr szRawSizeCheck);

    SCRIPT_VALUE_TYPE_INFO m_Info;
    const oeConstStr m_szRawSizeCheck;
};

// Null equals "".
class CStringScriptValueType final : public CTextScriptValueType
{
public:
    CStringScriptValueType();
    bool isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB) override;
    oeResult serialize(ISerializeBuffer* pBuffer, const SCRIPT_VALUE_DATA* pValue) override;
    oeResult deserialize(SCRIPT_VALUE* pValue, ISerializeBuffer* pBuffer) override;
};

// Null differs from "".
class CCommandScriptValueType final : public CTextScriptValueType
{
public:
    CCommandScriptValueType();
    bool isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB) override;
};

// Equal when the paths name the same file.
class CFileNameScriptValueType final : public CTextScriptValueType
{
public:
    CFileNameScriptValueType();
    bool isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB) override;
};

// A name record from the type's own pool.
class CEntityScriptValueType final : public IScriptValueType
{
public:
    // Sets up the info alone; records are taken as values need them.
    CEntityScriptValueType();
    const SCRIPT_VALUE_TYPE_INFO* getTypeInfo() override { return &m_Info; }
    oeResult initValue(SCRIPT_VALUE* pValue) override;
    // Must run before the type is deleted, because the records live in its pool.
    oeResult freeValue(SCRIPT_VALUE* pValue) override;
    // Goes by the names in the records, not by the record pointers, so separately filled values
    // can be equal.
    bool isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB) override;
    oeResult fromRawData(SCRIPT_VALUE* pValue, const void* pBytes, oeUInt size) override;
    oeResult toRawData(RAW_DATA* pOut, const SCRIPT_VALUE_DATA* pValue) override;
    oeResult fromString(SCRIPT_VALUE* pValue, oeConstStr szText) override;
    // Returns the name in the record itself, so pStorage is not used by this type.
    oeResult toString(oeConstStr* pszText, SCRIPT_VALUE* pValue) override;
    oeResult serialize(ISerializeBuffer* pBuffer, const SCRIPT_VALUE_DATA* pValue) override;
    oeResult deserialize(SCRIPT_VALUE* pValue, ISerializeBuffer* pBuffer) override;
    // Fails for a source without a record and then leaves the destination as it was.
    oeResult copy(const SCRIPT_VALUE_DATA* pSource, SCRIPT_VALUE* pDestination) override;
    oeResult getInterface(oeUInt id, void** ppInterface) override;

    // The records now held by values; it returns to its earlier count once values taken since then
    // are freed.
    oeUInt getUsedRecordCount() const { return m_Records.getUsedCount(); }

private:
    // An empty name in a record from the pool, or null when the pool cannot give one. The caller
    // owns it until it is stored in a value.
    ENTITY_VALUE* takeRecord();

    SCRIPT_VALUE_TYPE_INFO m_Info;
    // Owned by the type object, so the module's deletion of the type also ends every record.
    CObjectPool<ENTITY_VALUE, 16> m_Records;
};

// A name record from the type's own pool, and a text lent by the text pools.
class CEntityComponentScriptValueType final : public IScriptValueType
{
public:
    CEntityComponentScriptValueType();
    const SCRIPT_VALUE_TYPE_INFO* getTypeInfo() override { return &m_Info; }
    oeResult initValue(SCRIPT_VALUE* pValue) override;
    // Has two things to give back, the record here and the text to the shared pools.
    oeResult freeValue(SCRIPT_VALUE* pValue) override;
    bool isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB) override;
    oeResult fromRawData(SCRIPT_VALUE* pValue, const void* pBytes, oeUInt size) override;
    oeResult toRawData(RAW_DATA* pOut, const SCRIPT_VALUE_DATA* pValue) override;
    oeResult fromString(SCRIPT_VALUE* pValue, oeConstStr szText) override;
    // Joins the names into a lent buffer; fails with "" when there is no record or no buffer.
    oeResult toString(oeConstStr* pszText, SCRIPT_VALUE* pValue) override;
    oeResult serialize(ISerializeBuffer* pBuffer, const SCRIPT_VALUE_DATA* pValue) override;
    oeResult deserialize(SCRIPT_VALUE* pValue, ISerializeBuffer* pBuffer) override;
    // Copies the names into a new record; a text the source has been lent is not copied, as
    // toString can build it again.
    oeResult copy(const SCRIPT_VALUE_DATA* pSource, SCRIPT_VALUE* pDestination) override;
    oeResult getInterface(oeUInt id, void** ppInterface) override;

    oeUInt getUsedRecordCount() const { return m_Records.getUsedCount(); }

private:
    // An empty record pointing at its own component name.
    ENTITY_COMPONENT_VALUE* takeRecord();

    SCRIPT_VALUE_TYPE_INFO m_Info;
    // Records hold a pointer into themselves, so one must not be copied as plain bytes to another
    // place.
    CObjectPool<ENTITY_COMPONENT_VALUE, 16> m_Records;
};

// Text lengths the ENTITYCOMPONENT text keeps: the entity name, and the
// whole "entity.component" text.
constexpr oeUInt ENTITY_COMPONENT_TEXT_CAPACITY = 384;
// toString passes this plus one, 319, as the size when appending, which stays below the 384
// characters of the lent buffer.
constexpr oeUInt ENTITY_COMPONENT_TEXT_MAX_LENGTH = 318;
}

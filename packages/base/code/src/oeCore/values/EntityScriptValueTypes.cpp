/*
 * Implements the value types whose data is a pointer to a pooled name record, one for an entity
 * and one for a component of an entity. Values are filled from text, raw bytes or another value,
 * each time into a newly taken record, and freeValue gives the record back to the pool of the same
 * type object. The entity's text is the name inside its record, while the joined
 * "entity.component" text needs a buffer lent by the text pools. Both types refuse serialization.
 */
#include "oeCore/values/ScriptValueTypes.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/Entities.h"
#include "oeCore/oeAssert.h"
#include "oeCore/values/ScriptTextPools.h"
#include "oePlatform/Text.h"

#include <cstring>

namespace OE
{
namespace
{
// Turns an exception from the pool into null, so the callers can answer with a result code and no
// exception leaves the value type.
template<class POOL>
auto* TakeFrom(POOL& pool)
{
    try
    {
        return pool.allocate();
    }
    catch (...)
    {
        return static_cast<decltype(pool.allocate())>(nullptr);
    }
}

// Shared by both types. An unknown id leaves *ppInterface as it was, so the caller must look at
// the result first.
oeResult GetInterfaceOf(IScriptValueType* pType, oeUInt id, void** ppInterface)
{
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    if (id != OE_IID_SCRIPT_VALUE_TYPE)
        return OE_F_NO_INTERFACE;
    *ppInterface = pType;
    return 0;
}

// Lets a value without a record read as one with an empty name.
oeConstStr EntityNameOf(const ENTITY_VALUE* pRecord) { return pRecord ? pRecord->name : ""; }
}

// ENTITY
CEntityScriptValueType::CEntityScriptValueType() : m_Info{"ENTITY", "Entity type.", __FILE__, "String"} {}

ENTITY_VALUE* CEntityScriptValueType::takeRecord()
{
    // Pooled records come back in their last state.
    ENTITY_VALUE* const pRecord = TakeFrom(m_Records);
    if (pRecord)
        pRecord->name[0] = 0;
    return pRecord;
}

// On failure the value still has its type, with a null record that toString, isEqual and copy
// check for. A record already in the value is overwritten, not given back, so free the value
// first.
oeResult CEntityScriptValueType::initValue(SCRIPT_VALUE* pValue)
{
    pValue->pType = this;
    pValue->data.pEntity = takeRecord();
    return pValue->data.pEntity ? 0 : OE_F_OUT_OF_MEMORY;
}

// The record must come from this object's pool, so a value has to be freed by the type object that
// filled it. Clearing the pointer keeps the value from reaching a record that the pool may hand
// out again.
oeResult CEntityScriptValueType::freeValue(SCRIPT_VALUE* pValue)
{
    m_Records.free(pValue->data.pEntity);
    pValue->data.pEntity = nullptr;
    return 0;
}

// Two values without records are equal, and each equals a value whose name is empty.
bool CEntityScriptValueType::isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB)
{
    return Platform::StrICmp(EntityNameOf(pA->pEntity), EntityNameOf(pB->pEntity)) == 0;
}

// A size that is too large is reported by the check but accepted; a smaller one is refused before
// any byte is read. The value is written after the record is complete, so a failure leaves it
// unchanged.
oeResult CEntityScriptValueType::fromRawData(SCRIPT_VALUE* pValue, const void* pBytes, oeUInt size)
{
    if (!OE_VERIFY_TEXT(size == sizeof(ENTITY_VALUE), "RawData.size == sizeof(ENTITY_NAME)") &&
        size < sizeof(ENTITY_VALUE))
        return OE_F_INVALID_ARG;
    ENTITY_VALUE* const pRecord = takeRecord();
    if (!pRecord)
        return OE_F_OUT_OF_MEMORY;
    std::memcpy(pRecord->name, pBytes, sizeof(pRecord->name));
    // The bytes come from anywhere; the name always ends inside its record.
    pRecord->name[sizeof(pRecord->name) - 1] = 0;
    pValue->pType = this;
    pValue->data.pEntity = pRecord;
    return 0;
}

// Hands out the record itself, not a copy: the bytes last as long as the value keeps its record.
// Without a record pData is null although the size is still set.
oeResult CEntityScriptValueType::toRawData(RAW_DATA* pOut, const SCRIPT_VALUE_DATA* pValue)
{
    pOut->pData = pValue->pEntity;
    pOut->size = sizeof(ENTITY_VALUE);
    return 0;
}

oeResult CEntityScriptValueType::fromString(SCRIPT_VALUE* pValue, oeConstStr szText)
{
    if (!szText)
        return OE_F_INVALID_ENTITY_NAME;
    ENTITY_VALUE* const pRecord = takeRecord();
    if (!pRecord)
        return OE_F_OUT_OF_MEMORY;
    CopyString(pRecord->name, szText);
    pValue->pType = this;
    pValue->data.pEntity = pRecord;
    return 0;
}

// The text is the name inside the record, so nothing is lent and it ends with the record. Without
// one the caller gets "" together with the error.
oeResult CEntityScriptValueType::toString(oeConstStr* pszText, SCRIPT_VALUE* pValue)
{
    // A value whose fromString failed has no record.
    *pszText = EntityNameOf(pValue->data.pEntity);
    return pValue->data.pEntity ? 0 : OE_F_INVALID_ARG;
}

oeResult CEntityScriptValueType::serialize(ISerializeBuffer*, const SCRIPT_VALUE_DATA*)
{
    return OE_F_NOT_IMPLEMENTED;
}

oeResult CEntityScriptValueType::deserialize(SCRIPT_VALUE*, ISerializeBuffer*)
{
    return OE_F_NOT_IMPLEMENTED;
}

// The destination gets its own record, so either value can be freed without touching the other.
oeResult CEntityScriptValueType::copy(const SCRIPT_VALUE_DATA* pSource, SCRIPT_VALUE* pDestination)
{
    if (!pSource->pEntity)
        return OE_F_INVALID_ARG;
    return fromRawData(pDestination, pSource->pEntity, sizeof(ENTITY_VALUE));
}

oeResult CEntityScriptValueType::getInterface(oeUInt id, void** ppInterface)
{
    return GetInterfaceOf(this, id, ppInterface);
}

// ENTITYCOMPONENT
CEntityComponentScriptValueType::CEntityComponentScriptValueType()
    : m_Info{"ENTITYCOMPONENT", "Entity Component type.", __FILE__, "String"}
{
}

// The public name part holds the component name as a pointer, the text itself lies in the same
// record. The pointer is set on every take, so whoever fills the record has to write just the two
// texts.
ENTITY_COMPONENT_VALUE* CEntityComponentScriptValueType::takeRecord()
{
    ENTITY_COMPONENT_VALUE* const pRecord = TakeFrom(m_Records);
    if (pRecord)
    {
        pRecord->name.entityName[0] = 0;
        pRecord->componentName[0] = 0;
        pRecord->name.componentName = pRecord->componentName;
    }
    return pRecord;
}

oeResult CEntityComponentScriptValueType::initValue(SCRIPT_VALUE* pValue)
{
    pValue->pType = this;
    pValue->data.pEntityComponent = takeRecord();
    // A null here makes the first toString take a buffer. One still held would be forgotten, so
    // the value must have been freed before.
    pValue->pStorage = nullptr;
    return pValue->data.pEntityComponent ? 0 : OE_F_OUT_OF_MEMORY;
}

oeResult CEntityComponentScriptValueType::freeValue(SCRIPT_VALUE* pValue)
{
    m_Records.free(pValue->data.pEntityComponent);
    pValue->data.pEntityComponent = nullptr;
    // Besides its record the value may hold the joined text, which goes back to the text pools
    // separately.
    ReturnScriptText(*pValue);
    return 0;
}

bool CEntityComponentScriptValueType::isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB)
{
    // The names, never the component name pointers: each points into its own record.
    const ENTITY_COMPONENT_VALUE* const a = pA->pEntityComponent;
    const ENTITY_COMPONENT_VALUE* const b = pB->pEntityComponent;
    return Platform::StrICmp(a ? a->name.entityName : "", b ? b->name.entityName : "") == 0 &&
           Platform::StrICmp(a ? a->componentName : "", b ? b->componentName : "") == 0;
}

// The raw form is the name part with its component pointer, not the whole record. That pointer is
// followed here, so the text behind it must still be alive during the call.
oeResult CEntityComponentScriptValueType::fromRawData(SCRIPT_VALUE* pValue, const void* pBytes, oeUInt size)
{
    if (!OE_VERIFY_TEXT(size == sizeof(ENTITY_COMPONENT_NAME), "RawData.size == sizeof(ENTITY_COMPONENT_NAME)") &&
        size < sizeof(ENTITY_COMPONENT_NAME))
        return OE_F_INVALID_ARG;
    ENTITY_COMPONENT_VALUE* const pRecord = takeRecord();
    if (!pRecord)
        return OE_F_OUT_OF_MEMORY;
    // Copied to a local first, so the bytes need no particular alignment.
    ENTITY_COMPONENT_NAME source;
    std::memcpy(&source, pBytes, sizeof(source));
    CopyString(pRecord->name.entityName, source.entityName);
    // The text is copied, not the pointer: the record keeps pointing at its own component name and
    // does not depend on the source.
    CopyString(pRecord->componentName, source.componentName ? source.componentName : "");
    pValue->pType = this;
    pValue->data.pEntityComponent = pRecord;
    return 0;
}

// The component pointer inside these bytes leads into the record, so both the bytes and the text
// it names end with the record.
oeResult CEntityComponentScriptValueType::toRawData(RAW_DATA* pOut, const SCRIPT_VALUE_DATA* pValue)
{
    pOut->pData = pValue->pEntityComponent ? &pValue->pEntityComponent->name : nullptr;
    pOut->size = sizeof(ENTITY_COMPONENT_NAME);
    return 0;
}

// A null text is refused before a record is taken, and the value stays as it was. pStorage is not
// touched, so a buffer already lent serves the next toString.
oeResult CEntityComponentScriptValueType::fromString(SCRIPT_VALUE* pValue, oeConstStr szText)
{
    if (!szText)
        return OE_F_INVALID_ENTITY_COMPONENT_NAME;
    ENTITY_COMPONENT_VALUE* const pRecord = takeRecord();
    if (!pRecord)
        return OE_F_OUT_OF_MEMORY;
    // The component name is the first output and the entity name the second, the reverse of their
    // order in the text.
    SplitEntityComponentName(szText, pRecord->componentName, pRecord->name.entityName);
    pValue->pType = this;
    pValue->data.pEntityComponent = pRecord;
    return 0;
}

oeResult CEntityComponentScriptValueType::toString(oeConstStr* pszText, SCRIPT_VALUE* pValue)
{
    const ENTITY_COMPONENT_VALUE* const pRecord = pValue->data.pEntityComponent;
    if (!OE_VERIFY_TEXT(pRecord, "p_storage"))
    {
        *pszText = "";
        return OE_F_INVALID_ARG;
    }
    // The buffer belongs to the value: the next toString writes over it, and freeValue returns it.
    char* const szBuffer = LendScriptText(*pValue, ENTITY_COMPONENT_TEXT_CAPACITY);
    if (!OE_VERIFY_TEXT(szBuffer, "g_pScriptTextPools"))
    {
        *pszText = "";
        return OE_F_OUT_OF_MEMORY;
    }
    CopyStringN(ENTITY_NAME_SIZE - 1, szBuffer, pRecord->name.entityName);
    // Without an entity name the text stays empty, even when a component is named: "door" and
    // "Mesh" give "door.Mesh", while "" and "Mesh" give "".
    if (*szBuffer)
    {
        AppendString(szBuffer, ENTITY_COMPONENT_TEXT_MAX_LENGTH + 1, ".");
        AppendString(szBuffer, ENTITY_COMPONENT_TEXT_MAX_LENGTH + 1, pRecord->componentName);
    }
    *pszText = szBuffer;
    return 0;
}

oeResult CEntityComponentScriptValueType::serialize(ISerializeBuffer*, const SCRIPT_VALUE_DATA*)
{
    return OE_F_NOT_IMPLEMENTED;
}

oeResult CEntityComponentScriptValueType::deserialize(SCRIPT_VALUE*, ISerializeBuffer*)
{
    return OE_F_NOT_IMPLEMENTED;
}

oeResult CEntityComponentScriptValueType::copy(const SCRIPT_VALUE_DATA* pSource, SCRIPT_VALUE* pDestination)
{
    const ENTITY_COMPONENT_VALUE* const pFrom = pSource->pEntityComponent;
    if (!OE_VERIFY_TEXT(pFrom, "p_storage"))
        return OE_F_INVALID_ARG;
    // Gives the destination its own record and a null pStorage, so the copy does not share the
    // source's text buffer. When it fails the destination has this type and no record.
    const oeResult result = initValue(pDestination);
    if (OE_FAILED(result))
        return result;
    ENTITY_COMPONENT_VALUE* const pTo = pDestination->data.pEntityComponent;
    // Both texts are copied one by one; copying the name part as a whole would leave the
    // destination pointing at the source's component name.
    CopyString(pTo->name.entityName, pFrom->name.entityName);
    CopyString(pTo->componentName, pFrom->componentName);
    return 0;
}

oeResult CEntityComponentScriptValueType::getInterface(oeUInt id, void** ppInterface)
{
    return GetInterfaceOf(this, id, ppInterface);
}
}

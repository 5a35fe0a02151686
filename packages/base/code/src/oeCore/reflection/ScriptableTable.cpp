#include "oeCore/Utils/ScriptableTable.h"

#include "oeCore/oeAssert.h"
#include "oeCore/oeLog.h"
#include "oeCore/values/CScriptValueTypeCache.h"
#include "oePlatform/Text.h"

#include <algorithm>
#include <new>

namespace OE
{
namespace Scripting
{
IScriptValueType* GetKindType(PROPERTY_KIND kind)
{
    switch (kind)
    {
    case PROPERTY_KIND_BOOL:
        return CScriptValueTypeCache::getBoolType();
    case PROPERTY_KIND_INT:
        return CScriptValueTypeCache::getIntType();
    case PROPERTY_KIND_UINT:
        return CScriptValueTypeCache::getUIntType();
    case PROPERTY_KIND_FLOAT:
        return CScriptValueTypeCache::getFloatType();
    case PROPERTY_KIND_STRING:
        return CScriptValueTypeCache::getStringType();
    case PROPERTY_KIND_ENTITY:
        return CScriptValueTypeCache::getEntityType();
    case PROPERTY_KIND_ENTITY_COMPONENT:
        return CScriptValueTypeCache::getEntityComponentType();
    }
    return nullptr;
}

bool IsOfKind(const SCRIPT_VALUE* pValue, PROPERTY_KIND kind)
{
    IScriptValueType* const pType = pValue->pType;
    if (!pType)
        return false;
    if (pType == GetKindType(kind))
        return true;
    const SCRIPT_VALUE_TYPE_INFO* const pInfo = pType->getTypeInfo();
    return pInfo && pInfo->szName && Platform::StrICmp(pInfo->szName, PROPERTY_KIND_NAMES[kind]) == 0;
}

oeResult PutScalarType(SCRIPT_VALUE* pOut, PROPERTY_KIND kind)
{
    pOut->pType = GetKindType(kind);
    return pOut->pType ? 0 : OE_F_UNKNOWN_SCRIPT_VALUE_TYPE;
}

oeResult PutText(SCRIPT_VALUE* pOut, oeConstStr szText)
{
    pOut->pType = GetKindType(PROPERTY_KIND_STRING);
    if (!pOut->pType)
        return OE_F_UNKNOWN_SCRIPT_VALUE_TYPE;
    if (!szText || !*szText)
        return 0;
    const size_t size = std::strlen(szText) + 1;
    // The STRING type frees it with delete[].
    char* const szCopy = new (std::nothrow) char[size];
    if (!szCopy)
        return OE_F_OUT_OF_MEMORY;
    std::memcpy(szCopy, szText, size);
    pOut->data.szText = szCopy;
    return 0;
}

oeResult PutRecord(SCRIPT_VALUE* pOut, PROPERTY_KIND kind, const void* pRecord, oeUInt size)
{
    IScriptValueType* const pType = GetKindType(kind);
    if (!pType)
        return OE_F_UNKNOWN_SCRIPT_VALUE_TYPE;
    return pType->fromRawData(pOut, pRecord, size);
}

std::vector<uint16_t> SortByName(const std::vector<oeConstStr>& names)
{
    std::vector<uint16_t> order;
    if (!OE_VERIFY_TEXT(names.size() < NULL_PROPERTY_INDEX, "a table holds fewer than 65535 rows"))
        return order;
    for (size_t i = 0; i < names.size(); ++i)
        order.push_back(static_cast<uint16_t>(i));
    std::stable_sort(order.begin(), order.end(),
                     [&names](uint16_t a, uint16_t b) { return Platform::StrICmp(names[a], names[b]) < 0; });
    // Lookups by name would reach only one of two equal names.
    for (size_t i = 1; i < order.size(); ++i)
        OE_VERIFY_TEXT(Platform::StrICmp(names[order[i - 1]], names[order[i]]) != 0, "names of a table are unique");
    return order;
}

void WarnLoadFailed(oeConstStr szOwner, oeConstStr szProperty)
{
    const std::string text = std::string("loadProperties() failed for: ") + szOwner + "::" + szProperty;
    LogString(LOG_CHANNEL_WARNING, text.c_str());
}

void WarnSaveFailed(oeConstStr szProperty)
{
    const std::string text = std::string("saveProperties() failed for property: ") + szProperty;
    LogString(LOG_CHANNEL_WARNING, text.c_str());
}

bool CheckSaveCapacity(uint16_t capacity, uint16_t numProperties)
{
    return OE_VERIFY_TEXT(capacity >= numProperties, "*pNumProperties >= p_scr_info->numProperties");
}
}
}

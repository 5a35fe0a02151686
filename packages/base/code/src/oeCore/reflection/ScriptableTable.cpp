// The table helpers that every owner of a scripting table links, the core and
// each plug-in alike: they reach the core through its exports only.
#include "oeCore/Utils/ScriptableTable.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeLog.h"

#include <algorithm>
#include <new>

namespace OE
{
namespace Scripting
{
// A value without a type is of no kind. The pointer comparison settles the usual case; a type
// object other than the one GetKindType returns still counts when its type name matches the kind's
// name.
bool IsOfKind(const SCRIPT_VALUE* pValue, PROPERTY_KIND kind)
{
    IScriptValueType* const pType = pValue->pType;
    if (!pType)
        return false;
    if (pType == GetKindType(kind))
        return true;
    const SCRIPT_VALUE_TYPE_INFO* const pInfo = pType->getTypeInfo();
    return pInfo && pInfo->szName && StrICmp(pInfo->szName, PROPERTY_KIND_NAMES[kind]) == 0;
}

// On failure the value is left with a null type, which FreeScriptValue takes as nothing to free.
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
    // Null and empty text both succeed with only the type set. data.szText is not written here, so
    // the caller must pass a zeroed value.
    if (!szText || !*szText)
        return 0;
    // The terminator is counted and copied too: "abc" takes 4 bytes.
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

// Returns row numbers in name order and leaves the names where they are: {"b", "a", "c"} gives {1,
// 0, 2}.
std::vector<uint16_t> SortByName(const std::vector<oeConstStr>& names)
{
    std::vector<uint16_t> order;
    // Row numbers must fit 16 bits and stay below NULL_PROPERTY_INDEX, which stands for no
    // property. A larger table gets an empty order.
    if (!OE_VERIFY_TEXT(names.size() < NULL_PROPERTY_INDEX, "a table holds fewer than 65535 rows"))
        return order;
    for (size_t i = 0; i < names.size(); ++i)
        order.push_back(static_cast<uint16_t>(i));
    // The stable sort keeps rows with equal names in table order, so the result is the same on
    // every run.
    std::stable_sort(order.begin(), order.end(),
                     [&names](uint16_t a, uint16_t b) { return StrICmp(names[a], names[b]) < 0; });
    // Lookups by name would reach only one of two equal names.
    for (size_t i = 1; i < order.size(); ++i)
        OE_VERIFY_TEXT(StrICmp(names[order[i - 1]], names[order[i]]) != 0, "names of a table are unique");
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

/*
 * Holds the shared helpers for script values and scripting tables. Text becomes a value through
 * the type registered under a name, and that same type later prints and frees it, so a value must
 * keep its type until FreeScriptValue has run. The lookups search a table by name and report a
 * missing table like a missing name.
 */
#include "oeCore/oeScriptable.h"

#include "oeCore/Utils/CArray.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeModule.h"

#include <algorithm>
#include <cstring>

namespace OE
{
// "light.color" gives component "light" and property "color"; "light" alone gives an empty
// property. A 70-character name without a '.' gives its first 62 characters to the component and
// the other 8 to the property.
void SplitPropertyName(oeConstStr szName, char (&szProperty)[64], char (&szComponent)[64])
{
    OE_ASSERT(szName);
    szComponent[0] = 0;
    szProperty[0] = 0;
    if (!szName)
        return;
    // The component keeps one character less than its buffer allows.
    constexpr size_t MAX_COMPONENT = sizeof szComponent - 2;
    size_t length = 0;
    while (szName[length] && szName[length] != '.' && length < MAX_COMPONENT)
        ++length;
    std::memcpy(szComponent, szName, length);
    szComponent[length] = 0;
    oeConstStr szRest = szName + length;
    if (*szRest == '.')
        ++szRest;
    else if (!*szRest)
        return; // no '.': all component
    // Otherwise the component was cut: the property starts where copying stopped.
    const size_t restLength = std::min(std::strlen(szRest), sizeof szProperty - 1);
    std::memcpy(szProperty, szRest, restLength);
    szProperty[restLength] = 0;
}

oeResult SetScriptValueFromString(SCRIPT_VALUE* pValue, oeConstStr szType, oeConstStr szText)
{
    // Zeroed before the type lookup, so that after an unknown type the caller can still pass the
    // value to FreeScriptValue.
    std::memset(pValue, 0, sizeof *pValue);
    IScriptValueType* const pType = GetScriptValueType(szType);
    if (!pType)
        return OE_F_UNKNOWN_SCRIPT_VALUE_TYPE;
    // Set before the conversion, so that FreeScriptValue can reach the type even when fromString
    // fails halfway.
    pValue->pType = pType;
    return pType->fromString(pValue, szText);
}

void FreeScriptValue(SCRIPT_VALUE* pValue)
{
    if (pValue->pType)
        pValue->pType->freeValue(pValue);
    // Clearing the type as well makes a second call harmless.
    std::memset(pValue, 0, sizeof *pValue);
}

oeConstStr PropertyValueToString(PROPERTY_VALUE* pValue)
{
    if (!pValue->value.pType)
        return nullptr;
    oeConstStr szText = nullptr;
    // The result is not checked: when toString sets no text, the answer stays null.
    pValue->value.pType->toString(&szText, &pValue->value);
    return szText;
}

void ResetPropertyValue(PROPERTY_VALUE* pValue)
{
    pValue->index = NULL_PROPERTY_INDEX;
    FreeScriptValue(&pValue->value);
}

int16_t FindPropertyIndex(oeConstStr szName, const SCRIPTING_INFO* pInfo)
{
    if (!pInfo)
        return -1;
    return static_cast<int16_t>(SearchByName(pInfo->numProperties, pInfo->properties, szName));
}

int16_t FindCommandIndex(oeConstStr szName, const SCRIPTING_INFO* pInfo)
{
    if (!pInfo)
        return -1;
    return static_cast<int16_t>(SearchByName(pInfo->numCommands, pInfo->commands, szName));
}

const PROPERTY_INFO* FindPropertyInfo(oeConstStr szName, const SCRIPTING_INFO* pInfo, uint16_t* pIndex)
{
    const int16_t index = FindPropertyIndex(szName, pInfo);
    // A negative index means not found; the caller then gets both a null pointer and
    // NULL_PROPERTY_INDEX.
    if (index < 0)
    {
        *pIndex = NULL_PROPERTY_INDEX;
        return nullptr;
    }
    *pIndex = static_cast<uint16_t>(index);
    return &pInfo->properties[index];
}
}

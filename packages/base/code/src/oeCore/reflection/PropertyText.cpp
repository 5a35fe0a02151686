/*
 * Turns text into a typed value, hands it to the object's property setter and frees the value
 * whether either step succeeded or failed.
 */
#include "oeCore/reflection/PropertyText.h"

namespace OE
{
oeResult SetPropertyFromText(IScriptable* pScriptable, uint16_t index, oeConstStr szType, oeConstStr szText)
{
    PROPERTY_VALUE property = {};
    property.index = index;
    oeResult result = SetScriptValueFromString(&property.value, szType, szText);
    if (OE_SUCCEEDED(result))
        result = pScriptable->setProperty(&property);
    FreeScriptValue(&property.value);
    return result;
}
}

// The core's value types as property entries and commands set them on the
// values they make: looked up by name on first use, then kept. Cleared when
// the types are deleted with their module.
#pragma once

#include "oeCore/oeScriptValue.h"

namespace OE
{
class CScriptValueTypeCache
{
public:
    static IScriptValueType* getBoolType() { return get(s_pBool, "BOOL"); }
    static IScriptValueType* getIntType() { return get(s_pInt, "INT"); }
    static IScriptValueType* getUIntType() { return get(s_pUInt, "UINT"); }
    static IScriptValueType* getFloatType() { return get(s_pFloat, "FLOAT"); }
    static IScriptValueType* getStringType() { return get(s_pString, "STRING"); }
    static IScriptValueType* getEntityType() { return get(s_pEntity, "ENTITY"); }
    static IScriptValueType* getEntityComponentType() { return get(s_pEntityComponent, "ENTITYCOMPONENT"); }

    static void clear();

private:
    // A type not registered yet is looked up again next time.
    static IScriptValueType* get(IScriptValueType*& pCached, oeConstStr szName);

    static IScriptValueType* s_pBool;
    static IScriptValueType* s_pInt;
    static IScriptValueType* s_pUInt;
    static IScriptValueType* s_pFloat;
    static IScriptValueType* s_pString;
    static IScriptValueType* s_pEntity;
    static IScriptValueType* s_pEntityComponent;
};
}

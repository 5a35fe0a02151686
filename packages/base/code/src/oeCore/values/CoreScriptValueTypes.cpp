/*
 * Fills the core module with its value types and keeps the by-name cache of the commonest ones.
 * Each type is allocated, listed in the module and then handed over together with a deleter, so
 * the module ends its life. The cache holds plain pointers it does not own; the deleter therefore
 * empties it before each delete, and the next lookup starts again from the name.
 */
#include "oeCore/system/ModuleRegistry.h"
#include "oeCore/values/CScriptValueTypeCache.h"
#include "oeCore/values/ScriptValueTypes.h"

#include "oeCore/oeModule.h"

#include <new>

namespace OE
{
IScriptValueType* CScriptValueTypeCache::s_pBool = nullptr;
IScriptValueType* CScriptValueTypeCache::s_pInt = nullptr;
IScriptValueType* CScriptValueTypeCache::s_pUInt = nullptr;
IScriptValueType* CScriptValueTypeCache::s_pFloat = nullptr;
IScriptValueType* CScriptValueTypeCache::s_pString = nullptr;
IScriptValueType* CScriptValueTypeCache::s_pEntity = nullptr;
IScriptValueType* CScriptValueTypeCache::s_pEntityComponent = nullptr;

// The reference is to one of the static slots, so the result of the lookup stays for later calls;
// a null result leaves the slot open.
IScriptValueType* CScriptValueTypeCache::get(IScriptValueType*& pCached, oeConstStr szName)
{
    if (!pCached)
        pCached = GetScriptValueType(szName);
    return pCached;
}

void CScriptValueTypeCache::clear()
{
    s_pBool = s_pInt = s_pUInt = s_pFloat = s_pString = s_pEntity = s_pEntityComponent = nullptr;
}

namespace
{
void DeleteValueType(void* pObject)
{
    // Nothing may keep a pointer to a deleted type.
    CScriptValueTypeCache::clear();
    delete static_cast<IScriptValueType*>(pObject);
}

template<class TYPE>
void AddValueType(CCoreModule& module)
{
    // Held as IScriptValueType*, not TYPE*: the deleter casts the void* back to exactly this type,
    // and a numeric type has a second base.
    IScriptValueType* const pType = new (std::nothrow) TYPE();
    if (!pType)
        return;
    module.addScriptValueType(pType);
    module.adopt(pType, &DeleteValueType);
}
}

// The order in which the module lists them, and so GetScriptValueType by index
// and the module description.
void FillCoreScriptValueTypes(CCoreModule& module)
{
    AddValueType<CBoolScriptValueType>(module);
    AddValueType<CIntScriptValueType>(module);
    AddValueType<CUIntScriptValueType>(module);
    AddValueType<CFloatScriptValueType>(module);
    AddValueType<CDoubleScriptValueType>(module);
    AddValueType<CStringScriptValueType>(module);
    AddValueType<CEntityScriptValueType>(module);
    AddValueType<CEntityComponentScriptValueType>(module);
    AddValueType<CFileNameScriptValueType>(module);
    AddValueType<CResultScriptValueType>(module);
    AddValueType<CCommandScriptValueType>(module);
}
}

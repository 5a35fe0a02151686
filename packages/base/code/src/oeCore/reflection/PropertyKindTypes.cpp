#include "oeCore/Utils/ScriptableTable.h"

#include "oeCore/values/CScriptValueTypeCache.h"

namespace OE
{
namespace Scripting
{
// Inside the core the types come from its cache, which forgets them when they
// are deleted with their module.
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
}
}

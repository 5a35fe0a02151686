// Lua unwinds with longjmp, past C++ frames: in the functions below nothing
// that owns memory or must be undone is alive across a Lua call that can
// raise (a push that allocates, luaL_error). Values are freed and pooled
// buffers filled before the push that hands their content to Lua.
#include "oeCore/lua/LuaObjects.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/EntityPools.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/lua/CLua.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeScriptable.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>

namespace OE
{
namespace Lua
{
namespace
{
// Every userdata of the library begins with this, so that a function handed
// some other userdata (a metamethod called by hand) touches nothing.
constexpr uint32_t OBJECT_MAGIC = 0x6F654C75u;

enum OBJECT_KIND : uint32_t
{
    KIND_ENTITY = 1,
    KIND_ENTITY_COMPONENT = 2,
    KIND_INSTANCE = 3,
};

struct OBJECT_HEADER
{
    uint32_t magic;
    uint32_t kind;
    // GetEntityPoolsEnds when it was made: records die with their pools.
    oeUInt poolsEnds;
};

// An entity or entity component, holding one reference.
template <class T, OBJECT_KIND K> struct HELD_OBJECT
{
    typedef T OBJECT;
    static constexpr OBJECT_KIND KIND = K;

    OBJECT_HEADER header;
    T* pObject;
};
typedef HELD_OBJECT<IEntity, KIND_ENTITY> LUA_ENTITY;
typedef HELD_OBJECT<IEntityComponent, KIND_ENTITY_COMPONENT> LUA_ENTITY_COMPONENT;

// Found by its name on every call: the registry may release the instance.
struct LUA_INSTANCE
{
    OBJECT_HEADER header;
    char szName[MAX_COMPONENT_NAME_LEN + 1];
    // The cache's key only; never called.
    IObject* pInstance;
};

constexpr oeConstStr ENTITY_METATABLE = "oe_Entity";
// The registry's key of the library's environment table, for the calls
// that come from outside the library's functions.
const char ENVIRONMENT_KEY = 0;
constexpr oeConstStr COMPONENT_SUFFIX = "_ECMT";
constexpr oeConstStr INSTANCE_SUFFIX = "_SCMT";

// A light userdata has no length, so the length tells full userdata of ours.
template <class T> T* ToObject(lua_State* L, int index, OBJECT_KIND kind)
{
    T* const pObject = static_cast<T*>(lua_touserdata(L, index));
    if (!pObject || lua_objlen(L, index) != sizeof(T))
        return nullptr;
    return pObject->header.magic == OBJECT_MAGIC && pObject->header.kind == kind ? pObject : nullptr;
}

bool PoolsAlive(const OBJECT_HEADER& header)
{
    return header.poolsEnds == GetEntityPoolsEnds();
}

template <class T> T* NewObject(lua_State* L, OBJECT_KIND kind)
{
    T* const pObject = static_cast<T*>(lua_newuserdata(L, sizeof(T)));
    std::memset(static_cast<void*>(pObject), 0, sizeof(T));
    pObject->header.magic = OBJECT_MAGIC;
    pObject->header.kind = kind;
    pObject->header.poolsEnds = GetEntityPoolsEnds();
    return pObject;
}

// The weak cache of the key in the environment table, made when absent; on top.
void PushCache(lua_State* L, void* pKey)
{
    lua_pushlightuserdata(L, pKey);
    lua_rawget(L, LUA_ENVIRONINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -2);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_pushlightuserdata(L, pKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_ENVIRONINDEX);
}

// cache[key] on top (nil when absent); the cache is at cacheIndex.
void PushCached(lua_State* L, int cacheIndex, void* pKey)
{
    lua_pushlightuserdata(L, pKey);
    lua_rawget(L, cacheIndex);
}

// Stores the userdata on top under the key, keeping it on top.
void StoreCached(lua_State* L, int cacheIndex, void* pKey)
{
    lua_pushlightuserdata(L, pKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, cacheIndex);
}

IScriptable* ScriptableOfComponent(IEntityComponent* pComponent)
{
    void* pInterface = nullptr;
    return pComponent && OE_SUCCEEDED(pComponent->getInterface(OE_IID_SCRIPTABLE, &pInterface))
               ? static_cast<IScriptable*>(pInterface)
               : nullptr;
}

IScriptable* ScriptableOfInstance(oeConstStr szName)
{
    void* pInterface = nullptr;
    return OE_SUCCEEDED(GetComponentInstance(szName, OE_IID_SCRIPTABLE, &pInterface))
               ? static_cast<IScriptable*>(pInterface)
               : nullptr;
}

// The object a held userdata holds: null for another userdata, once let go
// (__gc called by hand), and once its pools ended.
template <class HELD> typename HELD::OBJECT* ToHeld(lua_State* L, int index)
{
    HELD* const pHeld = ToObject<HELD>(L, index, HELD::KIND);
    return pHeld && pHeld->pObject && PoolsAlive(pHeld->header) ? pHeld->pObject : nullptr;
}

IEntityComponent* ToComponent(lua_State* L, int index)
{
    return ToHeld<LUA_ENTITY_COMPONENT>(L, index);
}

// The __gc of held userdata: the reference goes back while the pools last.
template <class HELD> int ReleaseHeld(lua_State* L)
{
    HELD* const pHeld = ToObject<HELD>(L, 1, HELD::KIND);
    if (!pHeld || !pHeld->pObject)
        return 0;
    typename HELD::OBJECT* const pObject = pHeld->pObject;
    pHeld->pObject = nullptr;
    if (PoolsAlive(pHeld->header))
        GuardedCall([pObject] { pObject->release(); });
    return 0;
}

// A push's steps that allocate, run protected (PushSteps) so that a
// reference not yet handed to a userdata goes back when one of them raises.
template <class HELD> struct PUSH_CONTEXT
{
    typename HELD::OBJECT* pObject;
    void (*pushMetatable)(lua_State*, typename HELD::OBJECT*);
    bool bTaken;
};

// The userdata of the object in its scene's cache, or a new one that takes
// over the caller's reference: the call's one result. The cache holds it
// weakly, and Lua may run a collector step as the call returns, so it is
// handed back on the stack, never read back from the cache.
template <class HELD> int PushSteps(lua_State* L)
{
    PUSH_CONTEXT<HELD>& c = *static_cast<PUSH_CONTEXT<HELD>*>(lua_touserdata(L, 1));
    PushCache(L, c.pObject->getScene());
    const int cache = lua_gettop(L);
    PushCached(L, cache, c.pObject);
    if (ToHeld<HELD>(L, -1))
    {
        c.bTaken = true;
        c.pObject->release();
        return 1;
    }
    lua_pop(L, 1);
    HELD* const pHeld = NewObject<HELD>(L, HELD::KIND);
    c.pushMetatable(L, c.pObject);
    lua_setmetatable(L, -2);
    // From here the userdata's __gc gives the reference back.
    pHeld->pObject = c.pObject;
    c.bTaken = true;
    StoreCached(L, cache, c.pObject);
    return 1;
}

// The steps are made once per state (OpenEntityMetatable) and kept in the
// environment under their kind, so that calling them allocates nothing
// outside the protected call.
template <class HELD>
void PushHeld(lua_State* L, typename HELD::OBJECT* pObject, void (*pushMetatable)(lua_State*, typename HELD::OBJECT*))
{
    PUSH_CONTEXT<HELD> context{pObject, pushMetatable, false};
    lua_rawgeti(L, LUA_ENVIRONINDEX, HELD::KIND);
    lua_pushlightuserdata(L, &context);
    if (lua_pcall(L, 1, 1, 0) != 0)
    {
        if (!context.bTaken)
            GuardedCall([pObject] { pObject->release(); });
        lua_error(L);
    }
    // The cache below the userdata: it exists now, so nothing allocates.
    PushCache(L, pObject->getScene());
    lua_insert(L, -2);
}

// The scripting face of a component or instance userdata, fetched anew:
// null when the object, or its implementation, is gone.
IScriptable* ToScriptable(lua_State* L, int index)
{
    if (IEntityComponent* const pComponent = ToComponent(L, index))
        return ScriptableOfComponent(pComponent);
    if (LUA_INSTANCE* const pInstance = ToObject<LUA_INSTANCE>(L, index, KIND_INSTANCE))
        return ScriptableOfInstance(pInstance->szName);
    return nullptr;
}

// "get" or "set" and the name with its first letter upper-cased.
void AccessorName(char (&szOut)[80], oeConstStr szPrefix, oeConstStr szName)
{
    std::snprintf(szOut, sizeof szOut, "%s%s", szPrefix, szName);
    const size_t prefix = std::strlen(szPrefix);
    if (szOut[prefix] >= 'a' && szOut[prefix] <= 'z')
        szOut[prefix] = static_cast<char>(szOut[prefix] - 'a' + 'A');
}

// The first upvalue of every property and command closure, a userdata of
// this; the second is the entry's name. The converters the closure met are
// kept by the address of the type name that led to them (the static names
// of the scripting descriptions and value types), as long as the list of
// converters stays as it was.
struct CLOSURE_ENTRY
{
    static constexpr oeUInt MEMO_SIZE = 4;

    uint16_t index;
    // The entry's name as the building description held it: compared by
    // address first.
    oeConstStr szName;
    oeUInt numConverters;
    oeUInt nextMemo;
    const void* memoKeys[MEMO_SIZE];
    IScriptValueLua* memoConverters[MEMO_SIZE];
};

enum : int
{
    UPVALUE_ENTRY = 1,
    UPVALUE_NAME = 2,
};

CLOSURE_ENTRY& ClosureEntry(lua_State* L)
{
    return *static_cast<CLOSURE_ENTRY*>(lua_touserdata(L, lua_upvalueindex(UPVALUE_ENTRY)));
}

// The converter of the type name, or null. The key is the address the
// memo keeps it under: the name itself, or the value type that answers it.
IScriptValueLua* ConverterOf(CLOSURE_ENTRY& entry, const void* pKey, oeConstStr (*pName)(const void*))
{
    CLua* const pLua = CLua::getInstance();
    if (!pLua || !pKey)
        return nullptr;
    if (entry.numConverters == pLua->getNumConverters())
    {
        for (oeUInt i = 0; i < CLOSURE_ENTRY::MEMO_SIZE; ++i)
            if (entry.memoKeys[i] == pKey)
                return entry.memoConverters[i];
    }
    else
    {
        std::memset(entry.memoKeys, 0, sizeof entry.memoKeys);
        entry.numConverters = pLua->getNumConverters();
    }
    const oeConstStr szName = pName(pKey);
    IScriptValueLua* const pConverter = szName ? pLua->findConverter(szName) : nullptr;
    const oeUInt slot = entry.nextMemo++ % CLOSURE_ENTRY::MEMO_SIZE;
    entry.memoKeys[slot] = pKey;
    entry.memoConverters[slot] = pConverter;
    return pConverter;
}

oeConstStr NameItself(const void* pName)
{
    return static_cast<oeConstStr>(pName);
}

oeConstStr NameOfType(const void* pType)
{
    const SCRIPT_VALUE_TYPE_INFO* const pInfo =
        static_cast<IScriptValueType*>(const_cast<void*>(pType))->getTypeInfo();
    return pInfo ? pInfo->szName : nullptr;
}

// The closure's name compared by text, and the line when it is not the entry's.
template <class INFO>
__attribute__((noinline)) const INFO* OwnEntryByName(lua_State* L, const INFO* pEntry, oeConstStr szWhat)
{
    const oeConstStr szName = lua_tostring(L, lua_upvalueindex(UPVALUE_NAME));
    if (pEntry && StrICmp(pEntry->szName, szName) == 0)
        return pEntry;
    LogTexts(OE_F_FAIL, 1, __FILE__, __LINE__, {szWhat, szName});
    return nullptr;
}

// Whether the object's own entry at the closure's index is the closure's:
// a metatable serves every object of its name, of whatever type.
template <class INFO>
const INFO* OwnEntry(lua_State* L, const CLOSURE_ENTRY& closure, const INFO* entries, uint16_t count,
                     oeConstStr szWhat)
{
    const INFO* const pEntry = entries && closure.index < count ? &entries[closure.index] : nullptr;
    if (pEntry && pEntry->szName == closure.szName)
        return pEntry;
    return OwnEntryByName(L, pEntry, szWhat);
}

const PROPERTY_INFO* OwnProperty(lua_State* L, const CLOSURE_ENTRY& closure, IScriptable* pScriptable)
{
    const SCRIPTING_INFO* const pInfo = pScriptable->getScriptingInfo();
    return OwnEntry(L, closure, pInfo ? pInfo->properties : nullptr, pInfo ? pInfo->numProperties : 0,
                    "Not a property of this object: ");
}

const COMMAND_INFO* OwnCommand(lua_State* L, const CLOSURE_ENTRY& closure, IScriptable* pScriptable)
{
    const SCRIPTING_INFO* const pInfo = pScriptable->getScriptingInfo();
    return OwnEntry(L, closure, pInfo ? pInfo->commands : nullptr, pInfo ? pInfo->numCommands : 0,
                    "Not a command of this object: ");
}

// The text of a string or number at the index without Lua allocating (a
// number is formatted into szNumber); null for anything else.
oeConstStr TextAt(lua_State* L, int index, char (&szNumber)[64])
{
    switch (lua_type(L, index))
    {
    case LUA_TSTRING:
        return lua_tostring(L, index);
    case LUA_TNUMBER:
        std::snprintf(szNumber, sizeof szNumber, LUA_NUMBER_FMT, static_cast<double>(lua_tonumber(L, index)));
        return szNumber;
    default:
        return nullptr;
    }
}

// Fills the cleared value from the Lua value at the index as the type
// szType: through its converter, else parsed from the slot's text. False
// when that fails, the value then freed.
bool ReadValue(lua_State* L, CLOSURE_ENTRY& closure, int index, oeConstStr szType, SCRIPT_VALUE* pValue,
               bool* pHadConverter)
{
    IScriptValueLua* const pConverter = ConverterOf(closure, szType, &NameItself);
    *pHadConverter = pConverter != nullptr;
    oeResult result = OE_F_FAIL;
    if (pConverter)
    {
        result = GuardedCall(OE_F_FAIL, [&] { return pConverter->readFromLua(L, index, pValue); });
    }
    else
    {
        char szNumber[64];
        const oeConstStr szText = TextAt(L, index, szNumber);
        IScriptValueType* const pType = szType ? GetScriptValueType(szType) : nullptr;
        if (pType && szText)
            result = GuardedCall(OE_F_FAIL, [&] { return pType->fromString(pValue, szText); });
    }
    if (OE_FAILED(result))
        FreeScriptValue(pValue);
    return OE_SUCCEEDED(result);
}

// Pushes the value and frees it: through its type's converter, else as the
// text of its toString. OE_F_FAIL when nothing could be pushed and the
// converter failed, OE_F_NO_INTERFACE when there was nothing to push.
oeResult PushValue(lua_State* L, CLOSURE_ENTRY& closure, SCRIPT_VALUE* pValue)
{
    IScriptValueType* const pType = pValue->pType;
    if (!pType)
        return OE_F_NO_INTERFACE;
    if (IScriptValueLua* const pConverter = ConverterOf(closure, pType, &NameOfType))
    {
        // The core's converters push numbers and booleans, which allocate nothing.
        const oeResult result =
            GuardedCall(OE_F_FAIL, [&] { return pConverter->pushToLua(L, &pValue->data); });
        FreeScriptValue(pValue);
        return result;
    }
    CLua* const pLua = CLua::getInstance();
    CString* const pText = pLua ? pLua->takeText() : nullptr;
    const bool bText = pText && GuardedCall(false, [&] {
                           oeConstStr szText = nullptr;
                           if (OE_FAILED(pType->toString(&szText, pValue)))
                               return false;
                           *pText = szText ? szText : "";
                           return true;
                       });
    FreeScriptValue(pValue);
    if (bText)
        lua_pushlstring(L, pText->c_str(), pText->length());
    if (pText)
        pLua->giveBackText(pText);
    return bText ? 0 : OE_F_NO_INTERFACE;
}

int Getter(lua_State* L)
{
    CLOSURE_ENTRY& closure = ClosureEntry(L);
    IScriptable* const pScriptable = ToScriptable(L, 1);
    const PROPERTY_INFO* const pInfo = pScriptable ? OwnProperty(L, closure, pScriptable) : nullptr;
    if (!pInfo)
        return 0;
    PROPERTY_VALUE value = {};
    value.index = closure.index;
    if (OE_FAILED(GuardedCall(OE_F_FAIL, [&] { return pScriptable->getProperty(&value); })))
    {
        FreeScriptValue(&value.value);
        return 0;
    }
    return OE_SUCCEEDED(PushValue(L, closure, &value.value)) ? 1 : 0;
}

int Setter(lua_State* L)
{
    CLOSURE_ENTRY& closure = ClosureEntry(L);
    IScriptable* const pScriptable = ToScriptable(L, 1);
    const PROPERTY_INFO* const pInfo = pScriptable ? OwnProperty(L, closure, pScriptable) : nullptr;
    if (!pInfo)
        return 0;
    PROPERTY_VALUE value = {};
    value.index = closure.index;
    bool bConverter = false;
    if (!ReadValue(L, closure, 2, pInfo->szType, &value.value, &bConverter))
        return luaL_error(L, "%s",
                          bConverter ? "Unable to convert lua stack to script value type for set parameter."
                                     : "Unable to load script value type with string for set parameter.");
    GuardedCall([&] { pScriptable->setProperty(&value); });
    FreeScriptValue(&value.value);
    return 0;
}

void FreeArguments(CLua* pLua, CArray<SCRIPT_VALUE>* pList)
{
    for (SCRIPT_VALUE& value : *pList)
        FreeScriptValue(&value);
    pList->erase(pList->begin(), pList->end());
    pLua->giveBackArgumentList(pList);
}

int Command(lua_State* L)
{
    CLOSURE_ENTRY& closure = ClosureEntry(L);
    IScriptable* const pScriptable = ToScriptable(L, 1);
    const COMMAND_INFO* const pInfo = pScriptable ? OwnCommand(L, closure, pScriptable) : nullptr;
    CLua* const pLua = CLua::getInstance();
    if (!pInfo || !pLua)
        return 0;
    const oeUInt numArgs = static_cast<oeUInt>(lua_gettop(L) - 1);
    if (numArgs != pInfo->numArgs)
    {
        LogTexts(OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS, 1, __FILE__, __LINE__,
                 {"Incorrect number of arguments for command."});
        return 0;
    }
    // Given back empty.
    CArray<SCRIPT_VALUE>* const pList = pLua->takeArgumentList();
    const char* szRaise = nullptr;
    for (oeUInt i = 0; i < numArgs && !szRaise; ++i)
    {
        SCRIPT_VALUE value = {};
        bool bConverter = false;
        if (!ReadValue(L, closure, static_cast<int>(i) + 2, pInfo->args ? pInfo->args[i].szType : nullptr, &value,
                       &bConverter))
            szRaise = bConverter ? "Unable to convert lua stack to script value type for command parameter."
                                 : "Unable to load script value type with string for command parameter.";
        else if (!GuardedCall(false, [&] { return pList->pushBack(value) != nullptr; }))
        {
            FreeScriptValue(&value);
            szRaise = "Unable to load script value type with string for command parameter.";
        }
    }
    if (szRaise)
    {
        FreeArguments(pLua, pList);
        return luaL_error(L, "%s", szRaise);
    }
    const uint16_t index = closure.index;
    SCRIPT_VALUE result = {};
    // The command may run scripts, or destroy its own object: nothing of the
    // object is touched after it.
    const oeResult answer = GuardedCall(OE_F_FAIL, [&] {
        return pScriptable->executeCommand(index, numArgs, numArgs ? pList->begin() : nullptr, &result);
    });
    FreeArguments(pLua, pList);
    if (OE_FAILED(answer) || !result.pType)
    {
        FreeScriptValue(&result);
        return 0;
    }
    const oeResult pushed = PushValue(L, closure, &result);
    if (pushed == OE_F_FAIL)
        return luaL_error(L, "%s", "Unable to convert script value to lua stack type for command result.");
    return OE_SUCCEEDED(pushed) ? 1 : 0;
}

int ComponentToString(lua_State* L)
{
    IEntityComponent* const pComponent = ToComponent(L, 1);
    if (!pComponent)
        return 0;
    const IEntity* const pEntity = pComponent->getEntity();
    char szText[2 * ENTITY_NAME_SIZE + 2];
    std::snprintf(szText, sizeof szText, "%s%s%s", pEntity ? pEntity->getName() : "", pEntity ? "." : "",
                  pComponent->getName() ? pComponent->getName() : "");
    lua_pushstring(L, szText);
    return 1;
}

int InstanceToString(lua_State* L)
{
    LUA_INSTANCE* const pObject = ToObject<LUA_INSTANCE>(L, 1, KIND_INSTANCE);
    if (!pObject || !ScriptableOfInstance(pObject->szName))
        return 0;
    lua_pushstring(L, pObject->szName);
    return 1;
}

// Fills the new metatable on top from the scripting description.
void BuildMetatable(lua_State* L, bool bComponent, const SCRIPTING_INFO* pInfo)
{
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, bComponent ? &ComponentToString : &InstanceToString);
    lua_setfield(L, -2, "__tostring");
    if (bComponent)
    {
        lua_pushcfunction(L, &ReleaseHeld<LUA_ENTITY_COMPONENT>);
        lua_setfield(L, -2, "__gc");
    }
    if (!pInfo)
        return;
    auto addClosure = [L](lua_CFunction pFunction, uint16_t index, oeConstStr szName, oeConstStr szField) {
        CLOSURE_ENTRY* const pEntry = static_cast<CLOSURE_ENTRY*>(lua_newuserdata(L, sizeof(CLOSURE_ENTRY)));
        std::memset(static_cast<void*>(pEntry), 0, sizeof(CLOSURE_ENTRY));
        pEntry->index = index;
        pEntry->szName = szName;
        lua_pushstring(L, szName);
        lua_pushcclosure(L, pFunction, 2);
        lua_setfield(L, -2, szField);
    };
    for (uint16_t i = 0; pInfo->properties && i < pInfo->numProperties; ++i)
    {
        const oeConstStr szName = pInfo->properties[i].szName;
        if (!szName)
            continue;
        char szField[80];
        AccessorName(szField, "get", szName);
        addClosure(&Getter, i, szName, szField);
        AccessorName(szField, "set", szName);
        addClosure(&Setter, i, szName, szField);
    }
    for (uint16_t i = 0; pInfo->commands && i < pInfo->numCommands; ++i)
        if (const oeConstStr szName = pInfo->commands[i].szName)
            addClosure(&Command, i, szName, szName);
}

// The metatable of the name on top, built from the description when new.
void PushObjectMetatable(lua_State* L, oeConstStr szName, bool bComponent, IScriptable* pScriptable)
{
    char szMetatable[3 + ENTITY_NAME_SIZE + 8];
    std::snprintf(szMetatable, sizeof szMetatable, "oe_%s%s", szName ? szName : "",
                  bComponent ? COMPONENT_SUFFIX : INSTANCE_SUFFIX);
    if (luaL_newmetatable(L, szMetatable))
        BuildMetatable(L, bComponent, pScriptable ? pScriptable->getScriptingInfo() : nullptr);
}

int EntityGetName(lua_State* L)
{
    IEntity* const pEntity = ToEntity(L, 1);
    if (!pEntity)
        return 0;
    lua_pushstring(L, pEntity->getName());
    return 1;
}

int EntityGetTemplate(lua_State* L)
{
    IEntity* const pEntity = ToEntity(L, 1);
    if (!pEntity)
        return 0;
    if (const oeConstStr szTemplate = pEntity->getTemplate())
        lua_pushstring(L, szTemplate);
    else
        lua_pushnil(L);
    return 1;
}

int EntityIndex(lua_State* L)
{
    IEntity* const pEntity = ToEntity(L, 1);
    if (!pEntity || lua_type(L, 2) != LUA_TSTRING)
        return 0;
    // getName and getTemplate wait in the environment table.
    const oeConstStr szKey = lua_tostring(L, 2);
    if (std::strcmp(szKey, "getName") == 0 || std::strcmp(szKey, "getTemplate") == 0)
    {
        lua_pushvalue(L, 2);
        lua_rawget(L, LUA_ENVIRONINDEX);
        return 1;
    }
    IEntityComponent* pComponent = nullptr;
    if (OE_FAILED(GuardedCall(OE_F_FAIL, [&] { return pEntity->acquireEntityComponent(szKey, &pComponent, false); })) ||
        !pComponent)
        return 0;
    PushEntityComponent(L, pComponent);
    return 1;
}

int EntityToString(lua_State* L)
{
    IEntity* const pEntity = ToEntity(L, 1);
    if (!pEntity)
        return 0;
    lua_pushstring(L, pEntity->getName());
    return 1;
}

const luaL_Reg ENTITY_FUNCTIONS[] = {
    {"__index", &EntityIndex}, {"__gc", &ReleaseHeld<LUA_ENTITY>}, {"__tostring", &EntityToString}, {nullptr, nullptr}};
}

IEntity* ToEntity(lua_State* L, int index)
{
    return ToHeld<LUA_ENTITY>(L, index);
}

void PushEntity(lua_State* L, IEntity* pEntity)
{
    PushHeld<LUA_ENTITY>(L, pEntity, [](lua_State* pState, IEntity*) { luaL_getmetatable(pState, ENTITY_METATABLE); });
}

void PushEntityComponent(lua_State* L, IEntityComponent* pComponent)
{
    PushHeld<LUA_ENTITY_COMPONENT>(L, pComponent, [](lua_State* pState, IEntityComponent* pHeld) {
        PushObjectMetatable(pState, pHeld->getName(), true, ScriptableOfComponent(pHeld));
    });
}

void PushComponentInstance(lua_State* L, oeConstStr szName, IObject* pInstance)
{
    PushCache(L, CLua::getInstance());
    const int cache = lua_gettop(L);
    PushCached(L, cache, pInstance);
    // An instance at the address of one gone, or published under another
    // name, gets a userdata of its own name.
    LUA_INSTANCE* const pCached = ToObject<LUA_INSTANCE>(L, -1, KIND_INSTANCE);
    if (pCached && StrICmp(pCached->szName, szName) == 0)
        return;
    lua_pop(L, 1);
    LUA_INSTANCE* const pObject = NewObject<LUA_INSTANCE>(L, KIND_INSTANCE);
    CopyString(pObject->szName, szName);
    pObject->pInstance = pInstance;
    PushObjectMetatable(L, pObject->szName, false, ScriptableOfInstance(pObject->szName));
    lua_setmetatable(L, -2);
    StoreCached(L, cache, pInstance);
}

void ForgetSceneCache(lua_State* L, void* pScene)
{
    if (!L)
        return;
    // Nothing here allocates, so nothing raises and the collector takes no
    // step: the scene's destruction may be on the C stack of a script.
    const int top = lua_gettop(L);
    lua_pushlightuserdata(L, const_cast<char*>(&ENVIRONMENT_KEY));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
    {
        lua_pushlightuserdata(L, pScene);
        lua_rawget(L, -2);
        // Only a key that is there is set, which adds none.
        if (!lua_isnil(L, -1))
        {
            lua_pop(L, 1);
            lua_pushlightuserdata(L, pScene);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
    }
    lua_settop(L, top);
}

void OpenEntityMetatable(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&ENVIRONMENT_KEY));
    lua_pushvalue(L, LUA_ENVIRONINDEX);
    lua_rawset(L, LUA_REGISTRYINDEX);
    luaL_newmetatable(L, ENTITY_METATABLE);
    luaL_register(L, nullptr, ENTITY_FUNCTIONS);
    lua_pop(L, 1);
    lua_pushcfunction(L, &EntityGetName);
    lua_setfield(L, LUA_ENVIRONINDEX, "getName");
    lua_pushcfunction(L, &EntityGetTemplate);
    lua_setfield(L, LUA_ENVIRONINDEX, "getTemplate");
    lua_pushcfunction(L, &PushSteps<LUA_ENTITY>);
    lua_rawseti(L, LUA_ENVIRONINDEX, KIND_ENTITY);
    lua_pushcfunction(L, &PushSteps<LUA_ENTITY_COMPONENT>);
    lua_rawseti(L, LUA_ENVIRONINDEX, KIND_ENTITY_COMPONENT);
}
}
}

// The functions of "oe". Each logs its own errors (OE_F_FAIL, "_error") and
// gives no results; arguments that luaL_checklstring refuses raise its
// argument error. As in LuaObjects.cpp, nothing that owns memory is alive
// across a Lua call that can raise.
#include "oeCore/lua/LuaLibrary.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/lua/CLua.h"
#include "oeCore/lua/LuaObjects.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeScene.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace OE
{
namespace Lua
{
namespace
{
// The longest name oe.acquire looks up.
constexpr size_t ACQUIRE_NAME_LENGTH = 128;
// The longest "_type" of a Lua entity component.
constexpr size_t COMPONENT_TYPE_LENGTH = 255;

void LogError(oeConstStr szMessage)
{
    LogTexts(OE_F_FAIL, 1, __FILE__, __LINE__, {szMessage});
}

// Shared by several names in the table below. It ignores its arguments and pushes no value, so a
// script that uses the call's result gets nil, where a name missing from the table would raise an
// error.
int Nothing(lua_State*)
{
    return 0;
}

// Tries three lookups and stops at the first match: an entity of the active scene, a component
// instance, then an entity component by its full name. An entity thus hides an instance of the
// same name. Without an active scene only the instance lookup runs, and a name that matches
// nothing gives no value and no log line.
int Acquire(lua_State* L)
{
    const char* const szGiven = luaL_checklstring(L, 1, nullptr);
    // A plain array on the C stack, because the pushes below may leave by longjmp and would skip a
    // destructor.
    char szName[ACQUIRE_NAME_LENGTH + 1];
    CopyString(szName, szGiven);
    // Only a real boolean true asks for creation: oe.acquire("x", 1) just looks up, although Lua
    // itself counts 1 as true.
    const bool bCreate = lua_type(L, 2) == LUA_TBOOLEAN && lua_toboolean(L, 2);
    IScene* const pScene = GetActiveScene();
    if (pScene)
    {
        IEntity* pEntity = nullptr;
        if (OE_SUCCEEDED(GuardedCall(OE_F_FAIL, [&] { return pScene->acquireEntity(szName, &pEntity, bCreate); })) &&
            pEntity)
        {
            // The push takes over the reference from acquireEntity and gives it back even when it
            // raises, so nothing is released here. It also stands outside the guarded call, as it
            // may leave by longjmp.
            PushEntity(L, pEntity);
            // PushEntity leaves the cache table below the userdata; answering 1 hands the script
            // the top value alone.
            return 1;
        }
    }
    void* pInstance = nullptr;
    if (OE_SUCCEEDED(GetComponentInstance(szName, OE_IID_OBJECT, &pInstance)) && pInstance)
    {
        // This userdata holds no reference. It keeps the name and finds the instance again on each
        // use; the pointer serves only as cache key.
        PushComponentInstance(L, szName, static_cast<IObject*>(pInstance));
        return 1;
    }
    if (!pScene)
        return 0;
    IEntityComponent* pComponent = nullptr;
    if (OE_FAILED(GuardedCall(OE_F_FAIL, [&] {
            return pScene->acquireEntityComponentFromFullName(szName, &pComponent, bCreate);
        })) ||
        !pComponent)
        return 0;
    PushEntityComponent(L, pComponent);
    return 1;
}

// One argument is the template, two are the name and then the template: oe.createEntity("Door")
// takes "Door" as template and sets no name. Any other count is logged and refused.
int CreateEntity(lua_State* L)
{
    IScene* const pScene = GetActiveScene();
    if (!pScene)
    {
        LogError("No active scene for oe.createEntity.");
        return 0;
    }
    oeConstStr szName = nullptr;
    oeConstStr szTemplate = nullptr;
    switch (lua_gettop(L))
    {
    case 1:
        // The exact type is tested because lua_tostring would also accept a number, turning it
        // into a string in its stack slot.
        if (lua_type(L, 1) != LUA_TSTRING)
        {
            LogError("Invalid parameter type for oe.createEntity.");
            return 0;
        }
        szTemplate = lua_tostring(L, 1);
        break;
    case 2:
        if (lua_type(L, 1) != LUA_TSTRING)
        {
            LogError("Invalid type for first parameter to oe.createEntity.");
            return 0;
        }
        if (lua_type(L, 2) != LUA_TSTRING)
        {
            LogError("Invalid parameter type for second parameter to oe.createEntity.");
            return 0;
        }
        szName = lua_tostring(L, 1);
        szTemplate = lua_tostring(L, 2);
        break;
    default:
        LogError("Invalid number of parameters for oe.createEntity.");
        return 0;
    }
    IEntity* pEntity = nullptr;
    // Each step runs only when the one before succeeded. The push waits until the guarded call is
    // over, when no local state object is left for a raise to skip.
    const oeResult result = GuardedCall(OE_F_FAIL, [&] {
        IEntityState* const pState = CreateEntityState();
        if (!pState)
            return OE_F_OUT_OF_MEMORY;
        oeResult made = szName ? pState->setName(szName) : 0;
        if (OE_SUCCEEDED(made))
            made = pState->setTemplate(szTemplate);
        if (OE_SUCCEEDED(made))
            made = pScene->createEntity(pState, true, &pEntity);
        // Released whether the scene made the entity or answered a failure; the state is needed
        // only for the creation.
        pState->release();
        return made;
    });
    if (OE_FAILED(result) || !pEntity)
        return 0;
    PushEntity(L, pEntity);
    return 1;
}

// An entity or the name of one, destroyed at the scene's next update, so
// that no script takes away an entity whose components are running it.
int DestroyEntity(lua_State* L)
{
    IScene* const pScene = GetActiveScene();
    if (!pScene)
    {
        LogError("No active scene for oe.destroyEntity.");
        return 0;
    }
    if (lua_gettop(L) != 1)
    {
        LogError("Invalid number of parameters for oe.destroyEntity.");
        return 0;
    }
    // Null also for a component's userdata and for an entity already let go or whose pools ended;
    // those fall through to the type error below.
    if (IEntity* const pEntity = ToEntity(L, 1))
    {
        // The entity's own scene is asked, which need not be the active one; a name, further down,
        // is looked up in the active scene only.
        if (IScene* const pOwner = pEntity->getScene())
            GuardedCall([&] { pOwner->destroyEntity(pEntity, true); });
        return 0;
    }
    if (lua_type(L, 1) != LUA_TSTRING)
    {
        LogError("Invalid parameter type for oe.destroyEntity.");
        return 0;
    }
    const oeConstStr szName = lua_tostring(L, 1);
    GuardedCall([&] { pScene->destroyEntity(szName, true); });
    return 0;
}

int GetSystemConfigValue(lua_State* L)
{
    const char* const szName = luaL_checklstring(L, 1, nullptr);
    const oeConstStr szValue = GetSystemConfigVal(szName);
    // A null value gives no result, which the script sees as nil.
    if (!szValue)
        return 0;
    lua_pushstring(L, szValue);
    return 1;
}

int SetSystemConfigValue(lua_State* L)
{
    const char* const szName = luaL_checklstring(L, 1, nullptr);
    // Numbers pass the check as their text, so 5 is set as "5"; a boolean or nil raises the
    // argument error before anything is set.
    const char* const szValue = luaL_checklstring(L, 2, nullptr);
    SetSystemConfigVal(szName, szValue);
    return 0;
}

// The text of oe.log's value: nil, booleans and numbers spelt out, strings as
// they are, full userdata nothing.
void AppendLogValue(lua_State* L, int index, CString& text)
{
    switch (lua_type(L, index))
    {
    case LUA_TNIL:
        text += "[nil]";
        return;
    case LUA_TBOOLEAN:
        text += lua_toboolean(L, index) ? "true" : "false";
        return;
    case LUA_TNUMBER:
    {
        char szNumber[64];
        // "%g" keeps six significant digits: 1234567 is logged as 1.23457e+06.
        std::snprintf(szNumber, sizeof szNumber, "%g", static_cast<double>(lua_tonumber(L, index)));
        text += szNumber;
        return;
    }
    case LUA_TSTRING:
    {
        size_t length = 0;
        // The value is known to be a string, so Lua converts and allocates nothing here and cannot
        // raise while the caller holds the pooled text.
        const char* const szText = lua_tolstring(L, index, &length);
        text.insert(text.end(), szText, szText + length);
        return;
    }
    case LUA_TUSERDATA:
        return;
    default:
        text += "[unknown]";
        return;
    }
}

// Joins its arguments without separators into one message: oe.log("a", 1, nil) gives "a1[nil]".
// The text is borrowed from the "Lua" component, and without one nothing is logged.
int Log(lua_State* L)
{
    CLua* const pLua = CLua::getInstance();
    CString* const pText = pLua ? pLua->takeText() : nullptr;
    if (!pText)
        return 0;
    const bool bMade = GuardedCall(false, [&] {
        pText->resize(0);
        const int count = lua_gettop(L);
        for (int i = 1; i <= count; ++i)
            AppendLogValue(L, i, *pText);
        return true;
    });
    // Dropped by the log while it delivers another message.
    if (bMade)
        LogString(LOG_CHANNEL_INFO, pText->c_str());
    // Given back even when building the text failed.
    pLua->giveBackText(pText);
    return 0;
}

// Lists the values from the top down. A C function sees only its own part of the stack, so these
// are the arguments of the call, last one first.
int LogStack(lua_State* L)
{
    LogLine(LOG_CHANNEL_DEBUG, {"State stack log:"});
    for (int i = lua_gettop(L); i >= 1; --i)
    {
        char szNumber[64];
        switch (lua_type(L, i))
        {
        case LUA_TNIL:
            LogLine(LOG_CHANNEL_DEBUG, {"nil"});
            break;
        case LUA_TBOOLEAN:
            LogLine(LOG_CHANNEL_DEBUG, {"bool = ", lua_toboolean(L, i) ? "true" : "false"});
            break;
        case LUA_TLIGHTUSERDATA:
            LogLine(LOG_CHANNEL_DEBUG, {"lightuserdata"});
            break;
        case LUA_TNUMBER:
            std::snprintf(szNumber, sizeof szNumber, "%g", static_cast<double>(lua_tonumber(L, i)));
            LogLine(LOG_CHANNEL_DEBUG, {"number = ", szNumber});
            break;
        case LUA_TSTRING:
            LogLine(LOG_CHANNEL_DEBUG, {"string = ", lua_tostring(L, i)});
            break;
        case LUA_TTABLE:
            LogLine(LOG_CHANNEL_DEBUG, {"table"});
            break;
        case LUA_TFUNCTION:
            LogLine(LOG_CHANNEL_DEBUG, {"function"});
            break;
        case LUA_TUSERDATA:
            LogLine(LOG_CHANNEL_DEBUG, {"userdata"});
            break;
        case LUA_TTHREAD:
            LogLine(LOG_CHANNEL_DEBUG, {"thread"});
            break;
        default:
            LogLine(LOG_CHANNEL_DEBUG, {"none"});
            break;
        }
    }
    return 0;
}

// Entity component types written in Lua are not available: a well-formed
// table is checked and refused, and nothing is registered.
int RegisterEntityComponent(lua_State* L)
{
    const int last = lua_gettop(L);
    // Only the last argument is looked at; earlier ones are ignored.
    if (last == 0 || !lua_istable(L, last))
    {
        LogError("Unable to register non-table as entity component.");
        return 0;
    }
    lua_getfield(L, last, "_type");
    if (lua_type(L, -1) != LUA_TSTRING)
    {
        LogError("Could not find \"_type\" string in lua entity component.");
        return 0;
    }
    char szType[COMPONENT_TYPE_LENGTH + 1];
    CopyString(szType, lua_tostring(L, -1));
    LogError("Could not register lua entity component.");
    return 0;
}

// Follows its own rules, not Lua's truthiness: 0, "" and "false" give false. No argument gives no
// value, while an explicit nil, like a table, gives false.
int ToBoolean(lua_State* L)
{
    if (lua_gettop(L) == 0)
        return 0;
    bool bValue = false;
    switch (lua_type(L, 1))
    {
    case LUA_TBOOLEAN:
        bValue = lua_toboolean(L, 1) != 0;
        break;
    case LUA_TNUMBER:
        // Numbers within 1e-10 of zero count as false, so 1e-11 is false and -0.5 true; NaN fails
        // the comparison and is false too.
        bValue = std::fabs(static_cast<double>(lua_tonumber(L, 1))) > 1e-10;
        break;
    case LUA_TSTRING:
    {
        size_t length = 0;
        const char* const szText = lua_tolstring(L, 1, &length);
        // An exact, case-sensitive match: "True" and "true " are false. Testing the length first
        // keeps memcmp inside the string.
        bValue = (length == 4 && std::memcmp(szText, "true", 4) == 0) || (length == 1 && szText[0] == '1');
        break;
    }
    default:
        break;
    }
    lua_pushboolean(L, bValue);
    return 1;
}

// luaL_register reads up to the null pair, which must stay last.
const luaL_Reg OE_FUNCTIONS[] = {
    {"acquire", &Acquire},
    {"addToUpdateSet", &Nothing},
    {"createEntity", &CreateEntity},
    {"destroyEntity", &DestroyEntity},
    {"destroySystemConfigVal", &Nothing},
    {"exists", &Nothing},
    {"getSystemConfigVal", &GetSystemConfigValue},
    {"load", &Nothing},
    {"log", &Log},
    {"logStack", &LogStack},
    {"registerEntityComponent", &RegisterEntityComponent},
    {"removeFromUpdateSet", &Nothing},
    {"setSystemConfigVal", &SetSystemConfigValue},
    {"toBoolean", &ToBoolean},
    {"unregisterEntityComponent", &Nothing},
    {nullptr, nullptr},
};
}

void OpenScriptLibrary(lua_State* L)
{
    // Each function takes the environment of the C function running now, so OpenState must have
    // replaced that environment before this call. The table stays on the stack and is popped next.
    luaL_register(L, "oe", OE_FUNCTIONS);
    lua_pop(L, 1);
    // Stores the push steps that PushEntity and PushEntityComponent fetch from the environment, so
    // it must run before a script calls oe.acquire or oe.createEntity.
    OpenEntityMetatable(L);
}
}
}

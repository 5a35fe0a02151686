// The script library of every Lua state: the global table "oe" and the
// metatable "oe_Entity" (LuaObjects.h).
#pragma once

struct lua_State;

namespace OE
{
namespace Lua
{
// Inside the open function of a new state, with the library's environment
// table current, so that every function of the library shares it.
void OpenScriptLibrary(lua_State* pState);
}
}

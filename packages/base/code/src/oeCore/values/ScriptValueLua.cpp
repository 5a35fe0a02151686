// The Lua conversions of the numeric types. Lua 5.1's integers are ptrdiff_t,
// 64-bit on x86-64: values go out as 32-bit ones and come back cut to 32 bits,
// as on the 32-bit target.
#include "oeCore/values/ScriptValueTypes.h"

extern "C" {
#include <lua.h>
}

namespace OE
{
namespace
{
// Keeps the low 32 bits: 4294967301, which is 2^32 + 5, comes back as 5. Lua gives 0 for what it
// cannot convert to a number.
oeInt ToInt32(lua_State* pState, int index) { return static_cast<oeInt>(lua_tointeger(pState, index)); }
}

oeResult CBoolScriptValueType::pushToLua(lua_State* pState, const SCRIPT_VALUE_DATA* pValue)
{
    lua_pushboolean(pState, pValue->boolValue != 0);
    return 0;
}

void CBoolScriptValueType::readLuaValue(lua_State* pState, int index, SCRIPT_VALUE_DATA& data)
{
    // Lua's own rule of truth: nil and false give 0, everything else gives 1, including the number
    // 0 and the empty string.
    data.boolValue = lua_toboolean(pState, index) ? 1 : 0;
}

oeResult CIntScriptValueType::pushToLua(lua_State* pState, const SCRIPT_VALUE_DATA* pValue)
{
    lua_pushinteger(pState, static_cast<lua_Integer>(pValue->intValue));
    return 0;
}

void CIntScriptValueType::readLuaValue(lua_State* pState, int index, SCRIPT_VALUE_DATA& data)
{
    data.intValue = ToInt32(pState, index);
}

oeResult CUIntScriptValueType::pushToLua(lua_State* pState, const SCRIPT_VALUE_DATA* pValue)
{
    // As a signed 32-bit integer: 0xFFFFFFFF is -1 in Lua on every target.
    lua_pushinteger(pState, static_cast<lua_Integer>(static_cast<int32_t>(pValue->uintValue)));
    return 0;
}

void CUIntScriptValueType::readLuaValue(lua_State* pState, int index, SCRIPT_VALUE_DATA& data)
{
    // Undoes the signed form that pushToLua uses: -1 becomes 0xFFFFFFFF again, and a script's
    // 4294967295 gives the same value.
    data.uintValue = static_cast<oeUInt>(lua_tointeger(pState, index));
}

oeResult CFloatScriptValueType::pushToLua(lua_State* pState, const SCRIPT_VALUE_DATA* pValue)
{
    // Widening is exact, so a script sees the float's real value: 0.1f arrives as about
    // 0.100000001, not as 0.1.
    lua_pushnumber(pState, static_cast<lua_Number>(pValue->floatValue));
    return 0;
}

void CFloatScriptValueType::readLuaValue(lua_State* pState, int index, SCRIPT_VALUE_DATA& data)
{
    // Rounds to the nearest float; strings that hold a number are converted by Lua as well.
    data.floatValue = static_cast<float>(lua_tonumber(pState, index));
}

oeResult CDoubleScriptValueType::pushToLua(lua_State* pState, const SCRIPT_VALUE_DATA* pValue)
{
    lua_pushnumber(pState, static_cast<lua_Number>(pValue->doubleValue));
    return 0;
}

void CDoubleScriptValueType::readLuaValue(lua_State* pState, int index, SCRIPT_VALUE_DATA& data)
{
    data.doubleValue = static_cast<double>(lua_tonumber(pState, index));
}

oeResult CResultScriptValueType::pushToLua(lua_State* pState, const SCRIPT_VALUE_DATA* pValue)
{
    // Scripts receive the code as a number, not as text.
    lua_pushinteger(pState, static_cast<lua_Integer>(pValue->resultValue));
    return 0;
}

void CResultScriptValueType::readLuaValue(lua_State* pState, int index, SCRIPT_VALUE_DATA& data)
{
    // Cut to 32 bits like INT, and 0 when the Lua value is no number.
    data.resultValue = ToInt32(pState, index);
}
}

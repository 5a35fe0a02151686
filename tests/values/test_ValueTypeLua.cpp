// Push and read on a real Lua state.
#include "ValueTypesFixture.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

using OETest::ValueTypes;

namespace
{
// Gives each test a Lua state of its own, opened after the base fixture is set up and closed
// before it is torn down. Values left on the Lua stack vanish with the state.
class ValueTypeLua : public ValueTypes
{
protected:
    void SetUp() override
    {
        ValueTypes::SetUp();
        m_pState = luaL_newstate();
        ASSERT_NE(m_pState, nullptr);
    }
    void TearDown() override
    {
        lua_close(m_pState);
        ValueTypes::TearDown();
    }

    static OE::IScriptValueLua* Lua(OE::IScriptValueType& type)
    {
        void* p = nullptr;
        // EXPECT and not ASSERT, because gtest's ASSERT can only be used in a function that
        // returns void.
        EXPECT_EQ(type.getInterface(OE_IID_SCRIPT_VALUE_LUA, &p), 0);
        return static_cast<OE::IScriptValueLua*>(p);
    }

    lua_State* m_pState = nullptr;
    OE::CBoolScriptValueType m_Bool;
    OE::CIntScriptValueType m_Int;
    OE::CUIntScriptValueType m_UInt;
    OE::CFloatScriptValueType m_Float;
    OE::CDoubleScriptValueType m_Double;
    OE::CResultScriptValueType m_Result;
};
}

TEST_F(ValueTypeLua, PushGivesTheLuaValueAndReadGivesItBack)
{
    struct LUA_CASE
    {
        OE::IScriptValueType* pType;
        const char* szText;
        int luaType;
        double luaValue;
    };
    // The RESULT row follows the signed rule as well: 2147483658 - 4294967296 = -2147483638.
    // Reading it back must restore the same 32 bits.
    const LUA_CASE cases[] = {
        {&m_Bool, "yes", LUA_TBOOLEAN, 1},
        {&m_Bool, "no", LUA_TBOOLEAN, 0},
        {&m_Int, "-12", LUA_TNUMBER, -12},
        {&m_Int, "2147483647", LUA_TNUMBER, 2147483647},
        // Signed 32 bits in Lua on every target.
        {&m_UInt, "4294967295", LUA_TNUMBER, -1},
        {&m_UInt, "7", LUA_TNUMBER, 7},
        {&m_Float, "0.5", LUA_TNUMBER, 0.5},
        {&m_Double, "1e300", LUA_TNUMBER, 1e300},
        {&m_Result, "2147483658", LUA_TNUMBER, -2147483638},
    };
    for (const LUA_CASE& c : cases)
    {
        SCOPED_TRACE(std::string(c.pType->getTypeInfo()->szName) + " " + c.szText);
        OE::IScriptValueLua* const pLua = Lua(*c.pType);
        ASSERT_NE(pLua, nullptr);
        OE::SCRIPT_VALUE& v = parse(*c.pType, c.szText);
        ASSERT_EQ(pLua->pushToLua(m_pState, &v.data), 0);
        ASSERT_EQ(lua_type(m_pState, -1), c.luaType);
        if (c.luaType == LUA_TBOOLEAN)
            EXPECT_EQ(lua_toboolean(m_pState, -1), static_cast<int>(c.luaValue));
        else
            EXPECT_EQ(lua_tonumber(m_pState, -1), c.luaValue);

        OE::SCRIPT_VALUE& back = value();
        ASSERT_EQ(pLua->readFromLua(m_pState, -1, &back), 0);
        EXPECT_EQ(back.pType, c.pType);
        EXPECT_TRUE(c.pType->isEqual(&back.data, &v.data));
        // readFromLua leaves the number on the stack, so it is popped here.
        lua_pop(m_pState, 1);
    }
    // Holds only if each push added exactly one value and no read removed one.
    EXPECT_EQ(lua_gettop(m_pState), 0);
}

TEST_F(ValueTypeLua, ReadCutsToThirtyTwoBitsAndClearsStorage)
{
    // This is 2^32 + 1, so its low 32 bits are 1.
    lua_pushnumber(m_pState, 4294967297.0);
    OE::SCRIPT_VALUE& i = parse(m_Int, "5");
    oeConstStr szText = nullptr;
    m_Int.toString(&szText, &i);
    // The lent buffer has to go back first: readFromLua sets pStorage to null, and the pointer to
    // the buffer would be lost.
    m_Int.freeValue(&i);
    int marker = 0;
    i.pStorage = &marker;
    ASSERT_EQ(Lua(m_Int)->readFromLua(m_pState, -1, &i), 0);
    EXPECT_EQ(i.data.intValue, 1);
    EXPECT_EQ(i.pStorage, nullptr);

    OE::SCRIPT_VALUE& u = value();
    ASSERT_EQ(Lua(m_UInt)->readFromLua(m_pState, -1, &u), 0);
    EXPECT_EQ(u.data.uintValue, 1u);

    // BOOL keeps the storage and reads Lua's truth: a number is true.
    OE::SCRIPT_VALUE& b = value();
    b.pStorage = &marker;
    ASSERT_EQ(Lua(m_Bool)->readFromLua(m_pState, -1, &b), 0);
    EXPECT_EQ(b.data.boolValue, 1);
    EXPECT_EQ(b.pStorage, &marker);
    // The marker is no pooled buffer, so it must be off the value before anything frees it.
    b.pStorage = nullptr;
    // The nil now lies on top of the number, so index -1 refers to it.
    lua_pushnil(m_pState);
    ASSERT_EQ(Lua(m_Bool)->readFromLua(m_pState, -1, &b), 0);
    EXPECT_EQ(b.data.boolValue, 0);
}

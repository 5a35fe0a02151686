// The script library from Lua: 1000 reads and writes of a component's float
// property through its metatable (c:setSpeed(c:getSpeed() + 1)), against a
// hand-written lua_CFunction pair that reads and writes the same member
// through a light userdata, called by the same loop through a metatable of
// the two (the least a binding does), and, for scale, the same loop over a
// field of a plain Lua table; then 1000 calls of a component's command from
// Lua (c:add(1)), against the same command run through
// IScriptable::executeCommand from C++. Each iteration runs one precompiled
// chunk of the loop.
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeLua.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/system/Components.h"

#include "BenchSummary.h"
#include "SceneSystem.h"
#include "lua/LuaGadget.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

namespace
{
constexpr int LOOPS = 1000;

// The scene system with the entity "Hill" and its sled, and "Lua".
class CSledWorld
{
public:
    CSledWorld()
    {
        OETest::MakeTemplate("Hill", {"sled"}, "Gadget");
        GetActiveScene()->createEntity("Hill", "Hill", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr);
        GetActiveScene()->acquireEntityComponentFromFullName("Hill.sled", &m_pComponent, false);
        OE::CreateComponentAs("Lua", OE_IID_LUA, &m_pLua);
    }
    ~CSledWorld()
    {
        if (m_pLua)
            m_pLua->release();
        if (m_pComponent)
            m_pComponent->release();
    }
    CSledWorld(const CSledWorld&) = delete;
    CSledWorld& operator=(const CSledWorld&) = delete;

    bool ready() const { return m_pLua && m_pComponent; }
    lua_State* state() { return m_pLua->getDefaultState()->getLuaState(); }
    OE::IScriptable* scriptable()
    {
        void* pInterface = nullptr;
        m_pComponent->getInterface(OE_IID_SCRIPTABLE, &pInterface);
        return static_cast<OE::IScriptable*>(pInterface);
    }
    OETest::CGadget& sled() { return *static_cast<OETest::CGadget*>(scriptable()); }

private:
    OETest::CGadgetModule m_Module{0x4B4, "LuaLibraryBench"};
    OETest::CSceneSystem m_System{&m_Module};
    OE::IEntityComponent* m_pComponent = nullptr;
    OE::Lua::ILua* m_pLua = nullptr;
};

// Runs the chunk, made by the prologue and compiled once, in every iteration.
void RunChunk(benchmark::State& state, lua_State* L, const char* szChunk)
{
    if (luaL_loadstring(L, szChunk) != 0)
    {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    const int chunk = lua_gettop(L);
    for (auto _ : state)
    {
        lua_pushvalue(L, chunk);
        if (lua_pcall(L, 0, 0, 0) != 0)
        {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    lua_settop(L, chunk - 1);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LOOPS);
}

void BM_Lua_PropertyThroughMetatable(benchmark::State& state)
{
    CSledWorld world;
    if (!world.ready())
        return state.SkipWithError("no sled");
    RunChunk(state, world.state(),
             "local c = oe.acquire('Hill.sled') for i = 1, 1000 do c:setSpeed(c:getSpeed() + 1) end c:setSpeed(0)");
    if (world.sled().m_Speed != 0.0f)
        state.SkipWithError("the speed was not written");
}
BENCHMARK(BM_Lua_PropertyThroughMetatable);

int GetSpeed(lua_State* L)
{
    lua_pushnumber(L, static_cast<OETest::CGadget*>(lua_touserdata(L, 1))->m_Speed);
    return 1;
}

int SetSpeed(lua_State* L)
{
    static_cast<OETest::CGadget*>(lua_touserdata(L, 1))->m_Speed = static_cast<float>(lua_tonumber(L, 2));
    return 0;
}

void BM_Lua_PropertyHandWritten(benchmark::State& state)
{
    CSledWorld world;
    if (!world.ready())
        return state.SkipWithError("no sled");
    lua_State* const L = world.state();
    lua_pushlightuserdata(L, &world.sled());
    lua_newtable(L);
    lua_pushcfunction(L, &GetSpeed);
    lua_setfield(L, -2, "getSpeed");
    lua_pushcfunction(L, &SetSpeed);
    lua_setfield(L, -2, "setSpeed");
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "sled");
    RunChunk(state, L, "local p = sled for i = 1, 1000 do p:setSpeed(p:getSpeed() + 1) end p:setSpeed(0)");
    if (world.sled().m_Speed != 0.0f)
        state.SkipWithError("the speed was not written");
}
BENCHMARK(BM_Lua_PropertyHandWritten);

void BM_Lua_PropertyTableField(benchmark::State& state)
{
    CSledWorld world;
    if (!world.ready())
        return state.SkipWithError("no sled");
    RunChunk(state, world.state(), "local t = {speed = 0} for i = 1, 1000 do t.speed = t.speed + 1 end");
}
BENCHMARK(BM_Lua_PropertyTableField);

void BM_Lua_CommandFromLua(benchmark::State& state)
{
    CSledWorld world;
    if (!world.ready())
        return state.SkipWithError("no sled");
    RunChunk(state, world.state(), "local c = oe.acquire('Hill.sled') for i = 1, 1000 do c:add(1) end");
    if (world.sled().m_Count != static_cast<oeInt>(state.iterations()) * LOOPS)
        state.SkipWithError("the command did not run");
}
BENCHMARK(BM_Lua_CommandFromLua);

void BM_Lua_CommandFromCpp(benchmark::State& state)
{
    CSledWorld world;
    if (!world.ready())
        return state.SkipWithError("no sled");
    OE::IScriptable* const pScriptable = world.scriptable();
    const int16_t index = OE::FindCommandIndex("add", pScriptable->getScriptingInfo());
    for (auto _ : state)
    {
        for (int i = 0; i < LOOPS; ++i)
        {
            OE::SCRIPT_VALUE amount = {};
            OE::Scripting::CValue<oeInt>::put(&amount, 1);
            OE::SCRIPT_VALUE result = {};
            pScriptable->executeCommand(static_cast<uint16_t>(index), 1, &amount, &result);
            benchmark::DoNotOptimize(result.data.intValue);
            OE::FreeScriptValue(&result);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LOOPS);
    if (world.sled().m_Count != static_cast<oeInt>(state.iterations()) * LOOPS)
        state.SkipWithError("the command did not run");
}
BENCHMARK(BM_Lua_CommandFromCpp);
}

OE_BENCH_SUMMARY("Lua: a component property read and written through its metatable, against a hand-written pair",
                 "BM_Lua_PropertyThroughMetatable", "BM_Lua_PropertyHandWritten", 3.0);
OE_BENCH_SUMMARY("Lua: a component command called from Lua, against executeCommand from C++",
                 "BM_Lua_CommandFromLua", "BM_Lua_CommandFromCpp", 3.0);

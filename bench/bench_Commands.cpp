// The command language against Lua 5.1. BM_Command_SetAndReadThrust runs
// "Ship.Engine.thrust 5" and then "Ship.Engine.thrust" (reading the value
// back as text) through ExecuteCommand on an entity of the active scene;
// BM_Lua_SetAndReadThrustFromSource does `ship.engine.thrust = 5` and
// `return ship.engine.thrust` on a plain table, loading both chunks from
// their source text each time; BM_Lua_SetAndReadThrustPrecompiled runs the
// two chunks loaded once.
#include "oeCore/commands/CCommandParser.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeScene.h"

#include "BenchParts.h"
#include "BenchSummary.h"
#include "SceneSystem.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstdio>
#include <cstdlib>

namespace
{
typedef OEBench::CThrustPart CEngine;

// The scene system and the command pools as CreateSystem makes them, with
// the entity Ship and its Engine in the active scene.
class CCommandWorld
{
public:
    CCommandWorld()
    {
        OE::CCommandParser::init();
        OE::CreateCommandParserPool();
        OETest::MakeTemplate("Ship", {"Engine"}, "Engine");
        GetActiveScene()->createEntity("Ship", "Ship", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr);
    }
    ~CCommandWorld()
    {
        OE::FreeCommandParserPool();
        OE::CCommandParser::shutdown();
    }
    CCommandWorld(const CCommandWorld&) = delete;
    CCommandWorld& operator=(const CCommandWorld&) = delete;

private:
    OEBench::CPartModule<CEngine> m_Module{
        64, "CommandBench", {"Engine", "Pushes.", __FILE__, CEngine::scriptingTable().getInfo(), 0, 0}};
    OETest::CSceneSystem m_System{&m_Module};
};

void BM_Command_SetAndReadThrust(benchmark::State& state)
{
    CCommandWorld world;
    char szResult[32] = {};
    for (auto _ : state)
    {
        if (ExecuteCommand("Ship.Engine.thrust 5", 0, nullptr, nullptr) != 0 ||
            ExecuteCommand("Ship.Engine.thrust", sizeof szResult - 1, nullptr, szResult) != 0)
        {
            state.SkipWithError("the command failed");
            break;
        }
        benchmark::DoNotOptimize(szResult);
    }
    if (std::atof(szResult) != 5.0)
        state.SkipWithError("the value read back is not 5");
}
BENCHMARK(BM_Command_SetAndReadThrust);

const char SET_CHUNK[] = "ship.engine.thrust = 5";
const char READ_CHUNK[] = "return ship.engine.thrust";

// A state with `ship = {engine = {thrust = 1}}`.
lua_State* NewShipState()
{
    lua_State* pState = luaL_newstate();
    luaL_openlibs(pState);
    luaL_dostring(pState, "ship = {engine = {thrust = 1}}");
    return pState;
}

// Runs RUN_CHUNKS (the set, then the read, which leaves the value on the
// stack; false when a chunk fails) in the benchmark's loop, checks the value
// read back and closes the state.
template<class RUN_CHUNKS>
void SetAndReadThrust(benchmark::State& state, lua_State* pState, RUN_CHUNKS runChunks)
{
    double value = 0;
    for (auto _ : state)
    {
        if (!runChunks())
        {
            state.SkipWithError("the chunk failed");
            break;
        }
        value = lua_tonumber(pState, -1);
        lua_pop(pState, 1);
        benchmark::DoNotOptimize(value);
    }
    if (value != 5.0)
        state.SkipWithError("the value read back is not 5");
    lua_close(pState);
}

void BM_Lua_SetAndReadThrustFromSource(benchmark::State& state)
{
    lua_State* pState = NewShipState();
    SetAndReadThrust(state, pState, [pState] {
        return luaL_loadstring(pState, SET_CHUNK) == 0 && lua_pcall(pState, 0, 0, 0) == 0 &&
               luaL_loadstring(pState, READ_CHUNK) == 0 && lua_pcall(pState, 0, 1, 0) == 0;
    });
}
BENCHMARK(BM_Lua_SetAndReadThrustFromSource);

void BM_Lua_SetAndReadThrustPrecompiled(benchmark::State& state)
{
    lua_State* pState = NewShipState();
    luaL_loadstring(pState, SET_CHUNK);
    const int setIndex = lua_gettop(pState);
    luaL_loadstring(pState, READ_CHUNK);
    const int readIndex = lua_gettop(pState);
    SetAndReadThrust(state, pState, [pState, setIndex, readIndex] {
        lua_pushvalue(pState, setIndex);
        if (lua_pcall(pState, 0, 0, 0) != 0)
            return false;
        lua_pushvalue(pState, readIndex);
        return lua_pcall(pState, 0, 1, 0) == 0;
    });
}
BENCHMARK(BM_Lua_SetAndReadThrustPrecompiled);
}

OE_BENCH_SUMMARY("command: set Ship.Engine.thrust and read it back, against Lua from source",
                 "BM_Command_SetAndReadThrust", "BM_Lua_SetAndReadThrustFromSource", 1.0);
// Chunks compiled once do no parsing at all: the row keeps the command
// language's distance from them in sight.
OE_BENCH_SUMMARY("command: set Ship.Engine.thrust and read it back, against precompiled Lua",
                 "BM_Command_SetAndReadThrust", "BM_Lua_SetAndReadThrustPrecompiled", 15.0);

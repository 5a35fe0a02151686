// The Lua host against Lua 5.1 itself. BM_Lua_ExecuteScript runs a 100 KB
// script file in the "_Default" state with executeScript (the file streamed
// in pieces through the "ResourceManager" from a disk file);
// BM_Lua_LoadFileAndCall runs the same file on a bare state with
// luaL_loadfile and lua_pcall.
#include "oeCore/oeComponents.h"
#include "oeCore/oeLua.h"
#include "oeCore/system/Components.h"
#include "oeCore_Win32/CFile_Win32.h"

#include "BenchSummary.h"
#include "ResourceManagerStub.h"
#include "SceneSystem.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// About 100 KB of tables, strings, numbers and a function per line group.
const std::string& ScriptPath()
{
    // Written once, on the first call, and shared by both benchmarks. The stream closes as the
    // lambda returns, so the text is on disk before a caller sees the path.
    static const std::string s_Path = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "oeBenchLuaScript.lua";
        std::ofstream out(path, std::ios::binary);
        size_t size = 0;
        for (int i = 0; size < 100 * 1024; ++i)
        {
            char szLine[160];
            const int length = std::snprintf(szLine, sizeof szLine,
                                             "items[%d] = {name = \"item%d\", value = %d * 2 + 1, tags = {\"a\", \"b\"}}\n",
                                             i, i, i);
            out.write(szLine, length);
            size += static_cast<size_t>(length);
            // Every 50th item also brings a function and a call to it: f50(1) adds 51 to count.
            // That makes 28 locals in the whole chunk; Lua 5.1 allows 200 in one function, which
            // limits how much more often this can be done.
            if (i % 50 == 0)
            {
                const int more = std::snprintf(szLine, sizeof szLine,
                                               "local function f%d(x) return x + %d end\ncount = count + f%d(1)\n", i,
                                               i, i);
                out.write(szLine, more);
                size += static_cast<size_t>(more);
            }
        }
        return path.string();
    }();
    return s_Path;
}

// The disk file of every name.
class CDiskFile final : public OETest::CResourceManagerStub
{
public:
    oeResult openFile(oeConstStr szName, oeUInt mode, OE::IFile** ppFile) override
    {
        // One member serves whatever name is asked for, so this class suits a single open file at
        // a time.
        return m_File.open(szName, mode, ppFile);
    }
    oeResult openTextFile(oeConstStr, oeUInt, OE::ITextStream**) override { return OE_F_NOT_IMPLEMENTED; }

private:
    OE::CFile_Win32 m_File;
};

// Run once before timing, because the script assigns into items and adds to count, and both would
// fail on nil globals. Neither is reset between iterations: later passes overwrite the same keys,
// while count goes on growing.
const char PROLOGUE[] = "items = {} count = 0";

void BM_Lua_ExecuteScript(benchmark::State& state)
{
    const std::string& path = ScriptPath();
    OETest::CSceneSystem system;
    CDiskFile files;
    AddComponentInstance("ResourceManager", &files);
    OE::Lua::ILua* pLua = nullptr;
    if (OE_FAILED(OE::CreateComponentAs("Lua", OE_IID_LUA, &pLua)))
    {
        state.SkipWithError("no Lua component");
        return;
    }
    OE::Lua::ILuaState* const pState = pLua->getDefaultState();
    luaL_dostring(pState->getLuaState(), PROLOGUE);
    for (auto _ : state)
        if (OE_FAILED(pState->executeScript(path.c_str())))
        {
            state.SkipWithError("the script failed");
            break;
        }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
    pLua->release();
    // The manager is a local of this function, so its registration has to end before the function
    // returns.
    RemoveComponentInstance("ResourceManager");
}
BENCHMARK(BM_Lua_ExecuteScript);

void BM_Lua_LoadFileAndCall(benchmark::State& state)
{
    const std::string& path = ScriptPath();
    lua_State* const pState = luaL_newstate();
    luaL_openlibs(pState);
    luaL_dostring(pState, PROLOGUE);
    for (auto _ : state)
    {
        // Loading stays inside the loop, so reading and compiling are timed with the run, to match
        // executeScript, which is given the path each time. A failed load skips lua_pcall, since
        // the stack then holds an error message and not a function.
        if (luaL_loadfile(pState, path.c_str()) != 0 || lua_pcall(pState, 0, LUA_MULTRET, 0) != 0)
        {
            state.SkipWithError("the script failed");
            break;
        }
        // LUA_MULTRET leaves whatever the chunk returns on the stack; clearing it keeps the stack
        // from growing with the iterations.
        lua_settop(pState, 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
    lua_close(pState);
}
BENCHMARK(BM_Lua_LoadFileAndCall);
}

OE_BENCH_SUMMARY("Lua: run a 100 KB script file, against luaL_loadfile and lua_pcall", "BM_Lua_ExecuteScript",
                 "BM_Lua_LoadFileAndCall", 1.5);

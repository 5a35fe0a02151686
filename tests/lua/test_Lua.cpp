// The "Lua" component and its states on a running system: creation and
// destruction, the named states, the commands, script files streamed from
// the resource manager and their errors, the stack between runs, the
// allocator and the panic handler, and states that go while their script runs.
#include "lua/LuaSystem.h"

#include "InertValueType.h"
#include "VirtualSlot.h"

#include "oeCore/Utils/CModule.h"
#include "oeCore/lua/CLua.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeScriptValue.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
using OE::Lua::ILua;
using OE::Lua::ILuaState;
using OETest::CLogCapture;
using OETest::LuaSystem;

constexpr oeResult LUA_ERROR = OE_F_LUA_EXECUTE_ERROR;

oeResult RunCommand(OE::IScriptable& scriptable, oeConstStr szCommand, const std::vector<const char*>& args)
{
    const OE::SCRIPTING_INFO* const pInfo = scriptable.getScriptingInfo();
    const int16_t index = OE::FindCommandIndex(szCommand, pInfo);
    EXPECT_GE(index, 0) << szCommand;
    if (index < 0)
        return OE_F_FAIL;
    std::vector<OE::SCRIPT_VALUE> values(args.size());
    for (size_t i = 0; i < args.size(); ++i)
    {
        values[i] = {};
        EXPECT_EQ(OE::SetScriptValueFromString(&values[i], "STRING", args[i]), 0);
    }
    OE::SCRIPT_VALUE result = {};
    const oeResult answer = scriptable.executeCommand(static_cast<uint16_t>(index), static_cast<oeUInt>(args.size()),
                                                      values.empty() ? nullptr : values.data(), &result);
    OE::FreeScriptValue(&result);
    for (OE::SCRIPT_VALUE& value : values)
        OE::FreeScriptValue(&value);
    return answer;
}

OE::IScriptable& Scriptable(ILua* pLua)
{
    void* pInterface = nullptr;
    EXPECT_EQ(pLua->getInterface(OE_IID_SCRIPTABLE, &pInterface), 0);
    return *static_cast<OE::IScriptable*>(pInterface);
}
}

TEST(LuaSlots, TheFacesKeepTheirOrder)
{
    using OETest::Slot;
    EXPECT_EQ(Slot(&ILuaState::getName), 0);
    EXPECT_EQ((Slot<ILuaState, const lua_State*() const>(&ILuaState::getLuaState)), 1);
    EXPECT_EQ((Slot<ILuaState, lua_State*()>(&ILuaState::getLuaState)), 2);
    EXPECT_EQ(Slot(&ILuaState::executeScript), 5);
    EXPECT_EQ(Slot(&ILuaState::collectGarbage), 6);
    EXPECT_EQ(Slot(&ILua::getInterface), 0);
    EXPECT_EQ(Slot(&ILua::createState), 2);
    EXPECT_EQ(Slot(&ILua::getState), 5);
    EXPECT_EQ(Slot(&ILua::destroyState), 7);
    EXPECT_EQ(Slot(&ILua::saveProperty_NoGet), 11);
    EXPECT_EQ(Slot(&OE::Lua::ILuaSceneState::getName), 0);
    EXPECT_EQ(Slot(&OE::Lua::ILuaSceneState::executeScript), 5);
    EXPECT_EQ(Slot(&OE::Lua::ILuaSceneState::collectGarbage), 6);
}

// Made on first request, published as "Lua" with "_Default" as its first
// state; further requests share it; the last release takes it all away.
TEST_F(LuaSystem, PublishedWithItsDefaultStateAndGoneWithItsLastReference)
{
    const OE::COMPONENT_FACTORY_INFO* const pInfo = OE::Lua::CLua::getFactory()->getInfo();
    EXPECT_STREQ(pInfo->szType, "Lua");
    EXPECT_STREQ(pInfo->szDescription, "Lua.");
    void* pFound = nullptr;
    ASSERT_EQ(GetComponentInstance("Lua", OE_IID_LUA, &pFound), 0);
    EXPECT_EQ(pFound, m_pLua);
    void* pObject = nullptr;
    EXPECT_EQ(m_pLua->getInterface(OE_IID_OBJECT, &pObject), 0);
    EXPECT_EQ(pObject, m_pLua);
    EXPECT_EQ(m_pLua->getInterface(OE_IID_RESOURCE_MANAGER, &pObject), OE_F_NO_INTERFACE);

    ASSERT_EQ(m_pLua->getNumStates(), 1u);
    ILuaState* const pDefault = m_pLua->getDefaultState();
    ASSERT_NE(pDefault, nullptr);
    EXPECT_EQ(m_pLua->getState(0), pDefault);
    EXPECT_EQ(m_pLua->getState(1), nullptr);
    EXPECT_STREQ(pDefault->getName(), "_Default");
    EXPECT_NE(pDefault->getLuaState(), nullptr);
    EXPECT_EQ(pDefault->loadScript("t.lua"), OE_F_NOT_IMPLEMENTED);
    EXPECT_EQ(pDefault->execute(), OE_F_NOT_IMPLEMENTED);
    EXPECT_EQ(pDefault->collectGarbage(), 0);
    // Every numeric type's converter, once.
    EXPECT_EQ(OE::Lua::CLua::getInstance()->getNumConverters(), 6u);
    EXPECT_NE(OE::Lua::CLua::getInstance()->findConverter("uint"), nullptr);
    EXPECT_EQ(OE::Lua::CLua::getInstance()->findConverter("STRING"), nullptr);

    void* pAgain = nullptr;
    ASSERT_EQ(CreateComponent("Lua", OE_IID_LUA, &pAgain), 0);
    EXPECT_EQ(pAgain, m_pLua);
    static_cast<ILua*>(pAgain)->release();
    EXPECT_EQ(GetComponentInstance("Lua", OE_IID_LUA, &pFound), 0);

    m_pLua->release();
    m_pLua = nullptr;
    EXPECT_EQ(GetComponentInstance("Lua", OE_IID_LUA, &pFound), OE_F_UNKNOWN_COMPONENT_INSTANCE);
    EXPECT_EQ(OE::Lua::CLua::getInstance(), nullptr);
}

// Three commands, no properties; each command answers 0 whatever happens.
TEST_F(LuaSystem, CommandsAnswerZeroAndRunInTheNamedState)
{
    OE::IScriptable& lua = Scriptable(m_pLua);
    const OE::SCRIPTING_INFO* const pInfo = lua.getScriptingInfo();
    ASSERT_EQ(pInfo->numProperties, 0u);
    ASSERT_EQ(pInfo->numCommands, 3u);
    const char* const names[] = {"collectGarbage", "executeScript", "executeScriptInState"};
    const char* const descriptions[] = {"Runs the incremental garbage collector for all lua states.",
                                        "Executes the specified lua file in the default state.",
                                        "Executes the specified lua file in the specified lua state."};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(pInfo->commands[i].szName, names[i]);
        EXPECT_STREQ(pInfo->commands[i].szDescription, descriptions[i]);
        EXPECT_EQ(pInfo->commands[i].numArgs, static_cast<uint8_t>(i));
    }
    EXPECT_STREQ(pInfo->commands[2].args[0].szName, "file");
    EXPECT_STREQ(pInfo->commands[2].args[1].szName, "state");
    uint16_t count = 4;
    OE::PROPERTY_VALUE value = {};
    EXPECT_EQ(lua.saveProperties(&count, &value), OE_F_NOT_IMPLEMENTED);
    EXPECT_EQ(m_pLua->loadProperty_NoSet(&value), OE_F_INVALID_PROPERTY);

    ILuaState* pLevel = nullptr;
    ASSERT_EQ(m_pLua->createState("Level1", &pLevel), 0);
    writeFile("scripts/mark.lua", "marked = (marked or 0) + 1");
    EXPECT_EQ(RunCommand(lua, "executeScript", {"scripts\\mark.lua"}), 0);
    EXPECT_EQ(RunCommand(lua, "executeScriptInState", {"scripts/mark.lua", "level1"}), 0);
    EXPECT_EQ(RunCommand(lua, "executeScriptInState", {"scripts/mark.lua", "Level1"}), 0);
    EXPECT_EQ(RunCommand(lua, "executeScriptInState", {"scripts/mark.lua", "Nowhere"}), 0);
    EXPECT_EQ(RunCommand(lua, "executeScript", {"scripts/missing.lua"}), 0);
    EXPECT_EQ(RunCommand(lua, "collectGarbage", {}), 0);
    EXPECT_EQ(global(m_pLua->getDefaultState(), "marked"), "1");
    EXPECT_EQ(global(pLevel, "marked"), "2");
}

// Names are unique ignoring case and kept in name order; a state is found by
// its address only; without "_Default" the component's scripts have nowhere to run.
TEST_F(LuaSystem, StatesByName)
{
    struct CASE
    {
        const char* szName;
        oeResult result;
    };
    const CASE cases[] = {{"_Default", OE_F_LUA_STATE_NAME_ALREADY_EXISTS},
                          {"_default", OE_F_LUA_STATE_NAME_ALREADY_EXISTS},
                          {nullptr, OE_F_INVALID_ARG},
                          {"levels\\b.scene", 0},
                          {"Level1", 0},
                          {"LEVEL1", OE_F_LUA_STATE_NAME_ALREADY_EXISTS},
                          {"alpha", 0}};
    for (const CASE& c : cases)
    {
        ILuaState* pState = nullptr;
        EXPECT_EQ(m_pLua->createState(c.szName, &pState), c.result) << (c.szName ? c.szName : "null");
        EXPECT_EQ(pState != nullptr, OE_SUCCEEDED(c.result));
    }
    EXPECT_EQ(m_pLua->createState("quiet", nullptr), 0);
    const char* const order[] = {"_Default", "alpha", "Level1", "levels\\b.scene", "quiet"};
    ASSERT_EQ(m_pLua->getNumStates(), 5u);
    for (uint16_t i = 0; i < 5; ++i)
        EXPECT_STREQ(m_pLua->getState(i)->getName(), order[i]);

    // Another component's state, or none, is not destroyed.
    int notAState = 0;
    EXPECT_EQ(m_pLua->destroyState(reinterpret_cast<ILuaState*>(&notAState)), OE_F_FAIL);
    EXPECT_EQ(m_pLua->destroyState(nullptr), OE_F_FAIL);

    ILuaState* const pDefault = m_pLua->getDefaultState();
    EXPECT_EQ(m_pLua->destroyState(pDefault), 0);
    EXPECT_EQ(m_pLua->getDefaultState(), nullptr);
    EXPECT_EQ(m_pLua->getNumStates(), 4u);
    writeFile("t.lua", "x = 1");
    EXPECT_EQ(m_pLua->executeScript("t.lua"), OE_F_LUA_NO_DEFAULT_STATE);
    // The name is free again, but the new state is not the default.
    EXPECT_EQ(m_pLua->createState("_Default", nullptr), 0);
    EXPECT_EQ(m_pLua->getDefaultState(), nullptr);
    ILuaState* const pNew = m_pLua->getState(0);
    ASSERT_STREQ(pNew->getName(), "_Default");
    EXPECT_EQ(m_pLua->executeScriptInState(pNew, "t.lua"), OE_S_EOS);
    EXPECT_EQ(global(pNew, "x"), "1");
}

// A script reaches Lua in pieces of at most 1023 bytes; the answer is the
// last read's (the end of the file) when it ran, the execute error when it
// did not load or failed, and nothing runs of a script that does not load.
TEST_F(LuaSystem, ScriptsAndTheirErrors)
{
    ILuaState* const pState = m_pLua->getDefaultState();
    OETest::CRecordingResources& files = recordResources();
    std::string script = "ran = 'yes'\n";
    script += "--" + std::string(2500 - script.size() - 3, 'x') + "\n";
    ASSERT_EQ(script.size(), 2500u);
    EXPECT_EQ(run(pState, script), OE_S_EOS);
    EXPECT_EQ(files.asked, (std::vector<oeUInt>{1023, 1023, 1023, 1023}));
    EXPECT_EQ(files.handed, (std::vector<oeUInt>{1023, 1023, 454, 0}));
    EXPECT_EQ(global(pState, "ran"), "yes");

    struct CASE
    {
        std::string script;
        oeResult result;
        const char* szLogged;
    };
    const CASE cases[] = {
        {"ran = 'again' x = = 1", LUA_ERROR, "t.lua:1: unexpected symbol near '='"},
        {"ran = 'again' error('x')", LUA_ERROR, "t.lua:1: x"},
        {"ran = 'again' error(42)", LUA_ERROR, "t.lua:1: 42"},
        {"ran = 'again' error({})", LUA_ERROR, "] (error object is a table value)"},
        {std::string("\x1bLuaQ\0\x01\x04\x08\x04\x08\0", 12), LUA_ERROR, "] Precompiled chunks are not run: t.lua"},
    };
    int ranCount = 0;
    for (const CASE& c : cases)
    {
        CLogCapture log;
        EXPECT_EQ(run(pState, c.script), c.result) << c.script;
        const std::vector<std::string> errors = log.on(OE::LOG_CHANNEL_ERROR);
        ASSERT_EQ(errors.size(), 1u) << c.script;
        EXPECT_EQ(errors[0].rfind("[2147483798:OE_F_LUA_EXECUTE_ERROR] ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.szLogged), std::string::npos) << errors[0];
        if (global(pState, "ran") == "again")
            ++ranCount;
        lua_State* const L = pState->getLuaState();
        lua_pushstring(L, "yes");
        lua_setglobal(L, "ran");
    }
    // Those that raised ran up to their error; the others did not run.
    EXPECT_EQ(ranCount, 3);

    // A missing file runs nothing and logs nothing of Lua; a read that fails
    // part-way leaves a cut script, which is not run either.
    CLogCapture log;
    EXPECT_EQ(pState->executeScript("missing.lua"), OE_F_FAIL);
    files.asked.clear();
    files.failRead = 1;
    EXPECT_EQ(run(pState, script), OE_F_FAIL);
    EXPECT_EQ(files.asked.size(), 2u);
    EXPECT_TRUE(log.on(OE::LOG_CHANNEL_ERROR).empty());
    EXPECT_EQ(files.opened.back(), "t.lua");
}

// The results of a run stay readable until the next run starts from an empty
// stack; an error leaves nothing behind, so a state run every frame never grows.
TEST_F(LuaSystem, TheStackStartsEmptyForEachRun)
{
    ILuaState* const pState = m_pLua->getDefaultState();
    lua_State* const L = pState->getLuaState();
    ASSERT_EQ(run(pState, "return 1, 'two', 3"), OE_S_EOS);
    ASSERT_EQ(lua_gettop(L), 3);
    EXPECT_STREQ(lua_tostring(L, 2), "two");
    lua_pushnil(L);
    EXPECT_EQ(run(pState, "return 'a'"), OE_S_EOS);
    EXPECT_EQ(lua_gettop(L), 1);
    CLogCapture log;
    writeFile("frame.lua", "error('every frame')");
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(pState->executeScript("frame.lua"), LUA_ERROR);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(log.on(OE::LOG_CHANNEL_ERROR).size(), 500u);
}

// Lua 5.1's contract: a freed block gives null, a grown or shrunk one keeps
// its bytes, and a failed growth answers null and leaves the block alone.
TEST_F(LuaSystem, TheAllocatorKeepsLuasContract)
{
    void* pData = nullptr;
    const lua_Alloc allocate = lua_getallocf(m_pLua->getDefaultState()->getLuaState(), &pData);
    char* const pBlock = static_cast<char*>(allocate(pData, nullptr, 0, 16));
    ASSERT_NE(pBlock, nullptr);
    std::memcpy(pBlock, "0123456789abcdef", 16);
    char* const pGrown = static_cast<char*>(allocate(pData, pBlock, 16, 4096));
    ASSERT_NE(pGrown, nullptr);
    EXPECT_EQ(std::memcmp(pGrown, "0123456789abcdef", 16), 0);
    char* const pShrunk = static_cast<char*>(allocate(pData, pGrown, 4096, 4));
    ASSERT_NE(pShrunk, nullptr);
    EXPECT_EQ(std::memcmp(pShrunk, "0123", 4), 0);
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator ends the process instead of failing.
    EXPECT_EQ(allocate(pData, pShrunk, 4, static_cast<size_t>(-1) / 2), nullptr);
    EXPECT_EQ(std::memcmp(pShrunk, "0123", 4), 0);
#endif
    EXPECT_EQ(allocate(pData, pShrunk, 4, 0), nullptr);
}

// An error outside any protected call reaches the panic handler: one
// critical report with the message (Lua then ends the process).
TEST_F(LuaSystem, ThePanicHandlerReportsTheMessage)
{
    lua_State* const L = m_pLua->getDefaultState()->getLuaState();
    const lua_CFunction panic = lua_atpanic(L, nullptr);
    lua_atpanic(L, panic);
    ASSERT_NE(panic, nullptr);
    CLogCapture log;
    lua_pushstring(L, "attempt to call a nil value");
    EXPECT_EQ(panic(L), 0);
    lua_settop(L, 0);
    const std::vector<std::string> critical = log.on(OE::LOG_CHANNEL_CRITICAL_ERROR);
    ASSERT_EQ(critical.size(), 1u);
    EXPECT_NE(critical[0].find("Unprotected error in call to Lua API: attempt to call a nil value"), std::string::npos)
        << critical[0];
}

namespace
{
// A value type whose Lua part fails while a state opens.
class CFailingLuaType final : public OETest::CInertValueType, public OE::IScriptValueLua
{
public:
    CFailingLuaType() : CInertValueType(&m_Info) {}
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_SCRIPT_VALUE_LUA)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IScriptValueLua*>(this);
        return 0;
    }
    oeConstStr getTypeName() override { return m_Info.szName; }
    oeUInt getLuaUserDataId() override
    {
        if (bFail)
            throw std::bad_alloc();
        return 7;
    }
    oeResult pushToLua(lua_State*, const OE::SCRIPT_VALUE_DATA*) override { return OE_F_FAIL; }
    oeResult readFromLua(lua_State*, int, OE::SCRIPT_VALUE*) override { return OE_F_FAIL; }

    bool bFail = false;

private:
    OE::SCRIPT_VALUE_TYPE_INFO m_Info = {"Failing", "Fails to open.", __FILE__, "String"};
};

class CFailingModule final : public OE::CModule
{
public:
    CFailingModule()
    {
        m_Info.id = 0x4B1;
        m_Info.szName = "FailingLua";
        m_Info.szFilename = __FILE__;
        addScriptValueType(&type);
    }
    CFailingLuaType type;
};
}

// A converter of a later module joins with the next state; a state whose
// opening fails is closed again and its failure answered, never listed.
TEST_F(LuaSystem, AStateThatFailsToOpenIsNeverHandedOut)
{
    CFailingModule module;
    ASSERT_EQ(RegisterModule(&module), 0);
    ASSERT_EQ(m_pLua->createState("first", nullptr), 0);
    EXPECT_NE(OE::Lua::CLua::getInstance()->findConverter("failing"), nullptr);

    module.type.bFail = true;
    CLogCapture log;
    ILuaState* pState = nullptr;
    EXPECT_EQ(m_pLua->createState("second", &pState), LUA_ERROR);
    EXPECT_EQ(pState, nullptr);
    EXPECT_EQ(m_pLua->getNumStates(), 2u);
    EXPECT_EQ(log.on(OE::LOG_CHANNEL_ERROR).size(), 1u);
    module.type.bFail = false;
    EXPECT_EQ(m_pLua->createState("second", nullptr), 0);
    UnregisterModule(&module);
}

namespace
{
// What a script's call into the engine may do: destroy the state it runs
// in, or give the component its last reference back.
ILua* g_pRunning = nullptr;
int DestroyOwnState(lua_State* L)
{
    for (oeUInt i = 0; i < g_pRunning->getNumStates(); ++i)
        if (g_pRunning->getState(static_cast<uint16_t>(i))->getLuaState() == L)
            lua_pushinteger(L, g_pRunning->destroyState(g_pRunning->getState(static_cast<uint16_t>(i))));
    return 1;
}
int ReleaseLua(lua_State*)
{
    g_pRunning->release();
    return 0;
}
}

// A state destroyed by its own script leaves the list at once, keeps running
// to the script's end and is closed after; a release during a run waits too.
TEST_F(LuaSystem, AScriptMayDestroyItsOwnStateOrTheComponent)
{
    ILuaState* pState = nullptr;
    ASSERT_EQ(m_pLua->createState("doomed", &pState), 0);
    g_pRunning = m_pLua;
    lua_register(pState->getLuaState(), "destroyOwnState", &DestroyOwnState);
    writeFile("own.lua", "r = destroyOwnState() after = r + 1 collectgarbage('collect') return after");
    EXPECT_EQ(pState->executeScript("own.lua"), OE_S_EOS);
    EXPECT_EQ(m_pLua->getNumStates(), 1u);
    EXPECT_EQ(m_pLua->createState("doomed", nullptr), 0);

    // The test's reference and a second one: the script gives back the test's.
    void* pSecond = nullptr;
    ASSERT_EQ(CreateComponent("Lua", OE_IID_LUA, &pSecond), 0);
    lua_register(m_pLua->getDefaultState()->getLuaState(), "releaseLua", &ReleaseLua);
    writeFile("release.lua", "releaseLua() releaseLua() still = 'running'");
    EXPECT_EQ(m_pLua->executeScript("release.lua"), OE_S_EOS);
    m_pLua = nullptr;
    void* pFound = nullptr;
    EXPECT_EQ(GetComponentInstance("Lua", OE_IID_LUA, &pFound), OE_F_UNKNOWN_COMPONENT_INSTANCE);
    EXPECT_EQ(OE::Lua::CLua::getInstance(), nullptr);
}

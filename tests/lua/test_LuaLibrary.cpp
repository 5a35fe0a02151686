// The script library on a running system: real scripts in real states over a
// loaded scene, reaching entities, their components and component instances
// through "oe", their metatables and the caches, and letting go of them when
// collected, after their scene is gone and after the scene system has ended.
#include "lua/LuaGadget.h"
#include "lua/LuaSystem.h"

#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/CEntityComponent.h"
#include "oeCore/lua/CLua.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeScene.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
using OE::Lua::ILuaState;
using OETest::CLogCapture;

// A component instance of the test's own.
class CProbe final : public OE::CScriptable<CProbe>, public OE::IObject
{
public:
    static const OE::CScriptingTable<CProbe>& scriptingTable()
    {
        static const OE::CScriptingTable<CProbe> s_Table(
            "CProbe", {OE::Property<&CProbe::m_Level>("level", "0", OE::PROPERTY_FLAGS_PERSISTENT, "Its level.")},
            {OE::Command<&CProbe::ping>("ping", "Answers pong.", "STRING")});
        return s_Table;
    }
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id == OE_IID_SCRIPTABLE)
            *ppInterface = static_cast<OE::IScriptable*>(this);
        else if (id == OE_IID_OBJECT)
            *ppInterface = static_cast<OE::IObject*>(this);
        else
            return OE_F_NO_INTERFACE;
        return 0;
    }
    void release() override {}
    oeInt m_Level = 0;

private:
    oeResult ping(oeUInt, const OE::SCRIPT_VALUE*, OE::SCRIPT_VALUE* pResult)
    {
        return OE::Scripting::PutText(pResult, "pong");
    }
};

// Ship: a gadget and a network property set; Barge: a network property set
// under the gadget's name.
constexpr const char* HARBOUR = "Entities\n{\n _nextTempNameID = 0\n Runtime\n {\n  PrimaryEntities\n  {\n"
                                "   PriLua { _template = LuaHolder }\n  }\n  Entities\n  {\n"
                                "   Ship { _template = Ship engine.count = 3 engine.label = Swift }\n"
                                "   Barge { _template = Barge }\n  }\n }\n}\n";

void AddComponent(oeConstStr szTemplate, std::vector<std::pair<oeConstStr, oeConstStr>> components)
{
    OE::IEntityTemplate* pTemplate = nullptr;
    ASSERT_EQ(CreateEntityTemplate(szTemplate, &pTemplate), 0);
    for (const auto& component : components)
    {
        OE::IEntityTemplateComponent* pComponent = nullptr;
        ASSERT_EQ(pTemplate->createComponent(component.first, &pComponent), 0);
        ASSERT_EQ(pComponent->setType(component.second), 0);
    }
}

class LuaLibrary : public OETest::LuaSystem
{
protected:
    void SetUp() override
    {
        LuaSystem::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(RegisterModule(&m_Module), 0);
        AddComponent("Ship", {{"engine", "Gadget"}, {"sync", "NetworkPropertySet"}});
        AddComponent("Barge", {{"engine", "NetworkPropertySet"}});
        AddComponent("LuaHolder", {{"State", "LuaSceneState"}});
        writeFile("levels/Harbour.scene", HARBOUR);
        writeFile("levels/Other.scene", HARBOUR);
        m_pScene = GetActiveScene();
        ASSERT_EQ(m_pScene->load("levels\\Harbour", OE::SCENE_LOAD_CLEAR | OE::SCENE_LOAD_WARM_UP, nullptr), 0);
        m_pState = m_pLua->getDefaultState();
        ASSERT_EQ(AddComponentInstance("Probe", &m_Probe), 0);
    }
    void TearDown() override
    {
        RemoveComponentInstance("Probe");
        LuaSystem::TearDown();
    }

    // Runs the script and answers whether it ran to its end; its errors are
    // in the failure's text.
    ::testing::AssertionResult runs(const std::string& script, ILuaState* pState = nullptr)
    {
        CLogCapture log;
        const oeResult result = run(pState ? pState : m_pState, script);
        if (result == OE_S_EOS)
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "0x" << std::hex << static_cast<unsigned>(result);
        for (const std::string& line : log.on(OE::LOG_CHANNEL_ERROR))
            failure << "\n" << line;
        return failure;
    }

    // The error lines of a script that fails.
    std::vector<std::string> errorsOf(const std::string& script)
    {
        CLogCapture log;
        EXPECT_EQ(run(m_pState, script), OE_F_LUA_EXECUTE_ERROR) << script;
        return log.on(OE::LOG_CHANNEL_ERROR);
    }

    OE::CEntity* entity(oeConstStr szName)
    {
        OE::IEntity* pEntity = nullptr;
        if (OE_FAILED(m_pScene->acquireEntity(szName, &pEntity, false)) || !pEntity)
            return nullptr;
        pEntity->release();
        return OE::CEntity::fromInterface(pEntity);
    }
    OE::CEntityComponent* component(oeConstStr szFullName)
    {
        OE::IEntityComponent* pComponent = nullptr;
        if (OE_FAILED(m_pScene->acquireEntityComponentFromFullName(szFullName, &pComponent, false)) || !pComponent)
            return nullptr;
        pComponent->release();
        return OE::CEntityComponent::fromInterface(pComponent);
    }

    OETest::CGadgetModule m_Module{0x4B2, "LuaLibraryTests"};
    CProbe m_Probe;
    OE::IScene* m_pScene = nullptr;
    ILuaState* m_pState = nullptr;
};
}

// One userdata per entity and state, holding one reference; names, templates,
// components by name, and the entity's text.
TEST_F(LuaLibrary, EntitiesByNameWithOneUserdataEach)
{
    const oeUInt before = entity("Ship")->getRefCount();
    EXPECT_TRUE(runs("a = oe.acquire('Ship') b = oe.acquire('ship') assert(rawequal(a, b))\n"
                     "assert(a:getName() == 'Ship' and a:getTemplate() == 'Ship' and tostring(a) == 'Ship')\n"
                     "assert(a.nothing == nil and a[1] == nil and oe.acquire('Nobody') == nil)\n"
                     "assert(type(a.engine) == 'userdata' and rawequal(a.engine, a.ENGINE))\n"
                     "assert(rawequal(a.engine, oe.acquire('Ship.engine')))\n"
                     "assert(tostring(a.engine) == 'Ship.engine')"));
    EXPECT_EQ(entity("Ship")->getRefCount(), before + 1);

    // A name made of an entity, a dot and a component, then an instance;
    // with the create flag, a stand-in for an entity still to come.
    EXPECT_TRUE(runs("assert(oe.acquire('Ship.engine'):getCount() == 3)\n"
                     "assert(tostring(oe.acquire('Probe')) == 'Probe')\n"
                     "assert(oe.acquire('Later') == nil)\n"
                     "assert(oe.acquire('Later', 1) == nil)\n"
                     "assert(oe.acquire('Later', true):getName() == 'Later')"));
    // Not a string: the argument error is the script's error.
    const std::vector<std::string> errors = errorsOf("oe.acquire({})");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad argument #1 to 'acquire' (string expected, got table)"), std::string::npos)
        << errors[0];
}

// Properties become getX and setX, commands functions of their name, in one
// metatable per component name; values go through the converters or as text.
TEST_F(LuaLibrary, PropertiesAndCommandsThroughTheMetatables)
{
    EXPECT_TRUE(runs("local e = oe.acquire('Ship').engine\n"
                     "assert(getmetatable(e) == debug.getregistry().oe_engine_ECMT)\n"
                     "assert(e:getCount() == 3 and e:getLabel() == 'Swift' and e:getRatio() == 1)\n"
                     "e:setCount(7) e:setRatio(2.5) e:setLabel('Slow') e:setLabel(12)\n"
                     "assert(e:getCount() == 7 and e:getRatio() == 2.5 and e:getLabel() == '12')\n"
                     "assert(e:add(5) == 12 and e:getCount() == 12)\n"
                     "e:rename('Named') assert(e:describe() == 'Named')\n"
                     "assert(e:rename('x') == nil)\n"
                     "local s = oe.acquire('Ship.sync')\n"
                     "s:setSyncRate(4) assert(s:getSyncRate() == 4)"));

    // "Core": its three properties' accessors and one function per command.
    EXPECT_TRUE(runs("local core = oe.acquire('Core')\n"
                     "local mt = getmetatable(core)\n"
                     "assert(mt == debug.getregistry().oe_Core_SCMT and tostring(core) == 'Core')\n"
                     "for _, name in ipairs({'getActiveTemplate', 'setActiveTemplate', 'getBuildId', 'setBuildId',\n"
                     "    'getCommandPrefix', 'setCommandPrefix', 'help', 'load', 'exit', 'version'}) do\n"
                     "  assert(type(mt[name]) == 'function', name) end\n"
                     "local count = 0 for k, v in pairs(mt) do if type(v) == 'function' and not k:find('^__') then\n"
                     "  count = count + 1 end end\n"
                     "assert(count == 6 + 40, count)\n"
                     "core:setCommandPrefix('Core') assert(core:getCommandPrefix() == 'Core')\n"
                     "assert(core:help('Core.exit') == 'Causes the application to exit immediately.')\n"
                     "local probe = oe.acquire('Probe') probe:setLevel(9) assert(probe:ping() == 'pong')"));
    EXPECT_EQ(m_Probe.m_Level, 9);

    // Wrong counts log 0x80000073 and give nothing; conversions that fail
    // raise, and the script's error carries them.
    EXPECT_TRUE(runs("assert(oe.acquire('Ship.engine'):add() == nil)\n"
                     "assert(oe.acquire('Ship.engine'):add(1, 2) == nil)"));
    struct CASE
    {
        const char* szScript;
        const char* szMessage;
    };
    const CASE cases[] = {
        {"oe.acquire('Ship.engine'):setLabel({})", "Unable to load script value type with string for set parameter."},
        {"oe.acquire('Ship.engine'):rename(true)",
         "Unable to load script value type with string for command parameter."},
    };
    for (const CASE& c : cases)
    {
        const std::vector<std::string> errors = errorsOf(c.szScript);
        ASSERT_EQ(errors.size(), 1u) << c.szScript;
        EXPECT_EQ(errors[0].rfind("[2147483798:OE_F_LUA_EXECUTE_ERROR] ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.szMessage), std::string::npos) << errors[0];
    }
    CLogCapture log;
    EXPECT_TRUE(runs("oe.acquire('Ship.engine'):add()"));
    EXPECT_TRUE(log.contains(OE::LOG_CHANNEL_ERROR, "[2147483763:OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS] "
                                                    "Incorrect number of arguments for command."));
}

// A metatable serves every object of its name: one of another type gets
// nothing where its own description differs, and a line says so.
TEST_F(LuaLibrary, AMetatableNeverReachesPastAnotherTypesTables)
{
    CLogCapture log;
    EXPECT_TRUE(runs("local ship = oe.acquire('Ship').engine local barge = oe.acquire('Barge').engine\n"
                     "assert(getmetatable(ship) == getmetatable(barge))\n"
                     "assert(barge:getCount() == nil and barge:add(1) == nil and barge:setLabel('x') == nil)\n"
                     "assert(barge.getSyncRate == nil and ship:getCount() == 3)\n"
                     "local get = getmetatable(ship).getCount\n"
                     "assert(get(oe.acquire('Probe')) == nil and get(42) == nil and get(oe.acquire('Ship')) == nil)"));
    EXPECT_TRUE(log.has(OE::LOG_CHANNEL_ERROR, "[2147483649:] Not a property of this object: count"));
    EXPECT_TRUE(log.has(OE::LOG_CHANNEL_ERROR, "[2147483649:] Not a command of this object: add"));
}

// An instance is found by its name on every call, and a component's
// implementation is asked of the component: once either is gone, the
// script's userdata does nothing.
TEST_F(LuaLibrary, ObjectsThatWentGiveNothing)
{
    EXPECT_TRUE(runs("probe = oe.acquire('Probe') assert(probe:getLevel() == 0)\n"
                     "engine = oe.acquire('Ship.engine') assert(engine:getCount() == 3)"));
    RemoveComponentInstance("Probe");
    ASSERT_EQ(m_pScene->removeEntityComponent("Ship", "engine", false), 0);
    EXPECT_TRUE(runs("assert(probe:getLevel() == nil and probe:ping() == nil and tostring(probe) ~= 'Probe')\n"
                     "assert(oe.acquire('Probe') == nil)\n"
                     "assert(engine:getCount() == nil and engine:add(1) == nil and oe.acquire('Ship').engine == nil)"));
    ASSERT_EQ(AddComponentInstance("Probe", &m_Probe), 0);
    EXPECT_TRUE(runs("assert(probe:getLevel() == 0)"));
}

// Scripts that run scripts stop at the nesting bound, with one line.
TEST_F(LuaLibrary, ScriptsNestedTooDeeplyAreNotRun)
{
    writeFile("deep.lua", "depth = (depth or 0) + 1 oe.acquire('Lua'):executeScript('deep.lua')");
    CLogCapture log;
    EXPECT_EQ(m_pState->executeScript("deep.lua"), OE_S_EOS);
    EXPECT_EQ(global(m_pState, "depth"), std::to_string(OE::Lua::CLua::MAX_SCRIPT_NESTING));
    EXPECT_EQ(log.on(OE::LOG_CHANNEL_ERROR),
              (std::vector<std::string>{"[2147483798:OE_F_LUA_EXECUTE_ERROR] Scripts nested too deeply, not run: deep.lua"}));
}

// An unreferenced userdata is collected and gives its reference back; one
// kept across the end of its scene, or of the whole scene system, is let go
// without touching what went.
TEST_F(LuaLibrary, CollectedUserdataGiveTheirReferencesBack)
{
    const oeUInt ship = entity("Ship")->getRefCount();
    const oeUInt engine = component("Ship.engine")->getRefCount();
    EXPECT_TRUE(runs("local e = oe.acquire('Ship') local c = e.engine"));
    EXPECT_EQ(component("Ship.engine")->getRefCount(), engine + 1);
    EXPECT_TRUE(runs("collectgarbage('collect')"));
    EXPECT_EQ(entity("Ship")->getRefCount(), ship);
    EXPECT_EQ(component("Ship.engine")->getRefCount(), engine);

    // A scene of its own, kept by the script past its destruction.
    OE::IScene* pOther = nullptr;
    ASSERT_EQ(CreateScene("Other", &pOther), 0);
    ASSERT_EQ(pOther->load("levels\\Other.scene", OE::SCENE_LOAD_CLEAR, nullptr), 0);
    ASSERT_EQ(SetActiveScene(pOther), 0);
    EXPECT_TRUE(runs("kept = oe.acquire('Ship') keptEngine = kept.engine assert(keptEngine:getCount() == 3)"));
    ASSERT_EQ(SetActiveScene(m_pScene), 0);
    DestroyScene(pOther);
    EXPECT_TRUE(runs("assert(kept:getName() == 'Ship') kept = nil keptEngine = nil collectgarbage('collect')"));

    // Kept past the scene system: the records went with their pools, and
    // the state closes after them.
    EXPECT_TRUE(runs("last = oe.acquire('Ship') lastEngine = last.engine"));
    PreDestroySystem();
    ShutdownScenes();
    EXPECT_TRUE(runs("assert(last.getName == nil and lastEngine:getCount() == nil and tostring(last) ~= 'Ship')"));
    m_pLua->release();
    m_pLua = nullptr;
}

// Entities made and destroyed by scripts, in the active scene; each wrong
// call logs its text and gives nothing.
TEST_F(LuaLibrary, CreatingAndDestroyingEntities)
{
    EXPECT_TRUE(runs("local a = oe.createEntity('Ship') local b = oe.createEntity('Boat', 'Ship')\n"
                     "assert(a:getTemplate() == 'Ship' and b:getName() == 'Boat' and b.engine:getCount() == 0)\n"
                     "madeName = a:getName() oe.destroyEntity('Boat') oe.destroyEntity(a)"));
    const std::string made = global(m_pState, "madeName");
    // Gone at the second update from here.
    m_pScene->update();
    m_pScene->update();
    EXPECT_EQ(entity("Boat"), nullptr);
    EXPECT_EQ(entity(made.c_str()), nullptr);
    EXPECT_NE(made.find("Ship"), std::string::npos) << made;

    struct CASE
    {
        const char* szScript;
        const char* szMessage;
    };
    const CASE cases[] = {
        {"oe.createEntity()", "Invalid number of parameters for oe.createEntity."},
        {"oe.createEntity('a', 'b', 'c')", "Invalid number of parameters for oe.createEntity."},
        {"oe.createEntity(1)", "Invalid parameter type for oe.createEntity."},
        {"oe.createEntity(1, 'Ship')", "Invalid type for first parameter to oe.createEntity."},
        {"oe.createEntity('x', {})", "Invalid parameter type for second parameter to oe.createEntity."},
        {"oe.destroyEntity()", "Invalid number of parameters for oe.destroyEntity."},
        {"oe.destroyEntity('Ship', 'Barge')", "Invalid number of parameters for oe.destroyEntity."},
        {"oe.destroyEntity({})", "Invalid parameter type for oe.destroyEntity."},
        {"oe.registerEntityComponent(5)", "Unable to register non-table as entity component."},
        {"oe.registerEntityComponent()", "Unable to register non-table as entity component."},
        {"oe.registerEntityComponent({})", "Could not find \"_type\" string in lua entity component."},
        {"oe.registerEntityComponent({_type = 3})", "Could not find \"_type\" string in lua entity component."},
        {"oe.registerEntityComponent({_type = 'Mover'})", "Could not register lua entity component."},
    };
    for (const CASE& c : cases)
    {
        CLogCapture log;
        EXPECT_TRUE(runs(std::string("assert(") + c.szScript + " == nil)"));
        EXPECT_EQ(log.on(OE::LOG_CHANNEL_ERROR), (std::vector<std::string>{std::string("[2147483649:] ") + c.szMessage}))
            << c.szScript;
    }
    EXPECT_NE(entity("Ship"), nullptr);
    EXPECT_EQ(GetEntityComponentInfo("Mover"), nullptr);

    // Without an active scene.
    ASSERT_EQ(SetActiveScene(nullptr), 0);
    CLogCapture log;
    EXPECT_TRUE(runs("assert(oe.createEntity('Ship') == nil) oe.destroyEntity('Ship')\n"
                     "assert(oe.acquire('Ship') == nil and tostring(oe.acquire('Core')) == 'Core')"));
    EXPECT_EQ(log.on(OE::LOG_CHANNEL_ERROR), (std::vector<std::string>{"[2147483649:] No active scene for oe.createEntity.",
                                                                       "[2147483649:] No active scene for oe.destroyEntity."}));
    ASSERT_EQ(SetActiveScene(m_pScene), 0);
}

// The small functions: configuration values, toBoolean, log and logStack,
// and those that do nothing.
TEST_F(LuaLibrary, ConfigurationLoggingAndTruth)
{
    EXPECT_TRUE(runs("oe.setSystemConfigVal('Game.speed', 'fast')\n"
                     "assert(oe.getSystemConfigVal('Game.speed') == 'fast' and oe.getSystemConfigVal('Game.none') == nil)"));
    EXPECT_STREQ(GetSystemConfigVal("Game.speed"), "fast");
    EXPECT_EQ(errorsOf("oe.setSystemConfigVal('Game.speed', {})").size(), 1u);

    struct CASE
    {
        const char* szValue;
        const char* szTruth;
    };
    const CASE cases[] = {{"1e-11", "false"}, {"-1e-11", "false"}, {"0.001", "true"}, {"-2", "true"},
                          {"'TRUE'", "false"}, {"'true'", "true"}, {"'1'", "true"}, {"'1 '", "false"},
                          {"true", "true"}, {"false", "false"}, {"nil", "false"}, {"{}", "false"}};
    for (const CASE& c : cases)
    {
        EXPECT_TRUE(runs(std::string("truth = tostring(oe.toBoolean(") + c.szValue + "))"));
        EXPECT_EQ(global(m_pState, "truth"), c.szTruth) << c.szValue;
    }
    EXPECT_TRUE(runs("assert(select('#', oe.toBoolean()) == 0)"));

    CLogCapture log;
    EXPECT_TRUE(runs("oe.log('a', 1, nil, true) oe.log(2.5, oe.acquire('Ship'), {}, false)\n"
                     "oe.logStack(1, 'two', nil, true, {}) oe.addToUpdateSet() oe.removeFromUpdateSet()\n"
                     "oe.destroySystemConfigVal('Game.speed') oe.exists() oe.load() oe.unregisterEntityComponent()"));
    EXPECT_EQ(log.on(OE::LOG_CHANNEL_INFO), (std::vector<std::string>{"a1[nil]true", "2.5[unknown]false"}));
    EXPECT_EQ(log.on(OE::LOG_CHANNEL_DEBUG), (std::vector<std::string>{"State stack log:", "table", "bool = true", "nil",
                                                                       "string = two", "number = 1"}));
    EXPECT_STREQ(GetSystemConfigVal("Game.speed"), "fast");
}

// A script run in a scene's state may take that scene's entities, and the
// state itself, away: the state is closed once the script has ended.
TEST_F(LuaLibrary, AScriptMayTakeItsOwnSceneAway)
{
    OE::IEntityComponent* pComponent = nullptr;
    ASSERT_EQ(m_pScene->acquireEntityComponentFromFullName("PriLua.State", &pComponent, false), 0);
    void* pInterface = nullptr;
    ASSERT_EQ(pComponent->getInterface(OE_IID_LUA_SCENE_STATE, &pInterface), 0);
    OE::Lua::ILuaSceneState* const pSceneState = static_cast<OE::Lua::ILuaSceneState*>(pInterface);

    // The load clears the scene: the state that runs the script goes from the
    // list at once and the new load's state takes the scene's name.
    writeFile("reload.lua", "ship = oe.acquire('Ship') oe.acquire('Core'):load('levels\\\\Harbour')\n"
                            "after = oe.acquire('Ship') assert(not rawequal(ship, after) and ship:getName() == 'Ship')");
    EXPECT_EQ(pSceneState->executeScript("reload.lua"), OE_S_EOS);
    pComponent->release();
    EXPECT_EQ(m_pLua->getNumStates(), 2u);
    EXPECT_NE(entity("PriLua"), nullptr);

    // Destroying the scene in which it runs.
    OE::IScene* pOther = nullptr;
    ASSERT_EQ(CreateScene("Other", &pOther), 0);
    ASSERT_EQ(pOther->load("levels\\Other.scene", 0, nullptr), 0);
    ASSERT_EQ(pOther->acquireEntityComponentFromFullName("PriLua.State", &pComponent, false), 0);
    ASSERT_EQ(pComponent->getInterface(OE_IID_LUA_SCENE_STATE, &pInterface), 0);
    writeFile("gone.lua", "oe.acquire('Core'):destroyScene('levels\\\\Other.scene') done = true");
    EXPECT_EQ(static_cast<OE::Lua::ILuaSceneState*>(pInterface)->executeScript("gone.lua"), OE_S_EOS);
    pComponent->release();
    EXPECT_EQ(GetScene("levels\\Other.scene", &pOther), OE_F_FAIL);
    EXPECT_EQ(m_pLua->getNumStates(), 2u);
    EXPECT_EQ(global(m_pState, "done"), "nil");
}

namespace
{
// Lua's allocator, made to refuse every growth while armed.
bool g_bRefuseGrowth = false;
void* RefuseGrowth(void* pLuas, void* pBlock, size_t oldSize, size_t newSize)
{
    if (g_bRefuseGrowth && newSize > oldSize)
        return nullptr;
    return reinterpret_cast<lua_Alloc>(pLuas)(nullptr, pBlock, oldSize, newSize);
}
}

// A push that runs out of memory gives back the reference it was handed: the
// object is held as before once Lua has collected what was left.
TEST_F(LuaLibrary, APushWithoutMemoryGivesTheReferenceBack)
{
    for (const char* szName : {"Ship", "Ship.engine"})
    {
        SCOPED_TRACE(szName);
        // The scene's cache exists already, and nothing of the object waits for collection.
        ASSERT_TRUE(runs("oe.acquire('Barge') collectgarbage('collect')"));
        OE::CEntityComponent* const pComponent = std::string(szName) == "Ship" ? nullptr : component(szName);
        const oeUInt before = pComponent ? pComponent->getRefCount() : entity(szName)->getRefCount();
        lua_State* const L = m_pState->getLuaState();
        void* pUser = nullptr;
        const lua_Alloc luas = lua_getallocf(L, &pUser);
        ASSERT_EQ(pUser, nullptr);
        lua_getglobal(L, "oe");
        lua_getfield(L, -1, "acquire");
        lua_pushstring(L, szName);
        lua_setallocf(L, &RefuseGrowth, reinterpret_cast<void*>(luas));
        g_bRefuseGrowth = true;
        const int status = lua_pcall(L, 1, 1, 0);
        g_bRefuseGrowth = false;
        lua_setallocf(L, luas, nullptr);
        EXPECT_NE(status, 0);
        lua_settop(L, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        EXPECT_EQ(pComponent ? pComponent->getRefCount() : entity(szName)->getRefCount(), before);
        EXPECT_TRUE(runs(std::string("assert(oe.acquire('") + szName + "'))"));
    }
}

// A new userdata stays reachable until it is on the script's stack: under a
// collector that runs a step at every allocation no push of an entity or a
// component, made or found, gives nil.
TEST_F(LuaLibrary, PushesUnderAnEagerCollectorNeverGiveNil)
{
    EXPECT_TRUE(runs("collectgarbage('setpause', 0) collectgarbage('setstepmul', 1000)\n"
                     "local held = oe.acquire('Barge')\n"
                     "for i = 1, 10000 do\n"
                     "  assert(oe.acquire('Ship'), 'entity')\n"
                     "  assert(oe.acquire('Ship.engine'), 'component')\n"
                     "  assert(oe.acquire('Ship').sync, 'component of an entity')\n"
                     "  assert(rawequal(oe.acquire('Barge'), held) and held.engine, 'held')\n"
                     "  if i % 10 == 0 then\n"
                     "    local made = oe.createEntity('Barge') assert(made and made.engine, 'made')\n"
                     "    oe.destroyEntity(made)\n"
                     "  end\n"
                     "end\n"
                     "collectgarbage('setpause', 200) collectgarbage('setstepmul', 200)"));
}

// The library's table of per-scene caches holds a scene's cache while the
// scene lives: scenes made and destroyed one after the other leave no entry
// behind, and what a script kept of one still answers.
TEST_F(LuaLibrary, ASceneCacheGoesWithItsScene)
{
    const auto caches = [this] {
        EXPECT_TRUE(runs("caches = 0 for key in pairs(debug.getfenv(oe.acquire)) do\n"
                         "  if type(key) == 'userdata' then caches = caches + 1 end end"));
        return global(m_pState, "caches");
    };
    EXPECT_TRUE(runs("assert(oe.acquire('Ship'))"));
    const std::string before = caches();
    for (int i = 0; i < 3; ++i)
    {
        OE::IScene* pOther = nullptr;
        ASSERT_EQ(CreateScene("Other", &pOther), 0);
        ASSERT_EQ(pOther->load("levels\\Other.scene", OE::SCENE_LOAD_CLEAR, nullptr), 0);
        ASSERT_EQ(SetActiveScene(pOther), 0);
        EXPECT_TRUE(runs("kept = oe.acquire('Ship') assert(kept.engine)"));
        ASSERT_EQ(SetActiveScene(m_pScene), 0);
        DestroyScene(pOther);
        EXPECT_EQ(caches(), before) << i;
        EXPECT_TRUE(runs("assert(kept:getName() == 'Ship')"));
    }
    EXPECT_TRUE(runs("kept = nil collectgarbage('collect') assert(oe.acquire('Ship'))"));
}

// "LuaSceneState" on a running system: the state of a loaded scene from the
// component's pre-load to its shut-down, its property and commands, the
// component without "Lua", clashing names and the rule for script paths.
#include "lua/LuaSystem.h"

#include "oeCore/Utils/PathUtils.h"
#include "oeCore/lua/CLuaSceneState.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeDirectories.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeScriptable.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using OE::Lua::ILuaSceneState;
using OE::Lua::ILuaState;

// The property-tree scene file of one entity holding the scene's state.
constexpr const char* LEVEL = "Entities\n{\n _nextTempNameID = 0\n Runtime\n {\n  PrimaryEntities\n  {\n"
                              "   PriLua { _template = LuaHolder }\n  }\n  Entities\n  {\n  }\n }\n}\n";

class LuaSceneState : public OETest::LuaSystem
{
protected:
    void SetUp() override
    {
        LuaSystem::SetUp();
        if (HasFatalFailure())
            return;
        OE::IEntityTemplate* pTemplate = nullptr;
        ASSERT_EQ(CreateEntityTemplate("LuaHolder", &pTemplate), 0);
        OE::IEntityTemplateComponent* pComponent = nullptr;
        ASSERT_EQ(pTemplate->createComponent("State", &pComponent), 0);
        ASSERT_EQ(pComponent->setType("LuaSceneState"), 0);
        writeFile("levels/Level1.scene", LEVEL);
    }

    // The scene face of the component, with a reference kept in m_Held.
    ILuaSceneState* sceneState(OE::IScene& scene, const char* szFullName = "PriLua.State")
    {
        OE::IEntityComponent* pComponent = nullptr;
        if (OE_FAILED(scene.acquireEntityComponentFromFullName(szFullName, &pComponent, false)) || !pComponent)
            return nullptr;
        m_Held.push_back(pComponent);
        void* pInterface = nullptr;
        EXPECT_EQ(pComponent->getInterface(OE_IID_LUA_SCENE_STATE, &pInterface), 0);
        return static_cast<ILuaSceneState*>(pInterface);
    }
    void TearDown() override
    {
        for (OE::IEntityComponent* pComponent : m_Held)
            pComponent->release();
        LuaSystem::TearDown();
    }

    ILuaState* stateNamed(const char* szName)
    {
        for (oeUInt i = 0; i < m_pLua->getNumStates(); ++i)
            if (std::string(m_pLua->getState(static_cast<uint16_t>(i))->getName()) == szName)
                return m_pLua->getState(static_cast<uint16_t>(i));
        return nullptr;
    }

    static std::string command(const std::string& text)
    {
        char szResult[256] = {};
        oeUInt length = 0;
        const oeResult result = ExecuteCommand(text.c_str(), sizeof szResult - 1, &length, szResult);
        return OE_SUCCEEDED(result) ? std::string(szResult) : "failed";
    }

    std::vector<OE::IEntityComponent*> m_Held;
};
}

TEST_F(LuaSceneState, TheStateOfALoadedSceneFromPreLoadToShutDown)
{
    OE::IScene* const pScene = GetActiveScene();
    ASSERT_NE(pScene, nullptr);
    ASSERT_EQ(pScene->load("levels\\Level1", OE::SCENE_LOAD_CLEAR | OE::SCENE_LOAD_WARM_UP, nullptr), 0);
    const std::string name = pScene->getName();
    EXPECT_EQ(name, "levels\\Level1.scene");
    ILuaState* const pState = stateNamed(name.c_str());
    ASSERT_NE(pState, nullptr);
    EXPECT_EQ(m_pLua->getNumStates(), 2u);

    ILuaSceneState* const pSceneState = sceneState(*pScene);
    ASSERT_NE(pSceneState, nullptr);
    EXPECT_EQ(pSceneState->getName(), name);
    EXPECT_EQ(pSceneState->getLuaState(), pState->getLuaState());
    EXPECT_EQ(pSceneState->execute(), OE_F_NOT_IMPLEMENTED);
    EXPECT_EQ(pSceneState->loadScript("x.lua"), OE_F_NOT_IMPLEMENTED);
    EXPECT_EQ(pSceneState->collectGarbage(), 0);

    // The property and the commands, through the command language.
    EXPECT_EQ(command("PriLua.State.name"), name);
    writeFile("scripts/field.lua", "runs = (runs or 0) + 1");
    for (const char* szCommand : {"PriLua.State.executeScript scripts\\field.lua", "PriLua.State.executeScript \"./scripts/field.lua\"",
                                  "PriLua.State.execute", "PriLua.State.loadScript scripts/field.lua",
                                  "PriLua.State.collectGarbage", "PriLua.State.executeScript nothing.lua"})
        EXPECT_NE(command(szCommand), "failed") << szCommand;
    EXPECT_EQ(global(pState, "runs"), "2");
    EXPECT_EQ(global(m_pLua->getDefaultState(), "runs"), "nil");

    // A second state of the scene's name is refused: that component is not
    // loaded, and its going leaves the first one's state alone.
    {
        OETest::CLogCapture log;
        ASSERT_EQ(pScene->createEntity("Second", "LuaHolder", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr), 0);
        EXPECT_TRUE(log.contains(OE::LOG_CHANNEL_WARNING, "preLoadEntityComponent() failed for: Second")) << log.count();
    }
    EXPECT_EQ(m_pLua->getNumStates(), 2u);
    pScene->destroyEntity("Second", false);
    EXPECT_EQ(stateNamed(name.c_str()), pState);
    EXPECT_EQ(command("PriLua.State.name"), name);

    // The shut-down takes the state away.
    pScene->destroyEntity("PriLua", false);
    EXPECT_EQ(stateNamed(name.c_str()), nullptr);
    EXPECT_EQ(m_pLua->getNumStates(), 1u);

    // A new load makes a new state; destroying the scene takes it away.
    OE::IScene* pOther = nullptr;
    ASSERT_EQ(CreateScene("Other", &pOther), 0);
    ASSERT_EQ(pOther->load("levels\\Level1.scene", OE::SCENE_LOAD_CLEAR, nullptr), 0);
    EXPECT_NE(stateNamed("levels\\Level1.scene"), nullptr);
    DestroyScene(pOther);
    EXPECT_EQ(stateNamed("levels\\Level1.scene"), nullptr);
}

// Without "Lua" the component has no state: its calls answer OE_F_FAIL, its
// name reads "", its commands still answer 0. A scene named "_Default" gets
// no state of its own: the default state keeps its name.
TEST_F(LuaSceneState, WithoutAStateOfItsOwn)
{
    OE::IScene* pScene = nullptr;
    ASSERT_EQ(CreateScene("_Default", &pScene), 0);
    EXPECT_EQ(pScene->createEntity("PriLua", "LuaHolder", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr), 0);
    ASSERT_NE(m_pLua->getDefaultState(), nullptr);
    EXPECT_EQ(m_pLua->getNumStates(), 1u);
    DestroyScene(pScene);
    EXPECT_NE(m_pLua->getDefaultState(), nullptr);

    m_pLua->release();
    m_pLua = nullptr;
    OE::IScene* const pActive = GetActiveScene();
    ASSERT_EQ(pActive->createEntity("PriLua", "LuaHolder", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr), 0);
    ILuaSceneState* const pSceneState = sceneState(*pActive);
    ASSERT_NE(pSceneState, nullptr);
    EXPECT_STREQ(pSceneState->getName(), "");
    EXPECT_EQ(pSceneState->getLuaState(), nullptr);
    for (oeResult result : {pSceneState->execute(), pSceneState->loadScript("a.lua"), pSceneState->executeScript("a.lua"),
                            pSceneState->collectGarbage()})
        EXPECT_EQ(result, OE_F_FAIL);
    EXPECT_EQ(command("PriLua.State.name"), "");
    EXPECT_EQ(command("PriLua.State.executeScript a.lua"), "");
    EXPECT_EQ(command("PriLua.State.collectGarbage"), "");
    pActive->destroyEntity("PriLua", false);
}

// A relative name that does not begin with ".." goes under the package
// folder from its first letter on; others are used as they are; separators
// become backslashes; a name too long for a path opens nothing.
TEST_F(LuaSceneState, ScriptPathsUnderThePackageFolder)
{
    OE::IScene* const pScene = GetActiveScene();
    ASSERT_EQ(pScene->createEntity("PriLua", "LuaHolder", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr), 0);
    ILuaSceneState* const pSceneState = sceneState(*pScene);
    ASSERT_NE(pSceneState, nullptr);
    OETest::CRecordingResources& files = recordResources();
    // The package folder as a path is normalised.
    std::string package = GetPackageDir();
    package.push_back(0);
    OE::NormalizePath(&package[0]);
    package.resize(std::strlen(package.c_str()));
#if defined(_WIN32)
    const char* const szAbsolute = "C:/games/x/a.lua";
    const char* const szAbsoluteOpened = "C:\\games\\x\\a.lua";
#else
    const char* const szAbsolute = "/games/x//a.lua";
    const char* const szAbsoluteOpened = "/games\\x\\a.lua";
#endif
    struct CASE
    {
        std::string file;
        std::string opened;
    };
    const CASE cases[] = {{"scripts\\a.lua", package + "scripts\\a.lua"},
                          {"./scripts/a.lua", package + "scripts\\a.lua"},
                          {"12_x/a.lua", package + "x\\a.lua"},
                          {"\\scripts\\a.lua", package + "scripts\\a.lua"},
                          {"1234", package},
                          {"../up/a.lua", "..\\up\\a.lua"},
                          {szAbsolute, szAbsoluteOpened},
                          {std::string(300, 'a'), "(none)"}};
    for (const CASE& c : cases)
    {
        files.opened.clear();
        EXPECT_TRUE(OE_FAILED(pSceneState->executeScript(c.file.c_str())));
        EXPECT_EQ(files.opened.empty() ? std::string("(none)") : files.opened[0], c.opened) << c.file;
    }
}

// The state may go before the component: destroyed through the "Lua"
// component (and a new state made at its address), or with it. The
// component then has no state, and its shut-down leaves the states made
// since alone.
TEST_F(LuaSceneState, AStateThatWentBeforeItsComponentIsNotReached)
{
    enum WAY
    {
        THROUGH_LUA,
        THROUGH_LUA_THEN_ANOTHER_AT_ITS_ADDRESS,
        WITH_LUA,
    };
    for (const WAY way : {THROUGH_LUA, THROUGH_LUA_THEN_ANOTHER_AT_ITS_ADDRESS, WITH_LUA})
    {
        SCOPED_TRACE(way);
        OE::IScene* const pScene = GetActiveScene();
        ASSERT_EQ(pScene->createEntity("PriLua", "LuaHolder", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr), 0);
        ILuaSceneState* const pSceneState = sceneState(*pScene);
        ASSERT_NE(pSceneState, nullptr);
        ILuaState* const pState = stateNamed(pScene->getName());
        ASSERT_NE(pState, nullptr);
        if (way == WITH_LUA)
        {
            m_pLua->release();
            m_pLua = nullptr;
            void* pInterface = nullptr;
            ASSERT_EQ(CreateComponent("Lua", OE_IID_LUA, &pInterface), 0);
            m_pLua = static_cast<OE::Lua::ILua*>(pInterface);
            // A state of the scene's name in the new component.
            ASSERT_EQ(m_pLua->createState(pScene->getName(), nullptr), 0);
        }
        else
            ASSERT_EQ(m_pLua->destroyState(pState), 0);
        if (way == THROUGH_LUA_THEN_ANOTHER_AT_ITS_ADDRESS)
        {
            ILuaState* pAnother = nullptr;
            ASSERT_EQ(m_pLua->createState("Another", &pAnother), 0);
            ASSERT_EQ(pAnother, pState) << "the freed slot is taken again";
        }
        const oeUInt numStates = m_pLua->getNumStates();

        EXPECT_STREQ(pSceneState->getName(), "");
        EXPECT_EQ(pSceneState->getLuaState(), nullptr);
        EXPECT_EQ(static_cast<const ILuaSceneState*>(pSceneState)->getLuaState(), nullptr);
        for (oeResult result : {pSceneState->execute(), pSceneState->loadScript("a.lua"),
                                pSceneState->executeScript("a.lua"), pSceneState->collectGarbage()})
            EXPECT_EQ(result, OE_F_FAIL);
        EXPECT_EQ(command("PriLua.State.name"), "");
        pScene->destroyEntity("PriLua", false);
        EXPECT_EQ(m_pLua->getNumStates(), numStates);
        EXPECT_EQ(stateNamed(pScene->getName()) != nullptr, way == WITH_LUA);
        if (way == THROUGH_LUA_THEN_ANOTHER_AT_ITS_ADDRESS)
        {
            EXPECT_EQ(m_pLua->destroyState(stateNamed("Another")), 0);
        }
        for (OE::IEntityComponent* pComponent : m_Held)
            pComponent->release();
        m_Held.clear();
    }
}

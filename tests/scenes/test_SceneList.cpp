// The scene list: its one scene after start, names, the active scene and its
// activation events, destruction, the state and template exports, and the
// event links' view of the active scene.
#include "SceneWorld.h"

#include "oeCore/events/EventLinkSeam.h"

using namespace OETest;

class SceneList : public SceneWorld
{
};

TEST_F(SceneList, StartsWithOneUnnamedActiveScene)
{
    EXPECT_EQ(GetNumScenes(), 1u);
    EXPECT_STREQ(GetSceneNameFromIndex(0), "");
    EXPECT_EQ(GetSceneNameFromIndex(1), nullptr);
    OE::IScene* pScene = nullptr;
    ASSERT_EQ(GetScene(nullptr, &pScene), 0);
    EXPECT_EQ(pScene, m_pScene);
    EXPECT_EQ(GetScene(nullptr, nullptr), 0);
    EXPECT_EQ(GetScene("", &pScene), 0);
}

TEST_F(SceneList, FindsScenesByNameIgnoringCase)
{
    OE::IScene* pLevel = nullptr;
    ASSERT_EQ(CreateScene("level", &pLevel), 0);
    OE::IScene* pOther = nullptr;
    EXPECT_EQ(CreateScene("level", &pOther), OE_F_SCENE_NAME_ALREADY_EXISTS);
    EXPECT_EQ(CreateScene("LEVEL", &pOther), OE_F_SCENE_NAME_ALREADY_EXISTS);
    EXPECT_EQ(CreateScene(nullptr, &pOther), OE_F_SCENE_NAME_ALREADY_EXISTS);
    EXPECT_EQ(CreateScene("menu", nullptr), OE_F_FAIL);
    EXPECT_EQ(pOther, nullptr);
    EXPECT_EQ(GetNumScenes(), 2u);
    // Made active by its own flag, but not the active scene.
    EXPECT_TRUE(pLevel->isActive());
    EXPECT_EQ(GetActiveScene(), m_pScene);
    ASSERT_EQ(GetScene("Level", &pOther), 0);
    EXPECT_EQ(pOther, pLevel);
    OE::IScene* pKept = pLevel;
    EXPECT_EQ(GetScene("menu", &pKept), OE_F_FAIL);
    EXPECT_EQ(pKept, pLevel);
    EXPECT_STREQ(GetSceneNameFromIndex(1), "level");
}

TEST_F(SceneList, MovesTheActiveMarkWithActivationEvents)
{
    OE::IScene* pLevel = nullptr;
    ASSERT_EQ(CreateScene("level", &pLevel), 0);
    listen(OE::EVENT_TYPE_SCENE_ACTIVATION, m_pScene);
    listen(OE::EVENT_TYPE_SCENE_ACTIVATION, pLevel);

    // The created scene is already marked active: no event for it.
    ASSERT_EQ(SetActiveScene(pLevel), 0);
    EXPECT_EQ(GetActiveScene(), pLevel);
    EXPECT_EQ(m_Handler.heard, std::vector<std::string>{"2:off"});
    EXPECT_FALSE(m_pScene->isActive());
    EXPECT_EQ(m_pScene->getTimer()->getState(), OE::TIMER_STATE_PAUSED);
    // Again: nothing.
    ASSERT_EQ(SetActiveScene(pLevel), 0);
    EXPECT_EQ(m_Handler.heard.size(), 1u);
    // Back: the deactivated one tells it.
    ASSERT_EQ(SetActiveScene(m_pScene), 0);
    EXPECT_EQ(m_Handler.heard, (std::vector<std::string>{"2:off", "2:off", "2:on"}));
    EXPECT_EQ(m_pScene->getTimer()->getState(), OE::TIMER_STATE_RUNNING);

    ASSERT_EQ(SetActiveScene(nullptr), 0);
    EXPECT_EQ(GetActiveScene(), nullptr);
    EXPECT_FALSE(m_pScene->isActive());
}

TEST_F(SceneList, ChoosesTheFirstSceneOfTheGivenScenesName)
{
    OE::IScene* pLevel = nullptr;
    ASSERT_EQ(CreateScene("level", &pLevel), 0);
    OE::IScene* pMenu = nullptr;
    ASSERT_EQ(CreateScene("menu", &pMenu), 0);
    // A scene renamed after another's name is found as that one.
    pMenu->setName("LEVEL");
    ASSERT_EQ(SetActiveScene(pMenu), 0);
    EXPECT_EQ(GetActiveScene(), pLevel);

    OE::CScene stray("stray");
    EXPECT_EQ(SetActiveScene(&stray), OE_F_FAIL);
    EXPECT_EQ(GetActiveScene(), pLevel);
}

TEST_F(SceneList, DestroyingTheActiveSceneActivatesTheFirstLeft)
{
    OE::IScene* pLevel = nullptr;
    ASSERT_EQ(CreateScene("level", &pLevel), 0);
    OE::IScene* pMenu = nullptr;
    ASSERT_EQ(CreateScene("menu", &pMenu), 0);
    ASSERT_EQ(SetActiveScene(pLevel), 0);
    listen(OE::EVENT_TYPE_SCENE_ACTIVATION, m_pScene);
    DestroyScene(pLevel);
    EXPECT_EQ(GetActiveScene(), m_pScene);
    EXPECT_EQ(m_Handler.heard, std::vector<std::string>{"2:on"});
    EXPECT_EQ(GetNumScenes(), 2u);
    // A scene not in the list is left alone.
    OE::CScene stray("stray");
    DestroyScene(&stray);
    DestroyScene(nullptr);
    EXPECT_EQ(GetNumScenes(), 2u);

    DestroyScene(m_pScene);
    DestroyScene(pMenu);
    EXPECT_EQ(GetActiveScene(), nullptr);
    EXPECT_EQ(GetNumScenes(), 0u);
}

TEST_F(SceneList, ASceneBusyUpdatingIsNotDestroyed)
{
    CRecordingUpdater updater("u", m_Journal);
    updater.action = [](OE::IScene* pScene) { DestroyScene(pScene); };
    m_pScene->addUpdater(&updater, 0);
    CAssertCapture asserts;
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(asserts.count(), 1u);
    EXPECT_EQ(GetNumScenes(), 1u);
}

TEST_F(SceneList, ServesStatesAndCompiledTemplates)
{
    makeTemplate("Thing", {{"body", "Probe"}});
    OE::ISceneState* const pSceneState = CreateSceneState();
    ASSERT_NE(pSceneState, nullptr);
    pSceneState->release();
    OE::IEntityState* const pEntityState = CreateEntityState();
    ASSERT_NE(pEntityState, nullptr);
    pEntityState->release();
    OE::ICompiledEntityTemplate* const pCompiled =
        GetCompiledEntityTemplate("thing", OE::SCENE_MODE_PLAY_RUNTIME, OE::NETWORK_MODE_NONE);
    ASSERT_NE(pCompiled, nullptr);
    EXPECT_EQ(GetCompiledEntityTemplate("thing", OE::SCENE_MODE_PLAY_RUNTIME, OE::NETWORK_MODE_NONE), pCompiled);
    EXPECT_EQ(GetCompiledEntityTemplate("missing", OE::SCENE_MODE_PLAY_RUNTIME, OE::NETWORK_MODE_NONE), nullptr);
    EXPECT_EQ(GetCompiledEntityTemplate(nullptr, OE::SCENE_MODE_PLAY_RUNTIME, OE::NETWORK_MODE_NONE), nullptr);
}

TEST_F(SceneList, TheEventLinksSeeTheActiveScene)
{
    makeTemplate("Thing", {{"body", "Probe"}});
    ASSERT_NE(create("Ship"), nullptr);
    OE::IEventLinkSeam& links = OE::EventLinks();
    EXPECT_EQ(links.getActiveScene(), m_pScene);
    OE::IEntity* pEntity = nullptr;
    ASSERT_EQ(links.acquireActiveSceneEntity("ship", &pEntity), 0);
    ASSERT_NE(pEntity, nullptr);
    EXPECT_STREQ(pEntity->getName(), "Ship");
    pEntity->release();
    EXPECT_EQ(links.acquireActiveSceneEntity("Boat", &pEntity), OE_F_UNKNOWN_ENTITY_NAME);
    SetActiveScene(nullptr);
    EXPECT_EQ(links.acquireActiveSceneEntity("Ship", &pEntity), OE_F_NO_ACTIVE_SCENE);
}

TEST_F(SceneList, ShutsDownWhatIsLeft)
{
    makeTemplate("Thing", {{"body", "Probe"}});
    OE::IScene* pLevel = nullptr;
    ASSERT_EQ(CreateScene("level", &pLevel), 0);
    ASSERT_NE(create("Ship", "Thing", nullptr, pLevel), nullptr);
    // Scenes still in the list go before their pools.
    EXPECT_EQ(ShutdownScenes(), 0);
    EXPECT_EQ(GetNumScenes(), 0u);
    EXPECT_EQ(GetActiveScene(), nullptr);
    EXPECT_EQ(OE::g_pEntityPool, nullptr);
    EXPECT_EQ(OE::g_pEntityNameManager, nullptr);
    EXPECT_EQ(CProbe::s_Live, 0);
    // Starting again gives a fresh list.
    ASSERT_EQ(OE::InitializeScenes(), 0);
    EXPECT_EQ(GetNumScenes(), 1u);
}

// The scene list: its one scene after start, names, the active scene and its
// activation events, destruction, the state and template exports, and the
// event links' view of the active scene.
#include "SceneFiles.h"
#include "SceneWorld.h"

#include "oeCore/events/EventLinkSeam.h"
#include "oeCore/oeConfig.h"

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

namespace
{
// Deletes its scene (or every scene) from the event it waits for, each time
// it hears it, and counts the scene's SceneDestroyed.
class CSceneDeleter final : public OE::IEventHandler
{
public:
    oeResult handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent*) override
    {
        if (eventTypeId == OE::EVENT_TYPE_SCENE_DESTROYED)
        {
            if (static_cast<const OE::SCENE_EVENT_DATA*>(pData)->pScene == pScene)
                ++destroyed;
        }
        else if (eventTypeId == trigger && (bAnyScene || static_cast<const OE::SCENE_EVENT_DATA*>(pData)->pScene == pScene))
            destroy();
        return 0;
    }
    void destroy()
    {
        if (bAll)
            DestroyScenes();
        else
            DestroyScene(pScene);
        destroyedWhileRunning += destroyed;
    }

    OE::IScene* pScene = nullptr;
    oeUInt trigger = 0;
    // The trigger's data is not a scene's: any one will do.
    bool bAnyScene = false;
    bool bAll = false;
    int destroyed = 0;
    int destroyedWhileRunning = 0;
};
}

// A scene deleted from inside one of its own calls leaves the list at once
// and goes when the outermost call returns, its SceneDestroyed raised once.
TEST_F(SceneList, ASceneDeletedInsideItsOwnCallGoesWhenTheCallReturns)
{
    makeTemplate("Thing", {{"body", "Probe"}});
    CSceneFiles files;
    files.add("levels/yard.scene", "<Scene><Entities><Crate _template=\"Thing\"/></Entities></Scene>");
    ASSERT_EQ(AddComponentInstance("ResourceManager", &files), 0);
    const auto loadState = [](OE::IScene* pScene) {
        OE::ISceneState* const pState = CreateSceneState();
        ASSERT_EQ(pState->createEntityState("Crate", "Thing", 5, nullptr), 0);
        pScene->load(pState, 0, nullptr);
        pState->release();
    };
    struct CASE
    {
        const char* szWhat;
        // 0: an updater of the scene deletes.
        oeUInt trigger;
        bool bAll;
        std::function<void(OE::IScene*)> call;
    };
    const CASE cases[] = {
        {"a file load's progress", OE::EVENT_TYPE_SCENE_LOADING, false,
         [](OE::IScene* pScene) { pScene->load("levels/yard", 0, nullptr); }},
        {"a state load's progress", OE::EVENT_TYPE_SCENE_LOADING, false, loadState},
        {"an entity made by a load", OE::EVENT_TYPE_ENTITY_CREATED, false, loadState},
        {"a drain of the queue", OE::EVENT_TYPE_SCENE_THREAD_SYNCH, false,
         [](OE::IScene* pScene) {
             pScene->createEntity("Late", "Thing", OE::NULL_ENTITY_PRIORITY, 0, false, 0, true, nullptr);
             pScene->threadSynchCreateEntities();
         }},
        {"an activation", OE::EVENT_TYPE_SCENE_ACTIVATION, false,
         [](OE::IScene* pScene) { SetActiveScene(pScene); }},
        {"a clear", OE::EVENT_TYPE_SCENE_UNLOADING, false, [](OE::IScene* pScene) { pScene->clear(); }},
        // Last: it takes the fixture's scene along, at once.
        {"an update, every scene", 0, true, [](OE::IScene* pScene) { pScene->update(); }},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.szWhat);
        const bool bClearRow = c.trigger == OE::EVENT_TYPE_SCENE_UNLOADING;
        if (bClearRow)
            SetSystemConfigVal("Core.ClearMemoryOnSceneChange", "true");
        OE::IScene* pLevel = nullptr;
        ASSERT_EQ(CreateScene("level", &pLevel), 0);
        SetSystemConfigVal("Core.ClearMemoryOnSceneChange", "false");
        ASSERT_NE(create("Ship", "Thing", nullptr, pLevel), nullptr);
        // Marked inactive, so that becoming the active scene tells it.
        SetActiveScene(pLevel);
        SetActiveScene(m_pScene);

        CSceneDeleter deleter;
        deleter.pScene = pLevel;
        deleter.trigger = c.trigger;
        deleter.bAll = c.bAll;
        deleter.bAnyScene = c.trigger == OE::EVENT_TYPE_ENTITY_CREATED;
        CRecordingUpdater updater("u", m_Journal);
        if (c.trigger)
            ASSERT_EQ(RegisterForEvent(c.trigger, &deleter, 0), 0);
        else
        {
            updater.action = [&deleter](OE::IScene*) { deleter.destroy(); };
            pLevel->addUpdater(&updater, 0);
        }
        ASSERT_EQ(RegisterForEvent(OE::EVENT_TYPE_SCENE_DESTROYED, &deleter, 0), 0);

        c.call(pLevel);
        EXPECT_EQ(deleter.destroyedWhileRunning, 0);
        EXPECT_EQ(deleter.destroyed, 1);
        EXPECT_EQ(GetScene("level", nullptr), OE_F_FAIL);
        EXPECT_EQ(GetNumScenes(), c.bAll ? 0u : 1u);
        EXPECT_EQ(GetActiveScene(), c.bAll ? nullptr : m_pScene);
        UnregisterForAllEvents(&deleter);
    }
    RemoveComponentInstance("ResourceManager");
}

// A handler of the old scene's deactivation that destroys the chosen one.
TEST_F(SceneList, AChosenSceneDestroyedWhileTheOldOneDeactivatesIsNotActivated)
{
    OE::IScene* pLevel = nullptr;
    ASSERT_EQ(CreateScene("level", &pLevel), 0);
    m_Handler.action = [pLevel](oeUInt, const void*, const OE::IEvent*) { DestroyScene(pLevel); };
    listen(OE::EVENT_TYPE_SCENE_ACTIVATION, m_pScene);
    EXPECT_EQ(SetActiveScene(pLevel), OE_F_FAIL);
    EXPECT_EQ(GetActiveScene(), m_pScene);
    EXPECT_TRUE(m_pScene->isActive());
    EXPECT_EQ(m_Handler.heard, (std::vector<std::string>{"2:off", "2:on"}));
    EXPECT_EQ(GetNumScenes(), 1u);
}

// A handler of the old scene's deactivation that destroys that scene: the
// first of the others became active meanwhile, and is let go again, so that
// only the chosen one is marked active.
TEST_F(SceneList, AnOldSceneDestroyedWhileItDeactivatesLeavesOnlyTheChosenOneActive)
{
    OE::IScene* pLevel = nullptr;
    OE::IScene* pMenu = nullptr;
    ASSERT_EQ(CreateScene("level", &pLevel), 0);
    ASSERT_EQ(CreateScene("menu", &pMenu), 0);
    // Each marked inactive once, so that becoming active tells it.
    ASSERT_EQ(SetActiveScene(pMenu), 0);
    ASSERT_EQ(SetActiveScene(pLevel), 0);
    ASSERT_FALSE(m_pScene->isActive());
    ASSERT_FALSE(pMenu->isActive());
    m_Handler.action = [pLevel](oeUInt, const void* pData, const OE::IEvent*) {
        const auto* const pActivation = static_cast<const OE::SCENE_ACTIVATION_EVENT_DATA*>(pData);
        if (pActivation->pScene == pLevel && !pActivation->bActive)
            DestroyScene(pLevel);
    };
    listenToApplication(OE::EVENT_TYPE_SCENE_ACTIVATION);
    EXPECT_EQ(SetActiveScene(pMenu), 0);
    EXPECT_EQ(GetActiveScene(), pMenu);
    EXPECT_TRUE(pMenu->isActive());
    EXPECT_FALSE(m_pScene->isActive());
    EXPECT_EQ(m_Handler.heard, (std::vector<std::string>{"2:off", "2:on", "2:off", "2:on"}));
    EXPECT_EQ(GetNumScenes(), 2u);
}

// A shut-down asked for from inside an update leaves the pools to the scene
// until it goes.
TEST_F(SceneList, AShutDownFromInsideAnUpdateWaitsForTheScene)
{
    makeTemplate("Thing", {{"body", "Probe"}});
    ASSERT_NE(create("Ship"), nullptr);
    CRecordingUpdater updater("u", m_Journal);
    bool bPoolsDuringUpdate = false;
    updater.action = [&](OE::IScene*) {
        DestroyScenes();
        ShutdownScenes();
        bPoolsDuringUpdate = OE::g_pEntityPool != nullptr;
    };
    m_pScene->addUpdater(&updater, 0);
    m_pScene->update();
    EXPECT_TRUE(bPoolsDuringUpdate);
    EXPECT_EQ(OE::g_pEntityPool, nullptr);
    EXPECT_EQ(OE::g_pEntityNameManager, nullptr);
    EXPECT_EQ(CProbe::s_Live, 0);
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

// The scene object: a new scene, refusals that change nothing, updaters and
// their order and queues, clear, scene components, the network map and layers.
#include "SceneWorld.h"
#include "VirtualSlot.h"

#include "oeCore/oeConfig.h"
#include "oeCore/system/SystemSeams.h"

#include <algorithm>
#include <cstring>
#include <map>

using namespace OETest;

namespace
{
// Names of the seams passed, in order of arrival. It stands outside the fixture because the
// observer is given as a plain function address, which can carry no pointer to a test. It outlives
// each test, so a user empties it first.
std::vector<std::string> g_Seams;
void NoteSeam(oeConstStr szSeam)
{
    g_Seams.push_back(szSeam);
}

// A scene component with a single interface, id 77, so that a test can tell a found component that
// refuses an id (78) from a name that is not held at all.
class CNamedObject final : public OE::IObject
{
public:
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != 77)
            return OE_F_NO_INTERFACE;
        *ppInterface = this;
        return 0;
    }
    // Nothing to free: the object is a local of the test. Both tests that add one have it out of
    // the scene again before they end, by removal or by clear.
    void release() override {}
};
}

// Adds the template "Thing" to the started scene system. The create helpers of the base use that
// name by default, so the tests below can make entities by name alone.
class Scene : public SceneWorld
{
protected:
    void SetUp() override
    {
        // The base goes first: making a template needs the running core and the module that brings
        // the "Probe" component.
        SceneWorld::SetUp();
        makeTemplate("Thing", {{"body", "Probe"}});
    }

    // Makes a further scene beside the active one, for a test that destroys its scene itself. The
    // result is checked with EXPECT because gtest's ASSERT macros return without a value and so
    // cannot stand in a function that returns one.
    OE::CScene* newScene(oeConstStr szName)
    {
        OE::IScene* pScene = nullptr;
        EXPECT_EQ(CreateScene(szName, &pScene), 0);
        return OE::CScene::fromInterface(pScene);
    }
};

// Looks at the scene that InitializeScenes made and SetUp fetched, before anything is done to it.
TEST_F(Scene, StartsIdleActiveAndHoldingTheDefaultLayer)
{
    EXPECT_EQ(m_pScene->getState(), OE::SCENE_STATE_IDLE);
    EXPECT_TRUE(m_pScene->isActive());
    EXPECT_EQ(m_pScene->getSceneMode(), OE::SCENE_MODE_PLAY_RUNTIME);
    EXPECT_EQ(m_pScene->getNetworkMode(), OE::NETWORK_MODE_NONE);
    ASSERT_EQ(m_pScene->getNumLayers(), 1u);
    EXPECT_STREQ(m_pScene->getLayerNameFromIndex(0), "Default");
    EXPECT_EQ(m_pScene->getLayerNameFromIndex(1), nullptr);
    // Asked for in another case than the stored "Default": layer names are found whatever their
    // case.
    EXPECT_EQ(m_pScene->getActiveLayer(), m_pScene->getLayer("default"));
    EXPECT_EQ(m_pScene->getNextDefaultNameID(), 0u);
    EXPECT_TRUE(m_pScene->getRunUpdaters());
    EXPECT_FALSE(m_pScene->getCompiled());
    EXPECT_FALSE(m_pScene->isLoading());
    ASSERT_NE(m_pScene->getTimer(), nullptr);
    EXPECT_EQ(m_pScene->getTimer()->getState(), OE::TIMER_STATE_RUNNING);

    // A name of 300 characters is cut to its first 255 and not refused. A null name is stored as
    // the empty text, so getName still answers a string and not null.
    const std::string longName(300, 'n');
    m_pScene->setName(longName.c_str());
    EXPECT_EQ(std::string(m_pScene->getName()), longName.substr(0, 255));
    m_pScene->setName(nullptr);
    EXPECT_STREQ(m_pScene->getName(), "");
}

TEST_F(Scene, AnswersItsOwnInterfacesAndReportsANullPlace)
{
    void* pFace = nullptr;
    EXPECT_EQ(m_pScene->getInterface(OE_IID_SCENE, &pFace), 0);
    // The place is a void*, so the comparison is made with the address of the IScene part. Both
    // ids must hand out that same address, as a caller casts the void* back without any
    // adjustment.
    EXPECT_EQ(pFace, static_cast<OE::IScene*>(m_pScene));
    // Emptied so that the next check cannot pass on the pointer left by the first call.
    pFace = nullptr;
    EXPECT_EQ(m_pScene->getInterface(OE_IID_SCENE_IMPL, &pFace), 0);
    EXPECT_EQ(pFace, static_cast<OE::IScene*>(m_pScene));
    EXPECT_EQ(m_pScene->getInterface(OE_IID_STUDIO_SCENE, &pFace), OE_F_NO_INTERFACE);
    // Captures from here on, so the single report counted below can only come from the call with
    // the null place.
    CAssertCapture asserts;
    EXPECT_EQ(m_pScene->getInterface(OE_IID_SCENE, nullptr), OE_F_INVALID_ARG);
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "ppInterface");
}

// Each refused call is followed by a read of the value it would have set, and then by an accepted
// call, which shows that the refusal left the scene usable.
TEST_F(Scene, RefusalsChangeNothing)
{
    // The default name number only goes up.
    char szName[OE::ENTITY_NAME_SIZE];
    // Seven names use up the numbers 0 to 6, so the next is 7. Then 5 is refused as lower, 7
    // itself is accepted as no step back, and 9 may leave a gap.
    for (int i = 0; i < 7; ++i)
        m_pScene->generateDefaultName(szName, "x");
    EXPECT_EQ(m_pScene->getNextDefaultNameID(), 7u);
    EXPECT_EQ(m_pScene->setNextDefaultNameID(5), OE_F_FAIL);
    EXPECT_EQ(m_pScene->getNextDefaultNameID(), 7u);
    EXPECT_EQ(m_pScene->setNextDefaultNameID(7), 0);
    EXPECT_EQ(m_pScene->setNextDefaultNameID(9), 0);
    EXPECT_EQ(m_pScene->getNextDefaultNameID(), 9u);

    // No change of scene mode under live entities.
    ASSERT_NE(create("Ship"), nullptr);
    EXPECT_EQ(m_pScene->setSceneMode(OE::SCENE_MODE_EDIT_STUDIO), OE_F_FAIL);
    EXPECT_EQ(m_pScene->getSceneMode(), OE::SCENE_MODE_PLAY_RUNTIME);
    // The clear takes the entity away; the same change of mode that was just refused then
    // succeeds.
    ASSERT_EQ(m_pScene->clear(), 0);
    EXPECT_EQ(m_pScene->setSceneMode(OE::SCENE_MODE_EDIT_STUDIO), 0);
    EXPECT_EQ(m_pScene->getSceneMode(), OE::SCENE_MODE_EDIT_STUDIO);

    // A bad reference id keeps the old one.
    EXPECT_EQ(m_pScene->setReferenceID("level_one"), 0);
    EXPECT_EQ(m_pScene->setReferenceID("not an id"), OE_F_INVALID_REFERENCE_SCENE_ID);
    EXPECT_STREQ(m_pScene->getReferenceID(), "level_one");
    // Null is no bad id: it drops the one held, and getReferenceID then answers null, where
    // getName answers an empty text.
    EXPECT_EQ(m_pScene->setReferenceID(nullptr), 0);
    EXPECT_EQ(m_pScene->getReferenceID(), nullptr);
}

// The updaters are added in an order that is neither that of priority nor that of name, so the
// journal can only come out right through the scene's own sorting.
TEST_F(Scene, RunsUpdatersByPriorityThenNameIgnoringCase)
{
    CRecordingUpdater low("low", m_Journal), beta("Beta", m_Journal), alpha("alpha", m_Journal),
        under("_first", m_Journal), high("high", m_Journal);
    m_pScene->addUpdater(&low, -5);
    m_pScene->addUpdater(&beta, 0);
    m_pScene->addUpdater(&alpha, 0);
    m_pScene->addUpdater(&under, 0);
    m_pScene->addUpdater(&high, 10);
    ASSERT_EQ(m_pScene->update(), 0);
    // '_' folds as itself, before the letters.
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"high", "_first", "alpha", "Beta", "low"}));

    // The name order, and the lookup by name.
    ASSERT_EQ(m_pScene->getNumUpdaters(), 5u);
    // Indexes follow the names and not the run order: _first, alpha, Beta, high, low. Index 0 is
    // therefore "_first" although "high" runs before it, and index 4 is "low" with its priority of
    // -5.
    OE::ISceneUpdater* pUpdater = nullptr;
    oeInt priority = 0;
    ASSERT_EQ(m_pScene->getUpdaterFromIndex(0, &pUpdater, &priority), 0);
    EXPECT_EQ(pUpdater, &under);
    // Either out place may be null when the caller wants only the other value.
    ASSERT_EQ(m_pScene->getUpdaterFromIndex(4, nullptr, &priority), 0);
    EXPECT_EQ(priority, -5);
    // Set beforehand to a known updater, so that the check after the failed call shows that the
    // place was left alone.
    pUpdater = &alpha;
    EXPECT_EQ(m_pScene->getUpdaterFromIndex(5, &pUpdater, &priority), OE_F_FAIL);
    EXPECT_EQ(pUpdater, &alpha);
    EXPECT_EQ(m_pScene->getUpdater("HIGH"), &high);
    EXPECT_EQ(m_pScene->getUpdater("none"), nullptr);

    // An inactive one is passed over.
    m_Journal.clear();
    // Being inactive does not take an updater out of the scene; the others keep their order around
    // it.
    alpha.setActive(false);
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"high", "_first", "Beta", "low"}));
}

// "first" has the higher priority and so acts before the turn of "second", which makes it possible
// to remove an updater that is still due in the same pass.
TEST_F(Scene, ChangesDuringAnUpdateWaitForItsEnd)
{
    CRecordingUpdater first("first", m_Journal), second("second", m_Journal), late("late", m_Journal);
    m_pScene->addUpdater(&first, 2);
    m_pScene->addUpdater(&second, 1);
    oeResult nested = 0;
    first.action = [&](OE::IScene* pScene) {
        // The scene refuses an update from within an update. If it went in, "first" would run its
        // action again and the journal would hold more than one entry.
        nested = pScene->update();
        pScene->addUpdater(&late, 5);
        pScene->removeUpdater(&second);
        // Stands for an owner that destroys its updater right after removing it. From here on the
        // scene may compare the pointer but not call getName, which would be counted.
        second.gone();
    };
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(nested, OE_F_SCENE_UPDATING);
    // The removed one was skipped, the added one not yet run.
    EXPECT_EQ(m_Journal, std::vector<std::string>{"first"});
    // Only "first" is counted: "second" is out, and "late" is still waiting. The next update takes
    // "late" in before it runs the updaters, so with priority 5 it comes ahead of "first".
    EXPECT_EQ(m_pScene->getNumUpdaters(), 1u);
    EXPECT_EQ(second.m_NamesAskedWhenGone, 0);

    // Without this the second pass would add and remove the same updaters again.
    first.action = nullptr;
    m_Journal.clear();
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"late", "first"}));
    EXPECT_EQ(m_pScene->getState(), OE::SCENE_STATE_IDLE);
}

// The addition is still queued when the removal comes, so the removal has to cancel it. The second
// update is needed because that is when a queued updater would join and run.
TEST_F(Scene, AnUpdaterAddedAndRemovedInOneUpdateNeverJoins)
{
    CRecordingUpdater first("first", m_Journal), brief("brief", m_Journal);
    m_pScene->addUpdater(&first, 0);
    first.action = [&](OE::IScene* pScene) {
        pScene->addUpdater(&brief, 0);
        pScene->removeUpdater(&brief);
        brief.gone();
    };
    ASSERT_EQ(m_pScene->update(), 0);
    first.action = nullptr;
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"first", "first"}));
    EXPECT_EQ(brief.m_NamesAskedWhenGone, 0);
}

// Names that differ only in case count as equal in the order, so a removal that went by name could
// hit the wrong updater. The three spellings differ in the journal, which shows whose update ran.
TEST_F(Scene, TwoUpdatersOfOneNameKeepTheirOwnRecords)
{
    CRecordingUpdater one("mover", m_Journal), two("Mover", m_Journal);
    m_pScene->addUpdater(&one, 3);
    m_pScene->addUpdater(&two, 1);
    // Removed outside an update and during one: each time the very updater goes.
    EXPECT_EQ(m_pScene->removeUpdater(&two), 0);
    two.gone();
    ASSERT_EQ(m_pScene->getNumUpdaters(), 1u);
    OE::ISceneUpdater* pLeft = nullptr;
    ASSERT_EQ(m_pScene->getUpdaterFromIndex(0, &pLeft, nullptr), 0);
    EXPECT_EQ(pLeft, &one);

    CRecordingUpdater three("MOVER", m_Journal);
    m_pScene->addUpdater(&three, 2);
    // "one" has priority 3 and "three" has 2, so the removal comes before the turn of "three".
    // Both entries of the journal are then "mover", and "MOVER" never appears.
    one.action = [&](OE::IScene* pScene) {
        pScene->removeUpdater(&three);
        three.gone();
    };
    ASSERT_EQ(m_pScene->update(), 0);
    one.action = nullptr;
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"mover", "mover"}));
    EXPECT_EQ(two.m_NamesAskedWhenGone + three.m_NamesAskedWhenGone, 0);
    // Removing what is not there is no failure.
    EXPECT_EQ(m_pScene->removeUpdater(&two), 0);
    EXPECT_EQ(m_pScene->removeUpdater(nullptr), 0);
}

// Two timer steps pass before one scene update: the total is 40 + 25 = 65, while the last step is
// 25 alone and not the time since the scene's previous update.
TEST_F(Scene, PassesTheSceneTimeToItsUpdaters)
{
    CRecordingUpdater timed("timed", m_Journal);
    m_pScene->addUpdater(&timed, 0);
    UpdateTimers(40);
    UpdateTimers(25);
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(timed.m_LastTotal, 65u);
    EXPECT_EQ(timed.m_LastStep, 25u);
}

TEST_F(Scene, WithoutUpdatersTheUpdateStillDestroysAndJoins)
{
    CRecordingUpdater waiting("waiting", m_Journal);
    // Switches off only the calls to the updaters. The entity must still be destroyed and the
    // updater still be held, though the journal stays empty.
    m_pScene->setRunUpdaters(false);
    ASSERT_NE(create("Ship"), nullptr);
    CRecordingUpdater adder("adder", m_Journal);
    m_pScene->addUpdater(&adder, 0);
    ASSERT_EQ(m_pScene->destroyEntity("Ship", true), 0);
    ASSERT_EQ(m_pScene->update(), 0);
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_FALSE(live("Ship"));
    EXPECT_TRUE(m_Journal.empty());
    EXPECT_EQ(m_pScene->getNumUpdaters(), 1u);
}

// Puts something of each kind into the scene first: entities, a tag, a second and active layer, an
// updater, a component, the compiled mark and elapsed time. Each has its own check after the
// clear.
TEST_F(Scene, ClearLeavesOnlyTheDefaultLayer)
{
    CRecordingUpdater updater("u", m_Journal);
    CNamedObject component;
    ASSERT_NE(create("Ship"), nullptr);
    OE::IEntity* pTagged = create("Tagged");
    ASSERT_NE(pTagged, nullptr);
    ASSERT_EQ(pTagged->addTag("red"), 0);
    ASSERT_EQ(m_pScene->createLayer("Props", OE::LAYER_FLAG_HIDDEN, nullptr), 0);
    ASSERT_EQ(m_pScene->setActiveLayer("Props"), 0);
    m_pScene->addUpdater(&updater, 0);
    ASSERT_EQ(m_pScene->addSceneComponent("physics", &component), 0);
    m_pScene->setCompiled(true);
    UpdateTimers(500);
    ASSERT_EQ(m_pScene->getNumEntityTags(), 1u);

    // Not while it updates.
    oeResult during = 0;
    // The action keeps the result for a check outside the update. The scene must refuse here,
    // since a clear would take away the entities and the very updater that is running.
    updater.action = [&](OE::IScene* pScene) { during = pScene->clear(); };
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(during, OE_F_FAIL);
    EXPECT_TRUE(live("Ship"));

    // Registered only now, so the one event heard comes from the clear. It shows that the default
    // layer is made anew and not just kept, and that the handler's registration outlasts the
    // clear.
    listen(OE::EVENT_TYPE_ENTITY_LAYER_CREATED);
    ASSERT_EQ(m_pScene->clear(), 0);
    EXPECT_EQ(m_pScene->getNumEntities(), 0u);
    EXPECT_EQ(m_pScene->getNumEntityTags(), 0u);
    EXPECT_EQ(m_pScene->getNumUpdaters(), 0u);
    EXPECT_EQ(m_pScene->getNumSceneComponents(), 0u);
    ASSERT_EQ(m_pScene->getNumLayers(), 1u);
    EXPECT_STREQ(m_pScene->getLayerNameFromIndex(0), "Default");
    EXPECT_EQ(m_pScene->getActiveLayer(), m_pScene->getLayer("Default"));
    EXPECT_FALSE(m_pScene->getCompiled());
    // Time goes back to 0 from the 500 passed above, but the timer goes on running.
    EXPECT_EQ(m_pScene->getTimer()->getTime(), 0);
    EXPECT_EQ(m_pScene->getTimer()->getState(), OE::TIMER_STATE_RUNNING);
    EXPECT_EQ(m_pScene->getNextDefaultNameID(), 0u);
    EXPECT_EQ(m_pScene->getState(), OE::SCENE_STATE_IDLE);
    EXPECT_EQ(m_Handler.heard, std::vector<std::string>{"15:Default"});
    // The pool's count and the live probes catch what the scene's own count cannot: an entity out
    // of the scene whose record or component is still held somewhere.
    EXPECT_EQ(usedEntityRecords(), 0u);
    EXPECT_EQ(CProbe::s_Live, 0);
}

TEST_F(Scene, TearDownTurnsTheGraphicsAssertOffAndTellsWhenMemoryIsCleared)
{
    // The setting is true only while the scene is made and false again before the clear, so the
    // clear below depends on what the scene took over at its creation.
    ASSERT_EQ(SetSystemConfigVal("Core.ClearMemoryOnSceneChange", "true"), 0);
    OE::CScene* const pScene = newScene("level");
    SetSystemConfigVal("Core.ClearMemoryOnSceneChange", "false");
    listen(OE::EVENT_TYPE_SCENE_UNLOADING, pScene);
    listen(OE::EVENT_TYPE_SCENE_CLEARED, pScene);
    listen(OE::EVENT_TYPE_SCENE_DESTROYED, pScene);
    // Emptied after the scene was made, so that only the clear is counted.
    g_Seams.clear();
    OE::SetSeamObserver(&NoteSeam);
    ASSERT_EQ(pScene->clear(), 0);
    // The numbers are event type ids in the order heard. Destroying the scene below runs through
    // the same two again and then adds 4, the event of the destruction itself.
    EXPECT_EQ(m_Handler.heard, (std::vector<std::string>{"18", "5"}));
    // The handler notes the switch at the moment of each event, so this sees the value during the
    // tear-down, which is on again by the time clear returns.
    EXPECT_EQ(m_Handler.graphicsAssertAllowed, (std::vector<bool>{false, false}));
    EXPECT_TRUE(GetAllowGraphicsThreadAssert());
    // At the cleared event, after the tear-down and at the end of the clear.
    EXPECT_EQ(std::count(g_Seams.begin(), g_Seams.end(), std::string("ReleaseFreeBlocks")), 3);

    m_Handler.heard.clear();
    DestroyScene(pScene);
    // The observer is shared by the process; left in place it would go on noting seams in the
    // tests that follow.
    OE::SetSeamObserver(nullptr);
    EXPECT_EQ(m_Handler.heard, (std::vector<std::string>{"18", "5", "4"}));
    EXPECT_TRUE(GetAllowGraphicsThreadAssert());
}

// The previous value lets a caller put back what it found. The test ends with the switch on, as it
// began, because the switch is not part of a scene.
TEST_F(Scene, TheGraphicsThreadSwitchAnswersItsPreviousValue)
{
    EXPECT_TRUE(SetAllowGraphicsThreadAssert(false));
    EXPECT_FALSE(GetAllowGraphicsThreadAssert());
    EXPECT_FALSE(SetAllowGraphicsThreadAssert(true));
    EXPECT_TRUE(GetAllowGraphicsThreadAssert());
}

TEST_F(Scene, KeepsNamedSceneComponents)
{
    CNamedObject physics;
    // Only the first 127 characters of a component name count, and case does not. The 127 'P'
    // therefore clash with this name, and 127 'P' followed by "other" still finds it.
    const std::string longName = std::string(127, 'p') + "xyz";
    EXPECT_EQ(m_pScene->addSceneComponent(longName.c_str(), &physics), 0);
    EXPECT_EQ(m_pScene->addSceneComponent(std::string(127, 'P').c_str(), &physics),
              OE_F_SCENE_COMPONENT_NAME_ALREADY_EXISTS);
    void* pFace = nullptr;
    EXPECT_EQ(m_pScene->getSceneComponent((std::string(127, 'P') + "other").c_str(), 77, &pFace), 0);
    EXPECT_EQ(pFace, &physics);
    // The name is found, so this result comes from the object's own getInterface; an unknown name
    // gives a different code on the next line.
    EXPECT_EQ(m_pScene->getSceneComponent(longName.c_str(), 78, &pFace), OE_F_NO_INTERFACE);
    EXPECT_EQ(m_pScene->getSceneComponent("audio", 77, &pFace), OE_F_UNKNOWN_SCENE_COMPONENT);
    EXPECT_EQ(m_pScene->removeSceneComponent(longName.c_str()), 0);
    EXPECT_EQ(m_pScene->getSceneComponent(longName.c_str(), 77, &pFace), OE_F_UNKNOWN_SCENE_COMPONENT);
    // Removing a name that is not held is no failure, as with updaters.
    EXPECT_EQ(m_pScene->removeSceneComponent("audio"), 0);

    CAssertCapture asserts;
    EXPECT_EQ(m_pScene->addSceneComponent(nullptr, &physics), OE_F_INVALID_ARG);
    EXPECT_EQ(m_pScene->addSceneComponent("audio", nullptr), OE_F_INVALID_ARG);
    ASSERT_EQ(asserts.count(), 2u);
    EXPECT_EQ(asserts.reports()[0].expression, "szName");
    EXPECT_EQ(asserts.reports()[1].expression, "pComponent");
    EXPECT_EQ(m_pScene->getNumSceneComponents(), 0u);
}

TEST_F(Scene, MapsNetworkedEntitiesInTheServerModes)
{
    OE::IEntity* const pShip = create("Ship");
    OE::IEntity* const pBoat = create("Boat");
    // Without a network mode the entity is refused and keeps 0xFFFFFFFF, the value that means no
    // id.
    EXPECT_EQ(m_pScene->addEntityToNetwork(pShip, 0), OE_F_NOT_SUPPORTED_BY_NETWORK_MODE);
    EXPECT_EQ(pShip->getNetworkID(), 0xFFFFFFFFu);

    m_pScene->setNetworkMode(OE::NETWORK_MODE_LISTEN_SERVER);
    EXPECT_EQ(m_pScene->addEntityToNetwork(pShip, 0), 0);
    EXPECT_EQ(m_pScene->addEntityToNetwork(pBoat, 0), 0);
    EXPECT_EQ(pShip->getNetworkID(), 0u);
    EXPECT_EQ(pBoat->getNetworkID(), 1u);
    EXPECT_NE(pShip->getFlags() & OE::ENTITY_FLAG_NETWORKED, 0);
    // The same entity again: one entry.
    EXPECT_EQ(m_pScene->addEntityToNetwork(pShip, 0), 0);
    EXPECT_EQ(m_pScene->getNumNetworkedEntities(), 2u);
    EXPECT_EQ(m_pScene->getEntityFromNetworkID(1), pBoat);
    EXPECT_EQ(m_pScene->getEntityFromNetworkID(7), nullptr);

    // Another entity's id is refused and takes no reference.
    OE::IEntityState* const pState = CreateEntityState();
    ASSERT_EQ(pState->init("Copy", "Thing", OE::NULL_ENTITY_PRIORITY, 0), 0);
    pState->setNetworkID(1);
    OE::IEntity* pCopy = nullptr;
    ASSERT_EQ(m_pScene->createEntity(pState, false, &pCopy), 0);
    pState->release();
    EXPECT_EQ(m_pScene->getEntityFromNetworkID(1), pBoat);
    EXPECT_EQ(m_pScene->addEntityToNetwork(pCopy, 0), OE_F_INVALID_ENTITY_NETWORK_ID);
    EXPECT_EQ(m_pScene->getNumNetworkedEntities(), 2u);
    // Its removal releases nothing it did not take.
    EXPECT_EQ(m_pScene->removeEntityFromNetwork(pCopy), 0);
    EXPECT_EQ(pCopy->getNetworkID(), 0xFFFFFFFFu);
    EXPECT_EQ(m_pScene->getEntityFromNetworkID(1), pBoat);
    // createEntity handed this reference to the caller. The create helper gives its own back at
    // once, so the other entities here need no release.
    pCopy->release();

    // The next id passes over one that an entity brought with it.
    OE::IEntityState* const pHeld = CreateEntityState();
    ASSERT_EQ(pHeld->init("Held", "Thing", OE::NULL_ENTITY_PRIORITY, 0), 0);
    // 0 and 1 are given out, so 2 would be next. As "Held" occupies it, the following entity gets
    // 3.
    pHeld->setNetworkID(2);
    ASSERT_EQ(m_pScene->createEntity(pHeld, false, nullptr), 0);
    pHeld->release();
    OE::IEntity* const pNext = create("Next");
    EXPECT_EQ(m_pScene->addEntityToNetwork(pNext, 0), 0);
    EXPECT_EQ(pNext->getNetworkID(), 3u);

    // Destroyed, an entity leaves the map.
    ASSERT_EQ(m_pScene->destroyEntity("Boat", false), 0);
    EXPECT_EQ(m_pScene->getEntityFromNetworkID(1), nullptr);
    // Taken off by hand, the entity stays alive but loses both its entry and its networked flag.
    EXPECT_EQ(m_pScene->removeEntityFromNetwork(pShip), 0);
    EXPECT_EQ(m_pScene->getEntityFromNetworkID(0), nullptr);
    EXPECT_EQ(pShip->getFlags() & OE::ENTITY_FLAG_NETWORKED, 0);
    // Unlike the removal of a null updater, a null entity is an error.
    EXPECT_EQ(m_pScene->removeEntityFromNetwork(nullptr), OE_F_INVALID_ENTITY);
}

// Networked entities join the map in any order of their ids and leave it in
// any order, one by one or with the clear; those left stay found under their
// own ids.
TEST_F(Scene, KeepsTheNetworkMapThroughJoinsAndDestructionsInAnyOrder)
{
    m_pScene->setNetworkMode(OE::NETWORK_MODE_DEDICATED_SERVER);
    // The test's own model of the map, kept in step by hand and compared with the scene id by id.
    // Its pointers hold no reference; the scene keeps the entities alive.
    std::map<oeUInt, OE::IEntity*> mapped;
    // Neither rising nor falling, so each new id has to find its place before, after or between
    // those already there.
    for (const oeUInt id : {40u, 7u, 22u, 15u})
    {
        OE::IEntityState* const pState = CreateEntityState();
        const std::string name = "Brought" + std::to_string(id);
        ASSERT_EQ(pState->init(name.c_str(), "Thing", OE::NULL_ENTITY_PRIORITY, 0), 0);
        pState->setNetworkID(id);
        OE::IEntity* pEntity = nullptr;
        ASSERT_EQ(m_pScene->createEntity(pState, false, &pEntity), 0);
        pState->release();
        pEntity->release();
        mapped[id] = pEntity;
    }
    // Given ids pass over those brought along.
    std::vector<oeUInt> given;
    for (int i = 0; i < 10; ++i)
    {
        OE::IEntity* const pShip = create(("S" + std::to_string(i)).c_str());
        ASSERT_EQ(m_pScene->addEntityToNetwork(pShip, 0), 0);
        given.push_back(pShip->getNetworkID());
        mapped[pShip->getNetworkID()] = pShip;
    }
    // Ten ids from 0 upward would end at 9, but 7 is taken by a brought entity, so the row skips
    // it and ends at 10. From "S7" on, the id is one more than the number in the name.
    EXPECT_EQ(given, (std::vector<oeUInt>{0, 1, 2, 3, 4, 5, 6, 8, 9, 10}));
    // The first id, the last, ids between and one taken off without its destruction.
    for (const char* szName : {"S0", "Brought40", "S5", "S6", "Brought15", "S3"})
        ASSERT_EQ(m_pScene->destroyEntity(szName, false), 0);
    // Id 9 belongs to "S8", which stays alive without a network id.
    ASSERT_EQ(m_pScene->removeEntityFromNetwork(mapped[9]), 0);
    EXPECT_EQ(mapped[9]->getNetworkID(), 0xFFFFFFFFu);
    for (const oeUInt id : {0u, 40u, 5u, 6u, 15u, 3u, 9u})
        mapped.erase(id);
    // Goes one past the highest id ever used, 40, so that freed ids, ids never given and the end
    // of the map are asked for too. Of 14 mapped entities 7 remain: 1, 2, 4, 7, 8, 10 and 22.
    for (oeUInt id = 0; id <= 41; ++id)
    {
        const auto found = mapped.find(id);
        EXPECT_EQ(m_pScene->getEntityFromNetworkID(id), found == mapped.end() ? nullptr : found->second) << id;
    }
    EXPECT_EQ(m_pScene->getNumNetworkedEntities(), mapped.size());
    // Ids are not given twice.
    OE::IEntity* const pNext = create("Next");
    ASSERT_EQ(m_pScene->addEntityToNetwork(pNext, 0), 0);
    // The freed ids 0, 3, 5, 6 and 9 are not used again: counting goes on after 10.
    EXPECT_EQ(pNext->getNetworkID(), 11u);
    ASSERT_EQ(m_pScene->clear(), 0);
    EXPECT_EQ(m_pScene->getNumNetworkedEntities(), 0u);
    EXPECT_EQ(m_pScene->getEntityFromNetworkID(7), nullptr);
}

// The two modes answer differently: the server mode returns an error and logs nothing, while the
// client mode logs an error and still returns 0, so its result alone does not tell that nothing
// was synchronised.
TEST_F(Scene, SynchronisesNoModeYet)
{
    CLogCapture log;
    m_pScene->setNetworkMode(OE::NETWORK_MODE_DEDICATED_SERVER);
    EXPECT_EQ(m_pScene->sync(), OE_F_NOT_IMPLEMENTED);
    EXPECT_EQ(log.count(), 0u);
    m_pScene->setNetworkMode(OE::NETWORK_MODE_CLIENT);
    EXPECT_EQ(m_pScene->sync(), 0);
    EXPECT_TRUE(log.contains("_error", "Unable to synchronize scene : unsupported network mode."));
}

TEST_F(Scene, KeepsLayersAndTheirEntities)
{
    OE::ISceneLayer* pProps = nullptr;
    ASSERT_EQ(m_pScene->createLayer("Props", OE::LAYER_FLAG_FROZEN, &pProps), 0);
    EXPECT_EQ(pProps->getScene(), m_pScene);
    EXPECT_EQ(pProps->getFlags(), OE::LAYER_FLAG_FROZEN);
    EXPECT_EQ(m_pScene->createLayer("PROPS", 0, nullptr), OE_F_LAYER_NAME_ALREADY_EXISTS);
    // A layer name of 128 characters is refused, where an overlong scene name or component name is
    // cut.
    EXPECT_EQ(m_pScene->createLayer(std::string(128, 'l').c_str(), 0, nullptr), OE_F_INVALID_LAYER_NAME);
    EXPECT_EQ(m_pScene->createLayer(nullptr, 0, nullptr), OE_F_INVALID_LAYER_NAME);
    EXPECT_EQ(m_pScene->getNumLayers(), 2u);
    EXPECT_EQ(m_pScene->setLayerFlags("props", 0x81), 0);
    EXPECT_EQ(pProps->getFlags(), 0x81);
    EXPECT_EQ(m_pScene->setLayerFlags("none", 0), OE_F_UNKNOWN_LAYER_NAME);
    EXPECT_EQ(m_pScene->setLayerFlags(nullptr, 0), OE_F_INVALID_LAYER_NAME);
    EXPECT_EQ(m_pScene->setActiveLayer("none"), OE_F_UNKNOWN_LAYER_NAME);
    EXPECT_EQ(m_pScene->getActiveLayer(), m_pScene->getLayer("Default"));
    // Null is a valid choice here and means no active layer, although setLayerFlags refuses it as
    // a name.
    EXPECT_EQ(m_pScene->setActiveLayer(nullptr), 0);
    EXPECT_EQ(m_pScene->getActiveLayer(), nullptr);

    OE::IEntity* const pShip = create("Ship");
    OE::IEntity* const pBoat = create("Boat");
    // There is no active layer at this point, yet a new entity goes into "Default".
    EXPECT_EQ(pShip->getLayer(), m_pScene->getLayer("Default"));
    EXPECT_EQ(m_pScene->setEntityLayer("Ship", "Props"), 0);
    EXPECT_EQ(m_pScene->setEntityLayer("Boat", "props"), 0);
    EXPECT_EQ(pShip->getLayer(), pProps);
    EXPECT_EQ(m_pScene->setEntityLayer("Ship", "none"), OE_F_UNKNOWN_LAYER_NAME);
    EXPECT_EQ(pShip->getLayer(), pProps);
    EXPECT_EQ(m_pScene->setEntityLayer("Nobody", "Props"), OE_F_UNKNOWN_ENTITY_NAME);
    // Marks one entity of the two, so the filtered list below must hold "Boat" alone.
    pBoat->setCompile(true);

    OE::ENTITY_LIST list = {};
    ASSERT_EQ(pProps->getEntities(&list, OE::ENTITY_FILTER_ALL), &list);
    ASSERT_EQ(list.count, 2u);
    // The list has no fixed order by name, so the names are sorted before they are compared.
    std::vector<std::string> names = {list.entities[0]->getName(), list.entities[1]->getName()};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Boat", "Ship"}));
    // Gives back the references the list holds and empties it, which has to happen before the same
    // structure is filled again.
    m_pScene->releaseEntityList(&list);
    EXPECT_EQ(list.list, nullptr);
    ASSERT_EQ(pProps->getEntitiesConst(&list, OE::ENTITY_FLAG_COMPILE), &list);
    ASSERT_EQ(list.count, 1u);
    EXPECT_EQ(list.entities[0], pBoat);
    m_pScene->releaseEntityList(&list);
    EXPECT_EQ(pProps->getEntities(nullptr, 0), nullptr);
    // A list without an array is nothing to give back.
    m_pScene->releaseEntityList(&list);

    // A null layer takes the entity out of its layer and puts it in no other.
    EXPECT_EQ(m_pScene->setEntityLayer("Ship", nullptr), 0);
    EXPECT_EQ(pShip->getLayer(), nullptr);
    // The references of lists and layers are all given back.
    ASSERT_EQ(m_pScene->destroyEntity("Ship", false), 0);
    ASSERT_EQ(m_pScene->destroyEntity("Boat", false), 0);
    ASSERT_EQ(m_pScene->update(), 0);
    // A reference left behind by a list, a layer or the filter would keep its record in use and
    // the count above 0.
    EXPECT_EQ(usedEntityRecords(), 0u);
}

// The scene's own operations come after the interface's 102, its destructor first.
TEST_F(Scene, AddsItsOwnOperationsAfterTheInterface)
{
    // Two destructor slots under the Itanium ABI.
    EXPECT_EQ(OETest::Slot(&OE::CScene::createSceneState), 104);
    EXPECT_EQ(OETest::Slot(&OE::CScene::createEntityState), 105);
    EXPECT_EQ(OETest::Slot(&OE::CScene::createEntityComponentState), 106);
    // Also calls one of them, since a slot number alone does not show that the operation works.
    // The state belongs to the caller, who releases it.
    OE::ISceneState* const pState = m_pScene->createSceneState();
    ASSERT_NE(pState, nullptr);
    pState->release();
}

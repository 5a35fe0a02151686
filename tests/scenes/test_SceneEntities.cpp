// Entities in a scene: creation and its refusals, default names, stand-ins
// taken over by a creation, EntityCreated, destruction at once and deferred
// with its timing, records that outlive their destruction or their scene,
// and the tear-down.
#include "SceneWorld.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/events/CEvent_EntityDestroyed.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>

using namespace OETest;

namespace
{
// Runs what the test gives it when it is shut down.
class CLetGo final : public OE::CEntityComponentImplBase
{
public:
    typedef OE::CPooledFactory<CLetGo, 4> FACTORY;
    CLetGo(FACTORY& factory, OE::IEntityComponent* pOwner) : CEntityComponentImplBase(pOwner), m_Factory(factory) {}
    void release() override { m_Factory.releaseObject(this); }
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }
    void shutdownEntityComponent() override
    {
        if (s_Action)
            s_Action();
    }

    static inline std::function<void()> s_Action;

private:
    FACTORY& m_Factory;
};

class CLetGoModule final : public OE::CModule
{
public:
    CLetGoModule()
    {
        m_Info.id = 63;
        m_Info.szName = "LetGoWorld";
        addEntityComponentImplFactory(&m_Factory);
    }

private:
    CLetGo::FACTORY m_Factory{{"LetGo", "Runs the test's action at its shut-down.", __FILE__, nullptr, 0, 0}};
};
}

class SceneEntities : public SceneWorld
{
protected:
    void SetUp() override
    {
        SceneWorld::SetUp();
        makeTemplate("Thing", {{"body", "Probe"}, {"skin", "Plain"}});
        makeTemplate("ships/Ship", {{"hull", "Probe"}});
    }

    OE::IEntity* createFromState(oeConstStr szName, oeConstStr szTemplate, oeResult* pResult)
    {
        OE::IEntityState* const pState = CreateEntityState();
        EXPECT_EQ(pState->init(szName, szTemplate, OE::NULL_ENTITY_PRIORITY, 0), 0);
        OE::IEntity* pEntity = nullptr;
        *pResult = m_pScene->createEntity(pState, false, &pEntity);
        pState->release();
        if (pEntity)
            pEntity->release();
        return pEntity;
    }
};

TEST_F(SceneEntities, CreatesFromAStateAndRefusesWhatItCannot)
{
    oeResult result = 0;
    ASSERT_NE(createFromState("Ship", "Thing", &result), nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(createFromState("SHIP", "Thing", &result), nullptr);
    EXPECT_EQ(result, OE_F_ENTITY_NAME_ALREADY_EXISTS);
    EXPECT_EQ(createFromState("two words", "Thing", &result), nullptr);
    EXPECT_EQ(result, OE_F_INVALID_ENTITY_NAME);
    EXPECT_EQ(createFromState(std::string(256, 'n').c_str(), "Thing", &result), nullptr);
    EXPECT_EQ(result, OE_F_INVALID_ENTITY_NAME);
    EXPECT_EQ(createFromState("Boat", nullptr, &result), nullptr);
    EXPECT_EQ(result, OE_F_INVALID_ENTITY_TEMPLATE_NAME);
    {
        CLogCapture log;
        EXPECT_EQ(createFromState("Boat", "Missing", &result), nullptr);
        EXPECT_EQ(result, OE_F_UNKNOWN_ENTITY_TEMPLATE);
        EXPECT_TRUE(log.contains("_error", "Missing"));
    }
    EXPECT_EQ(m_pScene->createEntity(static_cast<const OE::IEntityState*>(nullptr), false, nullptr), OE_F_INVALID_ARG);
    // Only the first stands, and nothing was left half made.
    EXPECT_EQ(m_pScene->getNumEntities(), 1u);
    EXPECT_EQ(usedEntityRecords(), 1u);
    EXPECT_EQ(CProbe::s_Live, 1);
}

TEST_F(SceneEntities, NamesEntitiesAfterTheirTemplate)
{
    OE::IEntity* const pFirst = create(nullptr, "ships/Ship");
    OE::IEntity* const pSecond = create("", "ships/Ship");
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_STREQ(pFirst->getName(), "_Ship_0");
    EXPECT_STREQ(pSecond->getName(), "_Ship_1");
    EXPECT_EQ(m_pScene->getNextDefaultNameID(), 2u);
    ASSERT_NE(create("_Ship_2", "ships/Ship"), nullptr);
    OE::IEntity* const pFourth = create(nullptr, "ships/Ship");
    EXPECT_STREQ(pFourth->getName(), "_Ship_3");
    EXPECT_EQ(m_pScene->getNextDefaultNameID(), 4u);
    // Numbers are not given again after a destruction.
    ASSERT_EQ(m_pScene->destroyEntity("_Ship_0", false), 0);
    EXPECT_STREQ(create(nullptr, "ships/Ship")->getName(), "_Ship_4");
}

TEST_F(SceneEntities, WarmsUpAndAnnouncesACreation)
{
    listen(OE::EVENT_TYPE_ENTITY_CREATED);
    OE::IEntity* pEntity = nullptr;
    ASSERT_EQ(m_pScene->createEntity("Ship", "Thing", 7, OE::ENTITY_FLAG_COMPILE, true, 0, false, &pEntity), 0);
    ASSERT_NE(pEntity, nullptr);
    EXPECT_TRUE(pEntity->isWarmedUp());
    EXPECT_EQ(pEntity->getPriority(), 7);
    EXPECT_TRUE(pEntity->getCompile());
    EXPECT_EQ(pEntity->getScene(), m_pScene);
    // The components hear it first, then the scene's handlers.
    EXPECT_EQ(CallsOf(".event11"), std::vector<std::string>{"body"});
    EXPECT_EQ(CallsOf(".warmUp"), (std::vector<std::string>{"skin", "body"}));
    EXPECT_EQ(m_Handler.heard, std::vector<std::string>{"11:Ship"});
    // The caller's reference.
    EXPECT_EQ(OE::CEntity::fromInterface(pEntity)->getRefCount(), 2u);
    pEntity->release();
}

TEST_F(SceneEntities, OrdersEntitiesByPriorityThenName)
{
    createWithPriority("b", 0);
    createWithPriority("A", 0);
    createWithPriority("low", -3);
    createWithPriority("top", 9);
    EXPECT_EQ(byPriority(), (std::vector<std::string>{"top", "A", "b", "low"}));
    // getNextEntity walks the name order.
    std::vector<std::string> names;
    for (OE::IEntity* p = m_pScene->getNextEntity(nullptr); p; p = m_pScene->getNextEntity(p))
        names.push_back(p->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "low", "top"}));
}

// Both orders hold through creations in any order and destructions one by
// one: names that share their first 14 or 16 bytes, differ only in case or
// past them, digits and underscores, and priorities at both ends. Each order
// is set against a sort of the live names.
TEST_F(SceneEntities, KeepsBothOrdersThroughShuffledCreationsAndDestructions)
{
    std::vector<std::pair<std::string, int16_t>> things;
    const std::vector<std::string> stems{"a", "B", "ab", "Ab_", "a9", "a_9", "_x", "Z",
                                         "shipfleet_abcd", "ShipFleet_abcdef", "shipfleet_abcdefg",
                                         "SHIPFLEET_ABCDEFGH", "shipfleet_abcdefgh1", "shipfleet_abcdefgh_2"};
    const std::vector<int16_t> priorities{INT16_MAX, 3, 0, -1, static_cast<int16_t>(INT16_MIN + 1)};
    for (size_t i = 0; i < stems.size(); ++i)
        for (size_t j = 0; j < 3; ++j)
            things.emplace_back(stems[i] + (j ? std::string(j, 'q') : std::string()),
                                priorities[(i * 3 + j) % priorities.size()]);
    std::mt19937 random(5);
    std::shuffle(things.begin(), things.end(), random);
    for (const auto& thing : things)
        ASSERT_NE(createWithPriority(thing.first.c_str(), thing.second), nullptr);
    // A name held already in another case is refused.
    oeResult result = 0;
    create("SHIPFLEET_abcdefgh1", "Thing", &result);
    EXPECT_EQ(result, OE_F_ENTITY_NAME_ALREADY_EXISTS);

    const auto check = [this](std::vector<std::pair<std::string, int16_t>> alive) {
        std::sort(alive.begin(), alive.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second > b.second : OE::StrICmp(a.first.c_str(), b.first.c_str()) < 0;
        });
        std::vector<std::string> expected;
        for (const auto& thing : alive)
            expected.push_back(thing.first);
        EXPECT_EQ(byPriority(), expected);
        std::sort(expected.begin(), expected.end(),
                  [](const std::string& a, const std::string& b) { return OE::StrICmp(a.c_str(), b.c_str()) < 0; });
        EXPECT_EQ(byName(), expected);
        std::vector<std::string> walked;
        for (OE::IEntity* p = m_pScene->getNextEntity(nullptr); p; p = m_pScene->getNextEntity(p))
            walked.push_back(p->getName());
        EXPECT_EQ(walked, expected);
        for (const std::string& name : expected)
        {
            std::string upper = name;
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_TRUE(live(upper.c_str())) << upper;
        }
    };
    check(things);
    // Every other one goes, half of them deferred; then one changes priority.
    std::shuffle(things.begin(), things.end(), random);
    std::vector<std::pair<std::string, int16_t>> kept;
    for (size_t i = 0; i < things.size(); ++i)
    {
        if (i % 2)
            kept.push_back(things[i]);
        else
            ASSERT_EQ(m_pScene->destroyEntity(things[i].first.c_str(), i % 4 == 0), 0) << things[i].first;
    }
    m_pScene->update();
    m_pScene->update();
    EXPECT_EQ(m_pScene->getNumEntities(), kept.size());
    check(kept);
    m_pScene->findLiveEntity(kept[0].first.c_str())->setPriority(-7);
    kept[0].second = -7;
    check(kept);
}

// An entity whose destruction makes another of its name and priority: the
// new one joins both orders while the old one leaves them.
TEST_F(SceneEntities, ANameTakenAgainWhileItsEntityGoesJoinsBothOrders)
{
    CLetGoModule module;
    ASSERT_EQ(RegisterModule(&module), 0);
    makeTemplate("Keeper", {{"keeper", "LetGo"}});
    ASSERT_EQ(m_pScene->createEntity("Ship", "Keeper", 2, 0, false, 0, false, nullptr), 0);
    createWithPriority("Other", 2);
    oeResult made = OE_F_FAIL;
    CLetGo::s_Action = [&] {
        CLetGo::s_Action = nullptr;
        made = m_pScene->createEntity("ship", "Thing", 2, 0, false, 0, false, nullptr);
    };
    ASSERT_EQ(m_pScene->destroyEntity("Ship", false), 0);
    CLetGo::s_Action = nullptr;
    EXPECT_EQ(made, 0);
    EXPECT_EQ(byPriority(), (std::vector<std::string>{"Other", "ship"}));
    EXPECT_EQ(byName(), (std::vector<std::string>{"Other", "ship"}));
    EXPECT_TRUE(m_pScene->findLiveEntity("SHIP")->exists());
    ASSERT_EQ(m_pScene->destroyEntity("ship", false), 0);
    EXPECT_EQ(byPriority(), std::vector<std::string>{"Other"});
    UnregisterModule(&module);
}

TEST_F(SceneEntities, AnEntitysNewPriorityMovesItInTheScenesOrder)
{
    createWithPriority("a", 3);
    OE::IEntity* const pB = createWithPriority("b", 2);
    pB->setPriority(9);
    EXPECT_EQ(byPriority(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(pB->getPriority(), 9);
    // A component added by name takes its state from the scene.
    OE::IEntityComponent* pComponent = nullptr;
    ASSERT_EQ(pB->addEntityComponent("extra", "Plain", OE::NULL_ENTITY_COMPONENT_PRIORITY, 0, &pComponent), 0);
    ASSERT_NE(pComponent, nullptr);
    pComponent->release();
    EXPECT_EQ(pB->getNumEntityComponents(), 3u);
}

TEST_F(SceneEntities, AStandInBecomesTheEntityCreatedUnderItsName)
{
    OE::IEntity* pHeld = nullptr;
    EXPECT_EQ(m_pScene->acquireEntity("Ship", &pHeld, false), OE_F_UNKNOWN_ENTITY_NAME);
    EXPECT_EQ(pHeld, nullptr);
    ASSERT_EQ(m_pScene->acquireEntity("Ship", &pHeld, true), 0);
    ASSERT_NE(pHeld, nullptr);
    EXPECT_FALSE(pHeld->exists());
    EXPECT_EQ(m_pScene->getNumPreCachedEntities(), 1u);
    OE::IEntity* pAgain = nullptr;
    ASSERT_EQ(m_pScene->acquireEntity("ship", &pAgain, true), 0);
    EXPECT_EQ(pAgain, pHeld);
    pAgain->release();

    OE::IEntity* const pShip = create("Ship");
    EXPECT_EQ(pShip, pHeld);
    EXPECT_TRUE(pHeld->exists());
    EXPECT_EQ(pHeld->getNumEntityComponents(), 2u);
    EXPECT_EQ(m_pScene->getNumPreCachedEntities(), 0u);
    pHeld->release();
    EXPECT_TRUE(live("Ship"));

    // A stand-in nobody holds goes at once.
    ASSERT_EQ(m_pScene->acquireEntity("Ghost", &pHeld, true), 0);
    pHeld->release();
    EXPECT_EQ(m_pScene->getNumPreCachedEntities(), 0u);
    EXPECT_EQ(usedEntityRecords(), 1u);
}

TEST_F(SceneEntities, ADestroyedRecordStaysWithItsHoldersAndIsNotTakenOver)
{
    OE::IEntity* const pOld = create("Ship");
    pOld->acquire();
    ASSERT_EQ(m_pScene->destroyEntity("Ship", false), 0);
    EXPECT_FALSE(pOld->exists());
    OE::IEntity* const pNew = create("Ship");
    ASSERT_NE(pNew, nullptr);
    EXPECT_NE(pNew, pOld);
    EXPECT_TRUE(pNew->exists());
    EXPECT_FALSE(pOld->exists());

    // Updates and a clear pass; the holder's record stays readable.
    ASSERT_EQ(m_pScene->update(), 0);
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_STREQ(pOld->getName(), "Ship");
    ASSERT_EQ(m_pScene->clear(), 0);
    EXPECT_STREQ(pOld->getName(), "Ship");
    EXPECT_EQ(pOld->getScene(), nullptr);
    EXPECT_EQ(usedEntityRecords(), 1u);
    // Its last release frees it.
    pOld->release();
    EXPECT_EQ(usedEntityRecords(), 0u);
}

TEST_F(SceneEntities, AReferenceOutlivesItsScene)
{
    OE::IScene* pLevel = nullptr;
    ASSERT_EQ(CreateScene("level", &pLevel), 0);
    OE::IEntity* pKept = nullptr;
    ASSERT_EQ(pLevel->createEntity("Ship", "Thing", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, &pKept), 0);
    OE::IEntity* pStandIn = nullptr;
    ASSERT_EQ(pLevel->acquireEntity("Later", &pStandIn, true), 0);
    OE::IEntity* pGone = nullptr;
    ASSERT_EQ(pLevel->createEntity("Gone", "Thing", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, &pGone), 0);
    pGone->release();
    DestroyScene(pLevel);
    EXPECT_EQ(CProbe::s_Live, 0);
    EXPECT_FALSE(pKept->exists());
    EXPECT_STREQ(pKept->getName(), "Ship");
    EXPECT_EQ(pKept->getScene(), nullptr);
    EXPECT_EQ(usedEntityRecords(), 2u);
    pKept->release();
    pStandIn->release();
    EXPECT_EQ(usedEntityRecords(), 0u);
}

TEST_F(SceneEntities, ANetworkPropertySetLeavesItsScenesUpdaterWhenItEnds)
{
    std::vector<std::string> journal;
    CRecordingUpdater updater("NetworkProperties", journal);
    ASSERT_EQ(m_pScene->addUpdater(&updater, 0), 0);
    ASSERT_EQ(m_pScene->update(), 0);
    makeTemplate("Synced", {{"net", "NetworkPropertySet"}});
    OE::IEntity* const pEntity = create("Box", "Synced");
    ASSERT_NE(pEntity, nullptr);
    OE::IEntityComponent* pNet = nullptr;
    ASSERT_EQ(pEntity->acquireEntityComponent("net", &pNet, false), 0);
    pNet->release();
    ASSERT_EQ(m_pScene->destroyEntity("Box", false), 0);
    EXPECT_EQ(updater.removed, std::vector<OE::IEntityComponent*>{pNet});
    m_pScene->removeUpdater(&updater);
    ASSERT_EQ(m_pScene->update(), 0);
}

TEST_F(SceneEntities, DeferredDestructionBetweenUpdatesTakesTwoUpdates)
{
    listen(OE::EVENT_TYPE_ENTITY_DESTROYED);
    ASSERT_NE(create("Ship"), nullptr);
    ASSERT_EQ(m_pScene->destroyEntity("Ship", true), 0);
    // Announced at once, and marked.
    EXPECT_EQ(m_Handler.heard, std::vector<std::string>{"12:Ship"});
    EXPECT_TRUE(m_pScene->findLiveEntity("Ship")->isToBeDestroyed());
    EXPECT_EQ(CallsOf(".preDestroy"), std::vector<std::string>{"body"});
    // Asked again: announced again, listed once.
    ASSERT_EQ(m_pScene->destroyEntity("Ship", true), 0);
    EXPECT_EQ(m_Handler.heard, (std::vector<std::string>{"12:Ship", "12:Ship"}));
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_TRUE(live("Ship"));
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_FALSE(live("Ship"));
    EXPECT_EQ(CallsOf(".shutdown"), (std::vector<std::string>{"body", "skin"}));
    EXPECT_EQ(CallsOf(".preDestroy"), std::vector<std::string>{"body"});
}

TEST_F(SceneEntities, DeferredDestructionDuringAnUpdateTakesTheNext)
{
    ASSERT_NE(create("Ship"), nullptr);
    CRecordingUpdater destroyer("destroyer", m_Journal);
    destroyer.action = [](OE::IScene* pScene) {
        pScene->destroyEntity("Ship", true);
    };
    m_pScene->addUpdater(&destroyer, 0);
    ASSERT_EQ(m_pScene->update(), 0);
    destroyer.action = nullptr;
    EXPECT_TRUE(live("Ship"));
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_FALSE(live("Ship"));
}

TEST_F(SceneEntities, ADeferredThenImmediateDestructionLeavesTheList)
{
    OE::IEntity* const pShip = create("Ship");
    ASSERT_EQ(m_pScene->destroyEntity(pShip, true), 0);
    EXPECT_TRUE(m_pScene->isInDestroyList(OE::CEntity::fromInterface(pShip)));
    ASSERT_EQ(m_pScene->destroyEntity(pShip, false), 0);
    EXPECT_FALSE(live("Ship"));
    // The components were pre-destroyed once.
    EXPECT_EQ(CallsOf(".preDestroy"), std::vector<std::string>{"body"});
    // The updates find nothing of it: the record may be back in its pool.
    ASSERT_EQ(m_pScene->update(), 0);
    ASSERT_NE(create("Other"), nullptr);
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_TRUE(live("Other"));
    EXPECT_EQ(CallsOf(".shutdown"), (std::vector<std::string>{"body", "skin"}));
}

// A component that defers its own entity's destruction while the entity is
// made: a pre-cache ends the entity at once, a creation keeps it until the
// updates. The list holds no entry for a record given back, so the record's
// next life is its own.
TEST_F(SceneEntities, ADestructionDeferredWhileMakingTheEntityLeavesNoStaleEntry)
{
    makeTemplate("Stock", {{"crate", "Cached"}});
    struct CUnhook
    {
        ~CUnhook() { g_OnCall = nullptr; }
    } unhook;
    bool bArmed = true;
    g_OnCall = [&bArmed](OE::IEntityComponent* pOwner, const std::string& call) {
        OE::IEntity* const pEntity = pOwner ? pOwner->getEntity() : nullptr;
        if (bArmed && call == "load" && pEntity && !pEntity->isToBeDestroyed())
            pEntity->getScene()->destroyEntity(pEntity->getName(), true);
    };
    ASSERT_EQ(m_pScene->preCacheTemplate("Stock", 0, 1.0f), 0);
    EXPECT_EQ(CallsOf(".preDestroy"), std::vector<std::string>{"crate"});
    bArmed = false;
    // The update gives the record back to its pool; the creation takes it again.
    ASSERT_EQ(m_pScene->update(), 0);
    ASSERT_NE(create("Boat"), nullptr);
    EXPECT_FALSE(m_pScene->isInDestroyList(m_pScene->findLiveEntity("Boat")));
    ASSERT_EQ(m_pScene->update(), 0);
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_TRUE(live("Boat"));

    bArmed = true;
    ASSERT_NE(create("Ship"), nullptr);
    OE::CEntity* const pShip = m_pScene->findLiveEntity("Ship");
    ASSERT_NE(pShip, nullptr);
    EXPECT_TRUE(pShip->isToBeDestroyed());
    bArmed = false;
    ASSERT_EQ(m_pScene->update(), 0);
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_FALSE(live("Ship"));
    ASSERT_NE(create("Raft"), nullptr);
    ASSERT_EQ(m_pScene->update(), 0);
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_TRUE(live("Boat"));
    EXPECT_TRUE(live("Raft"));
    EXPECT_EQ(CallsOf(".preDestroy"), (std::vector<std::string>{"crate", "body"}));
}

// Listed entities destroyed at once from both lists, at their ends and in
// between, inside an update and outside: each leaves only its own entry, and
// the updates end exactly the rest.
TEST_F(SceneEntities, ImmediateDestructionsOfListedEntitiesLeaveTheOthersListed)
{
    std::vector<OE::CEntity*> ships;
    for (const char* szName : {"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8"})
        ships.push_back(OE::CEntity::fromInterface(create(szName)));
    for (const char* szName : {"E0", "E1", "E2", "E3", "E4", "E5"})
        ASSERT_EQ(m_pScene->destroyEntity(szName, true), 0);
    ASSERT_EQ(m_pScene->destroyEntity("E4", false), 0);
    ASSERT_EQ(m_pScene->destroyEntity("E1", false), 0);
    CRecordingUpdater destroyer("destroyer", m_Journal);
    destroyer.action = [](OE::IScene* pScene) {
        pScene->destroyEntity("E2", false);
        pScene->destroyEntity("E6", true);
    };
    m_pScene->addUpdater(&destroyer, 0);
    ASSERT_EQ(m_pScene->update(), 0);
    destroyer.action = nullptr;
    // E7 joins the other list, in the slot E0 holds in its own.
    ASSERT_EQ(m_pScene->destroyEntity("E7", true), 0);
    EXPECT_TRUE(m_pScene->isInDestroyList(ships[7]));
    ASSERT_EQ(m_pScene->destroyEntity("E7", false), 0);
    ASSERT_EQ(m_pScene->destroyEntity("E6", false), 0);
    std::vector<std::string> listed;
    for (OE::CEntity* pShip : ships)
        if (live(pShip->getNameText()) && m_pScene->isInDestroyList(pShip))
            listed.push_back(pShip->getNameText());
    EXPECT_EQ(listed, (std::vector<std::string>{"E0", "E3", "E5"}));
    // A record given back and taken again is in no list.
    OE::IEntity* const pNew = create("New");
    ASSERT_NE(pNew, nullptr);
    EXPECT_FALSE(m_pScene->isInDestroyList(OE::CEntity::fromInterface(pNew)));
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(byName(), (std::vector<std::string>{"E8", "New"}));
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(byName(), (std::vector<std::string>{"E8", "New"}));
    // Each destroyed entity shut down once.
    EXPECT_EQ(CallsOf(".shutdown").size(), 8u * 2u);
}

TEST_F(SceneEntities, EntityDestroyedHoldsTheEntityThroughItsHandlers)
{
    listen(OE::EVENT_TYPE_ENTITY_DESTROYED);
    bool bReadable = false;
    m_Handler.action = [&](oeUInt, const void* pData, const OE::IEvent*) {
        OE::IEntity* const pEntity = static_cast<const OE::ENTITY_EVENT_DATA*>(pData)->pEntity;
        bReadable = pEntity && !pEntity->exists() && std::string(pEntity->getName()) == "Ship";
    };
    // An entity without components would go back to its pool at once.
    makeTemplate("Empty");
    ASSERT_NE(create("Ship", "Empty"), nullptr);
    ASSERT_EQ(m_pScene->destroyEntity("Ship", false), 0);
    EXPECT_TRUE(bReadable);
    EXPECT_EQ(usedEntityRecords(), 0u);

    EXPECT_EQ(m_pScene->destroyEntity("Ship", false), OE_F_UNKNOWN_ENTITY_NAME);
    EXPECT_EQ(m_pScene->destroyEntity(static_cast<oeConstStr>(nullptr), false), OE_F_INVALID_ENTITY);
    EXPECT_EQ(m_pScene->destroyEntity(static_cast<OE::IEntity*>(nullptr), false), OE_F_INVALID_ENTITY);
}

TEST_F(SceneEntities, AComponentRemovedWithDeferralEndsAtTheSecondUpdate)
{
    OE::IEntity* const pShip = create("Ship");
    ASSERT_EQ(pShip->removeEntityComponent("body", true), 0);
    EXPECT_EQ(CallsOf(".shutdown"), std::vector<std::string>{});
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(CallsOf(".shutdown"), std::vector<std::string>{});
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(CallsOf(".shutdown"), std::vector<std::string>{"body"});
    EXPECT_EQ(CProbe::s_Live, 0);
}

TEST_F(SceneEntities, TheTearDownEndsDeferredComponentsAndTellsEntitiesTheSceneGoes)
{
    OE::IScene* pLevel = nullptr;
    ASSERT_EQ(CreateScene("level", &pLevel), 0);
    OE::IEntity* pShip = nullptr;
    ASSERT_EQ(pLevel->createEntity("Ship", "Thing", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, &pShip), 0);
    ASSERT_EQ(pShip->addTag("red"), 0);
    ASSERT_EQ(pShip->removeEntityComponent("body", true), 0);
    pShip->release();
    ASSERT_NE(create("Boat", "Thing", nullptr, pLevel), nullptr);
    ASSERT_EQ(pLevel->destroyEntity("Boat", true), 0);
    listen(OE::EVENT_TYPE_SCENE_DESTROYED, pLevel);
    DestroyScene(pLevel);
    // The deferred component was shut down and released, and with it the
    // reference it held on its entity: nothing is left of the scene's.
    EXPECT_EQ(CProbe::s_Live, 0);
    EXPECT_EQ(usedEntityRecords(), 0u);
    EXPECT_EQ(m_Handler.heard, std::vector<std::string>{"4"});
    EXPECT_EQ(GetNumScenes(), 1u);
}

TEST_F(SceneEntities, ActivatesEveryEntityInPriorityOrder)
{
    createWithPriority("second", 1);
    createWithPriority("first", 5);
    ASSERT_EQ(m_pScene->deactivateScene(), 0);
    ASSERT_EQ(m_pScene->activateScene(), 0);
    EXPECT_TRUE(m_pScene->findLiveEntity("second")->isWarmedUp());
}

// A clear gives back every record its destructions kept, whatever their
// priorities; one that another entity's shut-down lets go during the clear
// goes at once and is not given back again; one still held afterwards goes
// at its holder's release.
TEST_F(SceneEntities, AClearGivesBackWhatItKeptOnceEvenWhenOneIsLetGoMeanwhile)
{
    CLetGoModule module;
    ASSERT_EQ(RegisterModule(&module), 0);
    makeTemplate("Bare");
    makeTemplate("Keeper", {{"keeper", "LetGo"}});
    for (const auto& thing : std::vector<std::pair<oeConstStr, int16_t>>{{"c", 7}, {"a", 3}, {"d", -2}, {"b", 3}})
        ASSERT_NE(createWithPriority(thing.first, thing.second), nullptr);
    OE::IEntity* pEarly = nullptr;
    OE::IEntity* pLate = nullptr;
    ASSERT_EQ(m_pScene->createEntity("early", "Bare", -5, 0, false, 0, false, &pEarly), 0);
    ASSERT_EQ(m_pScene->createEntity("late", "Bare", 4, 0, false, 0, false, &pLate), 0);
    ASSERT_EQ(m_pScene->createEntity("keeper", "Keeper", 0, 0, false, 0, false, nullptr), 0);
    // The lowest priority goes first: "early" is kept when "keeper" lets it go.
    CLetGo::s_Action = [&] {
        if (pEarly)
            pEarly->release();
        pEarly = nullptr;
    };
    ASSERT_EQ(m_pScene->clear(), 0);
    CLetGo::s_Action = nullptr;
    EXPECT_EQ(pEarly, nullptr);
    EXPECT_EQ(m_pScene->getNumPreCachedEntities(), 0u);
    EXPECT_FALSE(pLate->exists());
    EXPECT_EQ(pLate->getScene(), nullptr);
    pLate->release();
    EXPECT_EQ(usedEntityRecords(), 0u);
    UnregisterModule(&module);
}

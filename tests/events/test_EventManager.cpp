// Delivery order, consumption, changes during a delivery, the references that
// registrations hold, and the exports of the application level.
#include "FakeEventLinks.h"

#include "oeCore/Utils/CSimpleEvent.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/system/Config.h"
#include "oeCore/system/ModuleRegistry.h"

#include "../AssertCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
using OETest::AsComponent;
using OETest::AsEntity;
using OETest::AsScene;

// The raise helpers use this type unless told otherwise; OTHER_TYPE serves to show that a handler
// of one type does not hear the other.
constexpr oeUInt TYPE = 100;
constexpr oeUInt OTHER_TYPE = 101;

// Writes its name into the shared journal, runs its action, answers as told.
class CRecorder final : public OE::IEventHandler
{
public:
    // The journal is held by reference, so it must outlive the recorder. Recorders that share one
    // journal show their relative order in it.
    CRecorder(std::vector<std::string>& journal, const char* szName, oeResult answer = 0)
        : m_Journal(journal), m_Name(szName), m_Answer(answer)
    {
    }
    virtual ~CRecorder() = default;

    oeResult handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent* pEvent) override
    {
        // Written before the action runs, so a handler that raises again stands before the
        // handlers it nests, and one that throws has still left its name.
        m_Journal.push_back(m_Name);
        lastTypeId = eventTypeId;
        pLastData = pData;
        pLastEvent = pEvent;
        if (action)
            action();
        return m_Answer;
    }

    // Empty by default. Tests reset it to nullptr before a further raise when its changes must not
    // be made twice.
    std::function<void()> action;
    oeUInt lastTypeId = 0;
    const void* pLastData = nullptr;
    const OE::IEvent* pLastEvent = nullptr;

private:
    std::vector<std::string>& m_Journal;
    std::string m_Name;
    oeResult m_Answer;
};

// The manager is made in SetUp and destroyed in TearDown, while the fixture's members are alive.
// The fake links are thus installed before the manager exists and stay until it is gone, and
// m_Hero and m_Mesh can still take the releases of registrations that a test leaves behind.
class EventManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(OE::CEventManager::create(), 0);
        m_pManager = OE::CEventManager::getInstance();
        // The mesh already points to its entity; this adds the way back, from the entity to its
        // component.
        m_Hero.components = {&m_Mesh};
    }
    void TearDown() override { OE::CEventManager::destroy(); }

    // Clears the journal first, so the names returned belong to this raise alone. The raise's own
    // result goes to m_Result, where a test can read it afterwards.
    std::vector<std::string> raiseScene(oeUInt id = TYPE)
    {
        m_Journal.clear();
        OE::CSimpleEvent event(id);
        m_Result = m_pManager->raiseSceneEvent(&event, AsScene(m_Scene), OE::EVENT_RAISE_LOCAL, nullptr);
        return m_Journal;
    }
    // Works like raiseScene, but starts at the application level, so no scene or entity handler is
    // expected to hear it.
    std::vector<std::string> raiseApplication(oeUInt id = TYPE)
    {
        m_Journal.clear();
        OE::CSimpleEvent event(id);
        m_Result = m_pManager->raiseApplicationEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr);
        return m_Journal;
    }

    OETest::CFakeEventLinks m_Links;
    OE::CEventManager* m_pManager = nullptr;
    std::vector<std::string> m_Journal;
    oeResult m_Result = 0;
    OETest::FAKE_SCENE m_Scene;
    OETest::FAKE_ENTITY m_Hero{"Hero", &m_Scene};
    OETest::FAKE_COMPONENT m_Mesh{"Mesh", &m_Hero};
};

typedef std::vector<std::string> NAMES;
}

TEST_F(EventManager, HigherPriorityFirstAndTheMoreSpecificLevelOnATie)
{
    CRecorder scene10(m_Journal, "scene 10"), sceneMinus5(m_Journal, "scene -5"), app10(m_Journal, "app 10");
    // The registrations are made in neither priority nor level order: the lowest comes first, and
    // the application's 10 before the scene's 10. The expected order can therefore not come from
    // the order of registration.
    ASSERT_EQ(m_pManager->registerForSceneEvent(AsScene(m_Scene), TYPE, &sceneMinus5, -5), 0);
    ASSERT_EQ(m_pManager->registerForApplicationEvent(TYPE, &app10, 10), 0);
    ASSERT_EQ(m_pManager->registerForSceneEvent(AsScene(m_Scene), TYPE, &scene10, 10), 0);
    EXPECT_EQ(raiseScene(), (NAMES{"scene 10", "app 10", "scene -5"}));
    // An application raise reaches the application alone.
    EXPECT_EQ(raiseApplication(), (NAMES{"app 10"}));
    // Another type or another scene reaches none of them.
    EXPECT_EQ(raiseScene(OTHER_TYPE), NAMES{});
    OETest::FAKE_SCENE otherScene;
    OE::CSimpleEvent event(TYPE);
    m_Journal.clear();
    // The raise on the other scene still climbs to the application, so app 10 hears it while both
    // handlers of m_Scene stay silent.
    m_pManager->raiseSceneEvent(&event, AsScene(otherScene), OE::EVENT_RAISE_LOCAL, nullptr);
    EXPECT_EQ(m_Journal, (NAMES{"app 10"}));
}

TEST_F(EventManager, AComponentRaiseClimbsToItsEntitySceneAndTheApplication)
{
    CRecorder entity(m_Journal, "entity"), scene(m_Journal, "scene"), app(m_Journal, "app"),
        component(m_Journal, "component"), entity5(m_Journal, "entity 5"), app5(m_Journal, "app 5"),
        lowest(m_Journal, "lowest"), highest(m_Journal, "highest");
    // Registered from the least specific level to the most specific, the reverse of the expected
    // delivery. All three have priority 0, so only the level can decide.
    m_pManager->registerForApplicationEvent(TYPE, &app, 0);
    m_pManager->registerForSceneEvent(AsScene(m_Scene), TYPE, &scene, 0);
    m_pManager->registerForEntityEvent(AsEntity(m_Hero), TYPE, &entity, 0);
    OE::CSimpleEvent event(TYPE);
    // Only the entity is passed in; its scene has to be found through the fake links.
    m_pManager->raiseEntityEvent(&event, AsEntity(m_Hero), OE::EVENT_RAISE_LOCAL, nullptr);
    EXPECT_EQ(m_Journal, (NAMES{"entity", "scene", "app"}));

    m_pManager->registerForEntityComponentEvent(AsComponent(m_Mesh), TYPE, &component, 0);
    m_pManager->registerForEntityEvent(AsEntity(m_Hero), TYPE, &entity5, 5);
    m_pManager->registerForApplicationEvent(TYPE, &app5, 5);
    // The extremes of the priority are delivered like any other.
    m_pManager->registerForApplicationEvent(TYPE, &lowest, INT16_MIN);
    m_pManager->registerForSceneEvent(AsScene(m_Scene), TYPE, &highest, INT16_MAX);
    m_Journal.clear();
    EXPECT_EQ(m_pManager->raiseEntityComponentEvent(&event, AsComponent(m_Mesh), OE::EVENT_RAISE_LOCAL, nullptr), 0);
    // Priority decides across all levels before the level does. First comes 32767, then the two at
    // 5 with the entity before the application, then the four at 0 from component to application,
    // and last -32768.
    EXPECT_EQ(m_Journal,
              (NAMES{"highest", "entity 5", "app 5", "component", "entity", "scene", "app", "lowest"}));

    // Handlers get the type id, the event's data and the event.
    EXPECT_EQ(lowest.lastTypeId, TYPE);
    // For a CSimpleEvent the data pointer is expected to be the address of the event itself.
    EXPECT_EQ(lowest.pLastData, &event);
    EXPECT_EQ(lowest.pLastEvent, &event);
}

TEST_F(EventManager, AConsumingHandlerEndsTheDeliveryAndFailuresDoNot)
{
    // The answers cover the cases that matter: two different failures, a plain success code of 5,
    // and the one code that ends a delivery.
    CRecorder first(m_Journal, "first", OE_F_FAIL), second(m_Journal, "second", OE_F_INVALID_ARG),
        consumer(m_Journal, "consumer", OE_S_EVENT_CONSUMED), late(m_Journal, "late"), success(m_Journal, "success", 5);
    m_pManager->registerForApplicationEvent(TYPE, &first, 30);
    m_pManager->registerForApplicationEvent(TYPE, &success, 25);
    m_pManager->registerForApplicationEvent(TYPE, &second, 20);
    EXPECT_EQ(raiseApplication(), (NAMES{"first", "success", "second"}));
    // Two handlers failed, and the later failure is the one reported, not the OE_F_FAIL from
    // priority 30.
    EXPECT_EQ(m_Result, OE_F_INVALID_ARG);

    m_pManager->registerForApplicationEvent(TYPE, &consumer, 10);
    m_pManager->registerForApplicationEvent(TYPE, &late, 0);
    // The consumer at 10 ends the delivery, so late at 0 is not reached, although the two failures
    // before it stopped nothing.
    EXPECT_EQ(raiseApplication(), (NAMES{"first", "success", "second", "consumer"}));
    // Consumption replaces the failures that were answered earlier in the same raise.
    EXPECT_EQ(m_Result, OE_S_EVENT_CONSUMED);

    // Without the local flag nothing is delivered.
    m_Journal.clear();
    OE::CSimpleEvent event(TYPE);
    EXPECT_EQ(m_pManager->raiseApplicationEvent(&event, 0, nullptr), 0);
    EXPECT_EQ(m_Journal, NAMES{});
}

// The keys are the target, the type, the handler and the priority. The same handler at 3 and at 7
// makes two registrations and is called twice in one raise, while a second one at 3 is refused.
TEST_F(EventManager, ARegistrationIsItsFourKeys)
{
    CRecorder handler(m_Journal, "handler");
    EXPECT_EQ(m_pManager->registerForApplicationEvent(TYPE, &handler, 3), 0);
    EXPECT_EQ(m_pManager->registerForApplicationEvent(TYPE, &handler, 3), OE_F_EVENT_HANDLER_ALREADY_REGISTERED);
    EXPECT_EQ(m_pManager->registerForApplicationEvent(TYPE, &handler, 7), 0);
    EXPECT_EQ(m_pManager->getNumRegistrations(), 2u);
    EXPECT_EQ(raiseApplication(), (NAMES{"handler", "handler"}));

    // One unregister takes one registration, the highest priority first.
    EXPECT_EQ(m_pManager->unregisterForApplicationEvent(TYPE, &handler), 0);
    EXPECT_EQ(m_pManager->getNumRegistrations(), 1u);
    // Being refused as a duplicate proves that the registration at 3 is the one left, so the
    // unregister took the one at 7.
    EXPECT_EQ(m_pManager->registerForApplicationEvent(TYPE, &handler, 3), OE_F_EVENT_HANDLER_ALREADY_REGISTERED);
    EXPECT_EQ(m_pManager->unregisterForApplicationEvent(TYPE, &handler), 0);
    // Nothing is left to remove by now, and that still counts as success.
    EXPECT_EQ(m_pManager->unregisterForApplicationEvent(TYPE, &handler), 0);
    EXPECT_EQ(m_pManager->getNumRegistrations(), 0u);

    // Made only here, so that it counts just the calls below. Each of the four null arguments must
    // report one assertion as well as return its error.
    OETest::CAssertCapture asserts;
    EXPECT_EQ(m_pManager->registerForApplicationEvent(TYPE, nullptr, 0), OE_F_INVALID_ARG);
    EXPECT_EQ(m_pManager->registerForSceneEvent(nullptr, TYPE, &handler, 0), OE_F_INVALID_ARG);
    EXPECT_EQ(m_pManager->unregisterForAllEvents(nullptr), OE_F_INVALID_ARG);
    EXPECT_EQ(m_pManager->raiseApplicationEvent(nullptr, OE::EVENT_RAISE_LOCAL, nullptr), OE_F_INVALID_ARG);
    EXPECT_EQ(asserts.count(), 4u);
    EXPECT_EQ(m_pManager->getNumRegistrations(), 0u);
}

TEST_F(EventManager, ChangesDuringADeliveryWaitForItsEnd)
{
    CRecorder changer(m_Journal, "changer"), victim(m_Journal, "victim"), newcomer(m_Journal, "newcomer");
    m_pManager->registerForApplicationEvent(TYPE, &changer, 10);
    m_pManager->registerForApplicationEvent(TYPE, &victim, 0);
    // The changer has the highest priority, so its action runs before the victim's turn in the
    // same delivery.
    changer.action = [&] {
        // Success here means that the removal was accepted; the queue count below shows that it
        // has not run yet.
        EXPECT_EQ(m_pManager->unregisterForApplicationEvent(TYPE, &victim), 0);
        EXPECT_EQ(m_pManager->registerForApplicationEvent(TYPE, &newcomer, 20), 0);
        EXPECT_EQ(m_pManager->getNumQueuedChanges(), 2u);
    };
    // The two changes differ in what shows at once. The victim is hidden for the rest of this
    // delivery although its removal is only queued, while the newcomer has to wait for the next
    // raise.
    EXPECT_EQ(raiseApplication(), (NAMES{"changer"}));
    EXPECT_EQ(m_pManager->getNumQueuedChanges(), 0u);
    // Without this the next raise would queue the same changes again.
    changer.action = nullptr;
    EXPECT_EQ(raiseApplication(), (NAMES{"newcomer", "changer"}));
}

// A handler that throws ends the raise with OE_F_FAIL; what was queued
// during it takes effect at once, so a newcomer hears the very next raise.
TEST_F(EventManager, ChangesQueuedBeforeAThrowTakeEffectWhenTheRaiseEnds)
{
    CRecorder thrower(m_Journal, "thrower"), newcomer(m_Journal, "newcomer");
    m_pManager->registerForApplicationEvent(TYPE, &thrower, 10);
    thrower.action = [&] {
        m_pManager->registerForApplicationEvent(TYPE, &newcomer, 20);
        throw std::runtime_error("handler");
    };
    OE::CSimpleEvent event(TYPE);
    // Raised through the exported function, which must turn the exception into a result instead of
    // letting it reach the test.
    EXPECT_EQ(RaiseEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr), OE_F_FAIL);
    EXPECT_EQ(m_pManager->getNumQueuedChanges(), 0u);
    thrower.action = nullptr;
    // The newcomer at 20 now precedes the thrower at 10, so its registration survived the
    // exception.
    EXPECT_EQ(raiseApplication(), (NAMES{"newcomer", "thrower"}));
}

// A removal taken during a delivery removes the very registration it hid.
TEST_F(EventManager, AQueuedRemovalTakesOnlyTheRegistrationItFlagged)
{
    CRecorder changer(m_Journal, "changer"), twice(m_Journal, "twice");
    m_pManager->registerForApplicationEvent(TYPE, &changer, 20);
    m_pManager->registerForApplicationEvent(TYPE, &twice, 10);
    m_pManager->registerForApplicationEvent(TYPE, &twice, 0);
    // Takes the higher of the two, the one at 10.
    changer.action = [&] { m_pManager->unregisterForApplicationEvent(TYPE, &twice); };
    // One "twice" is still heard: the registration at 10 is hidden, the one at 0 is not.
    EXPECT_EQ(raiseApplication(), (NAMES{"changer", "twice"}));
    EXPECT_EQ(m_pManager->getNumRegistrations(), 2u);
    changer.action = nullptr;
    // The one left is the lower one: a new registration at 10 stands.
    EXPECT_EQ(m_pManager->registerForApplicationEvent(TYPE, &twice, 10), 0);
    // The two answers tell the registrations apart: 10 was free again, 0 was still taken. Three
    // registrations stand from here on.
    EXPECT_EQ(m_pManager->registerForApplicationEvent(TYPE, &twice, 0), OE_F_EVENT_HANDLER_ALREADY_REGISTERED);

    // Registered and unregistered in one delivery: nothing is left of it.
    CRecorder passing(m_Journal, "passing");
    // The removal has to find a registration that is itself still waiting in the queue.
    changer.action = [&] {
        m_pManager->registerForApplicationEvent(OTHER_TYPE, &passing, 0);
        m_pManager->unregisterForApplicationEvent(OTHER_TYPE, &passing);
    };
    raiseApplication();
    changer.action = nullptr;
    EXPECT_EQ(raiseApplication(OTHER_TYPE), NAMES{});
    // The changer and "twice" at 10 and at 0; the passing handler added nothing.
    EXPECT_EQ(m_pManager->getNumRegistrations(), 3u);
}

// The leaver is registered on three levels and under two types, so the one call has to search all
// of them and not just the type being delivered.
TEST_F(EventManager, RemovingEveryRegistrationDuringADeliveryHidesThemAtOnce)
{
    CRecorder changer(m_Journal, "changer"), leaver(m_Journal, "leaver"), stayer(m_Journal, "stayer");
    m_pManager->registerForApplicationEvent(TYPE, &changer, 10);
    m_pManager->registerForApplicationEvent(TYPE, &leaver, 5);
    // On a scene raise this one would come between the changer and the stayer, as would the
    // application's at 5. Either would show in the journal if it were not hidden.
    m_pManager->registerForSceneEvent(AsScene(m_Scene), TYPE, &leaver, 0);
    m_pManager->registerForEntityEvent(AsEntity(m_Hero), OTHER_TYPE, &leaver, 0);
    m_pManager->registerForApplicationEvent(TYPE, &stayer, -1);
    changer.action = [&] { EXPECT_EQ(m_pManager->unregisterForAllEvents(&leaver), 0); };
    EXPECT_EQ(raiseScene(), (NAMES{"changer", "stayer"}));
    EXPECT_EQ(m_pManager->getNumRegistrations(), 2u);
    // The entity registration was of another type, yet its reference has been given back as well.
    EXPECT_EQ(m_Hero.refs, 0);
}

// A handler that raises nests a delivery; the queue waits for the outermost end.
TEST_F(EventManager, NestedRaisesDeliverAndTheQueueWaitsForTheOutermost)
{
    CRecorder outer(m_Journal, "outer"), inner(m_Journal, "inner"), late(m_Journal, "late");
    m_pManager->registerForApplicationEvent(TYPE, &outer, 0);
    m_pManager->registerForApplicationEvent(OTHER_TYPE, &inner, 0);
    outer.action = [&] {
        // The priority of 5 would put late before inner in the nested raise if the registration
        // took effect at once.
        m_pManager->registerForApplicationEvent(OTHER_TYPE, &late, 5);
        OE::CSimpleEvent nested(OTHER_TYPE);
        EXPECT_EQ(m_pManager->raiseApplicationEvent(&nested, OE::EVENT_RAISE_LOCAL, nullptr), 0);
        // The nested delivery is already over here and the change is still queued, so the end of
        // an inner raise does not run the queue.
        EXPECT_EQ(m_pManager->getNumQueuedChanges(), 1u);
    };
    EXPECT_EQ(raiseApplication(), (NAMES{"outer", "inner"}));
    outer.action = nullptr;
    // The outer delivery has ended in the meantime, so late is now in place, ahead of inner at 0.
    EXPECT_EQ(raiseApplication(OTHER_TYPE), (NAMES{"late", "inner"}));
}

TEST_F(EventManager, EntityAndComponentRegistrationsHoldAReference)
{
    CRecorder handler(m_Journal, "handler");
    EXPECT_EQ(m_pManager->registerForEntityEvent(AsEntity(m_Hero), TYPE, &handler, 0), 0);
    EXPECT_EQ(m_Hero.refs, 1);
    // The refused duplicate must not keep a reference, so the count stays at 1.
    EXPECT_EQ(m_pManager->registerForEntityEvent(AsEntity(m_Hero), TYPE, &handler, 0),
              OE_F_EVENT_HANDLER_ALREADY_REGISTERED);
    EXPECT_EQ(m_Hero.refs, 1);
    EXPECT_EQ(m_pManager->registerForEntityComponentEvent(AsComponent(m_Mesh), TYPE, &handler, 0), 0);
    EXPECT_EQ(m_Mesh.refs, 1);
    EXPECT_EQ(m_pManager->unregisterForEntityEvent(AsEntity(m_Hero), TYPE, &handler), 0);
    // The mesh is still registered at this point, so a component registration holds the component
    // and not its entity.
    EXPECT_EQ(m_Hero.refs, 0);
    // Gives the handler an entity registration again, so that unregisterForAllEvents has one
    // reference of each kind to give back.
    m_pManager->registerForEntityEvent(AsEntity(m_Hero), OTHER_TYPE, &handler, 0);
    EXPECT_EQ(m_pManager->unregisterForAllEvents(&handler), 0);
    EXPECT_EQ(m_Hero.refs, 0);
    EXPECT_EQ(m_Mesh.refs, 0);
    EXPECT_EQ(m_pManager->getNumRegistrations(), 0u);
}

// Queued changes keep the counts right: a duplicate gives its reference back,
// a removal holds one until it runs, a removal of everything releases all.
TEST_F(EventManager, QueuedChangesKeepTheReferencesRight)
{
    CRecorder changer(m_Journal, "changer"), handler(m_Journal, "handler");
    m_pManager->registerForApplicationEvent(TYPE, &changer, 0);
    // The handler sits on the entity, which the application raises below do not reach. The changer
    // is the only one called, and the counts move through its changes alone.
    m_pManager->registerForEntityEvent(AsEntity(m_Hero), TYPE, &handler, 0);
    ASSERT_EQ(m_Hero.refs, 1);

    changer.action = [&] {
        // Outside a delivery this duplicate would be refused at once. Here it is accepted and
        // holds a second reference, because duplicates are only found when the queue runs.
        EXPECT_EQ(m_pManager->registerForEntityEvent(AsEntity(m_Hero), TYPE, &handler, 0), 0);
        EXPECT_EQ(m_Hero.refs, 2);
    };
    raiseApplication();
    // The queue has run and dropped the duplicate together with its reference, which leaves the
    // one of the first registration.
    EXPECT_EQ(m_Hero.refs, 1);

    changer.action = [&] {
        m_pManager->unregisterForEntityEvent(AsEntity(m_Hero), TYPE, &handler);
        // One reference belongs to the registration and one to the queued removal, which keeps the
        // entity alive until it runs. Both are gone after the raise.
        EXPECT_EQ(m_Hero.refs, 2);
    };
    raiseApplication();
    EXPECT_EQ(m_Hero.refs, 0);

    m_pManager->registerForEntityEvent(AsEntity(m_Hero), TYPE, &handler, 0);
    m_pManager->registerForEntityComponentEvent(AsComponent(m_Mesh), TYPE, &handler, 1);
    changer.action = [&] { m_pManager->unregisterForAllEvents(&handler); };
    raiseApplication();
    EXPECT_EQ(m_Hero.refs, 0);
    EXPECT_EQ(m_Mesh.refs, 0);
    // Only the changer is left.
    EXPECT_EQ(m_pManager->getNumRegistrations(), 1u);
}

// The system raises DestroySystem on the scene level with no scene: a level
// without its target is passed over, so each application handler hears it once.
TEST_F(EventManager, ALevelWithoutItsTargetIsPassedOver)
{
    CRecorder app(m_Journal, "app"), loner(m_Journal, "loner");
    m_pManager->registerForApplicationEvent(OE::EVENT_TYPE_DESTROY_SYSTEM, &app, 0);
    OE::CSimpleEvent destroy(OE::EVENT_TYPE_DESTROY_SYSTEM);
    // A null scene is accepted when raising, whereas registering for a null scene is refused with
    // OE_F_INVALID_ARG.
    EXPECT_EQ(m_pManager->raiseSceneEvent(&destroy, nullptr, OE::EVENT_RAISE_LOCAL, nullptr), 0);
    // If the missing scene fell back to the application level, "app" would appear twice.
    EXPECT_EQ(m_Journal, (NAMES{"app"}));

    // Has no scene, so the climb from the entity has to skip the scene level and go on to the
    // application.
    OETest::FAKE_ENTITY homeless("Homeless");
    m_pManager->registerForEntityEvent(AsEntity(homeless), OE::EVENT_TYPE_DESTROY_SYSTEM, &loner, 0);
    m_Journal.clear();
    m_pManager->raiseEntityEvent(&destroy, AsEntity(homeless), OE::EVENT_RAISE_LOCAL, nullptr);
    EXPECT_EQ(m_Journal, (NAMES{"loner", "app"}));
    // The registration holds a reference to a local entity. It must be given back here, because
    // TearDown destroys the manager after the entity is gone.
    m_pManager->unregisterForAllEvents(&loner);
}

// Deliveries of different threads take turns: a registration from another
// thread waits until the running delivery is over, and is then not queued.
TEST_F(EventManager, AnotherThreadWaitsForTheRunningDelivery)
{
    CRecorder slow(m_Journal, "slow"), other(m_Journal, "other");
    m_pManager->registerForApplicationEvent(TYPE, &slow, 0);
    // Atomic because the delivery and the registrar touch them from different threads.
    std::atomic<bool> bInside{false}, bLeft{false}, bLeftBeforeRegistered{false};
    slow.action = [&] {
        bInside = true;
        // Gives the registrar time to reach its registration while the delivery is still running.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        bLeft = true;
    };
    std::thread registrar([&] {
        // Holds the registration back until the handler is inside its action; otherwise it could
        // finish before the delivery began and prove nothing.
        while (!bInside)
            std::this_thread::yield();
        EXPECT_EQ(m_pManager->registerForApplicationEvent(TYPE, &other, 5), 0);
        // Read straight after the registration returns. It can only be true if the handler had
        // already finished its sleep, so the registration did wait.
        bLeftBeforeRegistered = bLeft.load();
    });
    raiseApplication();
    // Must come before the checks and before the locals that the thread uses go out of scope.
    registrar.join();
    EXPECT_TRUE(bLeftBeforeRegistered);
    // The registration took effect directly once it had its turn. Only changes made on the
    // delivering thread during a delivery go through the queue.
    EXPECT_EQ(m_pManager->getNumQueuedChanges(), 0u);
    EXPECT_EQ(m_pManager->getNumRegistrations(), 2u);
}

// The sender is tied to the one event object and not to its type: the other event has the same
// type and gets no address. Clearing ends the tie although the event itself lives on.
TEST_F(EventManager, TheReceivedEventKeepsItsSender)
{
    OE::CSimpleEvent received(TYPE), other(TYPE);
    EXPECT_EQ(GetEventNetworkAddress(&received), nullptr);
    m_pManager->setReceivedEvent(&received, 0x1234u);
    ASSERT_NE(GetEventNetworkAddress(&received), nullptr);
    EXPECT_EQ(*GetEventNetworkAddress(&received), 0x1234u);
    EXPECT_EQ(GetEventNetworkAddress(&other), nullptr);
    EXPECT_EQ(GetEventNetworkAddress(nullptr), nullptr);
    m_pManager->clearReceivedEvent();
    EXPECT_EQ(GetEventNetworkAddress(&received), nullptr);

    // The loading flag is off in a new manager.
    EXPECT_FALSE(m_pManager->isSceneLoading());
    m_pManager->setSceneLoading(true);
    EXPECT_TRUE(m_pManager->isSceneLoading());
}

namespace
{
// The least that can be registered as a network: it has no peers and no server, and its sends
// succeed without doing anything.
class CFakeNetwork final : public OE::INetwork
{
public:
    virtual ~CFakeNetwork() = default;
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_NETWORK)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::INetwork*>(this);
        return 0;
    }
    // Does nothing, since the object lives on the test's stack.
    void release() override {}
    OE::INetworkAddress* getServerAddress() override { return nullptr; }
    oeResult sendTo(const void*, oeUInt, oeUInt, oeUInt, OE::INetworkAddress*) override { return 0; }
    oeUInt getNumPeers() override { return 0; }
    OE::INetworkAddress* getPeer(oeUInt) override { return nullptr; }
    oeResult broadcast(const void*, oeUInt, oeUInt, oeUInt) override { return 0; }
};
}

TEST_F(EventManager, TheNetworkComponentIsFetchedAgainOnEveryUpdate)
{
    // Components can only be added once the registries exist. They are torn down at the end of the
    // test, while the fake network is still alive.
    OE::CreateRegistries();
    CFakeNetwork network;
    EXPECT_EQ(m_pManager->getNetwork(), nullptr);
    ASSERT_EQ(AddComponentInstance("Network", &network), 0);
    // The manager looks the component up in this call, so each change to the registry is followed
    // by it before getNetwork is checked.
    m_pManager->updateNetwork();
    EXPECT_EQ(m_pManager->getNetwork(), &network);
    RemoveComponentInstance("Network");
    m_pManager->updateNetwork();
    EXPECT_EQ(m_pManager->getNetwork(), nullptr);
    OE::DestroyRegistriesAndModules();
}

// Runs without the fixture, because the value has to be set before the manager is created. A new
// manager is made for each value.
TEST(EventManagerLife, ReadsTheReceiveTraceFlagWhenMade)
{
    for (const char* szValue : {"yes", "0"})
    {
        SetSystemConfigVal("DebugTrace.ReceiveEvents", szValue);
        ASSERT_EQ(OE::CEventManager::create(), 0);
        // "yes" must turn the trace on and "0" must leave it off, so the value counts and not just
        // its presence.
        EXPECT_EQ(OE::CEventManager::isReceiveEventsTraced(), szValue[0] == 'y');
        OE::CEventManager::destroy();
    }
    OE::FreeSystemConfig();
}

// Also without the fixture, so that the first calls find no manager. The registering and raising
// exports then fail with OE_F_FAIL, and the address lookup returns null.
TEST(EventExports, ReachTheApplicationLevelWhileTheManagerLives)
{
    std::vector<std::string> journal;
    CRecorder handler(journal, "handler", 9);
    OE::CSimpleEvent event(TYPE);
    EXPECT_EQ(RegisterForEvent(TYPE, &handler, 0), OE_F_FAIL);
    EXPECT_EQ(UnregisterForEvent(TYPE, &handler), OE_F_FAIL);
    EXPECT_EQ(UnregisterForAllEvents(&handler), OE_F_FAIL);
    EXPECT_EQ(RaiseEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr), OE_F_FAIL);
    EXPECT_EQ(GetEventNetworkAddress(&event), nullptr);

    ASSERT_EQ(OE::CEventManager::create(), 0);
    // Creating it again succeeds, but is not counted: the single destroy at the end must leave no
    // instance.
    EXPECT_EQ(OE::CEventManager::create(), 0);
    EXPECT_EQ(RegisterForEvent(TYPE, &handler, 0), 0);
    // The handler answers 9 and the raise still returns 0, so a plain success code is not passed
    // on. Asking for a send to the peers without a network is no failure either.
    EXPECT_EQ(RaiseEvent(&event, OE::EVENT_RAISE_LOCAL | OE::EVENT_SEND_TO_PEERS, nullptr), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"handler"}));
    EXPECT_EQ(UnregisterForEvent(TYPE, &handler), 0);
    EXPECT_EQ(RegisterForEvent(TYPE, &handler, 1), 0);
    EXPECT_EQ(UnregisterForAllEvents(&handler), 0);
    EXPECT_EQ(RaiseEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr), 0);
    // The journal is not cleared in this test, so the one entry from the first raise shows that
    // nobody heard the second.
    EXPECT_EQ(journal.size(), 1u);

    OETest::CAssertCapture asserts;
    EXPECT_EQ(RegisterForEvent(TYPE, nullptr, 0), OE_F_INVALID_ARG);
    EXPECT_EQ(UnregisterForEvent(TYPE, nullptr), OE_F_INVALID_ARG);
    EXPECT_EQ(UnregisterForAllEvents(nullptr), OE_F_INVALID_ARG);
    EXPECT_EQ(RaiseEvent(nullptr, OE::EVENT_RAISE_LOCAL, nullptr), OE_F_INVALID_ARG);
    std::vector<std::string> expressions;
    for (const OETest::ASSERT_REPORT& report : asserts.reports())
        expressions.push_back(report.expression);
    // The reports come in the order of the calls, and each names the argument that was null.
    EXPECT_EQ(expressions, (std::vector<std::string>{"pHandler", "pHandler", "pHandler", "pEvent"}));
    OE::CEventManager::destroy();
    EXPECT_EQ(OE::CEventManager::getInstance(), nullptr);
}

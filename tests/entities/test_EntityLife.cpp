// The life of a created entity: warm-up, activation, caching, events sent to
// its components or raised through the manager, the marks of deferred
// destruction, its template, default values, sync and priority, and what an
// entity without a scene refuses.
#include "EntityWorld.h"

#include "../AssertCapture.h"
#include "../LogCapture.h"
#include "../events/RecordingNetwork.h"

#include "oeCore/Utils/CSimpleEvent.h"
#include "oeCore/events/EventLinkSeam.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeNetwork.h"

#include <cstring>

namespace
{
using OETest::CallsOf;
using OETest::g_Calls;
using OETest::g_Failures;

typedef std::vector<std::string> NAMES;

// Sorted by name. Defaults naming the entity itself, one property without a
// default and one whose default is the empty text.
const OE::PROPERTY_INFO LINKED_PROPERTIES[] = {
    {"count", "", "INT", "4", "", 0xCF},
    {"follows", "", "ENTITYCOMPONENT", "@This.Body", "", 0xCF},
    {"free", "", "INT", nullptr, "", 0xCF},
    {"icon", "", "STRING", "", "", 0xCF},
    {"target", "", "ENTITY", "@this", "", 0xCF},
};
// The 5 must match the number of rows above. The rows are addressed by position later on: count 0,
// follows 1, free 2, icon 3, target 4.
const OE::SCRIPTING_INFO LINKED_SCRIPTING = {5, LINKED_PROPERTIES, 0, nullptr};

// An implementation whose event handler removes the entity's component "Mid" at once.
class CRemover final : public OE::CEntityComponentImplBase
{
public:
    typedef OE::CPooledFactory<CRemover, 4> FACTORY;
    // The factory is kept so that release can return the object to the pool it came from. The
    // factory must therefore outlive its objects.
    CRemover(FACTORY& factory, OE::IEntityComponent* pOwner) : CEntityComponentImplBase(pOwner), m_Factory(factory) {}
    void release() override { m_Factory.releaseObject(this); }
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }
    oeResult handleEvent(oeUInt, const void*, const OE::IEvent*) override
    {
        // The note is written before the removal, so in the call list it stands ahead of Mid's own
        // destruction calls.
        OETest::Note(getOwner(), "remove");
        // This changes the entity's component list while the entity is still walking it to deliver
        // the event.
        getOwner()->getEntity()->removeEntityComponent("Mid", false);
        return 0;
    }

private:
    FACTORY& m_Factory;
};

// Adds two component types for these tests, one whose defaults refer to the entity itself and one
// that removes a neighbour. The factories are members, so they live as long as the module that
// hands out their addresses.
class CLifeModule final : public OE::CModule
{
public:
    CLifeModule()
    {
        m_Info.id = 63;
        m_Info.szName = "EntityLife";
        // Both members are already built when the constructor's body runs, although they are
        // declared further down.
        addEntityComponentImplFactory(&linked);
        addEntityComponentImplFactory(&remover);
    }
    // Linked borrows the implementation class of Plain; what makes it a type of its own is the
    // scripting table with the defaults.
    OETest::CPlain::FACTORY linked{{"Linked", "Defaults naming its entity.", __FILE__, &LINKED_SCRIPTING, 0, 0}};
    // The default priority of -2 puts a Remover ahead of Bow at -1 and Mid at 0, so it gets an
    // event before the component it removes.
    CRemover::FACTORY remover{{"Remover", "Removes Mid.", __FILE__, nullptr, -2, 0}};
};

// Counts deliveries through a registration and gives a fixed answer. With OE_S_EVENT_CONSUMED it
// ends the event's journey, with the default 0 it lets it go on.
class CHandler final : public OE::IEventHandler
{
public:
    explicit CHandler(oeResult answer = 0) : m_Answer(answer) {}
    oeResult handleEvent(oeUInt, const void*, const OE::IEvent*) override
    {
        ++count;
        return m_Answer;
    }
    int count = 0;

private:
    oeResult m_Answer;
};

// Fixture with one entity, Ship, made from a bare template, and an event of type 90. Tests mostly
// call addThree and then compare the recorded calls, since the order of the calls is a large part
// of what is promised.
class EntityLife : public OETest::EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        // The base has set up the world by now. The module must be registered before a test asks
        // for a Linked or a Remover.
        ASSERT_EQ(RegisterModule(&m_Life), 0);
        makeTemplate("Bare");
        m_pShip = create("Ship", "Bare");
        ASSERT_NE(m_pShip, nullptr);
        // The type number has to agree with the ".event90" that eventCall looks for.
        m_Event.setTypeId(90);
    }
    void TearDown() override
    {
        // The setting outlasts the test, so it is switched off here even if the caching test
        // stopped half way.
        SetSystemConfigVal("DebugTrace.Caching", "false");
        EntityWorld::TearDown();
    }

    // Name order Aft, Bow, Mid; priority order Bow (-1), Mid (0), Aft (3).
    void addThree()
    {
        // Name order and priority order differ on purpose, so a recorded sequence shows which of
        // the two a walk used.
        for (const auto& component : {std::make_pair("Aft", 3), std::make_pair("Bow", -1), std::make_pair("Mid", 0)})
            ASSERT_EQ(entity().addEntityComponent(component.first, "Probe", static_cast<int8_t>(component.second), 0,
                                                  nullptr),
                      0);
        // The calls made while the components were added are dropped, so a test sees only what it
        // causes itself.
        g_Calls.clear();
    }
    OE::IEntity& entity() { return *m_pShip; }
    OE::CEntityComponent* component(oeConstStr szName) { return m_pShip->findEntityComponent(szName); }
    std::string eventCall() const { return ".event90"; }

    CLifeModule m_Life;
    OE::CEntity* m_pShip = nullptr;
    OE::CSimpleEvent m_Event;
};

TEST_F(EntityLife, WarmUpWarnsOfAFailingComponentGoesOnAndMarksTheEntity)
{
    addThree();
    g_Failures["Mid.warmUp"] = OE_F_INVALID_ENTITY_COMPONENT;
    OETest::CLogCapture log;
    EXPECT_EQ(entity().warmUp(), 0);
    // Mid fails in the middle and Aft still has its turn, so one bad component does not hold back
    // those behind it.
    EXPECT_EQ(CallsOf(".warmUp"), (NAMES{"Bow", "Mid", "Aft"}));
    // The entity's mark and its result of 0 say that the walk was done, not that each component
    // succeeded. Ask the component itself to learn that.
    EXPECT_TRUE(entity().isWarmedUp());
    // The component's own warning, then the entity's naming it.
    EXPECT_EQ(log.on(OE::LOG_CHANNEL_WARNING),
              (NAMES{"WARNING: WarmUpEntityComponent() Failed! Component:Probe",
                     "[2147483866:OE_F_INVALID_ENTITY_COMPONENT] WARNING: Entity component warmup failure for: Ship.Mid"}));

    // Only the one that failed is tried again.
    g_Calls.clear();
    g_Failures.clear();
    // The entity is already marked as warmed up but still walks its components. Bow and Aft answer
    // from their own marks, so just Mid's implementation is called.
    EXPECT_EQ(entity().warmUp(), 0);
    EXPECT_EQ(CallsOf(".warmUp"), (NAMES{"Mid"}));
    EXPECT_TRUE(static_cast<OE::IEntityComponent*>(component("Mid"))->isWarmedUp());
}

TEST_F(EntityLife, ActivationAndDeactivationGoInPriorityOrderAndMarkTheEntityWarmedUp)
{
    addThree();
    // The failure sits on the first component in line. Mid and Aft are activated all the same, and
    // the entity still returns 0.
    g_Failures["Bow.activate"] = OE_F_FAIL;
    EXPECT_EQ(entity().activateScene(), 0);
    EXPECT_EQ(CallsOf(".activate"), (NAMES{"Bow", "Mid", "Aft"}));
    // Never warmed up, and no component's warm-up ran: the bit is set all the same.
    EXPECT_TRUE(entity().isWarmedUp());
    EXPECT_TRUE(CallsOf(".warmUp").empty());

    // Activation has set the bit, so it is cleared by hand; otherwise the last check could not
    // tell whether deactivation sets it too.
    m_pShip->setStateByte(static_cast<uint8_t>(m_pShip->getStateByte() & ~OE::CEntity::STATE_WARMED_UP));
    g_Failures["Aft.deactivate"] = OE_F_FAIL;
    EXPECT_EQ(entity().deactivateScene(), 0);
    EXPECT_EQ(CallsOf(".deactivate"), (NAMES{"Bow", "Mid", "Aft"}));
    EXPECT_TRUE(entity().isWarmedUp());
}

TEST_F(EntityLife, CachingTellsTheExistingComponentsAndTracesEachStepWhenAsked)
{
    addThree();
    // Mid is marked but still in the list, so the walks below have to skip it themselves.
    component("Mid")->markToBeDestroyed();
    SetSystemConfigVal("DebugTrace.Caching", "true");
    {
        OETest::CLogCapture log;
        // The mode reaches the components whole: the pre-caching flag together with 0x01 is
        // recorded as 17. The flag also sets the entity's pre-caching state for the length of the
        // walk.
        EXPECT_EQ(entity().cache(OE::CACHE_MODE_PRE_CACHING | 0x01, 0.5f), 0);
        EXPECT_EQ(log.on(OE::LOG_CHANNEL_NO_CONSOLE),
                  (NAMES{"Pre-Caching entity Ship", "   (Pre)caching component Bow", "   (Pre)caching component Aft",
                         "Done Pre-Caching entity Ship"}));
        // Pre-caching while the components cache, and no longer afterwards.
        EXPECT_EQ(CallsOf(".precache 17 0.500000"), (NAMES{"Bow", "Aft"}));
        EXPECT_FALSE(entity().isPreCaching());
    }
    {
        // A new capture for each part, so the lines of one call are not mixed with those of the
        // one before.
        OETest::CLogCapture log;
        g_Calls.clear();
        // The second argument is handed on as it is: 2.0 arrives as 2.000000 and is not cut to 1.
        EXPECT_EQ(entity().cache(0, 2.0f), 0);
        EXPECT_EQ(log.on(OE::LOG_CHANNEL_NO_CONSOLE), (NAMES{"Caching entity Ship", "   (Pre)caching component Bow",
                                                             "   (Pre)caching component Aft", "Done Caching entity Ship"}));
        EXPECT_EQ(CallsOf(".cache 0 2.000000"), (NAMES{"Bow", "Aft"}));
    }
    SetSystemConfigVal("DebugTrace.Caching", "false");
    {
        OETest::CLogCapture log;
        g_Calls.clear();
        EXPECT_EQ(entity().cache(0, 1.0f), 0);
        EXPECT_TRUE(log.on(OE::LOG_CHANNEL_NO_CONSOLE).empty());
        // Bow and Aft are still cached, so the setting governs the trace lines and not the work.
        EXPECT_EQ(CallsOf(".cache 0 1.000000").size(), 2u);
    }
    // An entity that does not exist caches nothing.
    g_Calls.clear();
    m_pShip->setToBeDestroyedFlag();
    // The result is 0 although nothing was cached, and the pre-caching state is not left on.
    EXPECT_EQ(entity().cache(OE::CACHE_MODE_PRE_CACHING, 1.0f), 0);
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_FALSE(entity().isPreCaching());
}

TEST_F(EntityLife, SendingGoesStraightToTheExistingComponentsInPriorityOrNameOrder)
{
    addThree();
    CHandler onEntity;
    ASSERT_EQ(entity().registerForEvent(90, &onEntity, 0), 0);
    struct CASE
    {
        uint8_t flags;
        NAMES expected;
    };
    // The third case has the name-order flag alone. That flag picks an order but asks for no local
    // delivery, so no component is called.
    for (const CASE& c : {CASE{OE::EVENT_RAISE_LOCAL, {"Bow", "Mid", "Aft"}},
                          CASE{OE::EVENT_RAISE_LOCAL | OE::EVENT_SEND_IN_NAME_ORDER, {"Aft", "Bow", "Mid"}},
                          CASE{OE::EVENT_SEND_IN_NAME_ORDER, {}}})
    {
        g_Calls.clear();
        EXPECT_EQ(entity().sendEvent(&m_Event, c.flags, nullptr), 0);
        EXPECT_EQ(CallsOf(eventCall()), c.expected) << int(c.flags);
    }
    // The registrations are passed by.
    EXPECT_EQ(onEntity.count, 0);

    // A component marked to be destroyed gets nothing.
    g_Calls.clear();
    // The mark alone is enough to leave Mid out. It is still in the entity's list, and the event
    // goes on to Aft behind it.
    component("Mid")->markToBeDestroyed();
    EXPECT_EQ(entity().sendEvent(&m_Event, OE::EVENT_RAISE_LOCAL, nullptr), 0);
    EXPECT_EQ(CallsOf(eventCall()), (NAMES{"Bow", "Aft"}));

    // Nor does any component of an entity that does not exist.
    g_Calls.clear();
    m_pShip->setToBeDestroyedFlag();
    EXPECT_EQ(entity().sendEvent(&m_Event, OE::EVENT_RAISE_LOCAL, nullptr), 0);
    EXPECT_TRUE(g_Calls.empty());
    // Unregistering still works on an entity that is marked to be destroyed. It has to be done
    // here, since the handler is a local of this test.
    EXPECT_EQ(entity().unregisterForEvent(90, &onEntity), 0);

    OETest::CAssertCapture asserts;
    // The entity is already marked, and a good event would give 0. A null event is refused all the
    // same, so the argument is checked before the entity's state.
    EXPECT_EQ(entity().sendEvent(nullptr, OE::EVENT_RAISE_LOCAL, nullptr), OE_F_INVALID_ARG);
    EXPECT_EQ(entity().raiseEvent(nullptr, OE::EVENT_RAISE_LOCAL, nullptr), OE_F_INVALID_ARG);
    EXPECT_EQ(asserts.count(), 2u);
}

TEST_F(EntityLife, AComponentRemovedWhileAnEventIsSentIsPassedOver)
{
    addThree();
    // The null priority lets the type's default of -2 apply, which puts Cutter at the head of the
    // walk.
    ASSERT_EQ(entity().addEntityComponent("Cutter", "Remover", OE::NULL_ENTITY_COMPONENT_PRIORITY, 0, nullptr), 0);
    g_Calls.clear();
    EXPECT_EQ(entity().sendEvent(&m_Event, OE::EVENT_RAISE_LOCAL, nullptr), 0);
    // Priority order Bow (-1)... Cutter (-2) first: it takes Mid out before Mid's turn.
    EXPECT_EQ(g_Calls, (NAMES{"Cutter.remove", "Mid.preDestroy", "Mid.shutdown", "Mid.release", "Bow" + eventCall(),
                              "Aft" + eventCall()}));
    // Four components less Mid: Cutter, Bow and Aft remain.
    EXPECT_EQ(entity().getNumEntityComponents(), 3u);
    // The walk's reference kept the record pending, not back in the pool.
    EXPECT_EQ(m_pShip->getPendingComponents().size(), 1u);
}

TEST_F(EntityLife, SendFlagsHandTheEventToTheNetworkAsTheEntitysOwn)
{
    OETest::CRecordingNetwork network;
    ASSERT_EQ(AddComponentInstance("Network", &network), 0);
    // The event manager keeps its own link to the network, so it has to look again after the
    // component has been added, or the send below would not reach the recorder.
    OE::CEventManager::getInstance()->updateNetwork();
    addThree();
    EXPECT_EQ(entity().sendEvent(&m_Event, OE::EVENT_SEND_TO_PEERS, nullptr), 0);
    EXPECT_TRUE(CallsOf(eventCall()).empty());
    ASSERT_EQ(network.sent.size(), 1u);
    const std::vector<uint8_t>& bytes = network.sent[0].bytes;
    // The message must hold at least its head and the eight bytes of the name that are compared
    // below.
    ASSERT_GE(bytes.size(), sizeof(OE::NETWORK_EVENT_MESSAGE) + 8);
    OE::NETWORK_EVENT_MESSAGE head;
    // The head is copied out because the byte buffer promises no alignment for the struct.
    std::memcpy(&head, bytes.data(), sizeof head);
    EXPECT_EQ(head.eventTypeId, 90u);
    // Delivered straight to the components on receipt, not raised.
    EXPECT_EQ(head.flags & OE::EVENT_MESSAGE_RAISE, 0u);
    EXPECT_EQ(head.scope, static_cast<oeUInt>(OE::EVENT_SOURCE_TYPE_ENTITY));
    // The entity travels by name: a four-byte length with the low byte first, here 4, then the
    // letters without a closing zero.
    const std::vector<uint8_t> name = {4, 0, 0, 0, 'S', 'h', 'i', 'p'};
    EXPECT_TRUE(std::equal(name.begin(), name.end(), bytes.end() - 8));
    // The recorder is a local of this test, so the manager and the component registry must both
    // let go of it before the test ends.
    OE::CEventManager::getInstance()->forgetNetwork();
    RemoveComponentInstance("Network");
}

TEST_F(EntityLife, RaisingGoesThroughTheManagerAndReceivedEventsTakeBothWays)
{
    addThree();
    CHandler consumer(OE_S_EVENT_CONSUMED);
    ASSERT_EQ(entity().registerForEvent(90, &consumer, 0), 0);
    // The handler's answer comes back to the raiser unchanged. Because it consumed the event, the
    // components behind the registration get nothing.
    EXPECT_EQ(entity().raiseEvent(&m_Event, OE::EVENT_RAISE_LOCAL, nullptr), OE_S_EVENT_CONSUMED);
    EXPECT_EQ(consumer.count, 1);
    EXPECT_TRUE(CallsOf(eventCall()).empty());

    // As a received event for the entity reaches it.
    EXPECT_EQ(OE::EventLinks().raiseEntityEvent(m_pShip, &m_Event, OE::EVENT_RAISE_LOCAL, nullptr),
              OE_S_EVENT_CONSUMED);
    EXPECT_EQ(consumer.count, 2);
    // Sending passes the consumer by, so the three components get the event in priority order and
    // the counter stays at 2.
    EXPECT_EQ(OE::EventLinks().sendEntityEvent(m_pShip, &m_Event, OE::EVENT_RAISE_LOCAL, nullptr), 0);
    EXPECT_EQ(CallsOf(eventCall()), (NAMES{"Bow", "Mid", "Aft"}));
    EXPECT_EQ(consumer.count, 2);
    EXPECT_EQ(entity().unregisterForEvent(90, &consumer), 0);
}

TEST_F(EntityLife, DeferredDestructionMarksTheEntityAndItsComponents)
{
    addThree();
    // One call on the entity marks its components as well; they stay in the list and keep their
    // implementations.
    m_pShip->setToBeDestroyedFlag();
    EXPECT_TRUE(entity().isToBeDestroyed());
    EXPECT_FALSE(entity().exists());
    for (OE::CEntityComponent* pComponent : m_pShip->getComponents())
        EXPECT_TRUE(static_cast<OE::IEntityComponent*>(pComponent)->isToBeDestroyed());
    // In name order, to every live component with an implementation.
    m_pShip->preDestroyComponents();
    // The marked components do get this call, unlike events and caching, which skip them. It also
    // goes by name and not by priority.
    EXPECT_EQ(CallsOf(".preDestroy"), (NAMES{"Aft", "Bow", "Mid"}));
}

TEST_F(EntityLife, SyncAsksTheSceneInTheServerModesOnly)
{
    // A result other than 0 is chosen so that the scene's own answer can be recognised when sync
    // passes it on.
    m_Scene.syncResult = OE_S_EVENT_CONSUMED;
    struct CASE
    {
        oeInt mode;
        oeResult expected;
    };
    for (const CASE& c : {CASE{OE::NETWORK_MODE_NONE, OE_F_NOT_IMPLEMENTED}, CASE{OE::NETWORK_MODE_CLIENT, OE_F_NOT_IMPLEMENTED},
                          CASE{OE::NETWORK_MODE_LISTEN_SERVER, OE_S_EVENT_CONSUMED},
                          CASE{OE::NETWORK_MODE_DEDICATED_SERVER, OE_S_EVENT_CONSUMED},
                          CASE{OE::NETWORK_MODE_PEER_TO_PEER, OE_F_NOT_IMPLEMENTED}})
    {
        m_Scene.networkMode = c.mode;
        EXPECT_EQ(entity().sync(), c.expected) << c.mode;
    }
    // Two entries for five calls, one for each server mode. In the other three modes the entity
    // refuses without asking the scene.
    EXPECT_EQ(m_Scene.synced, (std::vector<OE::CEntity*>{m_pShip, m_pShip}));
}

TEST_F(EntityLife, APriorityIsSetThroughTheSceneWhichKeepsItsOrder)
{
    OE::CEntity* pRock = create("Rock", "Bare");
    ASSERT_NE(pRock, nullptr);
    EXPECT_EQ(m_Scene.entities, (std::vector<OE::CEntity*>{m_pShip, pRock}));
    entity().setPriority(5);
    EXPECT_EQ(entity().getPriority(), 5);
    // With a priority of 5 Ship moves behind Rock. The entity's setter re-sorts the scene's list,
    // whereas a component's setter leaves its list as it is.
    EXPECT_EQ(m_Scene.entities, (std::vector<OE::CEntity*>{pRock, m_pShip}));
}

TEST_F(EntityLife, AnEntityWithoutASceneRefusesTagsAndNamedComponentsAndSync)
{
    OE::CEntity* const pLoose = OE::CEntity::createInstance();
    // The null first argument is the scene. Such an entity can be initialised and named, but the
    // calls below that need a scene fail.
    ASSERT_EQ(pLoose->init(nullptr, "Loose", compile("Bare"), nullptr), 0);
    OE::IEntity& loose = *pLoose;
    EXPECT_EQ(loose.addTag("Enemy"), OE_F_FAIL);
    EXPECT_EQ(loose.getTagList(), nullptr);
    EXPECT_EQ(loose.addEntityComponent("Body", "Probe", 0, 0, nullptr), OE_F_FAIL);
    EXPECT_EQ(loose.getNumEntityComponents(), 0u);
    EXPECT_EQ(loose.sync(), OE_F_FAIL);
    // Without a scene there is no order to keep, so the priority is simply stored.
    loose.setPriority(9);
    EXPECT_EQ(loose.getPriority(), 9);
    // No scene holds this entity, so the test destroys it itself.
    pLoose->destroy(false);

    // With a scene, the scene lends the state.
    EXPECT_EQ(entity().addEntityComponent("Body", "Probe", 0, 0, nullptr), 0);
    EXPECT_EQ(m_Scene.componentStatesLent, 1);
    // With one state lent by the scene, none is left in use in the shared pool.
    EXPECT_EQ(OE::g_pEntityComponentStatePool->getUsedCount(), 0u);
}

TEST_F(EntityLife, TheTemplateIsTheLoadedOneOfItsName)
{
    // The template was loaded as "Bare"; the lookup ignores case.
    EXPECT_EQ(m_pShip->getEntityTemplate(), GetEntityTemplate("BARE"));
    EXPECT_NE(m_pShip->getEntityTemplate(), nullptr);
    OE::CEntity* pPlain = create("Plain", nullptr);
    ASSERT_NE(pPlain, nullptr);
    EXPECT_EQ(pPlain->getEntityTemplate(), nullptr);
    ASSERT_EQ(DestroyEntityTemplate("Bare"), 0);
    // The entity does not hold on to its template. Once the template is destroyed the answer turns
    // to null, so a pointer from an earlier call must not be kept across that.
    EXPECT_EQ(m_pShip->getEntityTemplate(), nullptr);
}

TEST_F(EntityLife, DefaultValuesAreComparedByTypeAndTheEntityStandsForThis)
{
    ASSERT_EQ(entity().addEntityComponent("Body", "Probe", 0, 0, nullptr), 0);
    OE::IEntityComponent* const pBody = component("Body");
    OE::PROPERTY_VALUE four = parsed("INT", "4", 0);
    // Before any component of the type was made, there are no defaults to compare.
    EXPECT_FALSE(OE::IsDefaultPropertyValue(&four, "Linked", pBody));
    OE::PROPERTY_VALUE_ARRAY* pValues = nullptr;
    // The array is not wanted for itself: making it is what fills the type's stored defaults,
    // without which the comparisons below would have nothing to go by. The array is the caller's
    // and is freed at once.
    ASSERT_EQ(OE::CEntity::createDefaultComponentPropVals("Linked", &pValues), 0);
    OE::CEntity::freePropertyValueArray(pValues, false);

    struct CASE
    {
        oeConstStr szType;
        oeConstStr szText;
        uint16_t index;
        bool expected;
    };
    // A FLOAT 4 is not the INT default 4, because the types must agree. For index 1 "ship.BODY"
    // matches "@This.Body", as pBody belongs to Ship and case is ignored. Index 2 has no default,
    // so even 0 is not one. For index 3 a null text counts as the empty text.
    for (const CASE& c : {CASE{"INT", "4", 0, true}, CASE{"INT", "5", 0, false}, CASE{"FLOAT", "4", 0, false},
                          CASE{"ENTITYCOMPONENT", "ship.BODY", 1, true}, CASE{"ENTITYCOMPONENT", "Rock.Body", 1, false},
                          CASE{"ENTITYCOMPONENT", "Ship.Tail", 1, false}, CASE{"INT", "0", 2, false},
                          CASE{"STRING", "", 3, true}, CASE{"STRING", nullptr, 3, true}, CASE{"STRING", "x", 3, false},
                          CASE{"ENTITY", "SHIP", 4, true}, CASE{"ENTITY", "Rock", 4, false}})
    {
        OE::PROPERTY_VALUE value = parsed(c.szType, c.szText, c.index);
        EXPECT_EQ(OE::IsDefaultPropertyValue(&value, "linked", pBody), c.expected) << c.szType << " " << text(c.szText);
        // Each value owns what was parsed into it and is freed within its own round.
        OE::FreeScriptValue(&value.value);
    }
    // A type that is not known has no defaults, and the answer is a plain false.
    EXPECT_FALSE(OE::IsDefaultPropertyValue(&four, "Nothing", pBody));

    // Past the type's values: reported, and not the default.
    OETest::CAssertCapture asserts;
    // The indices run from 0 to 4, so 5 is the first one past the end. Just the index changes; the
    // parsed value stays the same and is freed once at the end.
    four.index = 5;
    EXPECT_FALSE(OE::IsDefaultPropertyValue(&four, "Linked", pBody));
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "PropVal.index < default_props.values.size()");
    EXPECT_NE(asserts.reports()[0].file.find("CEntity.h"), std::string::npos);
    OE::FreeScriptValue(&four.value);
}
}

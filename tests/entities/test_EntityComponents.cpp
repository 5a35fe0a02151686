// The entity component record: creation, warm-up, destruction while
// referenced, faces, events and the exported members.
#include "EntityWorld.h"

#include "../AssertCapture.h"
#include "../LogCapture.h"

#include "oeCore/Utils/CSimpleEvent.h"
#include "oeCore/events/EventLinkSeam.h"

namespace
{
using OETest::CallsOf;
using OETest::g_Calls;
using OETest::g_Failures;

// Fixture for tests that start from an entity with a bare template and add components by hand, so
// that name, type, priority and flags of each one are set in the test itself.
class EntityComponents : public OETest::EntityWorld
{
protected:
    // An entity without components to add them to.
    OE::CEntity* bareEntity()
    {
        makeTemplate("Bare");
        OE::CEntity* const pEntity = create("Ship", "Bare");
        EXPECT_NE(pEntity, nullptr);
        return pEntity;
    }
};

TEST_F(EntityComponents, AGivenPriorityIsKeptAndTheNullOneTakesTheTypeDefault)
{
    OE::CEntity* pShip = bareEntity();
    // Each row gives the priority passed in and the one the record should hold. With the null
    // priority a Probe takes 5 and a Plain takes -3. The values -127, 0 and 127 are kept as given,
    // so 0 does not count as "none".
    const struct
    {
        oeConstStr szName;
        oeConstStr szType;
        int8_t given;
        int8_t expected;
    } cases[] = {
        {"A", "Probe", OE::NULL_ENTITY_COMPONENT_PRIORITY, 5},
        {"B", "Plain", OE::NULL_ENTITY_COMPONENT_PRIORITY, -3},
        {"C", "Probe", -127, -127},
        {"D", "Probe", 127, 127},
        {"E", "Probe", 0, 0},
    };
    for (const auto& c : cases)
    {
        OE::CEntityComponent* pComponent = nullptr;
        ASSERT_EQ(pShip->createEntityComponent(c.szName, c.szType, c.given, 0x06, &pComponent), 0) << c.szName;
        EXPECT_EQ(pComponent->getPriorityValue(), c.expected) << c.szName;
        EXPECT_EQ(static_cast<OE::IEntityComponent*>(pComponent)->getFlags(), 0x06);
        // An exact comparison: a new component has no other state bit, so it is neither warmed up
        // nor a reference.
        EXPECT_EQ(pComponent->getState(), OE::CEntityComponent::STATE_INITIALISED);
        // Creation hands out the pointer without taking a reference for the caller. Whoever wants
        // to keep it must call acquire.
        EXPECT_EQ(pComponent->getRefCount(), 0u);
    }
    // The list does not follow the priorities, by which it would read C, B, E, A, D.
    EXPECT_EQ(componentNames(*pShip), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST_F(EntityComponents, CreationRefusesUnknownTypesBadNamesAndTypesWithoutARecord)
{
    OE::CEntity* pShip = bareEntity();
    OE::CEntityComponent* pComponent = nullptr;
    OETest::CLogCapture log;
    EXPECT_EQ(pShip->createEntityComponent("Wing", "Nothing", 0, 0, &pComponent), OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE);
    // The log line carries the result as an unsigned number, then its name, then the type that was
    // asked for.
    EXPECT_TRUE(log.has(OE::LOG_CHANNEL_ERROR, "[2147483867:OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE] Nothing"));
    EXPECT_EQ(pShip->createEntityComponent("Wing", nullptr, 0, 0, &pComponent), OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE);
    // The type is a good one here; the name is refused because of its leading digit.
    EXPECT_EQ(pShip->createEntityComponent("2Wing", "Probe", 0, 0, &pComponent), OE_F_INVALID_ENTITY_COMPONENT_NAME);
    ASSERT_EQ(pShip->createEntityComponent("Wing", "Probe", 0, 0, &pComponent), 0);
    // Names that differ only in case clash, even when the types differ.
    EXPECT_EQ(pShip->createEntityComponent("WING", "Plain", 0, 0, &pComponent), OE_F_ENTITY_COMPONENT_NAME_ALREADY_EXISTS);

    // An implementation without its type record: reported, refused, and released.
    OETest::CAssertCapture asserts;
    // Wing's own calls are dropped, so the list below holds just what happens to the refused
    // component.
    g_Calls.clear();
    EXPECT_EQ(pShip->createEntityComponent("Odd", "NoInfo", 0, 0, &pComponent), OE_F_INVALID_ARG);
    // The pointer was set to Wing's record by the successful call above, so null here shows that a
    // refused creation clears it.
    EXPECT_EQ(pComponent, nullptr);
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "p_info");
    // The implementation had already been made when its missing record was noticed, so it goes
    // through shutdown and then release, in that order, like one that had lived.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"Odd.shutdown", "Odd.release"}));
    EXPECT_EQ(componentNames(*pShip), (std::vector<std::string>{"Wing"}));
    // The one record in use is Wing's. The record taken for Odd went back to the pool.
    EXPECT_EQ(OE::g_pEntityComponentPool->getUsedCount(), 1u);
}

TEST_F(EntityComponents, WarmUpHappensOnceAndAFailureIsTriedAgain)
{
    OE::CEntity* pShip = bareEntity();
    OE::CEntityComponent* pComponent = nullptr;
    ASSERT_EQ(pShip->createEntityComponent("Body", "Probe", 0, 0, &pComponent), 0);
    OE::IEntityComponent& component = *pComponent;
    // Failures are keyed by component name and call, so this makes Body's warm-up return the error
    // until the map is cleared.
    g_Failures["Body.warmUp"] = OE_F_FAIL;
    OETest::CLogCapture log;
    EXPECT_EQ(component.warmUp(), OE_F_FAIL);
    EXPECT_TRUE(log.has(OE::LOG_CHANNEL_WARNING, "WARNING: WarmUpEntityComponent() Failed! Component:Probe"));
    EXPECT_FALSE(component.isWarmedUp());
    g_Failures.clear();
    EXPECT_EQ(component.warmUp(), 0);
    EXPECT_EQ(component.warmUp(), 0);
    EXPECT_TRUE(component.isWarmedUp());
    // Three warm-ups were asked for and two reached the implementation: the failed one and the one
    // after it. The third was answered from the warmed-up mark.
    EXPECT_EQ(CallsOf(".warmUp"), (std::vector<std::string>{"Body", "Body"}));

    // A reference component is not warmed up, nor is anything called.
    OE::CEntityComponent* pReference = nullptr;
    // Passing true makes a placeholder record for a name that has no component yet, and gives the
    // caller a reference to it.
    ASSERT_EQ(pShip->acquireEntityComponent("Later", true, &pReference), 0);
    g_Calls.clear();
    EXPECT_EQ(static_cast<OE::IEntityComponent*>(pReference)->warmUp(), OE_F_INVALID_ENTITY_COMPONENT);
    EXPECT_TRUE(g_Calls.empty());
    // Both bits are unchanged after the refused warm-up, and no warmed-up bit has been added.
    EXPECT_EQ(pReference->getState(), OE::CEntityComponent::STATE_INITIALISED | OE::CEntityComponent::STATE_REFERENCE);
    pReference->release();
}

TEST_F(EntityComponents, DestroyingAReferencedComponentKeepsItsRecordPending)
{
    OE::CEntity* pShip = bareEntity();
    OE::CEntityComponent* pComponent = nullptr;
    // With false, an unknown name is an error and no placeholder is made, so the creation that
    // follows starts with a new record.
    ASSERT_EQ(pShip->acquireEntityComponent("Body", false, &pComponent), OE_F_UNKNOWN_ENTITY_COMPONENT_NAME);
    ASSERT_EQ(pShip->createEntityComponent("Body", "Probe", 0, 0, &pComponent), 0);
    // This reference is what keeps the record alive through destroy below.
    pComponent->acquire();
    // The component is taken out of the entity's list first; destroy is then called by hand to see
    // its result.
    ASSERT_EQ(pShip->removeEntityComponentInternal(pComponent), 0);
    g_Calls.clear();
    // The failure result means that the record could not be freed. The implementation is gone all
    // the same, so code that holds the record must be ready for a null getImpl and a null type.
    EXPECT_EQ(pComponent->destroy(), OE_F_FAIL);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"Body.shutdown", "Body.release"}));
    EXPECT_EQ(pComponent->getImpl(), nullptr);
    EXPECT_FALSE(static_cast<OE::IEntityComponent*>(pComponent)->exists());
    EXPECT_EQ(static_cast<OE::IEntityComponent*>(pComponent)->getType(), nullptr);
    ASSERT_EQ(pShip->getPendingComponents().size(), 1u);
    EXPECT_EQ(pShip->getPendingComponents()[0], pComponent);

    // Releasing the last reference does not free it; creating the name again reuses it.
    pComponent->release();
    // The count has dropped to zero, yet the pool still has the record in use, because the entity
    // keeps it among its pending components for the name.
    EXPECT_EQ(OE::g_pEntityComponentPool->getUsedCount(), 1u);
    OE::CEntityComponent* pAgain = nullptr;
    ASSERT_EQ(pShip->createEntityComponent("Body", "Plain", OE::NULL_ENTITY_COMPONENT_PRIORITY, 0, &pAgain), 0);
    // The same record is filled again with another type, Plain in place of Probe. A pointer kept
    // from before therefore leads to the new component without being looked up anew.
    EXPECT_EQ(pAgain, pComponent);
    EXPECT_TRUE(pShip->getPendingComponents().empty());
    EXPECT_TRUE(static_cast<OE::IEntityComponent*>(pAgain)->exists());
    EXPECT_STREQ(static_cast<OE::IEntityComponent*>(pAgain)->getType(), "Plain");
}

TEST_F(EntityComponents, TheRecordAnswersItsOwnIdsAndAsksTheImplementationForOthers)
{
    OE::CEntity* pShip = bareEntity();
    OE::CEntityComponent* pComponent = nullptr;
    ASSERT_EQ(pShip->createEntityComponent("Body", "Probe", 0, 0, &pComponent), 0);
    OE::CEntityComponent* pReference = nullptr;
    ASSERT_EQ(pShip->acquireEntityComponent("Later", true, &pReference), 0);
    // One record has an implementation and the other is a mere placeholder. Both must answer for
    // the record's own two ids, which shows that no implementation is needed for these.
    for (OE::IEntityComponent* p : {static_cast<OE::IEntityComponent*>(pComponent),
                                    static_cast<OE::IEntityComponent*>(pReference)})
    {
        void* pFace = nullptr;
        EXPECT_EQ(p->getInterface(OE_IID_ENTITY_COMPONENT, &pFace), 0);
        // Both ids lead to the same address as the interface pointer itself.
        EXPECT_EQ(pFace, p);
        pFace = nullptr;
        EXPECT_EQ(p->getInterface(OE_IID_ENTITY_COMPONENT_2, &pFace), 0);
        EXPECT_EQ(pFace, p);
    }
    void* pScriptable = nullptr;
    EXPECT_EQ(static_cast<OE::IEntityComponent*>(pComponent)->getInterface(OE_IID_SCRIPTABLE, &pScriptable), 0);
    // The face belongs to the Probe object, not to the record, so its lifetime is that of the
    // implementation.
    EXPECT_EQ(pScriptable, static_cast<OE::IScriptable*>(&probe(pShip, "Body")));
    // A placeholder has no implementation to pass the question to, so the id is refused.
    EXPECT_EQ(static_cast<OE::IEntityComponent*>(pReference)->getInterface(OE_IID_SCRIPTABLE, &pScriptable),
              OE_F_NO_INTERFACE);
    OETest::CAssertCapture asserts;
    EXPECT_EQ(static_cast<OE::IEntityComponent*>(pComponent)->getInterface(OE_IID_ENTITY_COMPONENT, nullptr),
              OE_F_INVALID_ARG);
    EXPECT_EQ(asserts.count(), 1u);
    pReference->release();
}

TEST_F(EntityComponents, TheExportedMembersReadTheRecord)
{
    OE::CEntity* pShip = bareEntity();
    OE::CEntityComponent* pRecord = nullptr;
    ASSERT_EQ(pShip->createEntityComponent("Body", "Probe", 9, 0x02, &pRecord), 0);
    OE::IEntityComponent& component = *pRecord;
    EXPECT_STREQ(component.getName(), "Body");
    EXPECT_STREQ(component.getType(), "Probe");
    EXPECT_STREQ(component.getDescription(), "Records its calls.");
    EXPECT_EQ(component.getEntity(), static_cast<OE::IEntity*>(pShip));
    EXPECT_EQ(static_cast<const OE::IEntityComponent&>(component).getEntity(), static_cast<OE::IEntity*>(pShip));
    EXPECT_EQ(component.getScene(), m_Scene.scene());
    // The pair holds the entity's name as text but the component's name as a handle, hence a text
    // comparison for the first and a handle comparison for the second.
    const OE::ENTITY_COMPONENT_NAME name = component.getEntityComponentName();
    EXPECT_STREQ(name.entityName, "Ship");
    EXPECT_EQ(name.componentName, pRecord->getNameHandle());
    EXPECT_EQ(component.getFlags(), 0x02);
    EXPECT_EQ(component.getPriority(), 9);
    // Setting does not re-sort.
    component.setPriority(-4);
    EXPECT_EQ(component.getPriority(), -4);
    EXPECT_TRUE(component.exists());
    EXPECT_FALSE(component.isToBeDestroyed());
    EXPECT_FALSE(component.isPreCaching());
    // Pre-caching is a state of the entity, and the component reads it from there. Setting the
    // entity's bit by hand is enough to change the component's answer.
    pShip->setStateByte(pShip->getStateByte() | OE::CEntity::STATE_PRE_CACHING);
    EXPECT_TRUE(component.isPreCaching());
    // The bit is cleared again so that the cache call below runs in the ordinary state.
    pShip->setStateByte(pShip->getStateByte() & ~OE::CEntity::STATE_PRE_CACHING);
    EXPECT_EQ(component.cache(0, 0.5f), 0);
    component.acquire();
    component.acquire();
    EXPECT_EQ(pRecord->getRefCount(), 2u);
    component.release();
    component.release();
    // One release more than there were acquires. The count stays at 0 and does not wrap round to a
    // huge number.
    component.release();
    EXPECT_EQ(pRecord->getRefCount(), 0u);
    // Assignment copies nothing.
    OE::CEntityComponent* pOther = nullptr;
    ASSERT_EQ(pShip->createEntityComponent("Tail", "Plain", 0, 0, &pOther), 0);
    // Assigning through the interface returns the left side as usual, while its name remains
    // "Body" and does not become "Tail".
    EXPECT_EQ(&(component = *pOther), &component);
    EXPECT_STREQ(component.getName(), "Body");
}

// Counts the events that reach it through a registration, as opposed to those handed directly to
// an implementation, which show up in g_Calls.
class CCounter final : public OE::IEventHandler
{
public:
    oeResult handleEvent(oeUInt, const void*, const OE::IEvent*) override
    {
        ++count;
        // The event is not consumed, so one raise can go on from the component's handler to the
        // entity's.
        return 0;
    }
    int count = 0;
};

TEST_F(EntityComponents, SendGoesStraightToTheImplementationAndRaiseThroughTheManager)
{
    OE::CEntity* pShip = bareEntity();
    OE::CEntityComponent* pRecord = nullptr;
    ASSERT_EQ(pShip->createEntityComponent("Body", "Probe", 0, 0, &pRecord), 0);
    OE::IEntityComponent& component = *pRecord;
    OE::CSimpleEvent event;
    event.setTypeId(90);

    g_Calls.clear();
    CCounter onComponent;
    CCounter onEntity;
    // The same event type is registered on the component and on its entity, so the counters show
    // how far each kind of delivery reaches.
    ASSERT_EQ(component.registerForEvent(event.getEventTypeInfo()->id, &onComponent, 0), 0);
    ASSERT_EQ(pShip->registerForEvent(event.getEventTypeInfo()->id, &onEntity, 0), 0);
    EXPECT_EQ(component.sendEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr), 0);
    EXPECT_EQ(CallsOf(".event" + std::to_string(event.getEventTypeInfo()->id)), (std::vector<std::string>{"Body"}));
    // Straight to the implementation: the registrations are passed by.
    EXPECT_EQ(onComponent.count, 0);
    // Only the network flags: no local delivery.
    g_Calls.clear();
    EXPECT_EQ(component.sendEvent(&event, OE::EVENT_SEND_TO_PEERS, nullptr), 0);
    EXPECT_TRUE(g_Calls.empty());

    EXPECT_EQ(component.raiseEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr), 0);
    // Raising reaches both registrations: the component's own and the one on the entity that holds
    // it.
    EXPECT_EQ(onComponent.count, 1);
    EXPECT_EQ(onEntity.count, 1);
    // A received event reaches the component the same two ways through the event links.
    g_Calls.clear();
    // The first link call takes the direct way, with one recorded call and no change to the
    // counter. The second goes through the registrations and takes the counter from 1 to 2.
    EXPECT_EQ(OE::EventLinks().sendEntityComponentEvent(&component, &event, OE::EVENT_RAISE_LOCAL, nullptr), 0);
    EXPECT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(OE::EventLinks().raiseEntityComponentEvent(&component, &event, OE::EVENT_RAISE_LOCAL, nullptr), 0);
    EXPECT_EQ(onComponent.count, 2);
    g_Calls.clear();
    // Both handlers are locals of this test, so their registrations must be gone before they go
    // out of scope.
    EXPECT_EQ(component.unregisterForEvent(event.getEventTypeInfo()->id, &onComponent), 0);
    EXPECT_EQ(pShip->unregisterForEvent(event.getEventTypeInfo()->id, &onEntity), 0);

    // A component to be destroyed gets nothing.
    pRecord->markToBeDestroyed();
    // The event is dropped quietly: the result is 0, the same as for a delivery, so a sender
    // cannot tell the two apart.
    EXPECT_EQ(component.sendEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr), 0);
    EXPECT_TRUE(g_Calls.empty());
}
}

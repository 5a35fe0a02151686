// The implementation base, its bulk property load and save, the pooled
// implementation factory and the component holder.
#include "EntityWorld.h"

#include "../AssertCapture.h"
#include "../LogCapture.h"

#include "oeCore/Utils/CEntityComponentRef.h"
#include "oeCore/oeConfig.h"

#include <cstring>

namespace
{
using OETest::CProbe;

// Overrides nothing but the two operations every class gives.
class CBare final : public OE::CEntityComponentImplBase
{
public:
    // The owner is passed straight to the base, which keeps it for getOwner and for the answers it
    // takes from the owner, such as isToBeDestroyed.
    explicit CBare(OE::IEntityComponent* pOwner) : CEntityComponentImplBase(pOwner) {}
    // The test keeps its object on the stack, so there is no pool or heap block to give back here.
    void release() override {}
    // The null record is enough for this class, because the test that uses it makes the object
    // directly and not through createEntityComponent, which refuses an implementation without a
    // record.
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return nullptr; }
};

// Fixture for tests that go past the entity to the implementation behind a component, or to a
// holder on that component. Its helpers give a Ship with one Probe component named Body and
// ready-made property values for the bulk calls.
class EntityComponentImpl : public OETest::EntityWorld
{
protected:
    // The template has to exist before create names it. The result can be null when creation
    // fails, so each caller asserts on it before going on.
    OE::CEntity* probeEntity()
    {
        makeTemplateWith("Probed", {{"Body", "Probe"}});
        return create("Ship", "Probed");
    }

    // Builds an INT property value by way of its text form. The caller owns what the conversion
    // made and gives it back with FreeScriptValue. The check inside is an EXPECT because an ASSERT
    // returns without a value and cannot stand in a function that returns one.
    static OE::PROPERTY_VALUE intValue(uint16_t index, oeInt value)
    {
        OE::PROPERTY_VALUE v = {};
        v.index = index;
        EXPECT_EQ(OE::SetScriptValueFromString(&v.value, "INT", std::to_string(value).c_str()), 0);
        return v;
    }
    // Gives a property's position in Probe's own scripting table, which is what
    // PROPERTY_VALUE::index refers to. The name must be in that table, since the narrowing cast
    // leaves no room to report a failed search.
    static uint16_t indexOf(oeConstStr szName)
    {
        return static_cast<uint16_t>(OE::FindPropertyIndex(szName, CProbe::scriptingTable().getInfo()));
    }
};

TEST_F(EntityComponentImpl, TheBaseAnswersItsDefaultsAndItsFaces)
{
    OE::CEntity* pShip = probeEntity();
    ASSERT_NE(pShip, nullptr);
    // Body already has a Probe as its implementation; its record is borrowed here just to give the
    // bare implementation an owner to ask.
    OE::CEntityComponent* pOwner = pShip->findEntityComponent("Body");
    CBare bare(pOwner);
    OE::IEntityComponentImpl& impl = bare;
    EXPECT_EQ(impl.preLoadEntityComponent(), 0);
    EXPECT_EQ(impl.postLoadEntityComponent(), 0);
    EXPECT_EQ(impl.warmUpEntityComponent(), 0);
    EXPECT_EQ(impl.cache(0x10, 1.0f), 0);
    EXPECT_EQ(impl.updateEntityComponent(nullptr), 0);
    EXPECT_EQ(impl.handleEntityComponentNetworkMessage(nullptr), 0);
    EXPECT_EQ(impl.activateScene(), 0);
    EXPECT_EQ(impl.deactivateScene(), 0);
    EXPECT_EQ(impl.loadProperty_NoSet(nullptr), OE_F_INVALID_PROPERTY);
    EXPECT_EQ(impl.saveProperty_NoGet(nullptr), OE_F_INVALID_PROPERTY);
    EXPECT_FALSE(impl.isToBeDestroyed());
    // The implementation has no mark of its own. Marking the owner changes the next answer, which
    // is why the same call gives false above and true below.
    pOwner->markToBeDestroyed();
    EXPECT_TRUE(impl.isToBeDestroyed());

    // Ids 5 and 10 are the main face, 15 another pointer.
    void* p5 = nullptr;
    void* p10 = nullptr;
    void* p15 = nullptr;
    void* pOther = nullptr;
    EXPECT_EQ(impl.getInterface(OE_IID_OBJECT, &p5), 0);
    EXPECT_EQ(impl.getInterface(OE_IID_ENTITY_COMPONENT_IMPL, &p10), 0);
    EXPECT_EQ(impl.getInterface(OE_IID_SCRIPTABLE, &p15), 0);
    EXPECT_EQ(p5, p10);
    // The addresses are compared as void pointers, so this holds only while the main face sits at
    // the address that getInterface hands out for both ids.
    EXPECT_EQ(p10, static_cast<void*>(&impl));
    EXPECT_NE(p15, p10);
    // This id belongs to the component record, not to its implementation. The request is refused
    // and not passed back to the owner.
    EXPECT_EQ(impl.getInterface(OE_IID_ENTITY_COMPONENT, &pOther), OE_F_NO_INTERFACE);
    {
        // The capture lives in its own block, so the count of one belongs to the null out pointer
        // alone.
        OETest::CAssertCapture asserts;
        EXPECT_EQ(impl.getInterface(OE_IID_OBJECT, nullptr), OE_F_INVALID_ARG);
        ASSERT_EQ(asserts.count(), 1u);
        EXPECT_EQ(asserts.reports()[0].expression, "ppInterface");
        EXPECT_NE(asserts.reports()[0].file.find("CEntityComponentImplBase.h"), std::string::npos);
    }

    // The cast must name the very face that was asked for. Since p15 differs from p10, casting p10
    // to IScriptable here would call through the wrong part of the object.
    OE::IScriptable& scriptable = *static_cast<OE::IScriptable*>(p15);
    OE::PROPERTY_VALUE value = {};
    EXPECT_EQ(scriptable.getScriptingInfo(), nullptr);
    EXPECT_EQ(scriptable.setProperty(&value), OE_F_INVALID_PROPERTY);
    EXPECT_EQ(scriptable.getProperty(&value), OE_F_INVALID_PROPERTY);
    EXPECT_EQ(scriptable.executeCommand(0, 0, nullptr, nullptr), OE_F_INVALID_COMMAND);
    // The count goes in as the room in the array and comes back as the number written: 4 becomes
    // 0, because a class without scripting info has nothing to save.
    uint16_t capacity = 4;
    EXPECT_EQ(scriptable.saveProperties(&capacity, &value), 0);
    EXPECT_EQ(capacity, 0u);
    EXPECT_EQ(OE::GetEntityComponentImplEventHandler(&impl)->handleEvent(2, nullptr, nullptr), 0);
    EXPECT_EQ(bare.getOwner(), pOwner);
}

TEST_F(EntityComponentImpl, BulkLoadPassesOverUnloadedPropertiesAndWarnsForFailures)
{
    OE::CEntity* pShip = probeEntity();
    ASSERT_NE(pShip, nullptr);
    CProbe& body = probe(pShip, "Body");
    OE::IScriptable& scriptable = body;
    // The order matters: the value that fails comes last, after one that is skipped and one that
    // succeeds, so the two before it are seen to be handled as well.
    OE::PROPERTY_VALUE values[3] = {intValue(indexOf("hidden"), 9), intValue(indexOf("level"), 4),
                                    intValue(indexOf("label"), 5)};
    OETest::CLogCapture log;
    // "hidden" has no load flag; "level" refuses its setter and goes through
    // loadProperty_NoSet; "label" is a text and refuses an INT, which is last.
    EXPECT_EQ(scriptable.loadProperties(3, values), OE_F_INVALID_PROPERTY_TYPE);
    // The 9 sent for "hidden" was dropped without an error, while the 4 for "level" arrived
    // although its setter refused it.
    EXPECT_EQ(body.m_Hidden, 0);
    EXPECT_EQ(body.m_Level, 4);
    // The warning names entity, component and property. There is one line for three values, so
    // neither the skipped property nor the one saved by the second way counts as a failure.
    EXPECT_EQ(log.on(OE::LOG_CHANNEL_WARNING), (std::vector<std::string>{"loadProperties() failed for: Ship.Body.label"}));

    // The flag, read again by the core's implementation classes when they are
    // made, silences it.
    SetSystemConfigVal("Core.LoadPropertiesFailed", "false");
    // The setting is held in a flag apart from the configuration, so changing the text alone would
    // leave the warnings on. The refresh copies it over.
    OE::EntityComponentImpls::RefreshLoadPropertiesFailed();
    EXPECT_EQ(scriptable.loadProperties(3, values), OE_F_INVALID_PROPERTY_TYPE);
    // The capture still holds the line from the first load. A size of 1 therefore means that the
    // second load added none, though it returned the same error.
    EXPECT_EQ(log.on(OE::LOG_CHANNEL_WARNING).size(), 1u);
    // Configuration and flag outlast this test, so both are put back, the text first because the
    // refresh reads it.
    SetSystemConfigVal("Core.LoadPropertiesFailed", "true");
    OE::EntityComponentImpls::RefreshLoadPropertiesFailed();
    for (OE::PROPERTY_VALUE& value : values)
        OE::FreeScriptValue(&value.value);
}

TEST_F(EntityComponentImpl, BulkSaveStopsAtTheCapacityAndCountsWhatItWrote)
{
    OE::CEntity* pShip = probeEntity();
    ASSERT_NE(pShip, nullptr);
    OE::IScriptable& scriptable = probe(pShip, "Body");
    const uint16_t numProperties = CProbe::scriptingTable().getInfo()->numProperties;
    // Eight slots must be at least the number of properties in Probe's table, or the first save
    // would already run into the capacity check.
    OE::PROPERTY_VALUE values[8] = {};

    // Capacity on the way in, number written on the way out; it has to be set again before the
    // next call.
    uint16_t count = 8;
    EXPECT_EQ(scriptable.saveProperties(&count, values), 0);
    EXPECT_EQ(count, numProperties);
    for (uint16_t i = 0; i < count; ++i)
    {
        // Saving follows the table, so slot i holds property i.
        EXPECT_EQ(values[i].index, i);
        // Each saved value is freed here, because the memset below wipes the slots without
        // releasing what they own.
        OE::FreeScriptValue(&values[i].value);
    }

    // Too small: reported, and only that many are written.
    OETest::CAssertCapture asserts;
    std::memset(values, 0, sizeof values);
    // A marker in the first slot beyond the capacity of 2. A save that ran on would overwrite the
    // 77 with index 2.
    values[2].index = 77;
    count = 2;
    EXPECT_EQ(scriptable.saveProperties(&count, values), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(values[2].index, 77);
    // The short array is reported by an assertion, yet the call still returns 0, so a caller
    // learns of the cut only from the count.
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "*pNumProperties >= p_scr_info->numProperties");
    EXPECT_NE(asserts.reports()[0].file.find("CEntityComponentImplBase.h"), std::string::npos);
    OE::FreeScriptValue(&values[0].value);
    OE::FreeScriptValue(&values[1].value);
}

TEST_F(EntityComponentImpl, ThePooledFactoryBindsTheOwnerAndCountsItsMemory)
{
    OE::CEntity* pShip = probeEntity();
    ASSERT_NE(pShip, nullptr);
    OE::CEntityComponent* pOwner = pShip->findEntityComponent("Body");
    // A factory of the test's own, so its memory figures start at zero and are not mixed with
    // those of the factory that serves the Probe components of the entity.
    CProbe::FACTORY factory({"Counted", "Counts.", __FILE__, nullptr, 2, 0});
    OE::IEntityComponentImplFactory& asInterface = factory;
    EXPECT_STREQ(asInterface.getInfo()->szType, "Counted");
    OE::IEntityComponentImpl* pImpl = nullptr;
    ASSERT_EQ(asInterface.createImpl(pOwner, &pImpl), 0);
    EXPECT_EQ(static_cast<CProbe*>(pImpl)->getOwner(), pOwner);
    EXPECT_EQ(pImpl->getEntityComponentInfo(), asInterface.getInfo());
    // One live object counts as exactly one sizeof(CProbe), however much the pool has set aside
    // for it.
    EXPECT_EQ(asInterface.getMemoryUsed(), sizeof(CProbe));
    pImpl->release();
    EXPECT_EQ(asInterface.getMemoryUsed(), 0u);
    // A second object is made and left unreleased, so that freeAll meets one that is still in use.
    ASSERT_EQ(asInterface.createImpl(pOwner, &pImpl), 0);
    // After this call pImpl points at memory that has been given up. It must not be released or
    // used again.
    asInterface.freeAll();
    EXPECT_EQ(factory.getBlockCount(), 0u);
    EXPECT_EQ(asInterface.getMemoryUsed(), 0u);
    // freeAll leaves live objects undestroyed.
    --CProbe::s_Live;
}

// A face that Probe does not serve, and one it does.
struct IMissing;
// An id that Probe refuses. IMissing can stay an incomplete type because the holder just passes
// pointers to it around.
constexpr oeUInt IID_MISSING = 0x3D0001;
typedef OE::CEntityComponentRef<OE::IScriptable, OE_IID_SCRIPTABLE> SCRIPTABLE_REF;

TEST_F(EntityComponentImpl, AHolderKeepsOneReferenceOnAResolvedComponent)
{
    makeTemplateWith("Probed", {{"Body", "Probe"}});
    OE::CEntity* pShip = create("Ship", "Probed");
    ASSERT_NE(pShip, nullptr);
    OE::CEntityComponent* pBody = pShip->findEntityComponent("Body");
    // Counts are compared with this starting value, so the test does not depend on how many
    // references a fresh component has.
    const oeUInt before = pBody->getRefCount();
    {
        SCRIPTABLE_REF ref;
        // The spellings differ from "Ship" and "Body" on purpose: both names are found without
        // regard to case.
        EXPECT_EQ(ref.resolve(&m_Scene, "ship", "BODY"), 0);
        EXPECT_EQ(ref.getComponent(), pBody);
        EXPECT_EQ(ref.getInterfaceID(), OE_IID_SCRIPTABLE);
        EXPECT_EQ(ref.get(), static_cast<OE::IScriptable*>(&probe(pShip, "Body")));
        EXPECT_NE(ref->getScriptingInfo(), nullptr);
        EXPECT_EQ(pBody->getRefCount(), before + 1);
        // The entity's own reference was given back.
        EXPECT_EQ(pShip->getRefCount(), 1u);

        // Moving hands over the reference and does not take a second one: the count stays at
        // before + 1 and the source is left empty. When the block ends, the emptied holder has
        // nothing to release, so the count drops by one, not two.
        SCRIPTABLE_REF moved(std::move(ref));
        EXPECT_EQ(ref.getComponent(), nullptr);
        EXPECT_EQ(moved.getComponent(), pBody);
        EXPECT_EQ(pBody->getRefCount(), before + 1);
    }
    EXPECT_EQ(pBody->getRefCount(), before);

    SCRIPTABLE_REF ref;
    EXPECT_EQ(ref.setFromEntity(pShip, "Body"), 0);
    // An explicit release gives the reference back and also resets the interface id. The
    // destructor that runs later then finds an empty holder.
    ref.release();
    EXPECT_EQ(pBody->getRefCount(), before);
    EXPECT_EQ(ref.getInterfaceID(), SCRIPTABLE_REF::NO_INTERFACE_ID);
}

TEST_F(EntityComponentImpl, AHolderThatCannotResolveHoldsNothing)
{
    makeTemplateWith("Probed", {{"Body", "Probe"}});
    OE::CEntity* pShip = create("Ship", "Probed");
    ASSERT_NE(pShip, nullptr);
    OE::CEntityComponent* pBody = pShip->findEntityComponent("Body");
    const oeUInt before = pBody->getRefCount();

    SCRIPTABLE_REF ref;
    // The holder is filled first, so that the failing resolve below has an old reference to let go
    // of.
    ASSERT_EQ(ref.setFromEntity(pShip, "Body"), 0);
    // The cast gives the null pointer a scene type. A failed resolve does not keep the earlier
    // component: the holder is empty and the count is back at its start.
    EXPECT_EQ(ref.resolve(static_cast<OETest::FAKE_SCENE*>(nullptr), "Ship", "Body"), OE_F_NO_ACTIVE_SCENE);
    EXPECT_EQ(ref.getComponent(), nullptr);
    EXPECT_EQ(pBody->getRefCount(), before);
    EXPECT_EQ(ref.resolve(&m_Scene, nullptr, "Body"), OE_F_INVALID_ENTITY_COMPONENT_NAME);
    EXPECT_EQ(ref.resolve(&m_Scene, "Ship", nullptr), OE_F_INVALID_ENTITY_COMPONENT_NAME);
    // The self name gets the same answer as "Rock", which no entity bears.
    EXPECT_EQ(ref.resolve(&m_Scene, "@THIS", "Body"), OE_F_UNKNOWN_ENTITY_NAME);
    EXPECT_EQ(ref.resolve(&m_Scene, "Rock", "Body"), OE_F_UNKNOWN_ENTITY_NAME);
    EXPECT_EQ(ref.resolve(&m_Scene, "Ship", "Wheel"), OE_F_UNKNOWN_ENTITY_COMPONENT_NAME);
    // No reference component was made for the name.
    EXPECT_TRUE(pShip->getPendingComponents().empty());
    // Some of the lookups above found Ship before they failed on the component; the count of 1
    // shows that they left no reference on it.
    EXPECT_EQ(pShip->getRefCount(), 1u);

    OE::CEntityComponentRef<IMissing, IID_MISSING> missing;
    // Entity and component are both found here and the face is what fails, so this is the case in
    // which a component reference could be left behind. The count below shows that none is.
    EXPECT_EQ(missing.resolve(&m_Scene, "Ship", "Body"), OE_F_NO_INTERFACE);
    EXPECT_EQ(missing.getComponent(), nullptr);
    EXPECT_EQ(missing.getInterfaceID(), 0xFFFFFFFFu);
    EXPECT_EQ(pBody->getRefCount(), before);

    OETest::CAssertCapture asserts;
    // The operator is called by name, since an arrow expression would need a member of the
    // incomplete type and would go through the null pointer. On an empty holder it reports and
    // returns null.
    EXPECT_EQ(missing.operator->(), nullptr);
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "m_pInterface");
    EXPECT_NE(asserts.reports()[0].file.find("CEntityComponentRef.h"), std::string::npos);
    EXPECT_FALSE(static_cast<bool>(missing));
}
}

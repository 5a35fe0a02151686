// The core's event types as the registry hands them out, and the simple event.
#include "FakeEventLinks.h"

#include "oeCore/Utils/CEventBase.h"
#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/Utils/CSimpleEvent.h"
#include "oeCore/events/CEvent_EntityComponentAdded.h"
#include "oeCore/events/CEvent_EntityCreated.h"
#include "oeCore/events/CEvent_EntityDestroyed.h"
#include "oeCore/events/CEvent_EntityLayerCreated.h"
#include "oeCore/events/CEvent_EntitySync.h"
#include "oeCore/events/CEvent_SceneActivation.h"
#include "oeCore/events/CEvent_SceneSaving.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeModule.h"
#include "oeCore/system/Config.h"

#include "../AssertCapture.h"
#include "../LogCapture.h"
#include "reflection/ReflectionFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// One row holds what the registry, the made event and its serialized bytes must give for one type.
// The test loop reads the columns, and a null szProperty turns the property checks into the
// opposite expectation: no scripting info at all.
struct TYPE_CASE
{
    oeUInt id;
    const char* szName;
    const char* szDescription;
    // Set to 0x01 in the EntitySync row alone; every other row expects 0.
    uint8_t flags;
    // Bytes that serialize writes; -1 for the sync event, whose payload is its state's.
    int wireSize;
    // The one property, or null.
    const char* szProperty;
    // The type's name as the scripting info spells it, compared as text like the default and the
    // description. All four property columns are null together.
    const char* szPropertyType;
    const char* szPropertyDefault;
    const char* szPropertyDescription;
};

// A new core type needs a row here and a name in the order list of
// TheCoreModuleListsItsFactoriesInOrder. The wire size follows from the record: 4 bytes for the
// address field alone, 4 + 4 = 8 with a flag or a progress behind it, 128 for a layer name, 0 for
// DestroySystem, which has no data.
const TYPE_CASE TYPES[] = {
    {2, "SceneActivation", "Raised when a scene is activated or deactivated.", 0, 8, "active", "BOOL", "true",
     "The activation state of the scene."},
    {3, "SceneStudioEditActivation", "Raised in studio when the currently active scene is changed.", 0, 8, "active",
     "BOOL", "true", "The studio edit activation state of the scene."},
    {4, "SceneDestroyed", "Raised when a scene is destroyed.", 0, 4, nullptr, nullptr, nullptr, nullptr},
    {5, "SceneCleared", "Raised when a scene is cleared.", 0, 4, nullptr, nullptr, nullptr, nullptr},
    {6, "ScenePreLoad", "Raised before a scene is loaded.", 0, 4, nullptr, nullptr, nullptr, nullptr},
    {7, "SceneLoading", "Is raised periodically when a scene is loading.", 0, 8, "progress", "INT", "0",
     "The progress (0 to 100%) of the scene that is loading."},
    {8, "SceneSaving", "Raised periodically when a scene is saving.", 0, 8, "progress", "INT", "0",
     "The progress (0 to 100%) of the scene that is saving."},
    {10, "SceneThreadSynch", "Raised when the main thread and the graphics are synching.", 0, 4, nullptr, nullptr,
     nullptr, nullptr},
    {11, "EntityCreated", "Raised when an entity is created.", 0, 4, "createdEntity", "ENTITY", "",
     "The entity that was created."},
    {12, "EntityDestroyed", "Raised when an entity is destroyed.", 0, 4, "destroyedEntity", "ENTITY", "",
     "The entity that was destroyed."},
    {13, "EntityComponentAdded", "Raised whenever a component is added to an entity.", 0, 4, "addedComponent",
     "ENTITYCOMPONENT", "", "The entity component that was added to this entity."},
    {14, "EntityComponentRemoved", "Raised whenever a component is added to an entity.", 0, 4, "removedComponent",
     "ENTITYCOMPONENT", "", "The entity component that was removed from this entity."},
    {15, "EntityLayerCreated", "Raised when a new entity layer is created.", 0, 128, "layer", "STRING", "",
     "The layer that was created."},
    {16, "EntityLayerDestroyed", "Raised when an entity layer is destroyed.", 0, 128, "layer", "STRING", "",
     "The layer that was destroyed."},
    {17, "EntitySync", "Entity sync event.", 0x01, -1, nullptr, nullptr, nullptr, nullptr},
    {18, "SceneUnloading", "Is raised when a scene is about to cleared.", 0, 4, nullptr, nullptr, nullptr, nullptr},
    {19, "SceneLoaded", "Is raised when a scene is finished loading.", 0, 4, nullptr, nullptr, nullptr, nullptr},
    {20, "DestroySystem", "Is raised when the system is about to destroy.", 0, 0, nullptr, nullptr, nullptr, nullptr},
};

// A pooled event from the registry, given back at the end of the scope.
class CMadeEvent
{
public:
    // A constructor cannot hold a fatal gtest assertion, so a failed creation is only recorded
    // here. Code that goes on to use the event has to check get() first, as the loop over TYPES
    // does.
    explicit CMadeEvent(oeUInt id) { EXPECT_EQ(CreateSystemEvent(id, &m_pEvent), 0) << id; }
    ~CMadeEvent()
    {
        // release() sets the pointer to null, so an event given back early is not given back a
        // second time here.
        if (m_pEvent)
            release();
    }
    // Two wrappers around one event would each release it, so copying is ruled out.
    CMadeEvent(const CMadeEvent&) = delete;
    CMadeEvent& operator=(const CMadeEvent&) = delete;

    OE::IEvent* operator->() const { return m_pEvent; }
    OE::IEvent* get() const { return m_pEvent; }
    // Gives the event back through its object face, since that is the interface with release().
    // Asking for the face adds no reference to pay back: ThePoolHandsOutTheSameSlotFreshlyMade
    // gets its slot back after a single release.
    void release()
    {
        void* pObject = nullptr;
        ASSERT_EQ(m_pEvent->getInterface(OE_IID_OBJECT, &pObject), 0);
        static_cast<OE::IObject*>(pObject)->release();
        m_pEvent = nullptr;
    }

private:
    // Null means there is nothing to give back, either because creation failed or because
    // release() has run.
    OE::IEvent* m_pEvent = nullptr;
};

// Runs serialize into a fresh buffer and returns a copy of the bytes from its start to its end
// position. The bytes come back even when a failure is expected, so a caller can also check that a
// failing serialize wrote nothing, as the sync event's test does.
std::vector<uint8_t> Serialized(OE::ISerializable& event, oeResult expected = 0)
{
    OE::CSerializeBuffer buffer;
    EXPECT_EQ(event.serialize(&buffer), expected);
    return std::vector<uint8_t>(buffer.getBegin(), buffer.getBegin() + buffer.getEndPos());
}

// The result is returned unchecked because many callers expect a refusal. Taking the bytes by
// value lets callers pass a braced list and gives attach writable storage that is still alive when
// the buffer is destroyed.
oeResult Deserialize(OE::ISerializable& event, std::vector<uint8_t> bytes)
{
    OE::CSerializeBuffer buffer;
    buffer.attach(bytes.data(), static_cast<oeUInt>(bytes.size()));
    return event.deserialize(&buffer);
}

class EventTypes : public OETest::Reflection
{
protected:
    // Stands in for the world the events look things up in: the active scene, its entities and the
    // entity state. gtest builds a new fixture for each test, so a scene set in one test is gone
    // in the next.
    OETest::CFakeEventLinks m_Links;
};
}

// Takes each row through the registry, the event's interfaces, its scripting info and finally its
// serialized form. The sync event leaves the loop before the last stage, because its payload is
// not a fixed record.
TEST_F(EventTypes, EachTypeIsRegisteredWithItsTextsFacesPropertyAndWireSize)
{
    for (const TYPE_CASE& c : TYPES)
    {
        // All rows share the same assertion lines, so the name is what tells a failing row from
        // the others.
        SCOPED_TRACE(c.szName);
        OE::IEventFactory* const pFactory = FindEventFactory(c.id);
        // Fatal, because the next lines go through the factory pointer.
        ASSERT_NE(pFactory, nullptr);
        EXPECT_EQ(GetEventTypeID(c.szName), c.id);
        const OE::EVENT_TYPE_INFO* const pInfo = pFactory->getEventTypeInfo();
        // Compares addresses, not contents: the registry, the factory and the event made further
        // down have to share one info object.
        EXPECT_EQ(GetEventTypeInfo(c.id), pInfo);
        EXPECT_EQ(pInfo->id, c.id);
        EXPECT_STREQ(pInfo->szName, c.szName);
        EXPECT_STREQ(pInfo->szDescription, c.szDescription);
        EXPECT_EQ(pInfo->flags, c.flags);
        const std::string file = pInfo->szFilename;
        // The recorded path may begin with directories, so only its tail is compared. For
        // SceneLoaded that is the last 22 characters, "CEvent_SceneLoaded.cpp".
        const std::string source = std::string("CEvent_") + c.szName + ".cpp";
        EXPECT_EQ(file.substr(file.size() - source.size()), source);

        // Made inside the loop body, so the event goes back at the end of each pass, including the
        // pass that leaves through continue.
        CMadeEvent event(c.id);
        ASSERT_NE(event.get(), nullptr);
        EXPECT_EQ(event->getEventTypeInfo(), pInfo);

        // Ids 7 and 15 give the event itself, 5 its object face, 52 only the sync event.
        void* p = nullptr;
        EXPECT_EQ(event->getInterface(OE_IID_EVENT, &p), 0);
        EXPECT_EQ(p, event.get());
        EXPECT_EQ(event->getInterface(OE_IID_SCRIPTABLE, &p), 0);
        // The cast comes before the comparison because a base class may sit at another address
        // inside the event, and a void pointer would hide that difference.
        EXPECT_EQ(p, static_cast<OE::IScriptable*>(event.get()));
        EXPECT_EQ(event->getInterface(OE_IID_OBJECT, &p), 0);
        EXPECT_NE(p, nullptr);
        void* pObjectAnswer = nullptr;
        // Asking the object face for the event must lead back to the same address, so a holder of
        // either face can reach the other.
        EXPECT_EQ(static_cast<OE::IObject*>(p)->getInterface(OE_IID_EVENT, &pObjectAnswer), 0);
        EXPECT_EQ(pObjectAnswer, event.get());
        EXPECT_EQ(event->getInterface(OE_IID_SIMPLE_EVENT, &p), OE_F_NO_INTERFACE);
        EXPECT_EQ(event->getInterface(OE_IID_ENTITY_SYNC_EVENT, &p), c.id == 17 ? 0 : OE_F_NO_INTERFACE);
        // An interface id that none of these events answers to, checked so that an unknown id
        // gives an error and not some default face.
        EXPECT_EQ(event->getInterface(99, &p), OE_F_NO_INTERFACE);

        const OE::SCRIPTING_INFO* const pScripting = event->getScriptingInfo();
        if (c.szProperty)
        {
            ASSERT_NE(pScripting, nullptr);
            // Fatal, since properties[0] is read right after it.
            ASSERT_EQ(pScripting->numProperties, 1);
            EXPECT_EQ(pScripting->numCommands, 0);
            const OE::PROPERTY_INFO& property = pScripting->properties[0];
            EXPECT_STREQ(property.szName, c.szProperty);
            EXPECT_STREQ(property.szType, c.szPropertyType);
            EXPECT_STREQ(property.szDefault, c.szPropertyDefault);
            EXPECT_STREQ(property.szDescription, c.szPropertyDescription);
            EXPECT_EQ(property.flags, 0xCF);
        }
        else
        {
            EXPECT_EQ(pScripting, nullptr);
        }
        OE::PROPERTY_VALUE outOfRange = {};
        // The first index past the end: 1 for a type with one property, 0 for a type with none.
        outOfRange.index = c.szProperty ? 1 : 0;
        EXPECT_EQ(event->getProperty(&outOfRange), OE_F_INVALID_PROPERTY);
        EXPECT_EQ(event->executeCommand(0, 0, nullptr, nullptr), OE_F_INVALID_COMMAND);

        OE::ISerializable& serializable = *OE::GetEventSerializable(event.get());
        // Leaving here is fine for the sync event: its serialize fails until a state has been
        // made, which TheSyncEventCarriesAStateMadeOnFirstUse covers.
        if (c.wireSize < 0)
            continue;
        // Data and wire bytes go together. DestroySystem, with size 0, is the one row that must
        // return null here.
        EXPECT_EQ(event->getData() != nullptr, c.wireSize > 0);
        const std::vector<uint8_t> bytes = Serialized(serializable);
        ASSERT_EQ(bytes.size(), static_cast<size_t>(c.wireSize));
        // No address on the wire: every record but the layer name starts with 4 zero bytes.
        if (c.wireSize == 4 || c.wireSize == 8)
        {
            EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), std::vector<uint8_t>(4, 0));
        }
        if (c.wireSize > 0)
        {
            // One byte less than the record needs, filled with 0x5A so that a partly applied read
            // would differ from the values already there.
            EXPECT_EQ(Deserialize(serializable, std::vector<uint8_t>(bytes.size() - 1, 0x5A)),
                      OE_F_SERIALIZE_READ_TOO_LARGE);
            // A refused read must leave the event as it was, so it still writes the bytes it wrote
            // before.
            EXPECT_EQ(Serialized(serializable), bytes);
            EXPECT_EQ(Deserialize(serializable, bytes), 0);
        }
    }
}

// The core module lists its factories in its own order; a factory for an id
// that a registered one makes already is reported, and listed all the same.
TEST_F(EventTypes, TheCoreModuleListsItsFactoriesInOrder)
{
    // This order differs from the ids: EntityCreated (11) stands before SceneLoading (7). Code
    // that addresses the core's factories by index depends on it.
    const char* const order[] = {"SceneActivation", "SceneStudioEditActivation", "SceneDestroyed", "SceneCleared",
                                 "EntityCreated", "EntityDestroyed", "EntitySync", "SceneLoading", "SceneLoaded",
                                 "SceneSaving", "EntityComponentAdded", "EntityComponentRemoved",
                                 "EntityLayerCreated", "EntityLayerDestroyed", "SceneUnloading", "DestroySystem",
                                 "ScenePreLoad", "SceneThreadSynch"};
    OE::CModule* const pCore = OE::GetCoreModule();
    ASSERT_EQ(pCore->getInfo()->numEventFactories, 18u);
    for (oeUInt i = 0; i < 18; ++i)
        EXPECT_STREQ(pCore->getEventFactory(i)->getEventTypeInfo()->szName, order[i]) << i;

    class CLateModule final : public OE::CModule
    {
    };
    CLateModule late;
    OETest::CAssertCapture asserts;
    // Id 11 already has a factory in the registry, so this call trips the assertion. The capture
    // has to be in place before it to record the report.
    late.addEventFactory(FindEventFactory(11));
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "!FindEventFactory(pFactory->getEventTypeInfo()->id)");
    EXPECT_EQ(late.getInfo()->numEventFactories, 1u);
}

// Makes an event, gives it an entity, releases it and makes another of the same type. The second
// must reuse the first one's memory without inheriting its entity.
TEST_F(EventTypes, ThePoolHandsOutTheSameSlotFreshlyMade)
{
    OETest::FAKE_ENTITY entity{"Hero"};
    OE::IEvent* pFirst = nullptr;
    ASSERT_EQ(CreateSystemEvent(11, &pFirst), 0);
    static_cast<OE::CEvent_EntityCreated*>(pFirst)->setEntity(OETest::AsEntity(entity));
    EXPECT_EQ(entity.refs, 1);
    void* pObject = nullptr;
    pFirst->getInterface(OE_IID_OBJECT, &pObject);
    // Going back to the pool also has to drop what the event held, or the entity would stay
    // referenced by an event nobody uses.
    static_cast<OE::IObject*>(pObject)->release();
    EXPECT_EQ(entity.refs, 0);

    CMadeEvent second(11);
    // pFirst has been released by now and serves only as an address to compare with.
    EXPECT_EQ(second.get(), pFirst);
    EXPECT_EQ(static_cast<const OE::ENTITY_EVENT_DATA*>(second->getData())->pEntity, nullptr);
}

TEST_F(EventTypes, ScalarRecordsTravelWithoutTheirScene)
{
    OETest::FAKE_SCENE scene;
    // Built with a real scene and false, so the eight zero bytes expected next show that the scene
    // pointer is left out and not merely null.
    OE::CEvent_SceneActivation activation(OETest::AsScene(scene), false);
    EXPECT_EQ(Serialized(activation), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0}));
    // Any byte but 0 is true; the address field is ignored.
    EXPECT_EQ(Deserialize(activation, {0xAA, 0xBB, 0xCC, 0xDD, 2, 9, 9, 9}), 0);
    EXPECT_TRUE(activation.isActive());
    EXPECT_EQ(activation.getScene(), OETest::AsScene(scene));
    // The 2 that was read as true is written back as 1, and the three 9s behind it are gone: the
    // event keeps a flag, not the received bytes.
    EXPECT_EQ(Serialized(activation), (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}));

    OE::CEvent_SceneSaving saving;
    saving.setProgress(40);
    EXPECT_EQ(Serialized(saving), (std::vector<uint8_t>{0, 0, 0, 0, 40, 0, 0, 0}));
    saving.setProgress(33);
    // Seven bytes are one short of the record, so the progress must stay at 33 and not take a
    // value built from the bytes that were there.
    EXPECT_EQ(Deserialize(saving, std::vector<uint8_t>(7, 1)), OE_F_SERIALIZE_READ_TOO_LARGE);
    EXPECT_EQ(saving.getProgress(), 33);
    // Four 0xFF bytes read as a signed int give -1. The value is taken as it comes, with no
    // clamping to 0 to 100, and the first four bytes do not become a scene.
    EXPECT_EQ(Deserialize(saving, {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF}), 0);
    EXPECT_EQ(saving.getProgress(), -1);
    EXPECT_EQ(saving.getScene(), nullptr);
}

TEST_F(EventTypes, SavingTheProgressGivesOneIntValue)
{
    CMadeEvent loading(7);
    // getData gives the event's own record and not a copy, so writing through it changes what
    // saveProperties reports below.
    static_cast<OE::SCENE_PROGRESS_EVENT_DATA*>(loading->getData())->progress = 40;
    OE::PROPERTY_VALUE values[1] = {};
    // Passed by address: it goes in as 1, the length of the values array, and is checked again
    // after the call.
    uint16_t count = 1;
    EXPECT_EQ(loading->saveProperties(&count, values), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(values[0].index, 0);
    EXPECT_STREQ(values[0].value.pType->getTypeInfo()->szName, "INT");
    EXPECT_EQ(values[0].value.data.intValue, 40);
    // A filled property value is reset before it is reused or goes out of scope, here and in the
    // tests below.
    OE::ResetPropertyValue(&values[0]);

    OE::PROPERTY_VALUE value = parsed(*loading.get(), "progress", "75");
    EXPECT_EQ(loading->loadProperties(1, &value), 0);
    EXPECT_EQ(static_cast<OE::SCENE_PROGRESS_EVENT_DATA*>(loading->getData())->progress, 75);
    OE::ResetPropertyValue(&value);
}

// The name is stored in 128 bytes, the last kept for the terminator. A 200 character name is
// therefore cut to 127, whether it comes in through the property, and a full record from the wire
// loses its last character in the same way.
TEST_F(EventTypes, LayerNamesKeep127Characters)
{
    OE::CEvent_EntityLayerCreated event;
    const std::string longName(200, 'L');
    OE::PROPERTY_VALUE value = parsed(event, "layer", longName.c_str());
    EXPECT_EQ(event.setProperty(&value), 0);
    OE::ResetPropertyValue(&value);
    EXPECT_EQ(std::string(event.getLayerName()), longName.substr(0, 127));
    EXPECT_EQ(read(event, "layer"), longName.substr(0, 127));

    // A received name without a terminator is cut within its 128 bytes.
    EXPECT_EQ(Deserialize(event, std::vector<uint8_t>(128, 'x')), 0);
    EXPECT_EQ(std::string(event.getLayerName()), std::string(127, 'x'));

    // A shorter name leaves nothing of the longer one on the wire.
    event.setLayerName("Props");
    const std::vector<uint8_t> bytes = Serialized(event);
    // Building a string from the pointer stops at the first zero byte, so this proves the text,
    // and the next line proves the other 128 - 5 = 123 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "Props");
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 5, bytes.end()), std::vector<uint8_t>(123, 0));
    // Null is accepted and means an empty name.
    event.setLayerName(nullptr);
    EXPECT_STREQ(event.getLayerName(), "");
}

// Follows the reference counts while the property is set by name. Whether the name is found or
// not, the entity held before is let go, so a failed set leaves the event empty and not with its
// old entity.
TEST_F(EventTypes, EntityEventsHoldTheirEntityByName)
{
    OETest::FAKE_SCENE scene;
    OETest::FAKE_ENTITY hero{"Hero", &scene};
    OETest::FAKE_ENTITY villain{"Villain", &scene};
    {
        // The constructor takes a reference of its own. The event lives in an inner block so that
        // the count after the block shows its destructor giving that reference back.
        OE::CEvent_EntityCreated event(OETest::AsEntity(hero));
        EXPECT_EQ(hero.refs, 1);
        EXPECT_EQ(read(event, "createdEntity"), "Hero");

        // Without an active scene the event lets go and holds nothing.
        OE::PROPERTY_VALUE value = parsed(event, "createdEntity", "Villain");
        EXPECT_EQ(event.setProperty(&value), OE_F_NO_ACTIVE_SCENE);
        EXPECT_EQ(hero.refs, 0);
        EXPECT_EQ(event.getEntity(), nullptr);
        EXPECT_EQ(read(event, "createdEntity"), "");

        m_Links.pActiveScene = &scene;
        m_Links.sceneEntities = {&hero, &villain};
        // The same value that failed a moment ago now works, because the name is looked up when
        // the property is set and not when the text is parsed.
        EXPECT_EQ(event.setProperty(&value), 0);
        EXPECT_EQ(event.getEntity(), OETest::AsEntity(villain));
        EXPECT_EQ(villain.refs, 1);
        OE::ResetPropertyValue(&value);

        value = parsed(event, "createdEntity", "Nobody");
        EXPECT_EQ(event.setProperty(&value), OE_F_INVALID_ENTITY_NAME);
        EXPECT_EQ(villain.refs, 0);
        OE::ResetPropertyValue(&value);

        event.setEntity(OETest::AsEntity(hero));
        // Setting the entity it already holds must neither add a second reference nor lose the
        // first.
        event.setEntity(OETest::AsEntity(hero));
        EXPECT_EQ(hero.refs, 1);
        // The address never travels.
        EXPECT_EQ(Serialized(event), std::vector<uint8_t>(4, 0));
    }
    EXPECT_EQ(hero.refs, 0);
}

// The fake has no active scene here, so loading an entity by name fails each time, and the only
// thing that changes between the two loads is whether the failure is logged.
TEST_F(EventTypes, AFailedLoadIsLoggedUnderTheTypeNameWhileTheFlagIsOn)
{
    OE::CEvent_EntityCreated event;
    OE::PROPERTY_VALUE value = parsed(event, "createdEntity", "Hero");
    {
        OETest::CLogCapture log;
        EXPECT_EQ(event.loadProperties(1, &value), OE_F_NO_ACTIVE_SCENE);
        EXPECT_TRUE(log.has(OE::LOG_CHANNEL_WARNING, "loadProperties() failed for: EntityCreated::createdEntity"));
    }
    // The flag is read again by every event made.
    SetSystemConfigVal("Core.LoadPropertiesFailed", "false");
    // Made only so that the changed flag is read. The older event, of a different type, falls
    // silent with it, which shows that the flag is shared and not kept per event.
    OE::CEvent_EntityDestroyed quiet;
    {
        OETest::CLogCapture log;
        EXPECT_EQ(event.loadProperties(1, &value), OE_F_NO_ACTIVE_SCENE);
        EXPECT_EQ(log.count(), 0u);
    }
    SetSystemConfigVal("Core.LoadPropertiesFailed", "true");
    // Making one more event after restoring the setting switches the shared flag back on, so later
    // tests see failures logged again.
    OE::CEvent_EntityDestroyed loud;
    OE::ResetPropertyValue(&value);
}

TEST_F(EventTypes, ComponentEventsNameAndHoldTheirComponent)
{
    OETest::FAKE_SCENE scene;
    OETest::FAKE_ENTITY hero{"Hero", &scene};
    OETest::FAKE_COMPONENT mesh{"Mesh", &hero};
    OETest::FAKE_COMPONENT light{"Light", &hero};
    // The lookup by name goes through this list, so a component that is missing from it cannot be
    // found even if it points to the hero.
    hero.components = {&mesh, &light};
    m_Links.pActiveScene = &scene;
    m_Links.sceneEntities = {&hero};
    {
        OE::CEvent_EntityComponentAdded event;
        EXPECT_EQ(read(event, "addedComponent"), "");
        event.setEntityComponent(OETest::AsComponent(mesh));
        EXPECT_EQ(mesh.refs, 1);
        // The text is the entity's name, a dot and the component's name, the same form the
        // property accepts when it is set.
        EXPECT_EQ(read(event, "addedComponent"), "Hero.Mesh");

        // Both halves match without regard to case: "hero.LIGHT" finds Light on Hero.
        OE::PROPERTY_VALUE value = parsed(event, "addedComponent", "hero.LIGHT");
        EXPECT_EQ(event.setProperty(&value), 0);
        OE::ResetPropertyValue(&value);
        EXPECT_EQ(event.getEntityComponent(), OETest::AsComponent(light));
        EXPECT_EQ(mesh.refs, 0);
        EXPECT_EQ(light.refs, 1);
        EXPECT_EQ(hero.refs, 0);  // the entity was only a way to the component

        // The entity exists but has no such component. The failed set still drops Light and must
        // not leave a reference on the hero it passed through.
        value = parsed(event, "addedComponent", "Hero.Sound");
        EXPECT_EQ(event.setProperty(&value), OE_F_INVALID_ENTITY_COMPONENT_NAME);
        OE::ResetPropertyValue(&value);
        EXPECT_EQ(light.refs, 0);
        EXPECT_EQ(hero.refs, 0);
        // Gives the event something to hold again, so the check after the block tests its
        // destructor and not an empty event.
        event.setEntityComponent(OETest::AsComponent(mesh));
    }
    EXPECT_EQ(mesh.refs, 0);
}

TEST_F(EventTypes, TheSyncEventCarriesAStateMadeOnFirstUse)
{
    {
        CMadeEvent event(17);
        OE::ISerializable& serializable = *OE::GetEventSerializable(event.get());
        // Serializing does not make the state by itself. Until someone asks for it, the call fails
        // and writes nothing.
        EXPECT_EQ(Serialized(serializable, OE_F_FAIL), std::vector<uint8_t>());

        void* pFace = nullptr;
        ASSERT_EQ(event->getInterface(OE_IID_ENTITY_SYNC_EVENT, &pFace), 0);
        // For this type the data pointer is the sync interface itself, so a handler can cast the
        // data it receives straight to it.
        EXPECT_EQ(event->getData(), pFace);
        OE::IEntitySyncEvent* const pSync = static_cast<OE::IEntitySyncEvent*>(pFace);
        const OE::IEntitySyncEvent* const pConstSync = pSync;
        EXPECT_EQ(m_Links.statesMade, 0);
        // Asked through the const face first, on purpose: even that call makes the state. The call
        // after it must return the same one, so the count stays at 1.
        EXPECT_EQ(pConstSync->getEntityState(), reinterpret_cast<OE::IEntityState*>(&m_Links.state));
        EXPECT_EQ(pSync->getEntityState(), reinterpret_cast<OE::IEntityState*>(&m_Links.state));
        EXPECT_EQ(m_Links.statesMade, 1);

        const std::vector<uint8_t> bytes = Serialized(serializable);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "STATE");
        // Receiving reads nothing: the payload belongs to the entity it names.
        OE::CSerializeBuffer buffer;
        std::vector<uint8_t> payload = {1, 2, 3};
        buffer.attach(payload.data(), 3);
        EXPECT_EQ(serializable.deserialize(&buffer), 0);
        EXPECT_EQ(buffer.getBytesLeft(), 3u);
    }
    // The state is released once, by the event's end, although it was asked for twice.
    EXPECT_EQ(m_Links.state.released, 1);
}

TEST_F(EventTypes, TheSimpleEventCarriesAnyIdAndOneText)
{
    OE::CSimpleEvent event(1000);
    const OE::EVENT_TYPE_INFO* const pInfo = event.getEventTypeInfo();
    EXPECT_EQ(pInfo->id, 1000u);
    EXPECT_STREQ(pInfo->szName, "SimpleEvent");
    EXPECT_STREQ(pInfo->szDescription, "A simple event.");
    EXPECT_EQ(pInfo->flags, 0x03);
    // The data is the event itself, which lets a handler cast its data pointer to CSimpleEvent, as
    // CListener does in the network tests.
    EXPECT_EQ(event.getData(), &event);

    void* p = nullptr;
    ASSERT_EQ(event.getInterface(OE_IID_SIMPLE_EVENT, &p), 0);
    EXPECT_EQ(p, OE::GetEventSerializable(&event));
    EXPECT_EQ(event.getInterface(OE_IID_EVENT, &p), 0);
    EXPECT_EQ(event.getInterface(OE_IID_ENTITY_SYNC_EVENT, &p), OE_F_NO_INTERFACE);

    const OE::SCRIPTING_INFO* const pScripting = event.getScriptingInfo();
    ASSERT_EQ(pScripting->numProperties, 1);
    EXPECT_STREQ(pScripting->properties[0].szName, "value");
    EXPECT_STREQ(pScripting->properties[0].szDescription, "The string value of the event");
    EXPECT_STREQ(pScripting->properties[0].szType, "STRING");
    EXPECT_STREQ(pScripting->properties[0].szDefault, "");
    EXPECT_EQ(pScripting->properties[0].flags, 0xCF);

    // Empty, the value reads as a null text.
    OE::PROPERTY_VALUE value = {};
    EXPECT_EQ(event.getProperty(&value), 0);
    EXPECT_EQ(value.value.data.szText, nullptr);
    OE::ResetPropertyValue(&value);

    value = parsed(event, "value", "hello");
    EXPECT_EQ(event.loadProperties(1, &value), 0);
    OE::ResetPropertyValue(&value);
    // The property value has been reset by now, so the text still being there shows that the event
    // does not depend on it.
    EXPECT_STREQ(event.getValue(), "hello");
    // Loading no properties is a success and keeps the text, which is why "hello" can still be
    // saved below.
    EXPECT_EQ(event.loadProperties(0, nullptr), 0);

    OE::PROPERTY_VALUE saved[1] = {};
    uint16_t count = 1;
    EXPECT_EQ(event.saveProperties(&count, saved), 0);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(saved[0].value.data.szText, "hello");
    OE::ResetPropertyValue(&saved[0]);

    // Only a text is taken.
    {
        OETest::CAssertCapture asserts;
        OE::PROPERTY_VALUE number = {};
        ASSERT_EQ(OE::SetScriptValueFromString(&number.value, "INT", "5"), 0);
        EXPECT_EQ(event.setProperty(&number), OE_F_INVALID_PROPERTY_TYPE);
        ASSERT_EQ(asserts.count(), 1u);
        EXPECT_EQ(asserts.reports()[0].expression, "Property.value.pType == CScriptValueTypeCache::getStringType()");
        // The value is still an INT, yet the error is now about the index: the index is judged
        // before the type.
        number.index = 1;
        EXPECT_EQ(event.setProperty(&number), OE_F_INVALID_PROPERTY);
        OE::ResetPropertyValue(&number);
        EXPECT_STREQ(event.getValue(), "hello");
    }

    const std::vector<uint8_t> bytes = Serialized(event);
    // The id 1000 is 0x03E8, lowest byte first, followed by the length 5 and the characters
    // without a terminator: 4 + 4 + 5 = 13 bytes.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xE8, 0x03, 0, 0, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}));
    OE::CSimpleEvent copy;
    EXPECT_EQ(Deserialize(copy, bytes), 0);
    // The receiving event was made without an id, so both id and text come from the record.
    EXPECT_EQ(copy.getTypeId(), 1000u);
    EXPECT_STREQ(copy.getValue(), "hello");
}

// A short or lying record leaves the event as it was.
TEST_F(EventTypes, TheSimpleEventRefusesShortRecordsWhole)
{
    OE::CSimpleEvent event(7);
    event.setValue("kept");
    // Each record breaks off at a different step: inside the id, before the length, inside the
    // length, and twice with a length that promises more than follows. In the last one the length
    // 0xFFFFFFFF must be refused and not wrap around in a bounds check.
    const std::vector<std::vector<uint8_t>> records = {
        {1, 2, 3},
        {9, 0, 0, 0},
        {9, 0, 0, 0, 1, 0},
        {9, 0, 0, 0, 6, 0, 0, 0, 'a', 'b'},
        {9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a'},
    };
    for (const std::vector<uint8_t>& record : records)
    {
        // The size is enough to tell a failing record, since all five differ: 3, 4, 6, 10 and 9
        // bytes.
        EXPECT_EQ(Deserialize(event, record), OE_F_SERIALIZE_READ_TOO_LARGE) << record.size();
        // Four of the records carry a complete id 9. It must not be taken over until the text has
        // been read as well.
        EXPECT_EQ(event.getTypeId(), 7u);
        EXPECT_STREQ(event.getValue(), "kept");
    }
    // A length of 0 is a complete record and replaces the old text with an empty one.
    EXPECT_EQ(Deserialize(event, {9, 0, 0, 0, 0, 0, 0, 0}), 0);
    EXPECT_EQ(event.getTypeId(), 9u);
    EXPECT_STREQ(event.getValue(), "");
}

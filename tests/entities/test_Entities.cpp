// Entity records: creation from a compiled template and an entity state, the
// merged property values, components added and removed afterwards, the
// priority walks, destruction and the exported members.
#include "EntityWorld.h"

#include "../AssertCapture.h"
#include "../LogCapture.h"

#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/oeApplication.h"

#include <cstring>

namespace
{
using OETest::CallsOf;
using OETest::CProbe;
using OETest::g_Calls;
using OETest::g_Failures;

// Gives the tests a way to build entity states by hand on top of the shared world. The fixture
// keeps the reference of every state made through newState and drops them in TearDown, so a test
// may use a state until its end and must not release it.
class Entities : public OETest::EntityWorld
{
protected:
    // Starts with NULL_ENTITY_PRIORITY, which means no priority of its own: the template's then
    // counts unless a test calls setPriority. A failed init only marks the test as failed; the
    // state is still recorded and returned.
    OE::CEntityState* newState(oeConstStr szName = "Ship", oeConstStr szTemplate = nullptr)
    {
        OE::CEntityState* const pState = OE::CEntityState::createInstance();
        EXPECT_EQ(pState->init(szName, szTemplate, OE::NULL_ENTITY_PRIORITY, 0), 0);
        m_States.push_back(pState);
        return pState;
    }
    // The returned pointer is used to fill in priority, flags and values and is not released by
    // the callers. It stays null if the state refuses the component, and the test goes on after
    // the failed expectation.
    static OE::IEntityComponentState* addComponentState(OE::IEntityState* pState, oeConstStr szName,
                                                        oeConstStr szType)
    {
        OE::IEntityComponentState* pComponent = nullptr;
        EXPECT_EQ(pState->createEntityComponentState(szName, szType, &pComponent), 0);
        return pComponent;
    }
    void TearDown() override
    {
        // The vector holds bare pointers, so clearing it would release nothing. The references are
        // dropped here, before the base class takes down the world the states were made in.
        for (OE::CEntityState* pState : m_States)
            pState->release();
        EntityWorld::TearDown();
    }

    std::vector<OE::CEntityState*> m_States;
};

// Records what a handler sees while the event is being delivered. The reference count has to be
// read inside handleEvent, because a reference held by the event itself is gone again by the time
// the test looks.
class CCounter final : public OE::IEventHandler
{
public:
    oeResult handleEvent(oeUInt, const void* pData, const OE::IEvent*) override
    {
        ++count;
        // The cast holds only for events that carry ENTITY_COMPONENT_EVENT_DATA, so register this
        // handler for component added and removed events and nothing else. The type argument is
        // not checked.
        const auto* p = static_cast<const OE::ENTITY_COMPONENT_EVENT_DATA*>(pData);
        // No reference is taken: the pointer is kept for comparing with the expected component
        // afterwards.
        pComponent = p->pComponent;
        refsSeen = OE::CEntityComponent::fromInterface(pComponent)->getRefCount();
        return 0;
    }
    int count = 0;
    OE::IEntityComponent* pComponent = nullptr;
    oeUInt refsSeen = 0;
};

// Two orders are checked. Loading runs over the template's components by name (Alpha, Gamma) and
// then over those only the state has (Beta, Zed), although Zed was added before Beta. The finished
// list is in plain name order, whatever the source.
TEST_F(Entities, TemplateComponentsComeFirstInNameOrderThenTheStatesOwn)
{
    // Notes has no type, and no component of that name appears in either list below.
    makeTemplateWith("Hull", {{"Gamma", "Probe"}, {"Alpha", "Probe"}, {"Notes", nullptr}});
    OE::CEntityState* pState = newState("Ship", "Hull");
    addComponentState(pState, "Zed", "Probe");
    addComponentState(pState, "Beta", "Probe");
    // The state calls Gamma a Plain while the template says Probe. The template's type wins, and
    // so "speed" is looked up among the properties of Probe and reaches m_Speed as 4.
    OE::IEntityComponentState* pGamma = addComponentState(pState, "Gamma", "Plain");
    pGamma->setPriority(2);
    pGamma->setFlags(0x02);
    ASSERT_EQ(pGamma->setProperty("speed", "4", nullptr), 0);

    OE::CEntity* pShip = create("Ship", "Hull", pState);
    ASSERT_NE(pShip, nullptr);
    EXPECT_EQ(CallsOf(".preLoad"), (std::vector<std::string>{"Alpha", "Gamma", "Beta", "Zed"}));
    EXPECT_EQ(componentNames(*pShip), (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Zed"}));
    // The state's component of a template name gives that component its
    // priority, flags and values, keeping the template's type.
    OE::CEntityComponent* pComponent = pShip->findEntityComponent("gamma");
    EXPECT_EQ(pComponent->getPriorityValue(), 2);
    EXPECT_EQ(static_cast<OE::IEntityComponent*>(pComponent)->getFlags(), 0x02);
    EXPECT_STREQ(static_cast<OE::IEntityComponent*>(pComponent)->getType(), "Probe");
    EXPECT_EQ(probe(pShip, "Gamma").m_Speed, 4.0f);
    // Alpha has no counterpart in the state, so nothing overrides the priority its template
    // component came with.
    EXPECT_EQ(pShip->findEntityComponent("Alpha")->getPriorityValue(), 5);
    EXPECT_STREQ(pShip->getTemplateName(), "Hull");
    EXPECT_STREQ(pShip->getNameText(), "Ship");
    // Compared for equality rather than by mask: no other state bit and, in the next line, no
    // other flag may be set on a freshly made entity.
    EXPECT_EQ(pShip->getStateByte(), OE::CEntity::STATE_INITIALISED);
    EXPECT_EQ(pShip->getFlagsByte(), OE::ENTITY_FLAG_PVS);
}

// Each row pairs a template with a state priority. Ranked (5) with no state priority gives 5, with
// 7 it gives 7; Unranked gives 0, or -3 when the state says so. The last row shows that a negative
// number is a real priority and is not taken for "none".
TEST_F(Entities, ThePriorityComesFromTheStateThenTheTemplateThenZero)
{
    makeTemplate("Unranked");
    makeTemplate("Ranked")->setPriority(5);
    const struct
    {
        oeConstStr szTemplate;
        int16_t statePriority;
        int16_t expected;
    } cases[] = {
        {"Unranked", OE::NULL_ENTITY_PRIORITY, 0},
        {"Ranked", OE::NULL_ENTITY_PRIORITY, 5},
        {"Ranked", 7, 7},
        {"Unranked", -3, -3},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        // Entities of earlier rows are still in the scene, so each row gets its own name, E0 to
        // E3. The name also tells which row failed.
        const std::string name = "E" + std::to_string(n++);
        OE::CEntityState* pState = newState(name.c_str(), c.szTemplate);
        pState->setPriority(c.statePriority);
        OE::CEntity* pEntity = create(name.c_str(), c.szTemplate, pState);
        ASSERT_NE(pEntity, nullptr);
        EXPECT_EQ(pEntity->getPriorityValue(), c.expected) << name;
    }
}

// Covers the two ways an entity becomes networked, by a meta property of its template or by an id
// in its state, and the scene's part in it: only a scene in a network mode enters the entity in
// its id map.
TEST_F(Entities, NetworkedEntitiesAreMadeInEveryNetworkMode)
{
    OE::CEntityTemplate* pTemplate = makeTemplate("Drone");
    pTemplate->setMetaProperty("", "networked", "Yes");
    makeTemplate("Rock");

    // Mode None: the scene maps no ids, and the entity is made all the same.
    OE::CEntity* pDrone = create("Drone0", "Drone");
    ASSERT_NE(pDrone, nullptr);
    EXPECT_TRUE(pDrone->getFlagsByte() & OE::ENTITY_FLAG_NETWORKED);
    // The value of an entity without an id. Being networked does not imply having one, as the flag
    // is set here all the same.
    EXPECT_EQ(pDrone->getNetworkIDValue(), 0xFFFFFFFFu);
    EXPECT_TRUE(m_Scene.network.empty());

    // A state's id marks the entity networked and is taken.
    OE::CEntityState* pState = newState("Rock0", "Rock");
    // Rock's template says nothing about networking, so the flag expected below can come only from
    // this id.
    pState->setNetworkID(12);
    OE::CEntity* pRock = create("Rock0", "Rock", pState);
    ASSERT_NE(pRock, nullptr);
    EXPECT_TRUE(pRock->getFlagsByte() & OE::ENTITY_FLAG_NETWORKED);
    EXPECT_EQ(pRock->getNetworkIDValue(), 12u);

    // A scene of its own, because the mode must be set before the entity is made and the fixture's
    // scene stays in mode None for the cases above.
    OETest::FAKE_SCENE server;
    server.networkMode = OE::NETWORK_MODE_LISTEN_SERVER;
    OE::CEntity* pServed = create("Drone1", "Drone", nullptr, nullptr, &server);
    ASSERT_NE(pServed, nullptr);
    // The first entity entered in an empty map gets id 0, so 0 is a valid id and must not be read
    // as "no id".
    EXPECT_EQ(pServed->getNetworkIDValue(), 0u);
    EXPECT_EQ(server.network, (std::vector<OE::CEntity*>{pServed}));
    // One reference is the layer's and one is the network map's. An entity outside the map has
    // just the first.
    EXPECT_EQ(pServed->getRefCount(), 2u);
    // Destruction takes it out of the map.
    destroy(pServed);
    EXPECT_TRUE(server.network.empty());
    // This scene is local to the test, so it is taken down here while it still exists.
    tearDownScene(server);
}

TEST_F(Entities, TheLayerIsTheStatesThenTheTemplatesThenDefault)
{
    m_Scene.addLayer("Props");
    m_Scene.addLayer("Sky");
    makeTemplate("Crate")->setLayer("Props");
    makeTemplate("Loose");
    // A layer name the scene does not know is passed over, not treated as an error. Crate with
    // "Lost" falls back to its template's Props; Loose with "Lost" has no template layer either
    // and ends in Default.
    const struct
    {
        oeConstStr szTemplate;
        oeConstStr szStateLayer;
        const char* expected;
    } cases[] = {
        {"Crate", "Sky", "Sky"},
        {"Crate", "Lost", "Props"},
        {"Loose", "Lost", "Default"},
        {"Loose", nullptr, "Default"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string name = "E" + std::to_string(n++);
        OE::CEntityState* pState = newState(name.c_str(), c.szTemplate);
        // For the last row setLayer is not called at all, which leaves the state with no layer as
        // init made it. That is a different case from naming a layer that is missing.
        if (c.szStateLayer)
        {
            ASSERT_EQ(pState->setLayer(c.szStateLayer), 0);
        }
        OE::CEntity* pEntity = create(name.c_str(), c.szTemplate, pState);
        ASSERT_NE(pEntity, nullptr);
        // The entity holds its layer as an opaque engine pointer. In this fake scene the object
        // behind it is a FAKE_LAYER, and the cast is valid only because of that.
        const auto* pLayer = reinterpret_cast<OETest::FAKE_LAYER*>(pEntity->getLayerLink());
        ASSERT_NE(pLayer, nullptr) << name;
        EXPECT_EQ(pLayer->name, c.expected) << name;
        EXPECT_EQ(pLayer->entities.back(), pEntity);
        // The layer holds a reference.
        EXPECT_EQ(pEntity->getRefCount(), 1u);
    }
}

// Names are matched without regard to case: the state's "base" finds the scene Base, and its
// "enemy" is the template's "Enemy" again. Four tags are given but three remain, in name order,
// with the spelling that came first, the template's.
TEST_F(Entities, AnEntityJoinsItsReferenceSceneAndCarriesTemplateAndStateTags)
{
    OETest::FAKE_REFERENCE_SCENE* pBase = m_Scene.addReferenceScene("Base");
    OE::CEntityTemplate* pTemplate = makeTemplate("Tower");
    pTemplate->addTag("tall");
    pTemplate->addTag("Enemy");
    OE::CEntityState* pState = newState("Tower0", "Tower");
    pState->setReferenceScene("base");
    pState->addTag("zone");
    pState->addTag("enemy");

    OE::CEntity* pTower = create("Tower0", "Tower", pState);
    ASSERT_NE(pTower, nullptr);
    EXPECT_EQ(pTower->getReferenceSceneLink(), reinterpret_cast<OE::IReferenceScene*>(pBase));
    EXPECT_EQ(pBase->entities, (std::vector<OE::CEntity*>{pTower}));
    std::vector<std::string> tags;
    for (const OE::ENTITY_TAG* p = pTower->getTags(); p; p = p->next)
        tags.push_back(p->name);
    EXPECT_EQ(tags, (std::vector<std::string>{"Enemy", "tall", "zone"}));
    EXPECT_EQ(m_Scene.tags.size(), 3u);
    // Layer, reference scene and three tags.
    EXPECT_EQ(pTower->getRefCount(), 5u);

    // Destruction lets everything go and keeps no tag entry.
    destroy(pTower);
    EXPECT_TRUE(m_Scene.tags.empty());
    EXPECT_TRUE(pBase->entities.empty());
    EXPECT_TRUE(m_Scene.layers[0]->entities.empty());
}

// Later sources replace single values, not the whole set. For Body, speed goes from 2 to 3 to 9.5,
// while label stops at the template's "hull" because the state does not give one. Tail has no
// template values and shows the type's own defaults beside the one value from its state.
TEST_F(Entities, ValuesAreTheTypesDefaultsThenTheTemplatesThenTheInstances)
{
    OE::IEntityTemplate* pTemplate = makeTemplateWith("Hull", {{"Body", "Probe"}, {"Tail", "Probe"}});
    ASSERT_EQ(pTemplate->getComponent("Body")->setProperty("label", "hull"), 0);
    ASSERT_EQ(pTemplate->getComponent("Body")->setProperty("speed", "3"), 0);
    OE::CEntityState* pState = newState("Ship", "Hull");
    OE::IEntityComponentState* pBody = addComponentState(pState, "Body", "Probe");
    ASSERT_EQ(pBody->setProperty("speed", "9.5", nullptr), 0);
    ASSERT_EQ(pBody->setProperty("target", "Rock", nullptr), 0);
    // A typed value of this property is taken over its text...
    OE::PROPERTY_VALUE typed = {};
    // A typed value says which property it belongs to by this index. It is used only if the index
    // matches the property it is passed for, so it has to be looked up in the type's own
    // description.
    typed.index = static_cast<uint16_t>(OE::FindPropertyIndex("count", CProbe::scriptingTable().getInfo()));
    ASSERT_EQ(OE::SetScriptValueFromString(&typed.value, "INT", "4"), 0);
    // Text and typed value differ on purpose: a count of 4 proves the typed one was used, a count
    // of 1 would mean the text was parsed.
    ASSERT_EQ(pBody->setProperty("count", "1", &typed), 0);
    // ...but one that names another index is not: the text is read.
    OE::IEntityComponentState* pTail = addComponentState(pState, "Tail", "Probe");
    // Now the index points one property past count. The value 4 is ignored for Tail and its text
    // "6" is parsed instead.
    typed.index = static_cast<uint16_t>(typed.index + 1);
    ASSERT_EQ(pTail->setProperty("count", "6", &typed), 0);
    // The test created this value and frees it before the entity is made; Body's count must still
    // come out as 4.
    OE::FreeScriptValue(&typed.value);

    OE::CEntity* pShip = create("Ship", "Hull", pState);
    ASSERT_NE(pShip, nullptr);
    const CProbe& body = probe(pShip, "Body");
    EXPECT_EQ(body.m_Speed, 9.5f);
    EXPECT_STREQ(body.m_Label.c_str(), "hull");
    EXPECT_EQ(body.m_Count, 4);
    // No entity called Rock exists in this test. An entity property carries the name it refers to
    // even so.
    EXPECT_STREQ(body.m_Target.name, "Rock");
    // A default without the default flag, and a property without the load flag, stay unset.
    const CProbe& tail = probe(pShip, "Tail");
    EXPECT_EQ(tail.m_Speed, 2.0f);
    EXPECT_STREQ(tail.m_Label.c_str(), "plain");
    EXPECT_EQ(tail.m_Count, 6);
    EXPECT_EQ(tail.m_Hidden, 0);
    EXPECT_EQ(tail.m_Level, 1);

    // The defaults are parsed once per type and shared.
    const OE::DEFAULT_COMPONENT_PROPS* pDefaults = OE::CEntity::findDefaultComponentProps("PROBE");
    ASSERT_NE(pDefaults, nullptr);
    // There is one slot for each property of the type, including those that stay unset. That lets
    // values and kinds be addressed by the property's index, as the next lines do.
    EXPECT_EQ(pDefaults->values.size(), CProbe::scriptingTable().getInfo()->numProperties);
    const uint16_t target = static_cast<uint16_t>(OE::FindPropertyIndex("target", CProbe::scriptingTable().getInfo()));
    EXPECT_EQ(pDefaults->kinds[target], OE::PROPERTY_VALUE_KIND_ENTITY);
    // A type without a scripting description has no values, and nothing is reported.
    OE::PROPERTY_VALUE_ARRAY* pValues = nullptr;
    OETest::CLogCapture log;
    // Even a type without properties yields an array, an empty one, and the caller has to free it.
    ASSERT_EQ(OE::CEntity::createDefaultComponentPropVals("Plain", &pValues), 0);
    EXPECT_TRUE(pValues->empty());
    OE::CEntity::freePropertyValueArray(pValues, false);
    EXPECT_EQ(log.count(), 0u);
}

// A template component keeps the cache entry of its type's defaults between
// entities; a cache made again (the pools restarted) is searched afresh, never
// read through the old entry.
TEST_F(Entities, ATemplateComponentsDefaultsAreFoundAgainInANewCache)
{
    // Body takes all its values from the defaults and Tail overrides one, so both a plain and a
    // partly replaced set are built from the cached entry.
    OE::IEntityTemplate* pTemplate = makeTemplateWith("Hull", {{"Body", "Probe"}, {"Tail", "Probe"}});
    ASSERT_EQ(pTemplate->getComponent("Tail")->setProperty("label", "fin"), 0);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        // The first ship of a round fills the cache, the second is built from what the template
        // component kept. In round 1 the kept entry belongs to a cache that is gone, and the same
        // values must come out again.
        for (oeConstStr szName : {"Ship_1", "Ship_2"})
        {
            OE::CEntity* const pShip = create(szName, "Hull");
            ASSERT_NE(pShip, nullptr);
            EXPECT_EQ(probe(pShip, "Body").m_Speed, 2.0f);
            EXPECT_STREQ(probe(pShip, "Body").m_Label.c_str(), "plain");
            EXPECT_EQ(probe(pShip, "Tail").m_Count, 0);
            EXPECT_STREQ(probe(pShip, "Tail").m_Label.c_str(), "fin");
            // The entity is destroyed and the scene updated so that no record is still in use when
            // the pools are taken down below.
            destroy(pShip);
            update(m_Scene);
        }
        EXPECT_NE(OE::CEntity::findDefaultComponentProps("Probe"), nullptr);
        // Destroying the allocator also drops the cached defaults, which the empty lookup proves.
        // It has to be created again before the next round, and after the last round too, so the
        // fixture ends with pools in place.
        OE::CEntity::destroyAllocator();
        EXPECT_EQ(OE::CEntity::findDefaultComponentProps("Probe"), nullptr);
        OE::CEntity::createAllocator();
    }
}

// A template component keeps its type's factory between entities and looks
// it up again once the registered factories change: the type of a module that
// went is unknown, and known again once the module is back.
TEST_F(Entities, ATemplateComponentsFactoryFollowsTheRegisteredModules)
{
    makeTemplateWith("Hull", {{"Body", "Probe"}});
    // Makes a ship, notes whether Body came with it, and drops it fully so that the next call
    // starts from the template alone. It uses EXPECT because an ASSERT returns without a value and
    // cannot stand in a lambda that returns bool.
    const auto makeAndDrop = [this](oeConstStr szName) {
        OE::CEntity* const pShip = create(szName, "Hull");
        EXPECT_NE(pShip, nullptr);
        const bool bHasBody = pShip && pShip->findEntityComponent("Body");
        if (pShip)
        {
            destroy(pShip);
            update(m_Scene);
        }
        return bHasBody;
    };
    EXPECT_TRUE(makeAndDrop("First"));
    // The template is already compiled and has been used once, so its component holds a factory of
    // this module. The second ship shows that the kept factory is not used after the module has
    // gone.
    ASSERT_EQ(UnregisterModule(&m_World), 0);
    {
        OETest::CLogCapture log;
        // Only Body is missing: the entity itself is still made, as checked inside the lambda. Two
        // errors are logged, one for the unknown type and one naming the component and entity it
        // was meant for.
        EXPECT_FALSE(makeAndDrop("Second"));
        EXPECT_EQ(log.on("_error"),
                  (std::vector<std::string>{
                      "[2147483867:OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE] Probe",
                      "[2147483867:OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE] Error creating entity component: Body in entity: "
                      "Second"}));
    }
    ASSERT_EQ(RegisterModule(&m_World), 0);
    EXPECT_TRUE(makeAndDrop("Third"));
}

TEST_F(Entities, AnUnknownInstancePropertyIsAWarningAndTheComponentStays)
{
    makeTemplateWith("Hull", {{"Body", "Probe"}});
    OE::CEntityState* pState = newState("Ship", "Hull");
    // The state accepts any property name. It is checked against the type's description only when
    // the component is loaded, which is why setProperty succeeds and the warning comes from
    // create.
    ASSERT_EQ(addComponentState(pState, "Body", "Probe")->setProperty("wings", "2", nullptr), 0);
    OETest::CLogCapture log;
    OE::CEntity* pShip = create("Ship", "Hull", pState);
    ASSERT_NE(pShip, nullptr);
    EXPECT_EQ(log.lines(), (std::vector<OETest::LOG_LINE>{
                               {"_warning", "[2147483873:OE_F_UNKNOWN_ENTITY_PROPERTY_NAME] Unknown entity property: "
                                            "wings in instance info when loading entity component: Ship.Body"}}));
    EXPECT_NE(pShip->findEntityComponent("Body"), nullptr);
}

// Nine components are asked for and two survive. The rest fail at different stages: unknown type
// (What), a default that cannot be parsed (Where), a state value that cannot be parsed (Bad), and
// a refusal in load, preLoad or postLoad. None of these stops the entity or the components after
// it.
TEST_F(Entities, FailedComponentsAreLoggedAndLeftOut)
{
    makeTemplateWith("Hull", {{"Alpha", "Probe"}, {"Gone", "Probe"}, {"Pre", "Probe"}, {"Post", "Probe"},
                              {"Where", "Broken"}, {"What", "Nothing"}, {"Kept", "Probe"}});
    OE::CEntityState* pState = newState("Ship", "Hull");
    addComponentState(pState, "Extra", "Probe");
    ASSERT_EQ(addComponentState(pState, "Bad", "Odd")->setProperty("where", "1 2 3", nullptr), 0);
    // Failures are keyed by component name and method. Gone and Extra return the same code from
    // load, but Gone belongs to the template and is dropped without a log line, while Extra comes
    // from the state and is logged.
    g_Failures["Gone.load"] = OE_F_IGNORE_ENTITY_COMPONENT;
    g_Failures["Extra.load"] = OE_F_IGNORE_ENTITY_COMPONENT;
    g_Failures["Pre.preLoad"] = OE_F_FAIL;
    g_Failures["Post.postLoad"] = OE_F_FAIL;

    OETest::CLogCapture log;
    OE::CEntity* pShip = create("Ship", "Hull", pState);
    ASSERT_NE(pShip, nullptr);
    EXPECT_EQ(componentNames(*pShip), (std::vector<std::string>{"Alpha", "Kept"}));
    // The order shows how loading runs: each component is taken through all its stages before the
    // next begins, template components by name first (Post, Pre, What, Where), then the state's
    // (Bad, Extra). OE_F_FAIL is printed with no name after its number.
    EXPECT_EQ(log.on("_error"),
              (std::vector<std::string>{
                  "[2147483649:] Error loading entity component: Post in entity: Ship",
                  "[2147483649:] Error loading entity component: Pre in entity: Ship",
                  "[2147483867:OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE] Nothing",
                  "[2147483867:OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE] Error creating entity component: What in entity: "
                  "Ship",
                  "[2147483748:OE_F_UNKNOWN_SCRIPT_VALUE_TYPE] Unable to generate default value: 0 0 0",
                  "[2147483748:OE_F_UNKNOWN_SCRIPT_VALUE_TYPE] Error creating default properties for entity "
                  "component: Where in entity: Ship",
                  "[2147483748:OE_F_UNKNOWN_SCRIPT_VALUE_TYPE] Error generating instance properties for entity "
                  "component: Bad in entity: Ship",
                  "[2147483897:OE_F_IGNORE_ENTITY_COMPONENT] Error loading entity component: Extra in entity: Ship",
              }))
        << "the ignored template component Gone goes silently";
    EXPECT_EQ(log.on("_warning"), (std::vector<std::string>{"postLoadEntityComponent() failed for: Ship.Post",
                                                            "preLoadEntityComponent() failed for: Ship.Pre"}));
    // Every left-out implementation was shut down and released.
    EXPECT_EQ(CProbe::s_Live, 2);
    // A component that failed to load does not wait in the pending list, unlike one that was
    // loaded and later removed.
    EXPECT_TRUE(pShip->getPendingComponents().empty());
}

TEST_F(Entities, WhilePreCachingOnlyTypesThatAskForItAreMade)
{
    makeTemplateWith("Hull", {{"Body", "Probe"}, {"Shadow", "Cached"}});
    OE::CEntityState* pState = newState("Ship", "Hull");
    addComponentState(pState, "Extra", "Probe");
    addComponentState(pState, "Glow", "Cached");
    // The entity is made by hand instead of through create, because the pre-caching bit has to be
    // set before init decides which components to build.
    OE::CEntity* pShip = OE::CEntity::createInstance();
    pShip->setStateByte(OE::CEntity::STATE_PRE_CACHING);
    OETest::CLogCapture log;
    ASSERT_EQ(pShip->init(m_Scene.scene(), "Ship", compile("Hull"), pState), 0);
    EXPECT_EQ(componentNames(*pShip), (std::vector<std::string>{"Glow", "Shadow"}));
    // init adds its own bit and leaves the pre-caching one in place.
    EXPECT_EQ(pShip->getStateByte(), OE::CEntity::STATE_PRE_CACHING | OE::CEntity::STATE_INITIALISED);
    // Leaving out Body and Extra is normal in this state and is not reported.
    EXPECT_EQ(log.count(), 0u);
}

TEST_F(Entities, WalksInPriorityOrderFollowTheBisection)
{
    makeTemplate("Bare");
    OE::CEntity* pShip = create("Ship", "Bare");
    ASSERT_NE(pShip, nullptr);
    for (oeConstStr szName : {"A", "B", "C", "D"})
        ASSERT_EQ(pShip->createEntityComponent(szName, "Probe", 3, 0, nullptr), 0);
    ASSERT_EQ(pShip->createEntityComponent("Low", "Probe", -1, 0, nullptr), 0);
    ASSERT_EQ(pShip->createEntityComponent("Zero", "Probe", 0, 0, nullptr), 0);
    ASSERT_EQ(pShip->createEntityComponent("High", "Probe", 127, 0, nullptr), 0);

    // The list holds a reference to each component and belongs to the caller, who must hand it to
    // EnityFreeCmptsByPriority to drop them.
    OE::PRIORITY_COMPONENT_LIST* pList = OE::EnityCreateCmptsByPriority(pShip);
    ASSERT_NE(pList, nullptr);
    std::vector<std::string> order;
    for (OE::CEntityComponent* pComponent : *pList)
    {
        order.push_back(pComponent->getNameHandle());
        EXPECT_EQ(pComponent->getRefCount(), 1u);
    }
    // Inserted in name order, equal priorities meet at the middle and go before it.
    EXPECT_EQ(order, (std::vector<std::string>{"Low", "Zero", "C", "D", "B", "A", "High"}));
    OE::EnityFreeCmptsByPriority(pList);
    // Membership in the entity is not counted as a reference, so a component nobody else holds has
    // a count of 0.
    for (OE::CEntityComponent* pComponent : pShip->getComponents())
        EXPECT_EQ(pComponent->getRefCount(), 0u);

    // Destruction walks the same list from its end.
    g_Calls.clear();
    destroy(pShip);
    // Among equal priorities, shutdown is therefore not the reverse of creation: A, the first one
    // made, goes before D, the last. Code that needs an order between two components must give
    // them different priorities.
    EXPECT_EQ(CallsOf(".shutdown"), (std::vector<std::string>{"High", "A", "B", "D", "C", "Zero", "Low"}));
}

// A caller may hold a component before it exists. The placeholder is not counted among the
// entity's components, and adding a component of that name later fills in the same record, so
// pointers handed out earlier stay good.
TEST_F(Entities, AReferenceComponentBecomesTheComponentOfItsName)
{
    makeTemplate("Bare");
    OE::CEntity* pShip = create("Ship", "Bare");
    ASSERT_NE(pShip, nullptr);
    OE::IEntityComponent* pEarly = nullptr;
    // The last argument asks for a placeholder when no component has the name. With false the call
    // fails with OE_F_UNKNOWN_ENTITY_COMPONENT_NAME instead.
    ASSERT_EQ(static_cast<OE::IEntity*>(pShip)->acquireEntityComponent("Late", &pEarly, true), 0);
    EXPECT_FALSE(pEarly->exists());
    EXPECT_EQ(static_cast<OE::IEntity*>(pShip)->getNumEntityComponents(), 0u);
    // Asking again gives the same placeholder.
    OE::IEntityComponent* pSecond = nullptr;
    ASSERT_EQ(static_cast<OE::IEntity*>(pShip)->acquireEntityComponent("LATE", &pSecond, true), 0);
    EXPECT_EQ(pSecond, pEarly);
    // Each acquire adds a reference, also when it returns the same placeholder, so each needs its
    // own release.
    pSecond->release();

    OE::IEntityComponent* pMade = nullptr;
    ASSERT_EQ(static_cast<OE::IEntity*>(pShip)->addEntityComponent("Late", "Probe", 1, 0, &pMade), 0);
    EXPECT_EQ(pMade, pEarly);
    EXPECT_TRUE(pEarly->exists());
    EXPECT_STREQ(pEarly->getType(), "Probe");
    // One reference is from the first acquire and one from the out pointer of addEntityComponent.
    // Both are released below.
    EXPECT_EQ(OE::CEntityComponent::fromInterface(pEarly)->getRefCount(), 2u);
    pMade->release();
    pEarly->release();
}

TEST_F(Entities, AddingAComponentLoadsItAndTellsTheEntitysHandlers)
{
    makeTemplate("Bare");
    OE::CEntity* pShip = create("Ship", "Bare");
    ASSERT_NE(pShip, nullptr);
    OE::IEntity& entity = *pShip;
    CCounter added;
    ASSERT_EQ(entity.registerForEvent(OE::EVENT_TYPE_ENTITY_COMPONENT_ADDED, &added, 0), 0);

    // The test owns this state and passes it to two calls, so it is released only after the
    // second.
    OE::IEntityComponentState* pState = OE::CEntityComponentState::createInstance();
    ASSERT_EQ(pState->init("Body", "Probe", 4, 0x01), 0);
    ASSERT_EQ(pState->setProperty("label", "added", nullptr), 0);
    OE::IEntityComponent* pBody = nullptr;
    EXPECT_EQ(entity.addEntityComponent(pState, &pBody), 0);
    ASSERT_NE(pBody, nullptr);
    EXPECT_STREQ(probe(pShip, "Body").m_Label.c_str(), "added");
    EXPECT_EQ(pBody->getPriority(), 4);
    EXPECT_EQ(added.count, 1);
    EXPECT_EQ(added.pComponent, pBody);
    // The same state again: the name Body is taken, the call fails and the handlers hear nothing.
    EXPECT_EQ(entity.addEntityComponent(pState, nullptr), OE_F_ENTITY_COMPONENT_NAME_ALREADY_EXISTS);
    EXPECT_EQ(added.count, 1);
    pState->release();
    pBody->release();

    EXPECT_EQ(entity.addEntityComponent(nullptr, nullptr), OE_F_INVALID_ARG);
    EXPECT_EQ(entity.addEntityComponent("Wing", "Nothing", 0, 0, nullptr), OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE);
    // A failed load is returned after it is logged; the component is left out.
    g_Failures["Tail.postLoad"] = OE_F_IGNORE_ENTITY_COMPONENT;
    OETest::CLogCapture log;
    EXPECT_EQ(entity.addEntityComponent("Tail", "Probe", 0, 0, nullptr), OE_F_IGNORE_ENTITY_COMPONENT);
    EXPECT_TRUE(log.has("_error", "[2147483897:OE_F_IGNORE_ENTITY_COMPONENT] Error loading entity component: Tail in "
                                  "entity: Ship"));
    EXPECT_EQ(entity.getNumEntityComponents(), 1u);
    EXPECT_EQ(added.count, 1);
    // The handler lives on the stack while the entity lives until the fixture is torn down, so it
    // must be unregistered before the test returns.
    entity.unregisterForEvent(OE::EVENT_TYPE_ENTITY_COMPONENT_ADDED, &added);
}

TEST_F(Entities, RemovingAtOnceTellsTheHandlersAndKeepsTheRecordItHands)
{
    makeTemplateWith("Hull", {{"Body", "Probe"}});
    OE::CEntity* pShip = create("Ship", "Hull");
    ASSERT_NE(pShip, nullptr);
    CCounter removed;
    ASSERT_EQ(pShip->registerForEvent(OE::EVENT_TYPE_ENTITY_COMPONENT_REMOVED, &removed, 0), 0);
    OE::CEntityComponent* pBody = pShip->findEntityComponent("Body");
    g_Calls.clear();
    // With false the component is taken down within this call: the implementation is shut down and
    // released, and only the record stays, in the pending list. That is why pBody can still be
    // asked whether it exists further down.
    EXPECT_EQ(static_cast<OE::IEntity*>(pShip)->removeEntityComponent("BODY", false), 0);
    EXPECT_EQ(removed.count, 1);
    EXPECT_EQ(removed.pComponent, pBody);
    // The event held its own reference while it was delivered.
    EXPECT_EQ(removed.refsSeen, 1u);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"Body.preDestroy", "Body.shutdown", "Body.release"}));
    EXPECT_TRUE(pShip->getComponents().empty());
    EXPECT_EQ(pShip->getPendingComponents().size(), 1u);
    EXPECT_FALSE(static_cast<OE::IEntityComponent*>(pBody)->exists());
    // The record is still pending but no longer among the components, so a second removal does not
    // find the name.
    EXPECT_EQ(static_cast<OE::IEntity*>(pShip)->removeEntityComponent("Body", false),
              OE_F_UNKNOWN_ENTITY_COMPONENT_NAME);
    // The cast selects the overload that takes a component rather than a name. A bare nullptr
    // would fit both.
    EXPECT_EQ(static_cast<OE::IEntity*>(pShip)->removeEntityComponent(static_cast<OE::IEntityComponent*>(nullptr),
                                                                      false),
              OE_F_INVALID_ENTITY_COMPONENT);
    pShip->unregisterForEvent(OE::EVENT_TYPE_ENTITY_COMPONENT_REMOVED, &removed);
}

// With true the removal is only marked and queued: the implementation keeps running until the
// scene's update. The queued component holds a reference to its entity, so the entity's record
// must outlive it even if the entity is destroyed first.
TEST_F(Entities, ADeferredRemovalHoldsItsEntityUntilTheSceneDestroysIt)
{
    makeTemplateWith("Hull", {{"Body", "Probe"}});
    OE::CEntity* pShip = create("Ship", "Hull");
    ASSERT_NE(pShip, nullptr);
    OE::CEntityComponent* pBody = pShip->findEntityComponent("Body");
    const oeUInt refs = pShip->getRefCount();
    EXPECT_EQ(pShip->removeEntityComponent("Body", true), 0);
    EXPECT_TRUE(static_cast<OE::IEntityComponent*>(pBody)->isToBeDestroyed());
    EXPECT_NE(pBody->getImpl(), nullptr);
    EXPECT_EQ(m_Scene.componentDestroyList, (std::vector<OE::CEntityComponent*>{pBody}));
    EXPECT_EQ(pShip->getRefCount(), refs + 1);

    // The entity goes first: its record waits for the component.
    destroy(pShip);
    EXPECT_FALSE(static_cast<OE::IEntity*>(pShip)->exists());
    EXPECT_EQ(m_Scene.preCached, (std::vector<OE::CEntity*>{pShip}));
    // Cleared after the entity was destroyed, so the calls below are those of the update alone.
    // They show that destroying the entity left the queued component for the scene to shut down.
    g_Calls.clear();
    update(m_Scene);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"Body.shutdown", "Body.release"}));
    // The component's reference was the last: both records are back.
    EXPECT_TRUE(m_Scene.preCached.empty());
    EXPECT_EQ(OE::g_pEntityPool->getUsedCount(), 0u);
    EXPECT_EQ(OE::g_pEntityComponentPool->getUsedCount(), 0u);
}

TEST_F(Entities, ADestroyedEntityStaysWhileReferencedOrWithPendingComponents)
{
    makeTemplateWith("Hull", {{"Body", "Probe"}, {"Tail", "Plain"}});
    OE::CEntity* pShip = create("Ship", "Hull");
    ASSERT_NE(pShip, nullptr);
    // Stands for outside code that still holds the entity when it is destroyed.
    pShip->acquire();
    destroy(pShip);
    EXPECT_EQ(pShip->getStateByte() & (OE::CEntity::STATE_DESTROYED | OE::CEntity::STATE_PRE_CACHED),
              OE::CEntity::STATE_DESTROYED | OE::CEntity::STATE_PRE_CACHED);
    // The implementations are gone and the entity has left scene and layer, but the records of
    // Body and Tail stay with it. Whoever holds the entity can still read its state.
    EXPECT_EQ(pShip->getPendingComponents().size(), 2u);
    EXPECT_TRUE(m_Scene.entities.empty());
    EXPECT_EQ(pShip->getLayerLink(), nullptr);
    EXPECT_EQ(CProbe::s_Live, 0);
    // Still referenced: the scene's update keeps it.
    update(m_Scene);
    EXPECT_EQ(m_Scene.preCached.size(), 1u);
    // Dropping the last reference is not enough while component records are pending; the next
    // update gives everything back. pShip must not be used after that.
    pShip->release();
    update(m_Scene);
    EXPECT_TRUE(m_Scene.preCached.empty());
    EXPECT_EQ(OE::g_pEntityPool->getUsedCount(), 0u);
    EXPECT_EQ(OE::g_pEntityComponentPool->getUsedCount(), 0u);

    // Without components, the last release gives the record back at once.
    makeTemplate("Bare");
    OE::CEntity* pRock = create("Rock", "Bare");
    pRock->acquire();
    destroy(pRock);
    EXPECT_EQ(m_Scene.preCached.size(), 1u);
    pRock->release();
    EXPECT_TRUE(m_Scene.preCached.empty());
    EXPECT_EQ(OE::g_pEntityPool->getUsedCount(), 0u);
}

TEST_F(Entities, ARecycledRecordGivesBackItsOldNameAndTheSceneCanRefuseAnEntity)
{
    makeTemplate("Bare");
    OE::CEntity* pShip = create("Ship", "Bare");
    ASSERT_NE(pShip, nullptr);
    // Kept for its address alone. The text behind it is not read once the entity is destroyed.
    const oeConstStr szOldName = pShip->getNameText();
    destroy(pShip);
    // The same record and, its buffer given back, the same name buffer.
    OE::CEntity* pAgain = OE::CEntity::createInstance();
    EXPECT_EQ(pAgain, pShip);
    EXPECT_EQ(pAgain->getNameText(), nullptr);
    EXPECT_EQ(pAgain->init(m_Scene.scene(), "Rock", compile("Bare"), nullptr), 0);
    EXPECT_EQ(pAgain->getNameText(), szOldName);
    EXPECT_STREQ(pAgain->getNameText(), "Rock");

    // Makes the fake scene turn down the next entity with this code. create must then return null
    // and pass the scene's reason on unchanged.
    m_Scene.addEntityResult = OE_F_ENTITY_NAME_ALREADY_EXISTS;
    oeResult result = 0;
    EXPECT_EQ(create("Rock", "Bare", nullptr, &result), nullptr);
    EXPECT_EQ(result, OE_F_ENTITY_NAME_ALREADY_EXISTS);
    // Put back so that the scene accepts entities again for whatever follows.
    m_Scene.addEntityResult = 0;
}

// Everything goes through the IEntity interface, the way other modules see an entity, and is
// compared with what the record's own getters say.
TEST_F(Entities, TheExportedMembersReadAndChangeTheRecord)
{
    makeTemplateWith("Hull", {{"Body", "Probe"}, {"Tail", "Plain"}});
    OE::CEntity* pShip = create("Ship", "Hull");
    ASSERT_NE(pShip, nullptr);
    OE::IEntity& entity = *pShip;
    EXPECT_STREQ(entity.getName(), "Ship");
    EXPECT_STREQ(entity.getTemplate(), "Hull");
    EXPECT_EQ(entity.getScene(), m_Scene.scene());
    EXPECT_EQ(entity.getLayer(), pShip->getLayerLink());
    EXPECT_EQ(entity.getReferenceScene(), nullptr);
    EXPECT_EQ(entity.getNetworkID(), 0xFFFFFFFFu);
    EXPECT_TRUE(entity.exists());
    EXPECT_FALSE(entity.isWarmedUp());
    EXPECT_FALSE(entity.isToBeDestroyed());
    EXPECT_TRUE(entity.getPVS());
    entity.setPVS(false);
    entity.setCompile(true);
    // Each setter touches only its own bit: PVS, set at creation, is gone and COMPILE is the only
    // flag left.
    EXPECT_EQ(entity.getFlags(), OE::ENTITY_FLAG_COMPILE);
    EXPECT_TRUE(entity.getCompile());

    EXPECT_EQ(entity.getNumEntityComponents(), 2u);
    // Indexes follow name order, so 0 is Body and 1 is Tail. Past the end, the name getter returns
    // null and the acquire call returns an error.
    EXPECT_STREQ(entity.getEntityComponentName(1), "Tail");
    EXPECT_STREQ(entity.getEntityComponentType(0), "Probe");
    EXPECT_EQ(entity.getEntityComponentName(2), nullptr);
    const OE::IEntityComponent* pTail = nullptr;
    EXPECT_EQ(static_cast<const OE::IEntity&>(entity).acquireEntityComponentFromIndex(1, &pTail), 0);
    EXPECT_STREQ(pTail->getName(), "Tail");
    // The const overload also hands out a reference, which has to be released through a non-const
    // pointer.
    const_cast<OE::IEntityComponent*>(pTail)->release();
    OE::IEntityComponent* pNone = nullptr;
    EXPECT_EQ(entity.acquireEntityComponentFromIndex(2, &pNone), OE_F_INVALID_ENTITY_COMPONENT);
    EXPECT_EQ(entity.acquireEntityComponent("Wing", &pNone, false), OE_F_UNKNOWN_ENTITY_COMPONENT_NAME);
    {
        // A null out pointer raises an assertion and also returns an error code. The capture
        // collects the assertions, one for each call.
        OETest::CAssertCapture asserts;
        EXPECT_EQ(entity.acquireEntityComponent("Body", static_cast<OE::IEntityComponent**>(nullptr), false),
                  OE_F_INVALID_ARG);
        EXPECT_EQ(entity.acquireEntityComponentFromIndex(0, static_cast<OE::IEntityComponent**>(nullptr)),
                  OE_F_INVALID_ARG);
        EXPECT_EQ(asserts.count(), 2u);
    }

    EXPECT_EQ(entity.addTag("Enemy"), 0);
    // Adding a tag twice is a success code, not an error, and changes nothing: there is still one
    // tag with one entity in it.
    EXPECT_EQ(entity.addTag("enemy"), OE_S_ENTITY_ALREADY_HAS_TAG);
    EXPECT_EQ(m_Scene.tags.size(), 1u);
    EXPECT_EQ(m_Scene.tags[0]->entities.size(), 1u);
    EXPECT_TRUE(entity.hasTag("ENEMY"));
    EXPECT_EQ(entity.addTag("a,b"), OE_F_INVALID_ENTITY_TAG_NAME);
    EXPECT_EQ(entity.removeTag("friend"), OE_F_UNKNOWN_ENTITY_TAG);
    EXPECT_EQ(entity.removeTag("Enemy"), 0);
    EXPECT_EQ(entity.getTagList(), nullptr);
    // The scene drops a tag when its last entity leaves it.
    EXPECT_TRUE(m_Scene.tags.empty());
    EXPECT_EQ(&(entity = entity), &entity);
}
}

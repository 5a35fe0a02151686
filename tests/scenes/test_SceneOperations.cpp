// What a scene does to its entities by name: components added, removed and
// found by full name; properties written, read and reset and commands run;
// tags; the match lists; warm-up; copies and renames; the saves into states.
#include "SceneWorld.h"

#include "oeCore/oeScriptable.h"

using namespace OETest;

// Calls a scene through names and pointers and checks the answers: result codes, the lists handed
// out, the events heard and the component calls recorded. Each test starts with two templates of
// the same make-up, a Probe body and a Plain skin, where only Tuned carries values of its own. The
// tests share the scene, the event handler and the creation helpers that SceneWorld.h supplies.
// Many of them count used entity records at the end, since a reference that was not given back
// would keep a record in use.
class SceneOperations : public SceneWorld
{
protected:
    void SetUp() override
    {
        SceneWorld::SetUp();
        makeTemplate("Thing", {{"body", "Probe"}, {"skin", "Plain"}});
        // Tuned differs from Thing only by its body speed of 9 and its priority of 4. The reset,
        // copy and save tests compare against exactly these two numbers, so changing them here
        // breaks those tests.
        OE::CEntityTemplate* const pTuned = makeTemplate("Tuned", {{"body", "Probe"}, {"skin", "Plain"}});
        pTuned->getComponent("body")->setProperty("speed", "9");
        pTuned->setPriority(4);
    }

    // The property as text, "" when it cannot be read.
    std::string text(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty)
    {
        // Zeroed first, so that a null pType after the call reliably means that no value was
        // written.
        OE::SCRIPT_VALUE value = {};
        if (m_pScene->getEntityProperty(szEntity, szComponent, szProperty, &value) != 0 || !value.pType)
            return "";
        oeConstStr szText = nullptr;
        value.pType->toString(&szText, &value);
        // The text is copied before the value is freed, because it may point into the value's own
        // storage.
        std::string result = szText ? szText : "";
        OE::FreeScriptValue(&value);
        return result;
    }

    // Creates an entity with the given flags and returns a pointer that holds no reference. The
    // pointer stays good only while the scene keeps the entity, so a test must not use it after a
    // destruction has been carried out.
    OE::IEntity* createFlagged(oeConstStr szName, uint8_t flags, oeConstStr szTemplate = "Thing")
    {
        OE::IEntity* pEntity = nullptr;
        // EXPECT rather than ASSERT, because a fatal googletest assertion can only be used in a
        // function returning void. A failed creation therefore carries on to the null check below.
        EXPECT_EQ(m_pScene->createEntity(szName, szTemplate, OE::NULL_ENTITY_PRIORITY, flags, false, 0, false,
                                         &pEntity),
                  0);
        if (pEntity)
            pEntity->release();
        return pEntity;
    }

    // Builds the text the handler records for a destruction, the event number, a colon and the
    // name, so that whole sequences in m_Handler.heard can be compared at once.
    static std::string destroyed(oeConstStr szName)
    {
        return std::to_string(OE::EVENT_TYPE_ENTITY_DESTROYED) + ":" + szName;
    }

    // Gives null when the state has no component of that name, which the save tests use to show
    // that a component was left out. The result is not released by the callers.
    OE::IEntityComponentState* componentState(OE::IEntityState* pState, oeConstStr szName)
    {
        return pState->getEntityComponentState(szName);
    }
};

TEST_F(SceneOperations, AddsRemovesAndFindsComponentsByEntityName)
{
    OE::IEntity* const pShip = create("Ship");
    OE::IEntityComponent* pExtra = nullptr;
    // The entity is called Ship but addressed as "ship": names match whatever their case. The
    // reference returned in pExtra is kept until after the removal further down.
    ASSERT_EQ(m_pScene->addEntityComponent("ship", "extra", "Probe", OE::NULL_ENTITY_COMPONENT_PRIORITY, 0, &pExtra),
              0);
    ASSERT_NE(pExtra, nullptr);
    EXPECT_STREQ(pExtra->getName(), "extra");
    EXPECT_EQ(m_pScene->addEntityComponent("Ship", "extra", "Plain", 0, 0, nullptr),
              OE_F_ENTITY_COMPONENT_NAME_ALREADY_EXISTS);
    // Starts out non-null on purpose, so that the check below proves the failing call itself
    // writes null.
    OE::IEntityComponent* pNone = pExtra;
    EXPECT_EQ(m_pScene->addEntityComponent("Nobody", "extra", "Probe", 0, 0, &pNone), OE_F_UNKNOWN_ENTITY_NAME);
    EXPECT_EQ(pNone, nullptr);
    OE::IEntityComponentState* const pState = CreateEntityComponentState();
    ASSERT_EQ(pState->init("more", "Plain", 0, 0), 0);
    // The same call fed from a component state instead of single arguments. The state remains the
    // test's own: it is used for a second call and then released here.
    EXPECT_EQ(m_pScene->addEntityComponent("Ship", pState, nullptr), 0);
    EXPECT_EQ(m_pScene->addEntityComponent("Nobody", pState, nullptr), OE_F_UNKNOWN_ENTITY_NAME);
    pState->release();
    // Body and skin from the template, plus extra and more.
    EXPECT_EQ(pShip->getNumEntityComponents(), 4u);

    OE::IEntityComponent* pFound = nullptr;
    // A full name is the entity's name, a dot and the component's name. The reference that comes
    // back has to be released, even though pExtra already points to the same component.
    ASSERT_EQ(m_pScene->acquireEntityComponentFromFullName("SHIP.Extra", &pFound, false), 0);
    EXPECT_EQ(pFound, pExtra);
    pFound->release();
    EXPECT_EQ(m_pScene->acquireEntityComponentFromFullName("Ship.later", &pFound, false),
              OE_F_UNKNOWN_ENTITY_COMPONENT_NAME);
    EXPECT_EQ(pFound, nullptr);
    EXPECT_EQ(m_pScene->acquireEntityComponentFromFullName("Nobody.body", &pFound, true), OE_F_UNKNOWN_ENTITY_NAME);
    EXPECT_EQ(m_pScene->acquireEntityComponentFromFullName(nullptr, &pFound, true), OE_F_UNKNOWN_ENTITY_NAME);
    // With the create flag a stand-in waits for the component of that name.
    ASSERT_EQ(m_pScene->acquireEntityComponentFromFullName("Ship.later", &pFound, true), 0);
    ASSERT_NE(pFound, nullptr);
    EXPECT_FALSE(pFound->exists());
    pFound->release();

    EXPECT_EQ(m_pScene->removeEntityComponent("Nobody", "more", false), OE_F_UNKNOWN_ENTITY_NAME);
    EXPECT_EQ(m_pScene->removeEntityComponent("Ship", "more", false), 0);
    // The last argument asks for a delayed removal: the component is only marked and the updates
    // below take it away. The reference in pExtra lets the mark be read afterwards.
    EXPECT_EQ(m_pScene->removeEntityComponent("Ship", pExtra, true), 0);
    EXPECT_TRUE(pExtra->isToBeDestroyed());
    pExtra->release();
    ASSERT_EQ(m_pScene->update(), 0);
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(pShip->getNumEntityComponents(), 2u);
}

TEST_F(SceneOperations, WritesReadsAndRunsByName)
{
    create("Ship");
    OE::SCRIPT_VALUE value = {};
    ASSERT_EQ(OE::SetScriptValueFromString(&value, "FLOAT", "4.5"), 0);
    EXPECT_EQ(m_pScene->setEntityProperty("Ship", "BODY", "Speed", &value), 0);
    OE::FreeScriptValue(&value);
    OE::SCRIPT_VALUE read = {};
    ASSERT_EQ(m_pScene->getEntityProperty("Ship", "body", "speed", &read), 0);
    EXPECT_FLOAT_EQ(read.data.floatValue, 4.5f);
    OE::FreeScriptValue(&read);
    // Without a place for the value the call still succeeds, so it can serve as a plain check that
    // the property can be read.
    EXPECT_EQ(m_pScene->getEntityProperty("Ship", "body", "speed", nullptr), 0);

    EXPECT_EQ(m_pScene->setEntityProperty("Ship", "body", "label", "hello there"), 0);
    EXPECT_EQ(text("Ship", "body", "label"), "hello there");
    EXPECT_EQ(m_pScene->setEntityProperty("Ship", "body", "count", "5"), 0);
    OE::SCRIPT_VALUE result = {};
    // The command hands back the count as it was, 5, and sets it to 0, so both the result and the
    // property are checked.
    ASSERT_EQ(m_pScene->executeEntityCommand("Ship", "body", "REWIND", 0, nullptr, &result), 0);
    EXPECT_EQ(result.data.intValue, 5);
    EXPECT_EQ(text("Ship", "body", "count"), "0");

    // Every unknown name answers its code.
    const struct
    {
        oeConstStr szEntity;
        oeConstStr szComponent;
        oeConstStr szName;
        oeResult expected;
    } cases[] = {
        {"Nobody", "body", "speed", OE_F_UNKNOWN_ENTITY_NAME},
        {nullptr, "body", "speed", OE_F_UNKNOWN_ENTITY_NAME},
        {"Ship", "wings", "speed", OE_F_UNKNOWN_ENTITY_COMPONENT_NAME},
        {"Ship", nullptr, "speed", OE_F_UNKNOWN_ENTITY_COMPONENT_NAME},
        {"Ship", "body", "colour", OE_F_UNKNOWN_ENTITY_PROPERTY_NAME},
        {"Ship", "body", nullptr, OE_F_UNKNOWN_ENTITY_PROPERTY_NAME},
    };
    // Each row goes through all five calls. The names are resolved from the entity down to the
    // property, so the expected code tells at which of the three the search stopped.
    for (const auto& c : cases)
    {
        EXPECT_EQ(m_pScene->setEntityProperty(c.szEntity, c.szComponent, c.szName, "1"), c.expected);
        EXPECT_EQ(m_pScene->setEntityProperty(c.szEntity, c.szComponent, c.szName, &value), c.expected);
        EXPECT_EQ(m_pScene->getEntityProperty(c.szEntity, c.szComponent, c.szName, &read), c.expected);
        EXPECT_EQ(m_pScene->resetEntityProperty(c.szEntity, c.szComponent, c.szName), c.expected);
        // A command looks its last name up among the commands. "colour" thus gives the unknown
        // property code in the four property calls, but the unknown command code here.
        const oeResult command = c.expected == OE_F_UNKNOWN_ENTITY_PROPERTY_NAME ? OE_F_UNKNOWN_ENTITY_COMMAND_NAME
                                                                                 : c.expected;
        EXPECT_EQ(m_pScene->executeEntityCommand(c.szEntity, c.szComponent, c.szName, 0, nullptr, &result), command);
    }
    // Nothing changed meanwhile.
    EXPECT_FLOAT_EQ(std::stof(text("Ship", "body", "speed")), 4.5f);

    // A component without a description has nothing to set.
    {
        // Catches the assertion that this call is meant to raise, so that it can be counted and
        // compared. The inner scope ends the capture before the next calls.
        CAssertCapture asserts;
        EXPECT_EQ(m_pScene->setEntityProperty("Ship", "skin", "speed", "1"), OE_F_INVALID_ARG);
        ASSERT_EQ(asserts.count(), 1u);
        EXPECT_EQ(asserts.reports()[0].expression, "p_scripting_info");
    }
    // Unlike the write above, running a command on the skin is expected to give an ordinary result
    // code, so no capture surrounds it.
    EXPECT_EQ(m_pScene->executeEntityCommand("Ship", "skin", "rewind", 0, nullptr, &result),
              OE_F_UNKNOWN_ENTITY_COMMAND_NAME);
    // A component marked for destruction is no longer there.
    ASSERT_EQ(m_pScene->removeEntityComponent("Ship", "body", true), 0);
    EXPECT_EQ(m_pScene->setEntityProperty("Ship", "body", "speed", "1"), OE_F_UNKNOWN_ENTITY_COMPONENT_NAME);
    EXPECT_EQ(m_pScene->executeEntityCommand("Ship", "body", "rewind", 0, nullptr, &result),
              OE_F_UNKNOWN_ENTITY_COMPONENT_NAME);
}

TEST_F(SceneOperations, ResetTakesTheTemplatesOwnValue)
{
    create("Fast", "Tuned");
    ASSERT_EQ(m_pScene->setEntityProperty("Fast", "body", "speed", "1"), 0);
    ASSERT_EQ(m_pScene->setEntityProperty("Fast", "body", "label", "mine"), 0);
    // Speed goes from the template's 9 to 1 and back to 9. The result is 0 here and also in the
    // cases below where nothing changes, so the code alone does not tell whether a value was
    // reset.
    EXPECT_EQ(m_pScene->resetEntityProperty("Fast", "body", "speed"), 0);
    EXPECT_FLOAT_EQ(std::stof(text("Fast", "body", "speed")), 9.0f);
    // The template gives no value: nothing changes.
    EXPECT_EQ(m_pScene->resetEntityProperty("Fast", "body", "label"), 0);
    EXPECT_EQ(text("Fast", "body", "label"), "mine");
    // Nor for a component the template does not have.
    ASSERT_EQ(m_pScene->addEntityComponent("Fast", "extra", "Probe", 0, 0, nullptr), 0);
    // The entity itself has extra but Tuned does not, so there is no template value to return to
    // and the 3 stays.
    ASSERT_EQ(m_pScene->setEntityProperty("Fast", "extra", "speed", "3"), 0);
    EXPECT_EQ(m_pScene->resetEntityProperty("Fast", "extra", "speed"), 0);
    EXPECT_FLOAT_EQ(std::stof(text("Fast", "extra", "speed")), 3.0f);
}

TEST_F(SceneOperations, TagsEntitiesByName)
{
    OE::IEntity* const pShip = create("Ship");
    create("Boat");
    create("Raft");
    EXPECT_EQ(m_pScene->addEntityTag("Ship", "red"), 0);
    // Adding a tag twice is reported by a code of its own and has no further effect. The spelling
    // in a different case counts as the same tag.
    EXPECT_EQ(m_pScene->addEntityTag("ship", "RED"), OE_S_ENTITY_ALREADY_HAS_TAG);
    EXPECT_EQ(m_pScene->addEntityTag("Boat", "red"), 0);
    EXPECT_EQ(m_pScene->addEntityTag("Nobody", "red"), OE_F_UNKNOWN_ENTITY_NAME);
    EXPECT_EQ(m_pScene->removeEntityTag("Ship", "blue"), OE_F_UNKNOWN_ENTITY_TAG);
    EXPECT_EQ(m_pScene->removeEntityTag(nullptr, "red"), OE_F_UNKNOWN_ENTITY_NAME);
    // Tags are counted, not their uses: Ship and Boat share one entry. It keeps the spelling it
    // was first given, "red", and the failed removal of "blue" has not added a second entry.
    EXPECT_EQ(m_pScene->getNumEntityTags(), 1u);
    EXPECT_STREQ(m_pScene->getEntityTagNameFromIndex(0), "red");
    EXPECT_EQ(m_pScene->getEntityTagNameFromIndex(1), nullptr);

    OE::ENTITY_LIST list = {};
    ASSERT_EQ(m_pScene->matchEntitiesFromTag("Red", &list, 0, OE::ENTITY_FILTER_ALL), 0);
    EXPECT_EQ(takeNames(list), (std::set<std::string>{"Boat", "Ship"}));
    // All of them fail the filter: an empty list.
    ASSERT_EQ(m_pScene->matchEntitiesFromTag("red", &list, 0, OE::ENTITY_FLAG_NOT_SAVED), 0);
    EXPECT_EQ(list.count, 0u);
    m_pScene->releaseEntityList(&list);
    // A tag nobody has is no error for a search, whereas removing or destroying it is. The list is
    // overwritten with a null pointer and a count of 0.
    ASSERT_EQ(m_pScene->matchEntitiesFromTag("blue", &list, 0, OE::ENTITY_FILTER_ALL), 0);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.list, nullptr);
    EXPECT_EQ(m_pScene->matchEntitiesFromTag(nullptr, &list, 0, 0), OE_F_INVALID_ARG);

    // Takes the tag away from each entity that has it but leaves the entities alone, hence still
    // three of them below.
    EXPECT_EQ(m_pScene->destroyEntityTag("RED"), 0);
    EXPECT_FALSE(pShip->hasTag("red"));
    EXPECT_EQ(m_pScene->getNumEntityTags(), 0u);
    EXPECT_EQ(m_pScene->destroyEntityTag("red"), OE_F_UNKNOWN_ENTITY_TAG);
    EXPECT_EQ(m_pScene->destroyEntityTag(nullptr), OE_F_UNKNOWN_ENTITY_TAG);
    EXPECT_EQ(m_pScene->getNumEntities(), 3u);
    // The entry gave its references back: the record goes at the next update.
    ASSERT_EQ(m_pScene->destroyEntity("Ship", false), 0);
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(usedEntityRecords(), 2u);
}

TEST_F(SceneOperations, MatchesNamesTemplatesAndFlags)
{
    create("Ship_0");
    create("SHIELD");
    create("Ash");
    createFlagged("Shore", OE::ENTITY_FLAG_NOT_SAVED, "Tuned");
    OE::ENTITY_LIST list = {};
    // The text must stand at the start of the name, in either case. Ash contains "sh" but does not
    // begin with it, so three of the four entities match.
    ASSERT_EQ(m_pScene->matchEntities("sh", &list, 0, OE::ENTITY_FILTER_ALL), 0);
    ASSERT_EQ(list.count, 3u);
    // Name order.
    EXPECT_STREQ(list.entities[0]->getName(), "SHIELD");
    EXPECT_STREQ(list.entities[1]->getName(), "Ship_0");
    EXPECT_STREQ(list.entities[2]->getName(), "Shore");
    m_pScene->releaseEntityList(&list);
    // The third argument limits the count, with 0 meaning no limit. The limit keeps the first in
    // name order, here SHIELD.
    ASSERT_EQ(m_pScene->matchEntities("sh", &list, 1, OE::ENTITY_FILTER_ALL), 0);
    EXPECT_EQ(takeNames(list), (std::set<std::string>{"SHIELD"}));
    ASSERT_EQ(m_pScene->matchEntities("", &list, 0, OE::ENTITY_FLAG_NOT_SAVED), 0);
    EXPECT_EQ(takeNames(list), (std::set<std::string>{"Shore"}));
    ASSERT_EQ(m_pScene->matchEntities("", &list, 0, OE::ENTITY_FILTER_ALL), 0);
    EXPECT_EQ(list.count, 4u);
    m_pScene->releaseEntityList(&list);
    ASSERT_EQ(m_pScene->matchEntitiesFromTemplate("THING", &list, 0, OE::ENTITY_FILTER_ALL), 0);
    EXPECT_EQ(takeNames(list), (std::set<std::string>{"Ash", "SHIELD", "Ship_0"}));
    // Three entities come from Thing: Ash, SHIELD and Ship_0. A limit of 2 drops Ship_0, the last
    // by name.
    ASSERT_EQ(m_pScene->matchEntitiesFromTemplate("Thing", &list, 2, OE::ENTITY_FILTER_ALL), 0);
    EXPECT_EQ(takeNames(list), (std::set<std::string>{"Ash", "SHIELD"}));
    EXPECT_EQ(m_pScene->matchEntities(nullptr, &list, 0, 0), OE_F_INVALID_ARG);
    EXPECT_EQ(m_pScene->matchEntities("sh", nullptr, 0, 0), OE_F_INVALID_ARG);
    EXPECT_EQ(m_pScene->matchEntitiesFromTemplate(nullptr, &list, 0, 0), OE_F_INVALID_ARG);
    // Every list gave its references back.
    m_pScene->clear();
    EXPECT_EQ(usedEntityRecords(), 0u);
}

TEST_F(SceneOperations, DestroysTaggedEntitiesOnceEach)
{
    for (oeConstStr szName : {"A", "B", "C"})
    {
        create(szName);
        ASSERT_EQ(m_pScene->addEntityTag(szName, "wave"), 0);
    }
    listen(OE::EVENT_TYPE_ENTITY_DESTROYED);
    // B is only marked and keeps its tag entry's company with A and C. Its own event is cleared
    // away next, so that what is heard afterwards comes from the call for the tag.
    ASSERT_EQ(m_pScene->destroyEntity("B", true), 0);
    m_Handler.heard.clear();
    ASSERT_EQ(m_pScene->destroyEntitiesWithTag("wave", true), 0);
    // B was marked already: neither listed nor announced again.
    // In the entry's order, which is by address.
    EXPECT_EQ(std::set<std::string>(m_Handler.heard.begin(), m_Handler.heard.end()),
              (std::set<std::string>{destroyed("A"), destroyed("C")}));
    ASSERT_EQ(m_pScene->destroyEntitiesWithTag("wave", true), 0);
    // The second call finds only marked entities and announces nothing. The size also shows what
    // the set above would hide, an entity announced twice.
    EXPECT_EQ(m_Handler.heard.size(), 2u);
    // Marked entities stay live until an update carries the destruction out.
    EXPECT_TRUE(live("A"));
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_FALSE(live("A"));
    EXPECT_FALSE(live("C"));
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_FALSE(live("B"));
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(usedEntityRecords(), 0u);
    // With no tagged entity left, and even with a null tag, there is nothing to do and the call
    // succeeds.
    EXPECT_EQ(m_pScene->destroyEntitiesWithTag("wave", false), 0);
    EXPECT_EQ(m_pScene->destroyEntitiesWithTag(nullptr, false), 0);
}

TEST_F(SceneOperations, DestroysTaggedEntitiesAtOnceFromTheLowestPriority)
{
    createWithPriority("Mid", 3);
    createWithPriority("Low", 1);
    createWithPriority("High", 5);
    createWithPriority("Other", 2);
    for (oeConstStr szName : {"Mid", "Low", "High", "Other"})
        ASSERT_EQ(m_pScene->addEntityTag(szName, "wave"), 0);
    // Other has priority 2, between Low and Mid, so it would show up in the sequence if the
    // removed tag still counted.
    ASSERT_EQ(m_pScene->removeEntityTag("Other", "wave"), 0);
    listen(OE::EVENT_TYPE_ENTITY_DESTROYED);
    // A handler that destroys a later one outright: it is not destroyed twice.
    m_Handler.action = [this](oeUInt, const void* pData, const OE::IEvent*) {
        const OE::IEntity* const pEntity = static_cast<const OE::ENTITY_EVENT_DATA*>(pData)->pEntity;
        if (std::string(pEntity->getName()) == "Low")
            m_pScene->destroyEntity("High", false);
    };
    ASSERT_EQ(m_pScene->destroyEntitiesWithTag("WAVE", false), 0);
    // By priority alone the order would be Low, Mid, High, from 1 through 3 to 5. The handler
    // pulls High forward, and the outer run must then pass over it instead of announcing it again.
    EXPECT_EQ(m_Handler.heard, (std::vector<std::string>{destroyed("Low"), destroyed("High"), destroyed("Mid")}));
    EXPECT_EQ(m_pScene->getNumEntities(), 1u);
    EXPECT_TRUE(live("Other"));
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(usedEntityRecords(), 1u);
}

// The same order whether the tag holds most of the scene or a few of many
// untagged ones: from the lowest priority, equal priorities from the last name.
TEST_F(SceneOperations, DestroysATagInOrderWhateverShareOfTheSceneItHolds)
{
    listen(OE::EVENT_TYPE_ENTITY_DESTROYED);
    // With 0 the tag holds the whole scene, with 40 it holds 4 entities of 44.
    for (int untagged : {0, 40})
    {
        SCOPED_TRACE(untagged);
        // The filler priorities run from -3 to 3 and start over: i = 0 gives -3, i = 6 gives 3 and
        // i = 7 gives -3 again. Untagged entities thus lie among the tagged ones in the scene's
        // order.
        for (int i = 0; i < untagged; ++i)
            createWithPriority(("Filler" + std::to_string(i)).c_str(), static_cast<int16_t>(i % 7 - 3));
        // Created neither in priority order nor in name order, so the expected sequence cannot
        // come from the order of creation. b and A share priority 2 to test the tie.
        for (const auto& thing : std::vector<std::pair<oeConstStr, int16_t>>{{"b", 2}, {"C", 5}, {"A", 2}, {"d", -1}})
        {
            createWithPriority(thing.first, thing.second);
            ASSERT_EQ(m_pScene->addEntityTag(thing.first, "wave"), 0);
        }
        m_Handler.heard.clear();
        ASSERT_EQ(m_pScene->destroyEntitiesWithTag("wave", false), 0);
        // Priority -1 first, then the two with 2, b before A as the later name, and last 5.
        EXPECT_EQ(m_Handler.heard,
                  (std::vector<std::string>{destroyed("d"), destroyed("b"), destroyed("A"), destroyed("C")}));
        EXPECT_EQ(m_pScene->getNumEntities(), static_cast<oeUInt>(untagged));
        // Empties the scene so that the second round can use the same names again.
        ASSERT_EQ(m_pScene->clear(), 0);
        ASSERT_EQ(m_pScene->update(), 0);
    }
}

TEST_F(SceneOperations, WarmsUpWhatIsNotWarmYet)
{
    createWithPriority("Low", 1);
    createWithPriority("High", 5);
    OE::IEntity* pWarm = nullptr;
    // The fifth argument has this entity warmed up during its creation. Its priority of 3 places
    // it between Low and High.
    ASSERT_EQ(m_pScene->createEntity("Warm", "Thing", 3, 0, true, 0, false, &pWarm), 0);
    pWarm->release();
    createWithPriority("Doomed", 4);
    ASSERT_EQ(m_pScene->destroyEntity("Doomed", true), 0);
    // Creating Warm has already recorded calls, which must not be mixed with those of the next
    // step.
    g_Calls.clear();
    EXPECT_EQ(m_pScene->warmUpEntities(), 0);
    // Two entities, in priority order each component by its own priority; not the warm nor the doomed one.
    EXPECT_EQ(CallsOf(".warmUp"), (std::vector<std::string>{"skin", "body", "skin", "body"}));
    EXPECT_TRUE(m_pScene->findLiveEntity("Low")->isWarmedUp());
    g_Calls.clear();
    EXPECT_EQ(m_pScene->warmUpEntities(), 0);
    EXPECT_TRUE(CallsOf(".warmUp").empty());
}

TEST_F(SceneOperations, CopiesKeepChangesTagsAndLayer)
{
    ASSERT_EQ(m_pScene->createLayer("Props", 0, nullptr), 0);
    ASSERT_EQ(m_pScene->setNetworkMode(OE::NETWORK_MODE_DEDICATED_SERVER), 0);
    OE::IEntity* const pFast = create("Fast", "Tuned");
    // Gives the source a network ID before it is copied, so that the checks below can tell a new
    // ID from a copied one.
    ASSERT_EQ(m_pScene->addEntityToNetwork(pFast, 0), 0);
    ASSERT_EQ(m_pScene->setEntityProperty("Fast", "body", "label", "changed"), 0);
    ASSERT_EQ(m_pScene->addEntityTag("Fast", "red"), 0);
    ASSERT_EQ(m_pScene->setEntityLayer("Fast", "Props"), 0);

    OE::IEntity* pCopy = nullptr;
    ASSERT_EQ(m_pScene->cloneEntity(pFast, "Copy", false, &pCopy), 0);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_STREQ(pCopy->getName(), "Copy");
    // The label was written after creation and the speed of 9 comes from the template; the copy
    // must have both.
    EXPECT_EQ(text("Copy", "body", "label"), "changed");
    EXPECT_FLOAT_EQ(std::stof(text("Copy", "body", "speed")), 9.0f);
    EXPECT_TRUE(pCopy->hasTag("red"));
    EXPECT_EQ(pCopy->getLayer(), m_pScene->getLayer("Props"));
    EXPECT_EQ(pCopy->getPriority(), 4);
    // A copy is an entity of its own on the network.
    EXPECT_NE(pCopy->getNetworkID(), pFast->getNetworkID());
    EXPECT_EQ(m_pScene->getEntityFromNetworkID(pCopy->getNetworkID()), pCopy);
    EXPECT_EQ(m_pScene->getEntityFromNetworkID(pFast->getNetworkID()), pFast);
    pCopy->release();

    // A failing copy leaves nothing behind.
    const oeUInt records = usedEntityRecords();
    // Fails because of the entity Copy made above, as names differing only in case collide. pCopy
    // still holds the old pointer, so the null check shows that a failure resets it.
    EXPECT_EQ(m_pScene->cloneEntity(pFast, "copy", false, &pCopy), OE_F_ENTITY_NAME_ALREADY_EXISTS);
    EXPECT_EQ(pCopy, nullptr);
    EXPECT_EQ(m_pScene->cloneEntity(pFast, "two words", false, &pCopy), OE_F_INVALID_ENTITY_NAME);
    EXPECT_EQ(m_pScene->cloneEntity(nullptr, "Other", false, &pCopy), OE_F_INVALID_ENTITY);
    EXPECT_EQ(usedEntityRecords(), records);
    EXPECT_EQ(m_pScene->getNumEntities(), 2u);
    // Without a name it is named after the template.
    ASSERT_EQ(m_pScene->cloneEntity(pFast, nullptr, false, &pCopy), 0);
    EXPECT_STREQ(pCopy->getName(), "_Tuned_0");
    pCopy->release();
    // Only marked, and no update follows, so pFast can still be passed in; being marked is enough
    // for the copy to be refused.
    ASSERT_EQ(m_pScene->destroyEntity("Fast", true), 0);
    EXPECT_EQ(m_pScene->cloneEntity(pFast, "Late", false, nullptr), OE_F_INVALID_ENTITY);
}

TEST_F(SceneOperations, ARenameKeepsChangesAndTheNetworkID)
{
    ASSERT_EQ(m_pScene->setNetworkMode(OE::NETWORK_MODE_DEDICATED_SERVER), 0);
    OE::IEntity* const pFast = create("Fast", "Tuned");
    ASSERT_EQ(m_pScene->addEntityToNetwork(pFast, 0), 0);
    // Read before the rename, because pFast is not used again after it; from then on the test
    // works with the pointer the rename returns.
    const oeUInt id = pFast->getNetworkID();
    ASSERT_EQ(m_pScene->setEntityProperty("Fast", "body", "label", "changed"), 0);
    create("Slow");
    // The name is taken, so the rename fails and the entity keeps its old name and stays live.
    EXPECT_EQ(m_pScene->renameEntity(pFast, "Slow", nullptr), OE_F_ENTITY_NAME_ALREADY_EXISTS);
    EXPECT_TRUE(live("Fast"));

    OE::IEntity* pQuick = nullptr;
    ASSERT_EQ(m_pScene->renameEntity(pFast, "Quick", &pQuick), 0);
    EXPECT_FALSE(live("Fast"));
    ASSERT_NE(pQuick, nullptr);
    EXPECT_STREQ(pQuick->getName(), "Quick");
    EXPECT_TRUE(pQuick->isWarmedUp());
    EXPECT_EQ(text("Quick", "body", "label"), "changed");
    EXPECT_EQ(pQuick->getNetworkID(), id);
    EXPECT_EQ(m_pScene->getEntityFromNetworkID(id), pQuick);
    pQuick->release();
    // Quick and Slow: the entity under its old name no longer counts.
    EXPECT_EQ(m_pScene->getNumEntities(), 2u);
}

TEST_F(SceneOperations, SavesWithFlagOneKeepOnlyChanges)
{
    OE::IEntity* const pFast = create("Fast", "Tuned");
    // One state serves all the saves of this test. Each save replaces what the last one left, so
    // the counts below do not add up from one save to the next.
    OE::IEntityState* const pState = CreateEntityState();
    ASSERT_EQ(m_pScene->saveEntityState(pFast, OE::SCENE_SAVE_CHANGES_ONLY, pState), 0);
    EXPECT_STREQ(pState->getName(), "Fast");
    EXPECT_STREQ(pState->getTemplate(), "Tuned");
    // The entity has the template's priority of 4, which is no change, so the null priority is
    // stored in its place.
    EXPECT_EQ(pState->getPriority(), OE::NULL_ENTITY_PRIORITY);
    // The skin has nothing of its own and is left to the template; of the
    // body only what differs from the template and the defaults ("count"
    // and "hidden" never take theirs; "target" keeps its empty one).
    ASSERT_EQ(pState->getNumEntityComponentStates(), 1u);
    EXPECT_EQ(componentState(pState, "skin"), nullptr);
    EXPECT_EQ(componentState(pState, "body")->getNumProperties(), 2u);
    EXPECT_EQ(componentState(pState, "body")->getProperty("target", nullptr), nullptr);
    EXPECT_EQ(componentState(pState, "body")->getProperty("speed", nullptr), nullptr);

    ASSERT_EQ(m_pScene->setEntityProperty("Fast", "body", "label", "changed"), 0);
    // Now differs from the template's 4 and must appear in the next save.
    pFast->setPriority(7);
    // The component's flag keeps it out of a save that does not ask for flagged components, so the
    // count below remains 1.
    ASSERT_EQ(m_pScene->addEntityComponent("Fast", "hidden", "Probe", 0, 0x02, nullptr), 0);
    ASSERT_EQ(m_pScene->saveEntityState(pFast, OE::SCENE_SAVE_CHANGES_ONLY, pState), 0);
    EXPECT_EQ(pState->getPriority(), 7);
    ASSERT_EQ(pState->getNumEntityComponentStates(), 1u);
    OE::IEntityComponentState* pBody = componentState(pState, "body");
    ASSERT_NE(pBody, nullptr);
    // The two properties from the first save plus the changed label.
    EXPECT_EQ(pBody->getNumProperties(), 3u);
    EXPECT_STREQ(pBody->getProperty("label", nullptr), "changed");

    // Everything, with the flagged component, as typed values.
    ASSERT_EQ(m_pScene->saveEntityState(pFast, OE::SCENE_SAVE_FLAGGED_COMPONENTS | OE::SCENE_SAVE_TYPED_VALUES, pState),
              0);
    EXPECT_EQ(pState->getNumEntityComponentStates(), 3u);
    pBody = componentState(pState, "body");
    ASSERT_NE(pBody, nullptr);
    EXPECT_NE(pBody->getProperty("speed", nullptr), nullptr);
    // The typed value is filled in for the caller, who has to free it.
    OE::PROPERTY_VALUE typed = {};
    pBody->getProperty("speed", &typed);
    ASSERT_NE(typed.value.pType, nullptr);
    EXPECT_FLOAT_EQ(typed.value.data.floatValue, 9.0f);
    OE::FreeScriptValue(&typed.value);
    EXPECT_NE(componentState(pState, "hidden"), nullptr);

    OE::IEntityComponentState* const pComponentState = CreateEntityComponentState();
    OE::IEntityComponent* pComponent = nullptr;
    // The reference keeps the component usable past its removal below, where a marked component
    // must be refused with a code of its own.
    ASSERT_EQ(pFast->acquireEntityComponent("body", &pComponent, false), 0);
    ASSERT_EQ(m_pScene->saveEntityComponentState(pComponent, OE::SCENE_SAVE_CHANGES_ONLY, pComponentState), 0);
    EXPECT_STREQ(pComponentState->getType(), "Probe");
    EXPECT_EQ(pComponentState->getNumProperties(), 3u);
    EXPECT_EQ(m_pScene->saveEntityComponentState(nullptr, 0, pComponentState), OE_F_INVALID_ARG);
    EXPECT_EQ(m_pScene->saveEntityComponentState(pComponent, 0, nullptr), OE_F_INVALID_ARG);
    ASSERT_EQ(m_pScene->removeEntityComponent("Fast", pComponent, true), 0);
    EXPECT_EQ(m_pScene->saveEntityComponentState(pComponent, 0, pComponentState), OE_F_INVALID_ENTITY_COMPONENT);
    pComponent->release();
    pComponentState->release();

    EXPECT_EQ(m_pScene->saveEntityState(nullptr, 0, pState), OE_F_INVALID_ARG);
    EXPECT_EQ(m_pScene->saveEntityState(pFast, 0, nullptr), OE_F_INVALID_ARG);
    ASSERT_EQ(m_pScene->destroyEntity("Fast", true), 0);
    // A marked entity gives a different code from a null argument, though the pointer can still be
    // passed because no update has run.
    EXPECT_EQ(m_pScene->saveEntityState(pFast, 0, pState), OE_F_INVALID_ENTITY);
    pState->release();
}

TEST_F(SceneOperations, SavesTheScene)
{
    ASSERT_EQ(m_pScene->createLayer("Props", OE::LAYER_FLAG_HIDDEN, nullptr), 0);
    ASSERT_EQ(m_pScene->setActiveLayer("Props"), 0);
    create("Plain", "Tuned");
    create("Changed", "Tuned");
    createFlagged("Unsaved", OE::ENTITY_FLAG_NOT_SAVED);
    ASSERT_EQ(m_pScene->setEntityProperty("Changed", "body", "speed", "1"), 0);
    OE::ISceneState* const pState = CreateSceneState();
    EXPECT_EQ(m_pScene->saveState(0, nullptr), OE_F_INVALID_ARG);
    ASSERT_EQ(m_pScene->saveState(OE::SCENE_SAVE_CHANGES_ONLY, pState), 0);
    // Props and the layer the scene has without being asked for one.
    EXPECT_EQ(pState->getNumLayers(), 2u);
    uint8_t flags = 0;
    EXPECT_EQ(pState->getLayerFlags("Props", &flags), 0);
    EXPECT_EQ(flags, OE::LAYER_FLAG_HIDDEN);
    EXPECT_STREQ(pState->getActiveLayer(), "Props");
    EXPECT_EQ(pState->getNextDefaultNameID(), m_pScene->getNextDefaultNameID());
    // Plain and Changed; the entity flagged as not saved is left out.
    ASSERT_EQ(pState->getNumEntityStates(), 2u);
    ASSERT_NE(pState->getEntityState("Plain"), nullptr);
    // Even an untouched entity gets a body entry, for the few properties that are always written.
    // Its speed equals the template's 9 and is therefore missing.
    EXPECT_EQ(pState->getEntityState("Plain")->getNumEntityComponentStates(), 1u);
    EXPECT_EQ(pState->getEntityState("Plain")->getEntityComponentState("body")->getProperty("speed", nullptr), nullptr);
    ASSERT_NE(pState->getEntityState("Changed"), nullptr);
    const OE::IEntityState* const pChanged = pState->getEntityState("Changed");
    // Written as text, since typed values were not asked for; 1 is stored because it differs from
    // the template's 9.
    EXPECT_STREQ(pChanged->getEntityComponentState("body")->getProperty("speed", nullptr), "1");
    pState->release();
}

TEST_F(SceneOperations, PreCachesWithTheTypesThatAskForIt)
{
    makeTemplate("Lamp", {{"bulb", "Cached"}, {"body", "Probe"}});
    g_Calls.clear();
    EXPECT_EQ(m_pScene->preCacheTemplate("Lamp", 0x01, 0.5f), 0);
    // Only the type made while pre-caching, cached with the pre-caching bit.
    EXPECT_EQ(CallsOf(".precache 17 0.500000"), (std::vector<std::string>{"bulb"}));
    EXPECT_EQ(m_pScene->getNumEntities(), 0u);
    EXPECT_EQ(CProbe::s_Live, 0);
    // Pre-caching leaves no entity in the count straight away, but the record used for it is only
    // checked as free after an update.
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(usedEntityRecords(), 0u);
    // The number was used: a creation does not take the name again.
    EXPECT_STREQ(create(nullptr, "Lamp")->getName(), "_Lamp_1");
    {
        // An unknown template is also reported in the log, as an error that names it. The capture
        // lasts only for this scope.
        CLogCapture log;
        EXPECT_EQ(m_pScene->preCacheTemplate("Missing", 0, 0.0f), OE_F_UNKNOWN_ENTITY_TEMPLATE);
        EXPECT_TRUE(log.contains("_error", "Missing"));
    }
    EXPECT_EQ(m_pScene->preCacheTemplate(nullptr, 0, 0.0f), OE_F_INVALID_ENTITY_TEMPLATE_NAME);
    EXPECT_EQ(m_pScene->preCacheEntity(nullptr, 0, 0.0f), OE_F_INVALID_ARG);
}

TEST_F(SceneOperations, SyncsAnEntityOnlyInTheServerModes)
{
    OE::IEntity* const pShip = create("Ship");
    // The scene has not been given a server mode yet. The same entity can be synced once the mode
    // is set, without being created anew.
    EXPECT_EQ(pShip->sync(), OE_F_NOT_IMPLEMENTED);
    ASSERT_EQ(m_pScene->setNetworkMode(OE::NETWORK_MODE_LISTEN_SERVER), 0);
    EXPECT_EQ(pShip->sync(), 0);
}

TEST_F(SceneOperations, CopiesAndMovesEntitiesOfAnotherScene)
{
    OE::IScene* pOther = nullptr;
    ASSERT_EQ(CreateScene("Other", &pOther), 0);
    OE::IEntity* const pThere = create("Ship", "Tuned", nullptr, pOther);
    ASSERT_NE(pThere, nullptr);
    ASSERT_EQ(pOther->setEntityProperty("Ship", "body", "label", "travelled"), 0);
    // Both scenes now have a Ship, from different templates, so a lookup in the wrong scene would
    // show.
    OE::IEntity* const pHere = create("Ship");
    OE::IEntity* pCopy = nullptr;
    // The source belongs to the other scene, but the copy is made in the scene the call is
    // addressed to, with the changed label.
    ASSERT_EQ(m_pScene->cloneEntity(pThere, "Copy", false, &pCopy), 0);
    EXPECT_EQ(pCopy->getScene(), m_pScene);
    EXPECT_EQ(text("Copy", "body", "label"), "travelled");
    pCopy->release();
    // A rename moves it here; the entity of the same name here stays.
    ASSERT_EQ(m_pScene->renameEntity(pThere, "Moved", nullptr), 0);
    EXPECT_TRUE(live("Moved"));
    EXPECT_EQ(m_pScene->findLiveEntity("Ship"), pHere);
    OE::IEntity* pGone = nullptr;
    // The move leaves nothing under the old name in the scene it came from.
    EXPECT_EQ(pOther->acquireEntity("Ship", &pGone, false), OE_F_UNKNOWN_ENTITY_NAME);
    DestroyScene(pOther);
}

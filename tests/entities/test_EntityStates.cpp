/*
 * Checks the stored descriptions of components, entities and scenes, from single property values
 * up to whole scene copies. A scene state holds entity states and an entity state holds component
 * states, both kept in name order without regard to case. Renaming or releasing a child directly
 * also updates its owner. The objects come from pools, so many tests end by expecting a used count
 * of zero, and some take a released object again to see that nothing of its earlier use remains.
 * Copies are checked field by field because they leave some data out.
 */
#include "EntityFixture.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/oeEntityStates.h"

#include "../AssertCapture.h"

#include <algorithm>
#include <cstring>

namespace
{
using OETest::EntityFramework;

// Follows the next links from the head, so the result shows the list's own order.
std::vector<std::string> TagNames(const OE::IEntityState& state)
{
    std::vector<std::string> names;
    for (const OE::ENTITY_TAG* p = state.getTagList(); p; p = p->next)
        names.push_back(p->name);
    return names;
}

// Reads by index rather than by name, so the result exposes the order in which the states are
// kept.
std::vector<std::string> ComponentNames(const OE::IEntityState& state)
{
    std::vector<std::string> names;
    for (uint16_t i = 0; i < state.getNumEntityComponentStates(); ++i)
        names.push_back(state.getEntityComponentStateFromIndex(i)->getName());
    return names;
}

std::vector<std::string> EntityNames(const OE::ISceneState& scene)
{
    std::vector<std::string> names;
    for (oeUInt i = 0; i < scene.getNumEntityStates(); ++i)
        names.push_back(scene.getEntityStateFromIndex(i)->getName());
    return names;
}

// Joins name and flags, as in "Props:1", so one comparison covers order, spelling and flags.
std::vector<std::string> LayerNames(const OE::ISceneState& scene)
{
    std::vector<std::string> names;
    uint8_t flags = 0;
    for (oeUInt i = 0; i < scene.getNumLayers(); ++i)
    {
        const std::string name = scene.getLayerFromIndex(i, &flags);
        names.push_back(name + ":" + std::to_string(flags));
    }
    return names;
}

// The helpers use EXPECT because gtest's ASSERT macros need a function returning void. The caller
// owns what they return and has to release it.
class EntityStates : public EntityFramework
{
protected:
    OE::CEntityState* newEntityState()
    {
        OE::CEntityState* pState = OE::CEntityState::createInstance();
        EXPECT_NE(pState, nullptr);
        return pState;
    }
    OE::CSceneState* newSceneState()
    {
        OE::CSceneState* pState = OE::CSceneState::createInstance();
        EXPECT_NE(pState, nullptr);
        return pState;
    }
};

// Component states

TEST_F(EntityStates, ComponentStateKeepsTextsAndTypedValuesByName)
{
    OE::IEntityComponentState* pState = CreateEntityComponentState();
    ASSERT_NE(pState, nullptr);
    EXPECT_EQ(pState->getPriority(), OE::NULL_ENTITY_COMPONENT_PRIORITY);
    EXPECT_EQ(pState->init("Body", "Mesh", 3, 0x02), 0);

    // A text alone: no typed value, the index is unset.
    EXPECT_EQ(pState->setProperty("Scale", "2", nullptr), 0);
    // Filled with an index and a type beforehand, so the lookup must reset both rather than leave
    // them alone.
    OE::PROPERTY_VALUE out = parsed("INT", "9", 1);
    EXPECT_STREQ(pState->getProperty("scale", &out), "2");
    EXPECT_EQ(out.index, OE::NULL_PROPERTY_INDEX);
    EXPECT_EQ(out.value.pType, nullptr);

    // A typed value is stored as a copy and handed out as a copy the caller frees.
    OE::PROPERTY_VALUE colour = parsed("STRING", "red", 0);
    EXPECT_EQ(pState->setProperty("colour", "red", &colour), 0);
    // Freed before the first read: had the state kept the caller's pointer instead of a copy, the
    // lookup below would read freed text.
    OE::FreeScriptValue(&colour.value);
    EXPECT_STREQ(pState->getProperty("COLOUR", &out), "red");
    EXPECT_EQ(out.index, 0);
    ASSERT_NE(out.value.pType, nullptr);
    EXPECT_STREQ(out.value.data.szText, "red");
    OE::PROPERTY_VALUE again = {};
    pState->getProperty("colour", &again);
    // Two lookups give two separate texts, which is why each result is reset on its own.
    EXPECT_NE(again.value.data.szText, out.value.data.szText);
    OE::ResetPropertyValue(&out);
    OE::ResetPropertyValue(&again);

    // A null text keeps the text; no typed value drops the typed one.
    EXPECT_EQ(pState->setProperty("colour", nullptr, nullptr), 0);
    EXPECT_STREQ(pState->getProperty("colour", &out), "red");
    EXPECT_EQ(out.value.pType, nullptr);

    oeConstStr szName = nullptr;
    // The index follows name order without regard to case. By plain byte value "Scale" would come
    // first, since 'S' is 83 and 'c' is 99.
    EXPECT_STREQ(pState->getPropertyFromIndex(0, &szName, nullptr), "red");
    EXPECT_STREQ(szName, "colour");
    EXPECT_STREQ(pState->getPropertyFromIndex(1, &szName, nullptr), "2");
    EXPECT_STREQ(szName, "Scale");
    // With two properties, index 2 is one past the end and gives null, as do an unknown name and a
    // null name.
    EXPECT_EQ(pState->getPropertyFromIndex(2, &szName, nullptr), nullptr);
    EXPECT_EQ(pState->getProperty("mass", nullptr), nullptr);
    EXPECT_EQ(pState->getProperty(nullptr, nullptr), nullptr);

    // A null name and a malformed one are told apart by their codes. The two resets below likewise
    // report an unknown name and a bad index differently.
    EXPECT_EQ(pState->setProperty(nullptr, "1", nullptr), OE_F_INVALID_ARG);
    EXPECT_EQ(pState->setProperty("not a name", "1", nullptr), OE_F_INVALID_ENTITY_PROPERTY_NAME);
    EXPECT_EQ(pState->resetProperty("mass"), OE_F_UNKNOWN_ENTITY_PROPERTY_NAME);
    EXPECT_EQ(pState->resetPropertyFromIndex(2), OE_F_INVALID_ENTITY_PROPERTY);
    EXPECT_EQ(pState->resetProperty("SCALE"), 0);
    // A reset removes the property entirely, so the count falls from two to one.
    EXPECT_EQ(pState->getNumProperties(), 1u);
    pState->release();
}

TEST_F(EntityStates, ComponentStateSetTypeAndInitRefuseBadNames)
{
    OE::IEntityComponentState* pState = CreateEntityComponentState();
    ASSERT_NE(pState, nullptr);
    EXPECT_EQ(pState->setType("Mesh"), 0);
    // A refused type leaves the earlier one in place, whereas null is accepted and removes it.
    EXPECT_EQ(pState->setType("no type"), OE_F_INVALID_ENTITY_COMPONENT_TYPE);
    EXPECT_STREQ(pState->getType(), "Mesh");
    EXPECT_EQ(pState->setType(nullptr), 0);
    EXPECT_EQ(pState->getType(), nullptr);

    // init stops at the first failure: the priority is not set.
    EXPECT_EQ(pState->init("Body", "bad type", 7, 1), OE_F_INVALID_ENTITY_COMPONENT_TYPE);
    // The name is set before the type is checked, so it stays even though init failed.
    EXPECT_STREQ(pState->getName(), "Body");
    EXPECT_EQ(pState->getPriority(), OE::NULL_ENTITY_COMPONENT_PRIORITY);
    EXPECT_EQ(pState->init("1st", "Mesh", 7, 1), OE_F_INVALID_ENTITY_COMPONENT_NAME);
    pState->release();
}

TEST_F(EntityStates, ComponentStatesOfAnEntityStateStayInNameOrder)
{
    OE::CEntityState* pEntity = newEntityState();
    OE::IEntityComponentState* pBody = nullptr;
    EXPECT_EQ(pEntity->createEntityComponentState("Body", "Mesh", &pBody), 0);
    EXPECT_EQ(pEntity->createEntityComponentState("light", "Light", nullptr), 0);
    // Sibling names are unique without regard to case, so "BODY" collides with "Body".
    EXPECT_EQ(pEntity->createEntityComponentState("BODY", "Mesh", nullptr), OE_F_ENTITY_COMPONENT_NAME_ALREADY_EXISTS);
    EXPECT_EQ(pEntity->createEntityComponentState(nullptr, "Mesh", nullptr), OE_F_INVALID_ENTITY_COMPONENT_NAME);
    EXPECT_EQ(pEntity->createEntityComponentState("Sound", "bad type", nullptr), OE_F_INVALID_ENTITY_COMPONENT_TYPE);
    EXPECT_EQ(pEntity->createEntityComponentState("1st", "Mesh", nullptr), OE_F_INVALID_ENTITY_COMPONENT_NAME);
    // None of the four refused calls leaves a state behind, not even "Sound", whose name is valid
    // and whose type is not.
    EXPECT_EQ(ComponentNames(*pEntity), (std::vector<std::string>{"Body", "light"}));
    EXPECT_EQ(pBody->getEntityState(), pEntity);

    // Renamed through the owner: the order follows, a sibling's name is refused.
    EXPECT_EQ(pBody->setName("zBody"), 0);
    // The renamed state moves from first place to last, because "zBody" sorts after "light".
    EXPECT_EQ(ComponentNames(*pEntity), (std::vector<std::string>{"light", "zBody"}));
    EXPECT_EQ(pBody->setName("LIGHT"), OE_F_ENTITY_COMPONENT_NAME_ALREADY_EXISTS);
    EXPECT_STREQ(pBody->getName(), "zBody");
    // The refused rename changed neither the name nor the lookup, which finds the state under its
    // current name in any case.
    EXPECT_EQ(pEntity->getEntityComponentState("ZBODY"), pBody);

    // Attached, clear keeps the name.
    pBody->setPriority(4);
    pBody->clear();
    EXPECT_STREQ(pBody->getName(), "zBody");
    EXPECT_EQ(pBody->getType(), nullptr);
    // The priority also survives clear, while the type is dropped.
    EXPECT_EQ(pBody->getPriority(), 4);

    // Released by its holder, it leaves the entity state and comes back as new.
    pBody->release();
    EXPECT_EQ(ComponentNames(*pEntity), (std::vector<std::string>{"light"}));
    OE::IEntityComponentState* pReused = CreateEntityComponentState();
    // The pool hands out the object released last, so the address is the same. The checks that
    // follow show that its name, priority and owner were reset.
    EXPECT_EQ(pReused, pBody);
    EXPECT_EQ(pReused->getName(), nullptr);
    EXPECT_EQ(pReused->getPriority(), OE::NULL_ENTITY_COMPONENT_PRIORITY);
    EXPECT_EQ(pReused->getEntityState(), nullptr);
    pReused->release();

    EXPECT_EQ(pEntity->destroyEntityComponentState("Body"), OE_F_UNKNOWN_ENTITY_COMPONENT_NAME);
    // Only "light" is left, at index 0, so index 1 is already out of range.
    EXPECT_EQ(pEntity->destroyEntityComponentStateFromIndex(1), OE_F_INVALID_ENTITY_COMPONENT_INDEX);
    EXPECT_EQ(pEntity->destroyEntityComponentStateFromIndex(0), 0);
    EXPECT_EQ(pEntity->getNumEntityComponentStates(), 0u);
    EXPECT_EQ(OE::g_pEntityComponentStatePool->getUsedCount(), 0u);
    pEntity->release();
}

// Entity states

TEST_F(EntityStates, NewEntityStateAndWhatClearAndReleaseKeep)
{
    OE::CEntityState* pState = newEntityState();
    EXPECT_STREQ(pState->getName(), "");
    EXPECT_STREQ(pState->getLayer(), "Default");
    EXPECT_EQ(pState->getPriority(), OE::NULL_ENTITY_PRIORITY);
    // The unset priority is the lowest 16-bit value, -32768, so 0 stays usable as a real priority.
    EXPECT_EQ(pState->getPriority(), static_cast<int16_t>(0x8000));
    EXPECT_EQ(pState->getNetworkID(), 0xFFFFFFFFu);
    EXPECT_EQ(pState->getNumEntityComponentStates(), 0u);
    EXPECT_EQ(pState->getReferenceScene(), nullptr);
    void* pInterface = nullptr;
    EXPECT_EQ(pState->getInterface(OE_IID_ENTITY_STATE, &pInterface), 0);
    // The void pointer has to hold the address of the IEntityState part, hence the cast before
    // comparing.
    EXPECT_EQ(pInterface, static_cast<OE::IEntityState*>(pState));
    EXPECT_EQ(pState->getInterface(OE_IID_OBJECT, &pInterface), OE_F_NO_INTERFACE);

    EXPECT_EQ(pState->init("Ship", "vehicles/ship", 5, OE::ENTITY_FLAG_NETWORKED), 0);
    // Refused values do not disturb the state, and the valid layer set afterwards is taken
    // normally.
    EXPECT_EQ(pState->setTemplate("1bad"), OE_F_INVALID_ENTITY_TEMPLATE_NAME);
    EXPECT_EQ(pState->setLayer("bad layer"), OE_F_INVALID_LAYER_NAME);
    EXPECT_EQ(pState->setLayer("Props"), 0);
    pState->setNetworkID(12);
    pState->setReferenceScene("Harbour");
    EXPECT_EQ(pState->createEntityComponentState("Body", "Mesh", nullptr), 0);

    // clear keeps the reference scene name of a live state...
    pState->clear();
    EXPECT_STREQ(pState->getName(), "");
    // The fields do not share one empty value: the name becomes an empty text, the template
    // becomes null and the layer goes back to "Default".
    EXPECT_EQ(pState->getTemplate(), nullptr);
    EXPECT_STREQ(pState->getLayer(), "Default");
    EXPECT_EQ(pState->getNetworkID(), 0xFFFFFFFFu);
    EXPECT_EQ(pState->getNumEntityComponentStates(), 0u);
    EXPECT_STREQ(pState->getReferenceScene(), "Harbour");

    // ...and release does not hand it to the pool's next user.
    pState->release();
    OE::CEntityState* pReused = newEntityState();
    // The same object coming back is what gives the next check its meaning, since a leftover
    // reference scene name would still be in it.
    EXPECT_EQ(pReused, pState);
    EXPECT_EQ(pReused->getReferenceScene(), nullptr);
    pReused->release();
}

TEST_F(EntityStates, TagsKeepTheOrderTheyWereAddedIn)
{
    OE::CEntityState* pState = newEntityState();
    EXPECT_EQ(pState->addTag("zebra"), 0);
    EXPECT_EQ(pState->addTag("Apple"), 0);
    // A repeated tag returns a success code of its own and adds nothing, so the list keeps the
    // spelling "Apple".
    EXPECT_EQ(pState->addTag("APPLE"), OE_S_ENTITY_ALREADY_HAS_TAG);
    EXPECT_EQ(pState->addTag("a,b"), OE_F_INVALID_ENTITY_TAG_NAME);
    EXPECT_EQ(pState->addTag("mango"), 0);
    EXPECT_EQ(TagNames(*pState), (std::vector<std::string>{"zebra", "Apple", "mango"}));
    EXPECT_TRUE(pState->hasTag("apple"));
    EXPECT_EQ(pState->removeTag("ZEBRA"), 0);
    // Removing a tag that is not there counts as success.
    EXPECT_EQ(pState->removeTag("absent"), 0);
    EXPECT_EQ(TagNames(*pState), (std::vector<std::string>{"Apple", "mango"}));
    // One pool node for each tag: three were added, and the node of "zebra" has gone back.
    EXPECT_EQ(tagPool().getUsedCount(), 2u);

    // Without tag nodes nothing can be added.
    OE::CEntityTagPool* pPool = OE::SetEntityTagPool(nullptr);
    EXPECT_EQ(pState->addTag("pear"), OE_F_INVALID_ARG);
    OE::SetEntityTagPool(pPool);

    pState->clear();
    EXPECT_EQ(pState->getTagList(), nullptr);
    EXPECT_EQ(tagPool().getUsedCount(), 0u);
    pState->release();
}

TEST_F(EntityStates, CloneCopiesAllButTagsAndReplacesSameNamedComponents)
{
    OE::CEntityState* pSource = newEntityState();
    pSource->init("Crate", "props/crate", 3, OE::ENTITY_FLAG_COMPILE);
    pSource->setNetworkID(8);
    pSource->setLayer("Props");
    pSource->setReferenceScene("Dock");
    pSource->addTag("wood");
    OE::IEntityComponentState* pBody = nullptr;
    pSource->createEntityComponentState("Body", "Mesh", &pBody);
    OE::PROPERTY_VALUE colour = parsed("STRING", "brown", 0);
    pBody->setProperty("colour", "brown", &colour);
    OE::FreeScriptValue(&colour.value);

    // Null asks for a new state, while passing a state, as further down, fills that one and
    // returns it.
    OE::IEntityState* pCopy = pSource->clone(nullptr);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_STREQ(pCopy->getName(), "Crate");
    EXPECT_STREQ(pCopy->getTemplate(), "props/crate");
    EXPECT_EQ(pCopy->getPriority(), 3);
    EXPECT_EQ(pCopy->getFlags(), OE::ENTITY_FLAG_COMPILE);
    EXPECT_EQ(pCopy->getNetworkID(), 8u);
    EXPECT_STREQ(pCopy->getLayer(), "Props");
    EXPECT_STREQ(pCopy->getReferenceScene(), "Dock");
    // The source has the tag "wood", so an empty list here shows that tags are left out on
    // purpose.
    EXPECT_EQ(pCopy->getTagList(), nullptr);
    OE::IEntityComponentState* pCopiedBody = pCopy->getEntityComponentState("body");
    ASSERT_NE(pCopiedBody, nullptr);
    EXPECT_NE(pCopiedBody, pBody);
    // The copied component state belongs to the copy, so either entity state can be released
    // without affecting the other.
    EXPECT_EQ(pCopiedBody->getEntityState(), pCopy);
    OE::PROPERTY_VALUE out = {};
    EXPECT_STREQ(pCopiedBody->getProperty("colour", &out), "brown");
    EXPECT_STREQ(out.value.data.szText, "brown");
    OE::ResetPropertyValue(&out);

    // Into a target holding a component state of the same name: the copy wins.
    OE::CEntityState* pTarget = newEntityState();
    OE::IEntityComponentState* pOld = nullptr;
    pTarget->createEntityComponentState("BODY", "Light", &pOld);
    pTarget->createEntityComponentState("Extra", nullptr, nullptr);
    EXPECT_EQ(pSource->clone(pTarget), pTarget);
    // "BODY" has given way to the source's "Body" and its type, while "Extra", which the source
    // lacks, stays.
    EXPECT_EQ(ComponentNames(*pTarget), (std::vector<std::string>{"Body", "Extra"}));
    EXPECT_STREQ(pTarget->getEntityComponentState("body")->getType(), "Mesh");

    pCopy->release();
    pTarget->release();
    pSource->release();
    EXPECT_EQ(OE::g_pEntityComponentStatePool->getUsedCount(), 0u);
}

// Scene states

TEST_F(EntityStates, SceneStateNamesEntityStatesAndKeepsThemInOrder)
{
    OE::CSceneState* pScene = newSceneState();
    pScene->setNextDefaultNameID(7);
    OE::IEntityState* pShip = nullptr;
    EXPECT_EQ(pScene->createEntityState(nullptr, "vehicles/fastship", 4, &pShip), 0);
    // The name is built from the last part of the template and the current number, 7, after which
    // the counter moves to 8.
    EXPECT_STREQ(pShip->getName(), "_fastship_7");
    EXPECT_EQ(pScene->getNextDefaultNameID(), 8u);
    EXPECT_EQ(pShip->getSceneState(), pScene);
    EXPECT_EQ(pShip->getPriority(), 4);

    // A generated name that is taken is passed over.
    EXPECT_EQ(pScene->createEntityState("_fastship_8", nullptr, 0, nullptr), 0);
    OE::IEntityState* pNext = nullptr;
    EXPECT_EQ(pScene->createEntityState(nullptr, "fastship", 0, &pNext), 0);
    EXPECT_STREQ(pNext->getName(), "_fastship_9");
    EXPECT_EQ(pScene->getNextDefaultNameID(), 10u);

    EXPECT_EQ(pScene->createEntityState("_FASTSHIP_7", nullptr, 0, nullptr), OE_F_ENTITY_NAME_ALREADY_EXISTS);
    EXPECT_EQ(pScene->createEntityState("Boat", "1bad", 0, nullptr), OE_F_INVALID_ENTITY_TEMPLATE_NAME);
    EXPECT_EQ(pScene->createEntityState("Apple", nullptr, 0, nullptr), 0);
    // "Boat" is missing because its template was refused. The underscore names come first since
    // '_' is 95 and 'a' is 97; against a capital 'A', which is 65, they would come last.
    EXPECT_EQ(EntityNames(*pScene), (std::vector<std::string>{"_fastship_7", "_fastship_8", "_fastship_9", "Apple"}));

    // Renamed through the scene state: order kept, another's name refused,
    // the same name in another case changes nothing.
    EXPECT_EQ(pShip->setName("Zeppelin"), 0);
    EXPECT_EQ(EntityNames(*pScene), (std::vector<std::string>{"_fastship_8", "_fastship_9", "Apple", "Zeppelin"}));
    EXPECT_EQ(pShip->setName("apple"), OE_F_ENTITY_NAME_ALREADY_EXISTS);
    EXPECT_EQ(pShip->setName("ZEPPELIN"), 0);
    EXPECT_STREQ(pShip->getName(), "Zeppelin");
    EXPECT_EQ(pScene->getEntityState("zeppelin"), pShip);

    EXPECT_EQ(pScene->destroyEntityState("Nobody"), OE_F_UNKNOWN_ENTITY_NAME);
    // Four entity states are held, so the last valid index is 3.
    EXPECT_EQ(pScene->destroyEntityStateFromIndex(4), OE_F_INVALID_ENTITY);
    // Releasing the entity state takes it out of the scene, with no call on the scene itself.
    pShip->release();
    EXPECT_EQ(pScene->getEntityState("Zeppelin"), nullptr);
    EXPECT_EQ(pScene->getNumEntityStates(), 3u);
    pScene->release();
    // Releasing the scene also returns the three entity states that it still held.
    EXPECT_EQ(OE::g_pEntityStatePool->getUsedCount(), 0u);
}

// Entity states made out of name order: runs in order, runs in reverse and
// names between, with names taken refused in any case whether they came in
// order or not. Every read sees them in name order, whatever comes first.
TEST_F(EntityStates, SceneStateKeepsEntityStatesMadeOutOfOrderInNameOrder)
{
    // Names that share their first 16 bytes are told apart past them.
    const std::vector<std::string> made{"M",  "N", "P", "C",  "B",  "A", "O", "Z", "D", "Q", "a2", "b2",
                                        "LongSharedPrefix_B", "longsharedprefix_a", "LongSharedPrefix"};
    // The expected order comes from StrICmp, with no two names equal under it. "LongSharedPrefix"
    // is exactly 16 characters long, so it ends where the other two long names begin to differ.
    std::vector<std::string> sorted = made;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return OE::StrICmp(a.c_str(), b.c_str()) < 0;
    });
    // Five passes, each with a new scene, because an earlier read could already have put the
    // entity states in order and hidden a fault in a later one.
    for (int read = 0; read < 5; ++read)
    {
        OE::CSceneState* pScene = newSceneState();
        std::vector<OE::IEntityState*> states;
        for (const std::string& name : made)
        {
            OE::IEntityState* pState = nullptr;
            ASSERT_EQ(pScene->createEntityState(name.c_str(), nullptr, 0, &pState), 0) << name;
            states.push_back(pState);
            // Looks up each name straight after it is made, while the names so far may still be
            // out of order.
            EXPECT_EQ(pScene->getEntityState(name.c_str()), pState) << name;
        }
        for (const char* szTaken : {"m", "c", "A", "q", "B2", "LONGSHAREDPREFIX_A", "longsharedprefix"})
            EXPECT_EQ(pScene->createEntityState(szTaken, nullptr, 0, nullptr), OE_F_ENTITY_NAME_ALREADY_EXISTS) << szTaken;
        // The refused names must not have been counted or kept.
        EXPECT_EQ(pScene->getNumEntityStates(), made.size());
        std::vector<std::string> expected = sorted;
        // Each read first, before any other: by index, a rename, a release,
        // a copy, a clear.
        if (read == 0)
        {
            EXPECT_EQ(EntityNames(*pScene), expected);
        }
        else if (read == 1)
        {
            // Index 4 in the list of made names is "B". The new name "Y" belongs just before the
            // last entry, "Z", which is where the expected list gets it.
            EXPECT_EQ(states[4]->setName("Y"), 0);
            expected.erase(std::find(expected.begin(), expected.end(), "B"));
            expected.insert(expected.end() - 1, "Y");
            EXPECT_EQ(EntityNames(*pScene), expected);
        }
        else if (read == 2)
        {
            // Index 3 is "C". The release has to remove the right entry even though nothing has
            // read the states in order yet.
            states[3]->release();
            expected.erase(std::find(expected.begin(), expected.end(), "C"));
            EXPECT_EQ(EntityNames(*pScene), expected);
        }
        else if (read == 3)
        {
            OE::ISceneState* const pCopy = pScene->clone();
            // The copy must come out in order although its source was not read by index first.
            EXPECT_EQ(EntityNames(*pCopy), expected);
            pCopy->release();
        }
        else
        {
            pScene->destroyEntityStates();
            EXPECT_EQ(pScene->getNumEntityStates(), 0u);
        }
        pScene->release();
        EXPECT_EQ(OE::g_pEntityStatePool->getUsedCount(), 0u);
    }
}

TEST_F(EntityStates, LayersAlwaysHoldDefault)
{
    OE::CSceneState* pScene = newSceneState();
    EXPECT_EQ(LayerNames(*pScene), (std::vector<std::string>{"Default:0"}));
    EXPECT_STREQ(pScene->getActiveLayer(), "Default");
    EXPECT_EQ(pScene->createLayer("Props", 1), 0);
    // "Default" already exists, yet creating it again succeeds: the flags become 3 and the
    // spelling stays. "PROPS" on the next line is refused as a duplicate.
    EXPECT_EQ(pScene->createLayer("default", 3), 0);
    EXPECT_EQ(pScene->createLayer("PROPS", 2), OE_F_LAYER_NAME_ALREADY_EXISTS);
    EXPECT_EQ(pScene->createLayer("bad layer", 2), OE_F_INVALID_LAYER_NAME);
    EXPECT_EQ(pScene->createLayer(nullptr, 2), OE_F_INVALID_LAYER_NAME);
    EXPECT_EQ(pScene->createLayer("Audio", 0), 0);
    EXPECT_EQ(LayerNames(*pScene), (std::vector<std::string>{"Audio:0", "Default:3", "Props:1"}));

    uint8_t flags = 0;
    EXPECT_EQ(pScene->setLayerFlags("props", 9), 0);
    EXPECT_EQ(pScene->getLayerFlags("Props", &flags), 0);
    EXPECT_EQ(flags, 9);
    EXPECT_EQ(pScene->getLayerFlags("Sky", &flags), OE_F_UNKNOWN_LAYER_NAME);
    EXPECT_EQ(pScene->setLayerFlags("Sky", 1), OE_F_UNKNOWN_LAYER_NAME);
    EXPECT_EQ(pScene->destroyLayer("DEFAULT"), OE_F_UNABLE_TO_DESTROY_DEFAULT_LAYER);
    // A null name gets the same refusal as the default layer, not the one for an unknown layer.
    EXPECT_EQ(pScene->destroyLayer(nullptr), OE_F_UNABLE_TO_DESTROY_DEFAULT_LAYER);
    EXPECT_EQ(pScene->destroyLayer("Sky"), OE_F_UNKNOWN_LAYER_NAME);
    EXPECT_EQ(pScene->destroyLayer("Audio"), 0);

    pScene->setActiveLayer("Props");
    EXPECT_STREQ(pScene->getActiveLayer(), "Props");
    // A malformed name is ignored and the active layer stays, whereas null is taken and leaves no
    // active layer.
    pScene->setActiveLayer("bad layer");
    EXPECT_STREQ(pScene->getActiveLayer(), "Props");
    pScene->setActiveLayer(nullptr);
    EXPECT_EQ(pScene->getActiveLayer(), nullptr);

    pScene->setCompiled(1);
    pScene->clear();
    EXPECT_EQ(LayerNames(*pScene), (std::vector<std::string>{"Default:0"}));
    EXPECT_STREQ(pScene->getActiveLayer(), "Default");
    // The compiled mark outlives clear but not release, as the scene taken from the pool below
    // shows.
    EXPECT_EQ(pScene->getCompiled(), 1);
    pScene->release();
    OE::CSceneState* pReused = newSceneState();
    EXPECT_EQ(pReused->getCompiled(), 0);
    pReused->release();
}

TEST_F(EntityStates, ReferenceScenesAreKnownByTheirReferenceEntity)
{
    OE::CSceneState* pScene = newSceneState();
    OE::IEntityState* pDock = nullptr;
    EXPECT_EQ(pScene->createReferenceScene("dock", "scenes\\dock.scene", 2, "Dock", &pDock), 0);
    ASSERT_NE(pDock, nullptr);
    // The call also made the entity state "Dock", which carries the reference flag and stands for
    // the reference scene.
    EXPECT_EQ(pDock->getFlags(), OE::ENTITY_FLAG_REFERENCE);
    EXPECT_EQ(pScene->getEntityState("dock"), pDock);
    // The entity name identifies a reference scene, so "DOCK" is refused even though the id is a
    // new one.
    EXPECT_EQ(pScene->createReferenceScene("dock2", "x.scene", 0, "DOCK", nullptr),
              OE_F_REFERENCE_SCENE_NAME_ALREADY_EXISTS);
    EXPECT_EQ(pScene->createReferenceScene("dock2", "x.scene", 0, nullptr, nullptr), OE_F_INVALID_ENTITY_NAME);
    EXPECT_EQ(pScene->createReferenceScene("bad id", "x.scene", 0, "Pier", nullptr), OE_F_INVALID_REFERENCE_SCENE_ID);

    // An existing entity state becomes the reference entity.
    pScene->createEntityState("Pier", nullptr, 0, nullptr);
    OE::IEntityState* pPier = nullptr;
    // Creation accepts a null id, while setReferenceSceneID further down refuses one.
    EXPECT_EQ(pScene->createReferenceScene(nullptr, "Scenes/Dock.scene", 0, "Pier", &pPier), 0);
    EXPECT_EQ(pPier, pScene->getEntityState("Pier"));

    oeConstStr szID = nullptr;
    oeConstStr szLocation = nullptr;
    uint8_t flags = 0;
    EXPECT_STREQ(pScene->getReferenceSceneFromIndex(0, &szID, &szLocation, &flags, nullptr), "Dock");
    EXPECT_STREQ(szID, "dock");
    EXPECT_EQ(flags, 2);
    // Two spellings of one file share one name.
    oeConstStr szPierLocation = nullptr;
    EXPECT_EQ(pScene->getReferenceSceneLocation("Pier", &szPierLocation), 0);
    // Equal addresses show that both reference scenes use one stored file name, despite the
    // differing case and slashes.
    EXPECT_EQ(szPierLocation, szLocation);
    EXPECT_EQ(pScene->getReferenceSceneFromIndex(2, nullptr, nullptr, nullptr, nullptr), nullptr);

    // A null name and an unknown one are reported with different codes.
    EXPECT_EQ(pScene->getReferenceSceneID(nullptr, &szID), OE_F_INVALID_ENTITY_NAME);
    EXPECT_EQ(pScene->getReferenceSceneID("Quay", &szID), OE_F_UNKNOWN_REFERENCE_SCENE_NAME);
    EXPECT_EQ(pScene->setReferenceSceneID("Dock", nullptr), OE_F_INVALID_REFERENCE_SCENE_ID);
    EXPECT_EQ(pScene->setReferenceSceneID("Quay", "q"), OE_F_UNKNOWN_REFERENCE_SCENE_NAME);
    EXPECT_EQ(pScene->setReferenceSceneID("dock", "harbour"), 0);
    EXPECT_EQ(pScene->getReferenceSceneID("Dock", &szID), 0);
    EXPECT_STREQ(szID, "harbour");
    EXPECT_EQ(pScene->setReferenceSceneFlags("Dock", 5), 0);
    EXPECT_EQ(pScene->getReferenceSceneFlags("Dock", &flags), 0);
    EXPECT_EQ(flags, 5);
    EXPECT_EQ(pScene->setReferenceSceneFlags("Quay", 5), OE_F_UNKNOWN_REFERENCE_SCENE_NAME);
    EXPECT_EQ(pScene->setReferenceSceneLocation("Dock", "scenes\\other.scene"), 0);
    EXPECT_EQ(pScene->getReferenceSceneLocation("Dock", &szLocation), 0);
    EXPECT_STREQ(szLocation, "scenes\\other.scene");

    // Destroying one takes its entity states and its reference entity with it.
    OE::IEntityState* pMember = nullptr;
    pScene->createEntityState("Crane", nullptr, 0, &pMember);
    // Puts "Crane" into the reference scene. The lower-case "dock" must match "Dock" when the
    // scene is destroyed.
    pMember->setReferenceScene("dock");
    pScene->createEntityState("Tree", nullptr, 0, nullptr);
    EXPECT_EQ(pScene->destroyReferenceScene("Quay"), OE_F_UNKNOWN_REFERENCE_SCENE_NAME);
    // The name passed in comes from the very entity state that the call destroys, so this also
    // covers an argument that may go stale midway.
    EXPECT_EQ(pScene->destroyReferenceScene(pDock->getName()), 0);
    // "Dock" went as the reference entity and "Crane" as a member. "Tree" belongs to no reference
    // scene and "Pier" stands for another one.
    EXPECT_EQ(EntityNames(*pScene), (std::vector<std::string>{"Pier", "Tree"}));
    EXPECT_EQ(pScene->getNumReferenceScenes(), 1u);

    // A reference entity's state that goes ends its reference scene.
    pPier->release();
    EXPECT_EQ(pScene->getNumReferenceScenes(), 0u);
    pScene->release();
}

TEST_F(EntityStates, AddedEntityStatesAreCopiesWithoutTags)
{
    OE::CSceneState* pScene = newSceneState();
    OE::CEntityState* pLoose = newEntityState();
    pLoose->init("Lamp", "props/lamp", 2, 0);
    pLoose->addTag("light");
    pLoose->createEntityComponentState("Light", "Light", nullptr);

    OE::IEntityState* pAdded = nullptr;
    EXPECT_EQ(pScene->addEntityState(pLoose, &pAdded), 0);
    ASSERT_NE(pAdded, nullptr);
    // The scene keeps a copy, so pLoose still belongs to the test and is released separately at
    // the end.
    EXPECT_NE(pAdded, pLoose);
    EXPECT_EQ(pAdded->getSceneState(), pScene);
    EXPECT_EQ(pAdded->getTagList(), nullptr);
    EXPECT_EQ(ComponentNames(*pAdded), (std::vector<std::string>{"Light"}));
    // The earlier add already took the name "Lamp", and an add does not rename to avoid the clash.
    EXPECT_EQ(pScene->addEntityState(pLoose, nullptr), OE_F_ENTITY_NAME_ALREADY_EXISTS);
    EXPECT_EQ(pScene->addEntityState(nullptr, nullptr), OE_F_FAIL);
    pLoose->release();
    pScene->release();
}

TEST_F(EntityStates, SceneCloneIsTheDocumentedLossyCopy)
{
    OE::CSceneState* pScene = newSceneState();
    pScene->setName("Harbour");
    pScene->setReferenceID("harbour");
    pScene->setNextDefaultNameID(40);
    pScene->createLayer("Props", 6);
    pScene->setActiveLayer("Props");

    OE::IEntityState* pDock = nullptr;
    pScene->createReferenceScene("dock", "dock.scene", 1, "Dock", &pDock);
    OE::IEntityComponentState* pDockBody = nullptr;
    pDock->createEntityComponentState("Body", "Mesh", &pDockBody);
    OE::PROPERTY_VALUE scale = parsed("INT", "3", 4);
    pDockBody->setProperty("scale", "3", &scale);

    OE::IEntityState* pCrate = nullptr;
    pScene->createEntityState("Crate", "props/crate", 9, &pCrate);
    pCrate->setFlags(OE::ENTITY_FLAG_PVS);
    pCrate->setNetworkID(77);
    pCrate->setLayer("Props");
    // The crate gets values other than the defaults, so a field that the copy leaves out can be
    // told from one that was copied.
    pCrate->setReferenceScene("Dock");
    pCrate->addTag("wood");
    OE::IEntityComponentState* pBody = nullptr;
    pCrate->createEntityComponentState("Body", "Mesh", &pBody);
    pBody->setPriority(3);
    pBody->setFlags(2);
    pBody->setProperty("scale", "3", &scale);
    // One value served both component states. It can be freed here because setProperty stored
    // copies.
    OE::FreeScriptValue(&scale.value);

    OE::ISceneState* pCopy = pScene->clone();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_STREQ(pCopy->getName(), "Harbour");
    EXPECT_STREQ(pCopy->getReferenceID(), "harbour");
    EXPECT_EQ(pCopy->getNextDefaultNameID(), 40u);
    EXPECT_EQ(LayerNames(*pCopy), (std::vector<std::string>{"Default:0", "Props:6"}));
    // The layers and their flags are copied, but the choice of active layer is not: the source had
    // "Props".
    EXPECT_STREQ(pCopy->getActiveLayer(), "Default");

    // The reference scene and its entity come whole, typed values included.
    ASSERT_EQ(pCopy->getNumReferenceScenes(), 1u);
    OE::IEntityState* pCopiedDock = nullptr;
    EXPECT_STREQ(pCopy->getReferenceSceneFromIndex(0, nullptr, nullptr, nullptr, &pCopiedDock), "Dock");
    OE::PROPERTY_VALUE out = {};
    EXPECT_STREQ(pCopiedDock->getEntityComponentState("Body")->getProperty("scale", &out), "3");
    // Index 4 is the one given to parsed above, so the typed value arrived along with the text.
    EXPECT_EQ(out.index, 4);
    OE::ResetPropertyValue(&out);

    // Other entity states: name, template, priority, flags and property texts only.
    const OE::IEntityState* pCopiedCrate = pCopy->getEntityState("Crate");
    ASSERT_NE(pCopiedCrate, nullptr);
    EXPECT_STREQ(pCopiedCrate->getTemplate(), "props/crate");
    EXPECT_EQ(pCopiedCrate->getPriority(), 9);
    EXPECT_EQ(pCopiedCrate->getFlags(), OE::ENTITY_FLAG_PVS);
    EXPECT_EQ(pCopiedCrate->getNetworkID(), 0xFFFFFFFFu);
    EXPECT_STREQ(pCopiedCrate->getLayer(), "Default");
    EXPECT_EQ(pCopiedCrate->getReferenceScene(), nullptr);
    EXPECT_EQ(pCopiedCrate->getTagList(), nullptr);
    const OE::IEntityComponentState* pCopiedBody = pCopiedCrate->getEntityComponentState("Body");
    ASSERT_NE(pCopiedBody, nullptr);
    // The source had priority 3 and flags 2. Neither is carried over for an ordinary entity state.
    EXPECT_EQ(pCopiedBody->getPriority(), OE::NULL_ENTITY_COMPONENT_PRIORITY);
    EXPECT_EQ(pCopiedBody->getFlags(), 0);
    EXPECT_STREQ(pCopiedBody->getProperty("scale", &out), "3");
    // The text "3" is there without a type, in contrast to the same property on the reference
    // entity above.
    EXPECT_EQ(out.value.pType, nullptr);

    pCopy->release();
    pScene->release();
    EXPECT_EQ(OE::g_pEntityStatePool->getUsedCount(), 0u);
    EXPECT_EQ(OE::g_pEntityComponentStatePool->getUsedCount(), 0u);
}

TEST_F(EntityStates, WithoutPoolsNothingIsMade)
{
    OE::CEntityComponentState::destroyAllocator();
    // Starts after the pool is gone, so the single report counted below comes from the create
    // call.
    OETest::CAssertCapture asserts;
    EXPECT_EQ(CreateEntityComponentState(), nullptr);
    // ASSERT rather than EXPECT, because the next line reads the first report and needs it to
    // exist.
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "g_pEntityComponentStatePool");
    OE::CEntityState* pState = newEntityState();
    // Only the component pool was removed. An entity state can still be made, and it reports the
    // missing component state as a failure code.
    EXPECT_EQ(pState->createEntityComponentState("Body", "Mesh", nullptr), OE_F_FAIL);
    pState->release();
}
}

/*
 * Checks how CEntityNameManager validates, stores and gives back names. Each test builds its own
 * manager, so stored names, buffers and counts begin empty. The create methods return 0 and write
 * a handle through the out pointer, or return a failure code and leave that pointer as it was.
 * Names kept in sets are compared by handle address, entity names are separate buffers returned
 * through freeEntityName, and file names are counted by acquireFileName and releaseFileName.
 */
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/oeResult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One member pointer type lets a single table drive the create methods that share this signature.
// createEntityName hands out a writable oeStr, so it does not fit and has tests of its own.
typedef oeResult (OE::CEntityNameManager::*CREATE)(oeConstStr, oeConstStr*);

// One call and its expected outcome. The name is a std::string so that generated texts live as
// long as the table.
struct RULE_CASE
{
    const char* label;
    CREATE create;
    std::string name;
    // A std::string cannot stand for a null pointer, so this flag makes the test pass nullptr and
    // ignore the name.
    bool bNull;
    oeResult expected;
};

std::string Text(size_t length, char c = 'a')
{
    return std::string(length, c);
}

// Compared by address, not by text, so any write to the handle on a failing call shows up.
const oeConstStr UNTOUCHED = "untouched";

TEST(EntityNameManager, EachSetAcceptsAndRefusesByItsRule)
{
    using M = OE::CEntityNameManager;
    // Lengths come in pairs around each limit: 127 passes and 128 fails for layers and tags, 63
    // and 64 for components and properties. A null layer is absent here because it succeeds with a
    // null handle, which the loop's text check could not read.
    const std::vector<RULE_CASE> cases = {
        {"layer of 127", &M::createLayerName, Text(127), false, 0},
        {"layer of 128", &M::createLayerName, Text(128), false, OE_F_INVALID_LAYER_NAME},
        {"layer starting with a digit", &M::createLayerName, "1st", false, OE_F_INVALID_LAYER_NAME},
        {"layer with a blank", &M::createLayerName, "back ground", false, OE_F_INVALID_LAYER_NAME},
        {"empty layer", &M::createLayerName, "", false, OE_F_INVALID_LAYER_NAME},
        {"tag with blanks and punctuation", &M::createEntityTagName, "spawn-point #2 (red)!", false, 0},
        {"empty tag", &M::createEntityTagName, "", false, 0},
        {"tag of 127", &M::createEntityTagName, Text(127), false, 0},
        {"tag of 128", &M::createEntityTagName, Text(128), false, OE_F_INVALID_ENTITY_TAG_NAME},
        {"tag with a comma", &M::createEntityTagName, "red,blue", false, OE_F_INVALID_ENTITY_TAG_NAME},
        {"null tag", &M::createEntityTagName, "", true, OE_F_INVALID_ENTITY_TAG_NAME},
        {"component type of 255", &M::createEntityComponentType, Text(255), false, 0},
        {"component type of 256", &M::createEntityComponentType, Text(256), false, OE_F_INVALID_ENTITY_COMPONENT_TYPE},
        {"null component type", &M::createEntityComponentType, "", true, OE_F_INVALID_ENTITY_COMPONENT_TYPE},
        {"component of 63", &M::createEntityComponentName, "_" + Text(62, 'Z'), false, 0},
        {"component of 64", &M::createEntityComponentName, Text(64), false, OE_F_INVALID_ENTITY_COMPONENT_NAME},
        {"component with a point", &M::createEntityComponentName, "Mesh.1", false, OE_F_INVALID_ENTITY_COMPONENT_NAME},
        {"null component", &M::createEntityComponentName, "", true, OE_F_INVALID_ENTITY_COMPONENT_NAME},
        {"property of 63", &M::createEntityPropertyName, Text(63), false, 0},
        {"property of 64", &M::createEntityPropertyName, Text(64), false, OE_F_INVALID_ENTITY_PROPERTY_NAME},
        {"property with a hyphen", &M::createEntityPropertyName, "max-speed", false, OE_F_INVALID_ENTITY_PROPERTY_NAME},
        {"null property", &M::createEntityPropertyName, "", true, OE_F_INVALID_ENTITY_PROPERTY_NAME},
        {"template of folder parts", &M::createEntityTemplateName, "/units/air/fighter_2", false, 0},
        {"template of 255", &M::createEntityTemplateName, Text(255), false, 0},
        {"template of 256", &M::createEntityTemplateName, Text(256), false, OE_F_INVALID_ENTITY_TEMPLATE_NAME},
        {"template starting with a digit", &M::createEntityTemplateName, "2fighter", false,
         OE_F_INVALID_ENTITY_TEMPLATE_NAME},
        {"template with a hyphen", &M::createEntityTemplateName, "units/fighter-2", false,
         OE_F_INVALID_ENTITY_TEMPLATE_NAME},
        {"empty template", &M::createEntityTemplateName, "", false, OE_F_INVALID_ENTITY_TEMPLATE_NAME},
        {"null template", &M::createEntityTemplateName, "", true, OE_F_INVALID_ENTITY_TEMPLATE_NAME},
        {"meta-property of any text", &M::createTemplateMetaPropertyName, "Author, e-mail: x@y", false, 0},
        {"meta-property of 255", &M::createTemplateMetaPropertyName, Text(255), false, 0},
        {"meta-property of 256", &M::createTemplateMetaPropertyName, Text(256), false, OE_F_INVALID_PROPERTY_NAME},
        {"null meta-property", &M::createTemplateMetaPropertyName, "", true, OE_F_INVALID_PROPERTY_NAME},
        {"reference scene id of 31", &M::createReferenceSceneID, Text(31), false, 0},
        {"reference scene id of 32", &M::createReferenceSceneID, Text(32), false, OE_F_INVALID_REFERENCE_SCENE_ID},
        {"reference scene id with a slash", &M::createReferenceSceneID, "a/b", false, OE_F_INVALID_REFERENCE_SCENE_ID},
        {"null reference scene id", &M::createReferenceSceneID, "", true, OE_F_INVALID_REFERENCE_SCENE_ID},
    };
    for (const RULE_CASE& c : cases)
    {
        SCOPED_TRACE(c.label);
        OE::CEntityNameManager names;
        oeConstStr handle = UNTOUCHED;
        EXPECT_EQ((names.*c.create)(c.bNull ? nullptr : c.name.c_str(), &handle), c.expected);
        // On success the text must match in full, which also catches a name cut at its limit. On
        // failure the handle must still hold the marker's address.
        if (c.expected == 0)
            EXPECT_EQ(std::string(handle), c.name);
        else
            EXPECT_EQ(handle, UNTOUCHED);
    }
}

TEST(EntityNameManager, NullLayerNameSucceedsWithNullHandle)
{
    OE::CEntityNameManager names;
    oeConstStr handle = UNTOUCHED;
    // Null is a valid layer name and overwrites the handle with null, whereas the table above has
    // null refused for the other kinds it tries.
    EXPECT_EQ(names.createLayerName(nullptr, &handle), 0);
    EXPECT_EQ(handle, nullptr);
}

TEST(EntityNameManager, NamesDifferingInCaseShareTheFirstSpelling)
{
    OE::CEntityNameManager names;
    oeConstStr hFirst = nullptr;
    oeConstStr hSecond = nullptr;
    ASSERT_EQ(names.createEntityTagName("Enemy Boss", &hFirst), 0);
    ASSERT_EQ(names.createEntityTagName("ENEMY BOSS", &hSecond), 0);
    // Equal addresses mean the second call found the first record instead of storing another, so
    // its text keeps the first spelling.
    EXPECT_EQ(hFirst, hSecond);
    EXPECT_STREQ(hSecond, "Enemy Boss");

    // Each kind of name has a set of its own.
    oeConstStr hComponent = nullptr;
    oeConstStr hProperty = nullptr;
    ASSERT_EQ(names.createEntityComponentName("Mesh", &hComponent), 0);
    // The different case matters: with one set for both kinds, this call would give back "Mesh"
    // and the text check below would fail.
    ASSERT_EQ(names.createEntityPropertyName("mesh", &hProperty), 0);
    EXPECT_NE(hComponent, hProperty);
    EXPECT_STREQ(hProperty, "mesh");
}

TEST(EntityNameManager, HandlesStayPutWhileTheSetsGrow)
{
    OE::CEntityNameManager names;
    std::vector<oeConstStr> handles;
    // Several blocks of each record size, inserted out of order.
    for (int i = 0; i < 1000; ++i)
    {
        // 7919 shares no factor with 1000, so the remainders visit each number from 0 to 999 once
        // in scattered order: 0, 919, 838 and so on.
        const std::string name = "name_" + std::to_string((i * 7919) % 1000);
        oeConstStr hTag = nullptr;
        oeConstStr hTemplate = nullptr;
        ASSERT_EQ(names.createEntityTagName(name.c_str(), &hTag), 0);
        ASSERT_EQ(names.createEntityTemplateName(name.c_str(), &hTemplate), 0);
        // Handles go in as pairs, the tag at 2 * i and the template at 2 * i + 1. The second loop
        // relies on this layout and on the same sequence of numbers.
        handles.push_back(hTag);
        handles.push_back(hTemplate);
    }
    for (int i = 0; i < 1000; ++i)
    {
        // The upper-case spelling must find the lower-case record made in the first loop, so
        // nothing new is stored here.
        const std::string name = "NAME_" + std::to_string((i * 7919) % 1000);
        oeConstStr hTag = nullptr;
        oeConstStr hTemplate = nullptr;
        ASSERT_EQ(names.createEntityTagName(name.c_str(), &hTag), 0);
        ASSERT_EQ(names.createEntityTemplateName(name.c_str(), &hTemplate), 0);
        EXPECT_EQ(hTag, handles[2 * i]);
        EXPECT_EQ(hTemplate, handles[2 * i + 1]);
        // Reading the text as well as comparing the address shows that later insertions did not
        // overwrite the record.
        EXPECT_EQ(std::string(hTag), "name_" + std::to_string((i * 7919) % 1000));
    }
}

TEST(EntityNameManager, EntityNamesAreNeverShared)
{
    OE::CEntityNameManager names;
    oeStr pFirst = nullptr;
    oeStr pSecond = nullptr;
    ASSERT_EQ(names.createEntityName("Ship", &pFirst), 0);
    ASSERT_EQ(names.createEntityName("Ship", &pSecond), 0);
    // The same text gives two buffers, so each holder can free its own without touching the
    // other's.
    EXPECT_NE(pFirst, pSecond);
    EXPECT_STREQ(pFirst, "Ship");
    EXPECT_STREQ(pSecond, "Ship");

    const std::string longest(255, 'n');
    oeStr pLongest = nullptr;
    ASSERT_EQ(names.createEntityName(longest.c_str(), &pLongest), 0);
    EXPECT_EQ(std::string(pLongest), longest);

    // Starts as a valid pointer other than null, so a failing call that cleared or replaced it
    // would be noticed.
    oeStr pUntouched = pFirst;
    EXPECT_EQ(names.createEntityName(std::string(256, 'n').c_str(), &pUntouched), OE_F_INVALID_ENTITY_NAME);
    EXPECT_EQ(names.createEntityName(nullptr, &pUntouched), OE_F_INVALID_ENTITY_NAME);
    EXPECT_EQ(pUntouched, pFirst);

    names.freeEntityName(&pFirst);
    EXPECT_EQ(pFirst, nullptr);
    // The first free set the pointer to null, so this repeat does nothing. A null address is
    // accepted as well.
    names.freeEntityName(&pFirst);
    names.freeEntityName(nullptr);
    names.freeEntityName(&pSecond);
    names.freeEntityName(&pLongest);
}

// A freed buffer is the next one its size class hands out, so a name of
// another class gets a different buffer.
TEST(EntityNameManager, FreedBufferIsReusedWithinItsSizeClassOnly)
{
    struct CASE
    {
        size_t freed;
        size_t created;
        bool bSameClass;
    };
    // Lengths exclude the terminator. The pairs put the class borders between 15 and 16 and
    // between 31 and 32: a name of 15 needs 16 bytes with its terminator, and a name of 16 needs
    // 17 and moves to the next class.
    const CASE cases[] = {
        {15, 0, true},   {15, 16, false}, {16, 31, true},   {31, 32, false},
        {32, 255, true}, {0, 255, false}, {255, 15, false},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.freed) + " then " + std::to_string(c.created));
        OE::CEntityNameManager names;
        oeStr pFreed = nullptr;
        ASSERT_EQ(names.createEntityName(std::string(c.freed, 'f').c_str(), &pFreed), 0);
        // Saved before the free, which sets pFreed to null. It is only compared afterwards, not
        // read through.
        const char* const pAddress = pFreed;
        names.freeEntityName(&pFreed);
        oeStr pCreated = nullptr;
        ASSERT_EQ(names.createEntityName(std::string(c.created, 'c').c_str(), &pCreated), 0);
        EXPECT_EQ(pCreated == pAddress, c.bSameClass);
        EXPECT_EQ(std::string(pCreated), std::string(c.created, 'c'));
        names.freeEntityName(&pCreated);
    }
}

TEST(EntityNameManager, FileNamesAreCountedPerFile)
{
    OE::CEntityNameManager names;
    oeConstStr szFirst = nullptr;
    oeConstStr szSecond = nullptr;
    ASSERT_EQ(names.acquireFileName("Scenes\\Level1.xml", &szFirst), 0);
    // Another spelling of the same file shares the record.
    ASSERT_EQ(names.acquireFileName("scenes/LEVEL1.XML", &szSecond), 0);
    // File names match without regard to case, and a slash equals a backslash. The count is now
    // two and the first spelling stays.
    EXPECT_EQ(szFirst, szSecond);
    EXPECT_STREQ(szSecond, "Scenes\\Level1.xml");

    // An unknown name and null change no count. The release after them takes Level1 from two users
    // to one, so the record survives and the next acquire finds it at the same address.
    names.releaseFileName("scenes\\other.xml");
    names.releaseFileName(nullptr);
    names.releaseFileName("Scenes\\Level1.xml");
    oeConstStr szThird = nullptr;
    ASSERT_EQ(names.acquireFileName("SCENES\\level1.xml", &szThird), 0);
    EXPECT_EQ(szThird, szFirst);

    // Down to no user: the record goes, and the next spelling makes a new one.
    names.releaseFileName("Scenes\\Level1.xml");
    names.releaseFileName("Scenes\\Level1.xml");
    oeConstStr szNew = nullptr;
    ASSERT_EQ(names.acquireFileName("SCENES\\level1.xml", &szNew), 0);
    // Checked by text only, because the old record is gone and its memory might be used again. The
    // new spelling proves that a fresh record was made.
    EXPECT_STREQ(szNew, "SCENES\\level1.xml");

    oeConstStr szEmpty = nullptr;
    EXPECT_EQ(names.acquireFileName("", &szEmpty), 0);
    EXPECT_STREQ(szEmpty, "");
    // The out pointer is optional, and an empty file name is valid, while a null one is refused
    // below.
    EXPECT_EQ(names.acquireFileName("Scenes\\Level2.xml", nullptr), 0);

    oeConstStr szUntouched = UNTOUCHED;
    EXPECT_EQ(names.acquireFileName(nullptr, &szUntouched), OE_F_INVALID_ARG);
    EXPECT_EQ(szUntouched, UNTOUCHED);
}
}

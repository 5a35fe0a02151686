/*
 * Checks the functions that validate template names, build default entity names and split dotted
 * names into fixed-size buffers. Tables give an input and the exact output. Output buffers start
 * with '#' so that a part which is left unwritten cannot pass as empty. The last test passes null
 * arguments and compares the asserts they raise, in order.
 */
#include "AssertCapture.h"
#include "oeCore/entities/Entities.h"
#include "oeCore/oeResult.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
TEST(EntityNameRules, TemplateNameRule)
{
    struct CASE
    {
        std::string name;
        oeResult expected;
    };
    const CASE cases[] = {
        {"/Units/Air_2/fighter_2", 0},
        {"_base", 0},
        {"a", 0},
        {std::string(255, 'x'), 0},
        {std::string(256, 'x'), OE_F_INVALID_ENTITY_TEMPLATE_NAME},
        {"2fighter", OE_F_INVALID_ENTITY_TEMPLATE_NAME},
        {"units/fighter-2", OE_F_INVALID_ENTITY_TEMPLATE_NAME},
        {"units\\fighter", OE_F_INVALID_ENTITY_TEMPLATE_NAME},
        {"units.fighter", OE_F_INVALID_ENTITY_TEMPLATE_NAME},
        {"", OE_F_INVALID_ENTITY_TEMPLATE_NAME},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An arbitrary marker: the length is written on success and must stay 12345 when the name
        // is refused.
        oeUInt length = 12345;
        EXPECT_EQ(CheckEntityTemplateName(c.name.c_str(), &length), c.expected);
        EXPECT_EQ(length, c.expected == 0 ? c.name.size() : 12345u);
    }
    // The length pointer is optional, both for a refused name and for an accepted one.
    EXPECT_EQ(CheckEntityTemplateName(nullptr, nullptr), OE_F_INVALID_ENTITY_TEMPLATE_NAME);
    EXPECT_EQ(CheckEntityTemplateName("ok/name", nullptr), 0);
}

TEST(EntityNameRules, DefaultEntityNameTakesTheTailOfTheBase)
{
    const std::string longRun(300, 'r');
    struct CASE
    {
        const char* szBase;
        oeUInt number;
        std::string expected;
    };
    // The result is an underscore, the trailing run of name characters from the base, another
    // underscore and the number. An empty tail gives "__7", while a null base drops one underscore
    // and gives "_3". In the longest case 1 + 243 + 1 + 10 makes 255 characters, so the tail is
    // cut and the number stays whole.
    const CASE cases[] = {
        {"/units/air/fighter_2", 7, "_fighter_2_7"},
        {"units/", 7, "__7"},
        {"Ship", 0, "_Ship_0"},
        {"a-b c.d", 12, "_d_12"},
        {nullptr, 3, "_3"},
        {longRun.c_str(), 4294967295u, "_" + std::string(243, 'r') + "_4294967295"},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.szBase ? c.szBase : "(null)");
        char szName[OE::ENTITY_NAME_SIZE];
        // Fills the whole buffer so that a missing terminator shows up as trailing '#' characters.
        std::memset(szName, '#', sizeof szName);
        OE::MakeDefaultEntityName(c.szBase, szName, c.number);
        EXPECT_EQ(std::string(szName), c.expected);
    }
}

TEST(EntityNameRules, SplitEntityComponentName)
{
    struct CASE
    {
        std::string name;
        std::string entity;
        std::string component;
    };
    // The first point divides the name, so later points stay in the component. Without a point the
    // whole text is the entity.
    const CASE cases[] = {
        {"Ship.Mesh", "Ship", "Mesh"},
        {"Ship.Mesh.Extra", "Ship", "Mesh.Extra"},
        {"Ship", "Ship", ""},
        {".Mesh", "", "Mesh"},
        {"Ship.", "Ship", ""},
        // Too-long parts are cut; the component still starts after the first point.
        {std::string(300, 'e') + "." + std::string(100, 'c'), std::string(255, 'e'), std::string(63, 'c')},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.name);
        char szComponent[OE::ENTITY_COMPONENT_NAME_SIZE] = "#";
        char szEntity[OE::ENTITY_NAME_SIZE] = "#";
        // The component buffer comes before the entity buffer, the reverse of their order in the
        // text.
        OE::SplitEntityComponentName(c.name.c_str(), szComponent, szEntity);
        EXPECT_EQ(std::string(szEntity), c.entity);
        EXPECT_EQ(std::string(szComponent), c.component);
    }
}

TEST(EntityNameRules, SplitEntityComponentPropertyName)
{
    struct CASE
    {
        std::string name;
        std::string entity;
        std::string component;
        std::string property;
    };
    // Only the first two points divide, so "scale.x" remains one property. In the last case both
    // 70-character parts are cut to 63, and the property still begins after the second point.
    const CASE cases[] = {
        {"Ship.Mesh.scale", "Ship", "Mesh", "scale"},
        {"Ship.Mesh.scale.x", "Ship", "Mesh", "scale.x"},
        {"Ship.Mesh", "Ship", "Mesh", ""},
        {"Ship", "Ship", "", ""},
        {"e." + std::string(70, 'c') + "." + std::string(70, 'p'), "e", std::string(63, 'c'), std::string(63, 'p')},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.name);
        char szComponent[OE::ENTITY_COMPONENT_NAME_SIZE] = "#";
        char szEntity[OE::ENTITY_NAME_SIZE] = "#";
        char szProperty[OE::ENTITY_COMPONENT_NAME_SIZE] = "#";
        OE::SplitEntityComponentPropertyName(c.name.c_str(), szComponent, szEntity, szProperty);
        EXPECT_EQ(std::string(szEntity), c.entity);
        EXPECT_EQ(std::string(szComponent), c.component);
        EXPECT_EQ(std::string(szProperty), c.property);
    }
}

TEST(EntityNameRules, SplitItemPropertyName)
{
    struct CASE
    {
        std::string name;
        std::string item;
        std::string property;
    };
    // A text without a point is the property here, not the item. With two or more points the
    // second one divides, so "Ship.Mesh.scale.x" gives "Ship.Mesh" and "scale.x".
    const CASE cases[] = {
        {"Mesh.scale", "Mesh", "scale"},
        {"scale", "", "scale"},
        {"Ship.Mesh.scale", "Ship.Mesh", "scale"},
        {"Ship.Mesh.scale.x", "Ship.Mesh", "scale.x"},
        {std::string(300, 'i') + "." + std::string(300, 'p'), std::string(255, 'i'), std::string(255, 'p')},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.name);
        char szItem[OE::ITEM_PROPERTY_NAME_SIZE] = "#";
        char szProperty[OE::ITEM_PROPERTY_NAME_SIZE] = "#";
        OE::SplitItemPropertyName(c.name.c_str(), szItem, szProperty);
        EXPECT_EQ(std::string(szItem), c.item);
        EXPECT_EQ(std::string(szProperty), c.property);
    }
}

TEST(EntityNameRules, SplitsReportNullArgumentsAndWriteNothingThrough)
{
    OETest::CAssertCapture capture;
    char szComponent[OE::ENTITY_COMPONENT_NAME_SIZE] = "#";
    char szEntity[OE::ENTITY_NAME_SIZE] = "#";
    char szProperty[OE::ENTITY_COMPONENT_NAME_SIZE] = "#";

    OE::SplitEntityComponentName(nullptr, szComponent, szEntity);
    // A null name still empties the buffers that were passed, so the caller does not read old
    // contents.
    EXPECT_STREQ(szEntity, "");
    EXPECT_STREQ(szComponent, "");
    OE::SplitEntityComponentName("a.b", nullptr, nullptr);
    OE::SplitEntityComponentPropertyName("a.b.c", szComponent, nullptr, szProperty);
    OE::SplitItemPropertyName(nullptr, nullptr, szProperty);

    std::vector<std::string> expressions;
    for (const OETest::ASSERT_REPORT& report : capture.reports())
    {
        expressions.push_back(report.expression);
        EXPECT_NE(report.file.find("Entities.h"), std::string::npos);
    }
    // One entry for each null argument: the first call reports szName, the second szEntity and
    // szComponent, the third szEntity, and the last szName and szItem.
    const std::vector<std::string> expected = {"szName", "szEntity", "szComponent", "szEntity", "szName", "szItem"};
    EXPECT_EQ(expressions, expected);
}
}

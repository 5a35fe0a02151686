/*
 * Checks the completions that MatchCommand offers for a partly typed command, from first names
 * through components to their members. The helper Matches copies a list into plain values and
 * gives the list back, and Names keeps just the names for tests that need no more. The fixture
 * adds entities to the scene of CoreWorld, with names chosen to share a beginning with "Core" or
 * to reach the length limit. Tests that care about the list itself, for null text and for reuse
 * from the pool, call MatchCommand directly.
 */
#include "commands/CoreWorld.h"

#include "oeCore/oeCommandMatch.h"
#include "oeCore/oeScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using OETest::CoreWorld;

// Holds copies of the texts, so a match stays valid after its list has gone back to the pool.
struct MATCH
{
    std::string name;
    oeUInt kind;
    std::string description;
    std::string value;
};

// A null list and an empty one both come out as no matches; a test that must tell them apart has
// to call MatchCommand itself.
std::vector<MATCH> Matches(oeConstStr szText, oeUInt* pNumEntities = nullptr)
{
    std::vector<MATCH> matches;
    OE::ICommandMatchList* const pList = MatchCommand(szText, false, pNumEntities);
    if (!pList)
        return matches;
    for (oeUInt i = 0; i < pList->getNumMatches(); ++i)
    {
        MATCH match;
        oeConstStr szDescription = nullptr;
        oeConstStr szValue = nullptr;
        // Description and value are copied into strings below, so getMatch must give non-null
        // texts for both; a command's value is "", not null.
        match.name = pList->getMatch(i, &match.kind, &szDescription, &szValue);
        match.description = szDescription;
        match.value = szValue;
        matches.push_back(match);
    }
    // Checked on every list: the index just past the end gives null, and the out pointers may be
    // null.
    EXPECT_EQ(pList->getMatch(pList->getNumMatches(), nullptr, nullptr, nullptr), nullptr);
    pList->release();
    return matches;
}

std::vector<std::string> Names(const std::vector<MATCH>& matches)
{
    std::vector<std::string> names;
    for (const MATCH& match : matches)
        names.push_back(match.name);
    return names;
}

class CommandMatch : public CoreWorld
{
protected:
    void SetUp() override
    {
        CoreWorld::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it is tested
        // again before the scene is used.
        if (HasFatalFailure())
            return;
        // "cobalt" and "Comet" begin like "Core" but differ in case, which the test of interleaved
        // names relies on.
        create("Ship");
        create("cobalt");
        create("Comet");
        create(m_LongName.c_str());
    }

    // Longer than a typed part may be: the part is cut to these 63.
    std::string m_LongName = std::string(63, 'L');
};

TEST_F(CommandMatch, CompletionsByLevel)
{
    struct CASE
    {
        std::string text;
        std::vector<std::string> names;
    };
    // The parts already completed and the slash keep the user's spelling, while the last part
    // takes the member's own: "core.LO" gives "core.load". Leading blanks are dropped. A final dot
    // opens a further, empty part, so "Ship." lists components and "Ship.body.speed." goes one
    // level too deep.
    const CASE cases[] = {
        {"", {}},
        {" \t\r", {}},
        {"/", {}},
        {"Core.lo", {"Core.load", "Core.loadConfig", "Core.loadEntityTemplates"}},
        {"core.LO", {"core.load", "core.loadConfig", "core.loadEntityTemplates"}},
        {" \t/Core.ex", {"/Core.executeCommandFile", "/Core.exit"}},
        {"Core.comm", {"Core.commandPrefix"}},
        {"Core.nothing", {}},
        {"Ship.", {"Ship.body", "Ship.skin"}},
        {"Ship.B", {"Ship.body"}},
        {"Ship.body.sp", {"Ship.body.speed"}},
        {"Ship.body.l", {"Ship.body.label", "Ship.body.level"}},
        {"Ship.skin.", {}},
        {"Ghost.Engine.", {}},
        {"Ship.Engine.", {}},
        {"a.b.c.d", {}},
        {"Ship.body.speed.", {}},
        // The first part is cut to 63 characters, which names the long entity.
        {std::string(70, 'L') + ".b", {std::string(63, 'L') + ".body"}},
    };
    for (const CASE& c : cases)
    {
        std::vector<std::string> expected = c.names;
        EXPECT_EQ(Names(Matches(c.text.c_str())), expected) << '"' << c.text << '"';
    }
}

TEST_F(CommandMatch, EveryMemberOfCoreWithItsDescriptionAndValue)
{
    // Creating a template also makes it the active one, which gives "activeTemplate" a value to
    // show below.
    ASSERT_EQ(run("createEntityTemplate", {"Tpl"}), 0);
    const std::vector<MATCH> matches = Matches("/Core.");
    ASSERT_EQ(matches.size(), 43u);
    // Strictly less, so the names are sorted without regard to case and no name comes twice.
    for (size_t i = 1; i < matches.size(); ++i)
        EXPECT_LT(OE::StrICmp(matches[i - 1].name.c_str(), matches[i].name.c_str()), 0) << matches[i].name;
    EXPECT_EQ(matches[0].name, "/Core.activeTemplate");
    EXPECT_EQ(matches[0].kind, OE::COMMAND_MATCH_INSTANCE_PROPERTY);
    EXPECT_EQ(matches[0].description, "The current active entity template.");
    EXPECT_EQ(matches[0].value, "Tpl");
    EXPECT_EQ(matches[1].name, "/Core.addEntityComponent");
    EXPECT_EQ(matches[1].kind, OE::COMMAND_MATCH_INSTANCE_COMMAND);
    EXPECT_EQ(matches[1].description, "Adds the specified entity component to an entity.");
    EXPECT_EQ(matches[1].value, "");
    EXPECT_EQ(matches.back().name, "/Core.version");
}

TEST_F(CommandMatch, ComponentsAndTheirPropertiesWithValues)
{
    const std::vector<MATCH> components = Matches("Ship.");
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components[0].kind, OE::COMMAND_MATCH_ENTITY_COMPONENT);
    // The description is put together from the component's type and that type's own description.
    EXPECT_EQ(components[0].description, "Type=Probe. Records its calls.");
    EXPECT_EQ(components[1].description, "Type=Plain. No properties.");

    // Every property and command of the component's type, each of its kind.
    const OE::SCRIPTING_INFO* const pProbe = OETest::CProbe::scriptingTable().getInfo();
    const std::vector<MATCH> members = Matches("Ship.body.");
    // The expected number is taken from the scripting table, so members added to the probe need no
    // change here.
    ASSERT_EQ(members.size(), oeUInt(pProbe->numProperties + pProbe->numCommands));
    for (const MATCH& member : members)
    {
        // Cuts the typed path off: "Ship.body.speed" becomes "speed", the name the table knows.
        const std::string name = member.name.substr(std::strlen("Ship.body."));
        const bool bProperty = OE::FindPropertyIndex(name.c_str(), pProbe) >= 0;
        EXPECT_EQ(member.kind, bProperty ? OE::COMMAND_MATCH_COMPONENT_PROPERTY : OE::COMMAND_MATCH_COMPONENT_COMMAND)
            << name;
        EXPECT_TRUE(bProperty || OE::FindCommandIndex(name.c_str(), pProbe) >= 0) << name;
    }

    const std::vector<MATCH> properties = Matches("Ship.body.lab");
    ASSERT_EQ(properties.size(), 1u);
    EXPECT_EQ(properties[0].kind, OE::COMMAND_MATCH_COMPONENT_PROPERTY);
    EXPECT_EQ(properties[0].description, "A text.");
    EXPECT_EQ(properties[0].value, "plain");
}

TEST_F(CommandMatch, FirstNamesInterleaveInstancesAndEntities)
{
    OE::ENTITY_LIST list = {0, nullptr, nullptr};
    // Asks the scene directly first, because the expected matches depend on whether it can search
    // its entities.
    const bool bEntitiesMatch = OE_SUCCEEDED(m_pScene->matchEntities("co", &list, 0, OE::ENTITY_FILTER_ALL));
    m_pScene->releaseEntityList(&list);
    // Starts at a value no branch expects, so a count that is not written shows up.
    oeUInt numEntities = 99;
    const std::vector<MATCH> matches = Matches("Co", &numEntities);
    if (!bEntitiesMatch)
    {
        // The scene does not search its entities yet: the instance alone.
        EXPECT_EQ(Names(matches), std::vector<std::string>{"Core"});
        EXPECT_EQ(numEntities, 0u);
        // The skip returns from the test, so what follows runs only with a scene that answers.
        GTEST_SKIP() << "the scene answers no entity matches yet";
    }
    // One order for both kinds, ignoring case; by character code "Comet" and "Core" would come
    // before "cobalt".
    EXPECT_EQ(Names(matches), (std::vector<std::string>{"cobalt", "Comet", "Core"}));
    // Counts the entities alone: two of the three matches, without the instance "Core".
    EXPECT_EQ(numEntities, 2u);
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].kind, OE::COMMAND_MATCH_ENTITY);
    EXPECT_EQ(matches[2].kind, OE::COMMAND_MATCH_COMPONENT_INSTANCE);

    // A name of 255 characters with the studio mark is cut to the 255 kept.
    const std::string longName = "Cox" + std::string(252, 'x');
    ASSERT_NE(create(longName.c_str()), nullptr);
    const std::vector<MATCH> studio = Matches("/cox", &numEntities);
    ASSERT_EQ(studio.size(), 1u);
    // The slash takes one of the 255 places, so 254 characters of the name remain and its last "x"
    // is lost.
    EXPECT_EQ(studio[0].name, "/" + longName.substr(0, 254));
    EXPECT_EQ(numEntities, 1u);
}

TEST_F(CommandMatch, NoListForNullNoMatchesWithoutAnActiveScene)
{
    oeUInt numEntities = 5;
    EXPECT_EQ(MatchCommand(nullptr, false, &numEntities), nullptr);
    // The count is set to 0 even when no list is handed out.
    EXPECT_EQ(numEntities, 0u);
    ASSERT_EQ(SetActiveScene(nullptr), 0);
    EXPECT_TRUE(Matches("Co").empty());
    // Even the instance "Core" has no completions without an active scene, though it is still
    // registered.
    EXPECT_TRUE(Matches("Core.").empty());
}

// Lists come back from their pool as they were: a reused list holds only the
// new matches.
TEST_F(CommandMatch, AReusedListHoldsOnlyItsNewMatches)
{
    OE::ICommandMatchList* const pFirst = MatchCommand("Core.", false, nullptr);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->getNumMatches(), 43u);
    pFirst->release();
    OE::ICommandMatchList* const pSecond = MatchCommand("Core.ver", false, nullptr);
    // The same pointer shows that the list was reused; otherwise the single match below would say
    // nothing about leftovers of the 43.
    ASSERT_EQ(pSecond, pFirst);
    ASSERT_EQ(pSecond->getNumMatches(), 1u);
    EXPECT_STREQ(pSecond->getMatch(0, nullptr, nullptr, nullptr), "Core.version");
    OE::ICommandMatchList* const pThird = MatchCommand("Core.", false, nullptr);
    // pSecond is still held, so the pool must hand out a different list.
    EXPECT_NE(pThird, pSecond);
    pThird->release();
    pSecond->release();
}
}

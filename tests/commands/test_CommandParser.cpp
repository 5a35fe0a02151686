// The command language: tokens and trees of the grammar, a table of
// statements with their results, result texts and state, several statements
// in one text, levels, the studio flag and its built-ins, the "." prefix,
// nested commands, the warning line and property paths.
#include "CommandWorld.h"

#include "oeCore/oeScene.h"
#include "oePlatform/File.h"

#include <cstring>

using namespace OETest;

namespace
{
// A statement as "/ Level: a.b.c [arg] [arg]"; statements joined by " | ".
std::string Describe(const OE::CCommandParser& parser)
{
    // Nodes are read by position, so the expected strings fix the tree's shape as well as its
    // texts. For "Level2:Ship.Engine.thrust 5" the level gives "Level2: ", the name chain
    // "Ship.Engine.thrust" and the argument " [5]".
    std::string text;
    for (oeUInt i = 0; i < parser.getNumStatements(); ++i)
    {
        const OE::COMMAND_PARSE_NODE* const pStatement = parser.getStatement(i);
        if (i)
            text += " | ";
        // The statement node's own text is its leading "/" when it has one, and is empty
        // otherwise.
        if (!pStatement->text.empty())
            text += std::string(pStatement->text.c_str()) + " ";
        // Child 0 is the object, that is the optional level and the names; arguments start at
        // child 1.
        const OE::COMMAND_PARSE_NODE* const pObject = pStatement->children[0];
        oeInt child = 0;
        // A level sits in front of the names, so it moves them from child 0 to child 1.
        if (pObject->children[0]->kind == OE::COMMAND_NODE_LEVEL)
        {
            text += std::string(pObject->children[0]->text.c_str()) + ": ";
            child = 1;
        }
        // Names nest instead of lying side by side: in a.b.c the node b is the first child of a,
        // and c the first child of b. The walk down is a loop, so the depth of a chain costs no
        // stack.
        const OE::COMMAND_PARSE_NODE* pName = pObject->children[child]->children[0];
        for (bool bFirst = true; pName; bFirst = false)
        {
            text += (bFirst ? "" : ".") + std::string(pName->text.c_str());
            pName = pName->children.empty() ? nullptr : pName->children[0];
        }
        for (oeUInt arg = 1; arg < pStatement->children.size(); ++arg)
            text += " [" + std::string(pStatement->children[static_cast<oeInt>(arg)]->text.c_str()) + "]";
    }
    return text;
}
}

// Fixture for the grammar alone: it tokenizes and parses but runs no command, so it needs neither
// a scene nor "Core".
class CommandGrammar : public ::testing::Test
{
protected:
    void SetUp() override { OE::CCommandParser::init(); }
    void TearDown() override
    {
        // The parser is a member and is destroyed only after TearDown, so its trees are given up
        // here, while what init() set up still exists.
        m_Parser.reset();
        OE::CCommandParser::shutdown();
    }

    // The trees of the text, or the failure as "!<hex>".
    std::string parse(oeConstStr szText)
    {
        // Parsing needs the tokens, so it is skipped when tokenizing fails; whichever step fails
        // first gives the code that is returned.
        oeResult result = m_Parser.tokenize(szText);
        if (OE_SUCCEEDED(result))
            result = m_Parser.parse();
        if (OE_FAILED(result))
        {
            char szHex[16];
            // The '!' keeps a failure from being taken for a tree, and a mismatch prints the code
            // in hex. The text takes ten bytes with its terminator, so 16 are enough.
            std::snprintf(szHex, sizeof szHex, "!%08X", static_cast<unsigned>(result));
            return szHex;
        }
        return Describe(m_Parser);
    }

    // One parser serves all rows of a table, so each text also shows that nothing of the row
    // before it, failed or not, is left over.
    OE::CCommandParser m_Parser;
};

TEST_F(CommandGrammar, ParsesStatementsIntoTrees)
{
    const struct
    {
        oeConstStr szText;
        oeConstStr szTrees;
    } cases[] = {
        {"Ship.Engine.thrust 5", "Ship.Engine.thrust [5]"},
        {"  \t\r\nShip.Engine.thrust\t5  ", "Ship.Engine.thrust [5]"},
        {"/Ship.Engine.thrust 5", "/ Ship.Engine.thrust [5]"},
        {"Level2:Ship.Engine.thrust", "Level2: Ship.Engine.thrust"},
        {"a.b 1; c.d 2", "a.b [1] | c.d [2]"},
        {"a.b 1 ;;; c.d", "a.b [1] | c.d"},
        {"a.b;c.d", "a.b | c.d"},
        // Groups keep their text whole, nested brackets of their own kind counted.
        {"a.b (x [y] (z)) {q} [r]", "a.b [(x [y] (z))] [{q}] [[r]]"},
        {"a.b (\")\" x)", "a.b [(\")\" x)]"},
        {"a.b foo.bar:3", "a.b [foo.bar:3]"},
        // Strings give their content; a run adding nothing is no argument.
        {"a.b \"x y\" \"\"", "a.b [x y]"},
        {"a.b \"t\\t\\\"\\\\\\n\"", "a.b [t\t\"\\\n]"},
        {"a.b -1.5.2 -", "a.b [-1.5.2] [-]"},
        // A stray token right after the object goes; a following '.' is no method.
        {"a.b(1) 2", "a.b [2]"},
        {"a.b. 2", "a.b [2]"},
        {"a.b.c.d.e 1", "a.b.c.d.e [1]"},
        {"_x.\\y.z9 1", "_x.\\y.z9 [1]"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.szText), c.szTrees) << c.szText;
}

// Where a leading '/' roots a path (Linux) a '/' in an argument is its
// separator; elsewhere it adds nothing. Slashes alone are no argument, and a
// statement's own '/' keeps its meaning.
TEST_F(CommandGrammar, ASlashInAnArgumentSeparatesWhereItRootsPaths)
{
    // Pieces that touch form one argument: "x y"/z is a string, a slash and a name, giving "x y/z"
    // where the slash counts and "x yz" where it adds nothing.
    const struct
    {
        oeConstStr szText;
        oeConstStr szRooted;
        oeConstStr szNotRooted;
    } cases[] = {
        {"Core.generateModuleInfo /data/out.xml", "Core.generateModuleInfo [/data/out.xml]",
         "Core.generateModuleInfo [dataout.xml]"},
        {"a.b levels/yard.scene \"x y\"/z", "a.b [levels/yard.scene] [x y/z]", "a.b [levelsyard.scene] [x yz]"},
        {"a.b / // 1", "a.b [1]", "a.b [1]"},
        {"/Core.load /x", "/ Core.load [/x]", "/ Core.load [x]"},
    };
    // Both settings are forced in turn, so each platform checks both columns whatever its own rule
    // is.
    for (int rooted : {1, 0})
    {
        OE::Platform::SetSlashRootedForTests(rooted);
        for (const auto& c : cases)
            EXPECT_EQ(parse(c.szText), rooted ? c.szRooted : c.szNotRooted) << c.szText;
    }
    // The setting outlives the test, so the override is dropped again. The checks above are
    // EXPECTs, which do not leave the function, so this line is reached even after a mismatch.
    OE::Platform::SetSlashRootedForTests(-1);
}

TEST_F(CommandGrammar, RefusesWhatItCannotRead)
{
    // Close neighbours of accepted texts show the limits. "a.b ; ; c.d" fails because a blank
    // between the ';' makes an empty statement, and "a.b(1)2" differs from the accepted "a.b(1) 2"
    // by one blank. In "a.b (\")" the quote swallows the bracket, so the quote is what is reported
    // as unmatched.
    const struct
    {
        oeConstStr szText;
        oeResult result;
    } cases[] = {
        {"a.b \"\\q\"", OE_F_PARSE_ERROR_UNKNOWN_ESCAPE_SEQUENCE},
        {"a.b \"open", OE_F_PARSE_ERROR_UNMATCHED_QUOTE},
        {"a.b \"open\\", OE_F_PARSE_ERROR_UNMATCHED_QUOTE},
        {"a.b (open", OE_F_PARSE_ERROR_UNMATCHED_BRACKET},
        {"a.b ((x)", OE_F_PARSE_ERROR_UNMATCHED_BRACKET},
        {"a.b (\")", OE_F_PARSE_ERROR_UNMATCHED_QUOTE},
        {"a.b #", OE_F_PARSE_ERROR_INVALID_CHARACTER},
        {"a.b \x80", OE_F_PARSE_ERROR_INVALID_CHARACTER},
        {"5.x", OE_F_PARSE_ERROR_INVALID_STATEMENT},
        {".load x", OE_F_PARSE_ERROR_INVALID_STATEMENT},
        {"/", OE_F_PARSE_ERROR_INVALID_STATEMENT},
        {"Level2:", OE_F_PARSE_ERROR_INVALID_STATEMENT},
        {"Level2:5", OE_F_PARSE_ERROR_INVALID_STATEMENT},
        {"a.b ; ; c.d", OE_F_PARSE_ERROR_INVALID_STATEMENT},
        {"a.b(1)2", OE_F_PARSE_ERROR_INVALID_STATEMENT},
    };
    for (const auto& c : cases)
    {
        char szHex[16];
        std::snprintf(szHex, sizeof szHex, "!%08X", static_cast<unsigned>(c.result));
        EXPECT_EQ(parse(c.szText), szHex) << c.szText;
        // A refused text leaves no statements at all, even where its start was good, as in "a.b ;
        // ; c.d". A caller can therefore never run half of it.
        EXPECT_EQ(m_Parser.getNumStatements(), 0u) << c.szText;
    }
}

TEST_F(CommandGrammar, AVeryLongChainIsGivenBackWithoutRecursion)
{
    // The tree becomes 50001 names deep, one inside the other. Code that recursed once per name
    // while building or freeing it could run out of stack.
    std::string text = "a";
    for (int i = 0; i < 50000; ++i)
        text += ".b";
    EXPECT_EQ(parse(text.c_str()).substr(0, 7), "a.b.b.b");
    // Freed here and not left to TearDown, so the release of the deep tree is part of what this
    // test checks.
    m_Parser.reset();
    EXPECT_EQ(m_Parser.getNumStatements(), 0u);
}

// Adds nothing to CommandWorld; it gives these tests a suite name of their own.
class Commands : public CommandWorld
{
};

TEST_F(Commands, RunsEachStatementOfTheTable)
{
    // The rows share one world and run in order, so moving or removing one can break later ones.
    // Thrust is set to 5, boost 2.5 adds to it and answers 7.5, and the row with surplus names
    // then sets 7, which the next row reads back.
    const struct
    {
        oeConstStr szText;
        oeResult result;
        // The result text; null: none handed out (the cleared buffer).
        oeConstStr szResult;
    } cases[] = {
        // Instances: properties, then commands, names ignoring case.
        {"Core.count 5", 0, nullptr},
        {"Core.count", 0, "5"},
        {"core.COUNT", 0, "5"},
        {"Core.count 1 2", OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS, nullptr},
        {"Core.fixed 3", OE_F_PROPERTY_SET_NOT_SUPPORTED, nullptr},
        {"Core.echo \"a b\"", 0, "a b"},
        {"Core.add 2 3", 0, "5"},
        {"Core.add 2", OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS, nullptr},
        {"Core.add 2 3 4", OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS, nullptr},
        {"Core.aim 1", OE_F_INVALID_COMMAND_ARG, nullptr},
        {"Core.refuse", OE_F_FAIL, nullptr},
        {"Core.echo (a [b] (c))", 0, "(a [b] (c))"},
        {"Core.echo foo.bar:3", 0, "foo.bar:3"},
        // Neither a member of the instance nor three names.
        {"Core.nothing", OE_F_PARSE_ERROR_UNKNOWN_COMMAND, nullptr},
        {"Ship.Engine", OE_F_PARSE_ERROR_UNKNOWN_COMMAND, nullptr},
        {"Ship", OE_F_PARSE_ERROR_UNKNOWN_COMMAND, nullptr},
        // Entities in the active scene.
        {"Ship.Engine.thrust 5", 0, nullptr},
        {"ship.engine.THRUST", 0, "5"},
        {"Ship.Engine.thrust 1 2", OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS, nullptr},
        {"Ship.Engine.mass 3", OE_F_PROPERTY_SET_NOT_SUPPORTED, nullptr},
        {"Ship.Engine.mass", 0, "12.5"},
        {"Ship.Engine.label \"side one\"", 0, nullptr},
        {"Ship.Engine.label", 0, "side one"},
        {"Ship.Engine.boost 2.5", 0, "7.5"},
        {"Ship.Engine.boost", OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS, nullptr},
        {"Ship.Engine.stop", 0, nullptr},
        {"Ship.Engine.thrust.ignored.too 7", 0, nullptr},
        {"Ship.Engine.thrust", 0, "7"},
        {"Ship.Odd.where 1", OE_F_UNKNOWN_SCRIPT_VALUE_TYPE, nullptr},
        {"Ship.Nope.thrust", OE_F_PARSE_ERROR_UNKNOWN_COMMAND, nullptr},
        {"Nobody.Engine.thrust 1", OE_F_PARSE_ERROR_UNKNOWN_COMMAND, nullptr},
        {"Ship.Engine.nope", OE_F_PARSE_ERROR_UNKNOWN_COMMAND, nullptr},
        // Several statements: every one runs; the result is the last failure.
        {"a.b 1; Tug.Engine.thrust 3", OE_F_PARSE_ERROR_UNKNOWN_COMMAND, nullptr},
        {"Core.refuse; Core.nothing; Core.count", OE_F_PARSE_ERROR_UNKNOWN_COMMAND, "5"},
        // A text that does not parse runs nothing.
        {"Tug.Engine.thrust 9; Core.echo \"\\q\"", OE_F_PARSE_ERROR_UNKNOWN_ESCAPE_SEQUENCE, nullptr},
        {"Tug.Engine.thrust", 0, "3"},
        {"", 0, nullptr},
        {"  \t ", 0, nullptr},
        {nullptr, 0, nullptr},
    };
    for (const auto& c : cases)
    {
        const oeResult result = run(c.szText);
        EXPECT_EQ(result, c.result) << (c.szText ? c.szText : "(null)");
        // A row without a result text expects an empty string, so the text of an earlier command
        // must not linger in the buffer.
        EXPECT_STREQ(m_Result, c.szResult ? c.szResult : "") << (c.szText ? c.szText : "(null)");
        EXPECT_EQ(m_Length, std::strlen(m_Result)) << (c.szText ? c.szText : "(null)");
    }
    // Still the 5 of the first row: "Core.count 1 2" was refused without writing either value.
    EXPECT_EQ(m_Core.m_Count, 5);
    EXPECT_EQ(engineOf("Ship")->m_Thrust, 7.0f);
    // The 3 was written although the statement before it failed. The 9 never arrived, because its
    // text had a bad escape further on and was refused as a whole.
    EXPECT_EQ(engineOf("Tug")->m_Thrust, 3.0f);
    // Unknown names made nothing.
    EXPECT_FALSE(live("Nobody"));
    EXPECT_FALSE(live("a"));
}

TEST_F(Commands, LogsEachFailureOnce)
{
    CLogCapture log;
    // A command that succeeds adds no line, so the two warnings below belong to the two failures,
    // one that failed on running and one on parsing.
    EXPECT_EQ(run("Core.count 4"), 0);
    EXPECT_EQ(run("Nobody.Engine.thrust 1"), OE_F_PARSE_ERROR_UNKNOWN_COMMAND);
    EXPECT_EQ(run("Core.echo (x"), OE_F_PARSE_ERROR_UNMATCHED_BRACKET);
    EXPECT_EQ(log.on(OE::LOG_CHANNEL_WARNING),
              (std::vector<std::string>{"Command failed: Nobody.Engine.thrust 1", "Command failed: Core.echo (x"}));
    EXPECT_EQ(log.count(), 2u);
}

TEST_F(Commands, CutsTheResultToTheBufferAndStoresTheFullLength)
{
    m_Core.m_Prefix = "Core.Longer";
    // Filled with 'x' so that a byte written past the allowed size shows up.
    char szResult[8];
    std::memset(szResult, 'x', sizeof szResult);
    oeUInt length = 0;
    // The size does not count the terminator: 3 lets through "Cor" and a zero after it, four bytes
    // in all. The length is that of the whole "Core.Longer", 11, so a caller can tell that the
    // text was cut.
    EXPECT_EQ(ExecuteCommand("Core.commandPrefix", 3, &length, szResult), 0);
    EXPECT_STREQ(szResult, "Cor");
    EXPECT_EQ(szResult[4], 'x');
    EXPECT_EQ(length, 11u);
    // No buffer, or a size of 0: the length alone.
    length = 0;
    // With a size of 0 not even a terminator is written, which is why "Cor" from the call before
    // is still there.
    EXPECT_EQ(ExecuteCommand("Core.commandPrefix", 0, &length, szResult), 0);
    EXPECT_STREQ(szResult, "Cor");
    EXPECT_EQ(length, 11u);
    EXPECT_EQ(ExecuteCommand("Core.commandPrefix", 5, nullptr, nullptr), 0);
}

TEST_F(Commands, ALevelNamesTheSceneAndNeverAnInstance)
{
    OE::IScene* pLevel = nullptr;
    ASSERT_EQ(CreateScene("Level2", &pLevel), 0);
    // The same entity name in both scenes; only the level in the command tells them apart.
    ASSERT_NE(create("Ship", "Ship", nullptr, pLevel), nullptr);
    EXPECT_EQ(run("Level2:Ship.Engine.thrust 4"), 0);
    EXPECT_EQ(engineOf("Ship", pLevel)->m_Thrust, 4.0f);
    // The active scene's Ship keeps its starting thrust of 1, so the write went to Level2 alone.
    EXPECT_EQ(engineOf("Ship")->m_Thrust, 1.0f);
    EXPECT_EQ(run("level2:Ship.Engine.thrust"), 0);
    EXPECT_STREQ(m_Result, "4");
    // "Core" as a level is a scene name.
    EXPECT_EQ(run("Level2:Core.count"), OE_F_PARSE_ERROR_UNKNOWN_COMMAND);
    // An unknown scene gives the general failure, unlike an unknown entity or member inside a
    // known scene.
    EXPECT_EQ(run("Nowhere:Ship.Engine.thrust"), OE_F_FAIL);
}

TEST_F(Commands, WithoutAnActiveSceneTheEntityFormFails)
{
    ASSERT_EQ(SetActiveScene(nullptr), 0);
    EXPECT_EQ(run("Ship.Engine.thrust 5"), OE_F_NO_ACTIVE_SCENE);
    // Instances are looked up without a scene, so their properties still work.
    EXPECT_EQ(run("Core.count 2"), 0);
    // With an active scene this text is an unknown command. Here the missing scene is reported
    // first, before it matters that two names are too few for an entity.
    EXPECT_EQ(run("Core.nothing"), OE_F_NO_ACTIVE_SCENE);
}

TEST_F(Commands, ALeadingDotTakesTheCorePrefix)
{
    EXPECT_EQ(run(".load x"), OE_F_PARSE_ERROR_INVALID_STATEMENT);
    m_Core.m_Prefix = "Core";
    // Blanks before the dot do not hide it: the text runs as "Core.load x".
    EXPECT_EQ(run("  .load x"), 0);
    EXPECT_EQ(run(".add 1 2"), 0);
    EXPECT_STREQ(m_Result, "3");
    EXPECT_EQ(g_CommandCalls, (std::vector<std::string>{"Core.load x"}));
    // Without "Core" the text stays as given.
    RemoveComponentInstance("Core");
    EXPECT_EQ(run(".load x"), OE_F_PARSE_ERROR_INVALID_STATEMENT);
    // Registers "Core" again, so the test leaves the world as it found it.
    ASSERT_EQ(AddComponentInstance("Core", &m_Core), 0);
}

TEST_F(Commands, ACommandThatRunsACommandGetsAParserOfItsOwn)
{
    // The inner command is parsed while the outer text still has a statement to run. With a shared
    // parser the inner parse would replace those trees and "after" would be lost.
    EXPECT_EQ(run("Core.run \"Core.add 1 2\"; Core.echo after"), 0);
    EXPECT_STREQ(m_Result, "after");
    // Each level strips one layer of quotes and escapes. At the deepest point three commands are
    // under way, each with its own parser, and the sum 42 is handed out through both outer ones.
    EXPECT_EQ(run("Core.run \"Core.run \\\"Core.add 20 22\\\"\""), 0);
    EXPECT_STREQ(m_Result, "42");
    // Every parser has gone back to the pool, and at least the three used at once are kept there
    // for reuse.
    EXPECT_EQ(OE::GetCommandParserPool()->getUsedCount(), 0u);
    EXPECT_GE(OE::GetCommandParserPool()->getFreeCount(), 3u);
}

TEST_F(Commands, StudioBuiltInsWithoutAStudioSceneFallThroughToCore)
{
    EXPECT_EQ(run("/Core.destroyEntity Ship"), 0);
    // "Core" has a destroyEntity of its own but no createEntity, so only the latter is unknown
    // once the built-ins are passed over.
    EXPECT_EQ(run("/core.createEntity New Ship"), OE_F_PARSE_ERROR_UNKNOWN_COMMAND);
    EXPECT_EQ(run("/Core.load x"), 0);
    EXPECT_EQ(g_CommandCalls, (std::vector<std::string>{"Core.destroyEntity Ship", "Core.load x"}));
    // Core's own destroyEntity merely recorded the call; the entity in the active scene is
    // untouched.
    EXPECT_TRUE(live("Ship"));
    EXPECT_FALSE(live("New"));
}

TEST_F(Commands, StudioBuiltInsWorkOnTheStudioScene)
{
    OE::IStudioScene* const pStudio = makeActiveStudioScene("Studio");
    // Both scenes now hold a Ship, so the checks can tell which of them a built-in worked on.
    ASSERT_NE(create("Ship", "Ship", nullptr, pStudio->getScene()), nullptr);

    EXPECT_EQ(run("/Core.createEntity New Ship"), 0);
    EXPECT_NE(engineOf("New", pStudio), nullptr);
    EXPECT_FALSE(live("New"));
    EXPECT_EQ(run("/Core.createEntity New"), OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS);
    EXPECT_EQ(run("/Core.destroyEntity New"), 0);
    EXPECT_EQ(engineOf("New", pStudio), nullptr);
    // A built-in that fails ends there: it is not run again as Core's own member.
    EXPECT_NE(run("/Core.destroyEntity Nobody"), 0);
    EXPECT_TRUE(live("Ship"));
    // Without '/' the same name is Core's.
    EXPECT_EQ(run("Core.destroyEntity Ship"), 0);
    EXPECT_EQ(g_CommandCalls, (std::vector<std::string>{"Core.destroyEntity Ship"}));
    EXPECT_NE(engineOf("Ship", pStudio), nullptr);
    EXPECT_EQ(run("/Core.cloneEntity Ship Copy"), 0);
    EXPECT_NE(engineOf("Copy", pStudio), nullptr);
    EXPECT_EQ(run("/Core.renameEntity Copy Boat"), 0);
    EXPECT_NE(engineOf("Boat", pStudio), nullptr);
    EXPECT_EQ(engineOf("Copy", pStudio), nullptr);
    EXPECT_EQ(run("/Core.cloneEntity Nobody Copy"), OE_F_UNKNOWN_ENTITY_NAME);
    EXPECT_EQ(run("/Core.addEntityTag Boat red"), 0);
    OE::IEntity* pBoat = nullptr;
    // The acquired reference is held across both tag commands and must be released, as is done
    // below.
    ASSERT_EQ(pStudio->acquireEntity("Boat", &pBoat, false), 0);
    EXPECT_TRUE(pBoat->hasTag("red"));
    EXPECT_EQ(run("/Core.removeEntityTag Boat red"), 0);
    EXPECT_FALSE(pBoat->hasTag("red"));
    pBoat->release();
    EXPECT_EQ(run("/Core.removeEntityComponent Boat Engine"), 0);
    EXPECT_EQ(engineOf("Boat", pStudio), nullptr);
    EXPECT_EQ(run("/Core.addEntityComponent Boat Engine Engine"), 0);
    EXPECT_NE(engineOf("Boat", pStudio), nullptr);
    EXPECT_EQ(run("/Core.resetEntityProperty Ship Engine thrust"), 0);
    EXPECT_EQ(run("/Core.resetEntityProperty Ship Engine nope"), OE_F_UNKNOWN_ENTITY_PROPERTY_NAME);
    EXPECT_TRUE(live("Ship"));
    EXPECT_FALSE(live("Boat"));
    // The one recorded call is the one made without '/'. No built-in, not even a failing one, was
    // passed on to "Core".
    EXPECT_EQ(g_CommandCalls.size(), 1u);
}

TEST_F(Commands, TheStudioFlagGoesThroughTheScenesEditOperations)
{
    OE::IStudioScene* const pStudio = makeActiveStudioScene("Studio");
    ASSERT_NE(create("Ship", "Ship", nullptr, pStudio->getScene()), nullptr);
    // 2 here against 1 in the active scene, so the value read back names the scene it came from.
    engineOf("Ship", pStudio)->m_Thrust = 2.0f;

    // Reads take the studio scene too, directly.
    EXPECT_EQ(run("/Ship.Engine.thrust"), 0);
    EXPECT_STREQ(m_Result, "2");
    EXPECT_EQ(run("Ship.Engine.thrust"), 0);
    EXPECT_STREQ(m_Result, "1");
    // A write is handed to the scene as text, a command with its values, and
    // never touches the active scene.
    EXPECT_EQ(run("/Ship.Engine.thrust 5"), 0);
    EXPECT_EQ(engineOf("Ship", pStudio)->m_Thrust, 5.0f);
    EXPECT_EQ(run("/Ship.Engine.boost 1"), 0);
    // The thrust of 5 plus 1. The command's result text comes back through the scene's edit
    // operation as well.
    EXPECT_STREQ(m_Result, "6");
    EXPECT_EQ(engineOf("Ship", pStudio)->m_Thrust, 6.0f);
    EXPECT_EQ(run("/Ship.Engine.boost"), OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS);
    EXPECT_EQ(run("/Ship.Engine.nope 1"), OE_F_PARSE_ERROR_UNKNOWN_COMMAND);
    EXPECT_EQ(engineOf("Ship")->m_Thrust, 1.0f);
    // Without a studio scene the flag still goes through the active scene's operations.
    ASSERT_EQ(SetActiveStudioScene(nullptr), 0);
    EXPECT_EQ(run("/Ship.Engine.thrust 4"), 0);
    EXPECT_EQ(engineOf("Ship")->m_Thrust, 4.0f);
    // The studio scene still exists but is no longer the active one, so it keeps the 6 from the
    // boost.
    EXPECT_EQ(engineOf("Ship", pStudio)->m_Thrust, 6.0f);
}

TEST_F(Commands, ResolvesPropertyPathsWithoutRunningThem)
{
    OE::CCommandParser parser;
    OE::IScene* pScene = nullptr;
    OE::IScriptable* pScriptable = nullptr;
    uint16_t index = 0;
    OE::CString entity, component, property;
    // An instance's property has no entity name, so the call must clear this old text and not
    // leave it for the caller to misread.
    entity = "stale";
    EXPECT_EQ(parser.parseProperty("Core.count", &pScene, &pScriptable, &index, &entity, &component, &property), 0);
    EXPECT_EQ(pScene, nullptr);
    EXPECT_EQ(pScriptable, static_cast<OE::IScriptable*>(&m_Core));
    EXPECT_EQ(index, OE::FindPropertyIndex("count", m_Core.getScriptingInfo()));
    EXPECT_TRUE(entity.empty());

    // A command is not a property, although it is a member of the same instance. The scriptable
    // pointer set by the call before is cleared on this failure.
    EXPECT_EQ(parser.parseProperty("Core.echo", &pScene, &pScriptable, &index, nullptr, nullptr, nullptr),
              OE_F_PARSE_ERROR_UNKNOWN_COMMAND);
    EXPECT_EQ(pScriptable, nullptr);
    // The text must hold exactly one statement: two, or none as in the next call, give the general
    // failure. Outputs the caller does not want may be null.
    EXPECT_EQ(parser.parseProperty("a.b; c.d", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), OE_F_FAIL);
    EXPECT_EQ(parser.parseProperty("", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), OE_F_FAIL);
    EXPECT_EQ(parser.parseProperty("5", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              OE_F_PARSE_ERROR_INVALID_STATEMENT);
    EXPECT_EQ(parser.parseProperty("Nowhere:Ship.Engine.thrust", nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr),
              OE_F_FAIL);
    // An entity's property: the component found by its full name.
    const oeResult resolved =
        parser.parseProperty("Ship.Engine.thrust", &pScene, &pScriptable, &index, &entity, &component, &property);
    EXPECT_EQ(resolved, 0);
    // No level was given, so the scene handed back is the active one.
    EXPECT_EQ(pScene, GetActiveScene());
    EXPECT_EQ(pScriptable, static_cast<OE::IScriptable*>(engineOf("Ship")));
    EXPECT_EQ(index, OE::FindPropertyIndex("thrust", engineOf("Ship")->getScriptingInfo()));
    EXPECT_STREQ(entity.c_str(), "Ship");
    EXPECT_STREQ(component.c_str(), "Engine");
    EXPECT_STREQ(property.c_str(), "thrust");
    EXPECT_EQ(parser.parseProperty("Ship.Engine.boost", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              OE_F_PARSE_ERROR_UNKNOWN_COMMAND);
    EXPECT_EQ(parser.parseProperty("Nobody.Engine.thrust", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              OE_F_PARSE_ERROR_UNKNOWN_COMMAND);
    ASSERT_EQ(SetActiveScene(nullptr), 0);
    EXPECT_EQ(parser.parseProperty("Ship.Engine.thrust", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              OE_F_NO_ACTIVE_SCENE);
    // Nothing ran.
    EXPECT_TRUE(g_CommandCalls.empty());
}

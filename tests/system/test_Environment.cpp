/*
 * Checks the store that holds the start-up environment and the handler that fills it from XML. The
 * parser reports elements to the handler, which tracks its place in the file as a state and adds
 * what it finds to the fixture's environment, where the tests read it back by index. Bundle paths
 * also depend on the process-wide folders, so the fixture sets these before a test and clears them
 * afterwards. Two tests work on the store alone, and one drives the handler without a parser.
 */
#include "oeCore/system/CEnvironment.h"
#include "oeCore/system/CEnvironmentFileHandler.h"

#include "oeCore/oeConfig.h"
#include "oeCore/system/Config.h"
#include "oeCore/system/Directories.h"
#include "oeCore/xml/CSimpleXMLParser.h"

#include "xml/XMLRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Null becomes a text of six characters, so a missing text can be measured without a crash and
// cannot pass for one of the sizes expected below.
std::string Text(oeConstStr szText)
{
    return szText ? szText : "(null)";
}

class Environment : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OE::FreeSystemConfig();
        SetSystemConfigVal("Core.PackageDir", "/game/packages/");
        SetSystemConfigVal("Core.EnvDir", "/game/env/");
        // The folder getters return copies that later configuration writes do not reach, so this
        // has to follow the two values.
        OE::CopyDirectoriesFromConfig();
    }
    void TearDown() override
    {
        // Copying from the emptied configuration turns the copies into empty texts, so the /game/
        // folders do not reach other tests. The other order would copy them once more.
        OE::FreeSystemConfig();
        OE::CopyDirectoriesFromConfig();
    }

    // Reads the text into m_Environment as start-up does, in runtime or studio mode.
    oeResult read(const std::string& text, bool bStudio = false)
    {
        // A new handler for each read starts outside the root element, even if the read before
        // failed halfway. It writes straight into m_Environment.
        OE::CEnvironmentFileHandler handler(m_Environment, bStudio);
        OE::CSimpleXMLParser parser;
        parser.setHandler(&handler);
        OETest::CStringTextStream stream(text);
        // Adding appends to the lists, so without this a second read in the same test would count
        // the entries of the first as well.
        m_Environment.reset();
        const oeResult result = parser.parse(&stream, nullptr);
        m_State = handler.getState();
        return result;
    }

    OE::CEnvironment m_Environment;
    OE::CEnvironmentFileHandler::STATE m_State = OE::CEnvironmentFileHandler::STATE_OUTSIDE;
};
}

// The getters' conventions: null for an empty text, OE_F_FAIL or null or
// false from the count on, copies cut at their sizes.
TEST_F(Environment, KeepsBoundedTextsAndCheckedIndexes)
{
    OE::CEnvironment& e = m_Environment;
    EXPECT_EQ(e.getName(), nullptr);
    EXPECT_EQ(e.getApplicationFile(), nullptr);
    EXPECT_EQ(e.getExtraDLLPath(), nullptr);
    // A bad index gives -1, which is also what the largest id looks like as a signed 32-bit
    // number. The count tells the two apart.
    EXPECT_EQ(e.getBreakOnAllocID(0), -1);
    // The marker shows that a failed getter leaves the caller's pointer as it was.
    oeConstStr szText = "untouched";
    EXPECT_EQ(e.getDLL(0, &szText), OE_F_FAIL);
    EXPECT_STREQ(szText, "untouched");
    EXPECT_EQ(e.getProfile(0), nullptr);
    EXPECT_EQ(e.getWatch(0), nullptr);
    EXPECT_EQ(e.getBundleFile(0), nullptr);
    EXPECT_EQ(e.getBundlePath(0), nullptr);
    EXPECT_FALSE(e.getBundleMemory(0));

    // 2000 characters exceed the limits checked below, so the sizes read back are the limits
    // themselves: 1023 for the name, 255 for a map's alias, 256 for a DLL, a package path and the
    // debug file, 63 for a watch and a bundle file, 31 for a profile. A text that is cut still
    // returns 0, not an error.
    const std::string longText(2000, 'x');
    EXPECT_EQ(e.setName(longText.c_str()), 0);
    EXPECT_EQ(Text(e.getName()).size(), 1023u);
    EXPECT_EQ(e.addComponentTypeMap(longText.c_str(), "T"), 0);
    EXPECT_EQ(e.addDLL(longText.c_str()), 0);
    EXPECT_EQ(e.addPackage("P", longText.c_str()), 0);
    EXPECT_EQ(e.addProfile(longText.c_str()), 0);
    EXPECT_EQ(e.addWatch(longText.c_str()), 0);
    EXPECT_EQ(e.addBundle(longText.c_str(), true, nullptr), 0);
    EXPECT_EQ(e.setDebugConfigFile(longText.c_str()), 0);
    oeConstStr szAlias = nullptr;
    oeConstStr szType = nullptr;
    // Either output may be null when the caller wants just the other one.
    EXPECT_EQ(e.getComponentTypeMap(0, &szAlias, nullptr), 0);
    EXPECT_EQ(e.getComponentTypeMap(0, nullptr, &szType), 0);
    EXPECT_EQ(Text(szAlias).size(), 255u);
    EXPECT_STREQ(szType, "T");
    EXPECT_EQ(e.getDLL(0, &szText), 0);
    EXPECT_EQ(Text(szText).size(), 256u);
    EXPECT_EQ(e.getPackagePath(0, &szText), 0);
    EXPECT_EQ(Text(szText).size(), 256u);
    EXPECT_EQ(e.getPackagePath(1, &szText), OE_F_FAIL);
    EXPECT_EQ(Text(e.getProfile(0)).size(), 31u);
    EXPECT_EQ(Text(e.getWatch(0)).size(), 63u);
    EXPECT_EQ(Text(e.getBundleFile(0)).size(), 63u);
    EXPECT_TRUE(e.getBundleMemory(0));
    EXPECT_EQ(Text(e.getDebugConfigFile()).size(), 256u);
    EXPECT_EQ(e.getProfile(1), nullptr);

    // A set with null empties; reset empties everything, the debug file too.
    EXPECT_EQ(e.setName(nullptr), 0);
    EXPECT_EQ(e.getName(), nullptr);
    EXPECT_EQ(e.addBreakOnAllocID(12), 0);
    EXPECT_EQ(e.addMemoryBlock(1, 2, 3), 0);
    e.reset();
    for (oeUInt count : {e.getNumMemoryBlocks(), e.getNumBreakOnAllocIDs(), e.getNumComponentTypeMaps(),
                         e.getNumDLLs(), e.getNumPackages(), e.getNumPlugins(), e.getNumProfiles(),
                         e.getNumWatches(), e.getNumBundles()})
        EXPECT_EQ(count, 0u);
    EXPECT_EQ(e.getDebugConfigFile(), nullptr);
}

// A bundle's folder comes from its root: the package or the environment folder.
TEST_F(Environment, GivesBundlesTheFolderOfTheirRoot)
{
    OE::CEnvironment& e = m_Environment;
    // Without a root the package folder is used, and root names match in any case. An unknown root
    // gives an empty path, unlike the null for an index out of range.
    e.addBundle("a.zip", false, nullptr);
    e.addBundle("b.zip", false, "PKG");
    e.addBundle("c.zip", false, "env");
    e.addBundle("d.zip", false, "Env");
    e.addBundle("e.zip", false, "somewhere");
    EXPECT_STREQ(e.getBundlePath(0), "/game/packages/");
    EXPECT_STREQ(e.getBundlePath(1), "/game/packages/");
    EXPECT_STREQ(e.getBundlePath(2), "/game/env/");
    EXPECT_STREQ(e.getBundlePath(3), "/game/env/");
    EXPECT_STREQ(e.getBundlePath(4), "");
}

// A whole file: every element in the common section, in any case.
TEST_F(Environment, ReadsEveryElementOfTheFile)
{
    // The raw string keeps the backslash in log\game.log as a single character and lets the XML
    // declaration stand at the very start of the text.
    const std::string text = R"(<?xml version="1.0"?>
<!-- every element -->
<ENVIRONMENT>
  <common>
    <Memory>
      <Block size="1048576" minSize="1024" chunkSize="16"/>
      <Block size="abc"/>
      <BreakOnAllocID id="4294967295"/>
      <breakonallocid/>
    </Memory>
    <ComponentTypeMaps><Map name="Network" type="Network_Steam"/></ComponentTypeMaps>
    <ExtraDLLPath path="Base"/>
    <DLLs><DLL file="oeZLib.dll"/><Dll FILE="oeNet.dll"/></DLLs>
    <Bundles>
      <Bundle file="data.zip"/>
      <Bundle file="env.zip" root="env" memory="2"/>
      <Bundle file="zero.zip" memory="0"/>
    </Bundles>
    <Packages><Package name="Base" path="base"/></Packages>
    <Plugins><Plugin file="oeStudio.dll"/></Plugins>
    <Application file="first.dll"/>
    <Application file="oeGame.dll"/>
    <Log defaultFile="log\game.log"/>
    <SystemConfig file="a.cfg" userFile="u.cfg" debugFile="d.cfg"/>
    <Profiles><Profile name="Frame"/><Profile/></Profiles>
    <Watches><Watch name="Core.fps"/></Watches>
    <Unknown attribute="x"><Plugins><Plugin file="nested.dll"/></Plugins></Unknown>
  </common>
</ENVIRONMENT>)";
    ASSERT_EQ(read(text), 0);
    EXPECT_EQ(m_State, OE::CEnvironmentFileHandler::STATE_OUTSIDE);
    OE::CEnvironment& e = m_Environment;
    ASSERT_EQ(e.getNumMemoryBlocks(), 2u);
    oeUInt size = 0, minSize = 0, chunkSize = 0;
    EXPECT_EQ(e.getMemoryBlock(0, &size, &minSize, &chunkSize), 0);
    EXPECT_EQ(size, 1048576u);
    EXPECT_EQ(minSize, 1024u);
    EXPECT_EQ(chunkSize, 16u);
    // The size abc is not a number and the other two are missing, so all three read as 0. The
    // variables still hold 1048576, 1024 and 16 from the block before, so the getter must
    // overwrite them.
    EXPECT_EQ(e.getMemoryBlock(1, &size, &minSize, &chunkSize), 0);
    EXPECT_EQ(size + minSize + chunkSize, 0u);
    ASSERT_EQ(e.getNumBreakOnAllocIDs(), 2u);
    EXPECT_EQ(static_cast<oeUInt>(e.getBreakOnAllocID(0)), 4294967295u);
    // An element without an id is still stored, with the id 0.
    EXPECT_EQ(e.getBreakOnAllocID(1), 0);
    oeConstStr szA = nullptr;
    oeConstStr szB = nullptr;
    EXPECT_EQ(e.getComponentTypeMap(0, &szA, &szB), 0);
    EXPECT_EQ(Text(szA) + " " + Text(szB), "Network Network_Steam");
    EXPECT_STREQ(e.getExtraDLLPath(), "Base");
    ASSERT_EQ(e.getNumDLLs(), 2u);
    e.getDLL(1, &szA);
    EXPECT_STREQ(szA, "oeNet.dll");
    ASSERT_EQ(e.getNumBundles(), 3u);
    EXPECT_STREQ(e.getBundleFile(0), "data.zip");
    EXPECT_STREQ(e.getBundlePath(0), "/game/packages/");
    // The memory attribute is a number read as a flag: 2 gives true, while 0 and a missing
    // attribute give false.
    EXPECT_FALSE(e.getBundleMemory(0));
    EXPECT_STREQ(e.getBundlePath(1), "/game/env/");
    EXPECT_TRUE(e.getBundleMemory(1));
    EXPECT_FALSE(e.getBundleMemory(2));
    EXPECT_EQ(e.getPackage(0, &szA, &szB), 0);
    EXPECT_EQ(Text(szA) + " " + Text(szB), "Base base");
    // Children of an unknown element are read as if they stood in the section.
    ASSERT_EQ(e.getNumPlugins(), 2u);
    e.getPlugin(1, &szA);
    EXPECT_STREQ(szA, "nested.dll");
    EXPECT_STREQ(e.getApplicationFile(), "oeGame.dll");  // the last one wins
    EXPECT_STREQ(e.getDefaultLogFile(), "log\\game.log");
    EXPECT_STREQ(e.getSystemConfigFile(), "a.cfg");
    EXPECT_STREQ(e.getUserConfigFile(), "u.cfg");
    EXPECT_STREQ(e.getDebugConfigFile(), "d.cfg");
    EXPECT_EQ(e.getNumProfiles(), 1u);  // a profile without a name is passed over
    EXPECT_STREQ(e.getProfile(0), "Frame");
    EXPECT_STREQ(e.getWatch(0), "Core.fps");
}

// The common section always applies; runtime or studio by the mode. A section
// that does not apply is read but adds nothing and needs nothing.
TEST_F(Environment, ReadsTheSectionOfTheMode)
{
    // Runtime mode takes Runtime and Common, studio mode takes Common and Studio. Entries are
    // stored in file order, not by section, so the runtime DLL comes before the common one here.
    const std::string text = "<Environment>"
                             "<Runtime><DLLs><DLL file='runtime.dll'/></DLLs><Application file='game.dll'/></Runtime>"
                             "<Common><DLLs><DLL file='common.dll'/></DLLs></Common>"
                             "<Studio><DLLs><DLL file='studio.dll'/></DLLs><ComponentTypeMaps><Map name='X'/>"
                             "</ComponentTypeMaps></Studio>"
                             "</Environment>";
    oeConstStr szName = nullptr;
    ASSERT_EQ(read(text, false), 0);
    ASSERT_EQ(m_Environment.getNumDLLs(), 2u);
    m_Environment.getDLL(0, &szName);
    EXPECT_STREQ(szName, "runtime.dll");
    m_Environment.getDLL(1, &szName);
    EXPECT_STREQ(szName, "common.dll");
    EXPECT_STREQ(m_Environment.getApplicationFile(), "game.dll");

    // The studio's map lacks its type: it fails only where it applies.
    EXPECT_EQ(read(text, true), OE_F_FAIL);
    // These are common.dll and studio.dll. Reading fails at the map and nothing is rolled back, so
    // after a failure the environment is partly filled.
    ASSERT_EQ(m_Environment.getNumDLLs(), 2u);  // what was read before it stays
    m_Environment.getDLL(1, &szName);
    EXPECT_STREQ(szName, "studio.dll");

    // A file with only a runtime section, read in studio mode, is empty.
    EXPECT_EQ(read("<Environment><Runtime><Application file='game.dll'/></Runtime></Environment>", true), 0);
    EXPECT_EQ(m_Environment.getApplicationFile(), nullptr);
}

// Each element with a required attribute fails without it, also when it has
// no attributes at all.
TEST_F(Environment, RequiresTheAttributesOfTheGrammar)
{
    // Another attribute does not stand in for the required one: DLL has a name but needs file, and
    // Log has file but needs defaultFile. SystemConfig accepts userFile without file, yet fails
    // with debugFile alone. Blocks, allocation ids, profiles and watches need nothing.
    const struct
    {
        const char* szBody;
        oeResult result;
    } cases[] = {
        {"<ComponentTypeMaps><Map name='A'/></ComponentTypeMaps>", OE_F_FAIL},
        {"<ComponentTypeMaps><Map type='A'/></ComponentTypeMaps>", OE_F_FAIL},
        {"<ExtraDLLPath/>", OE_F_FAIL},
        {"<DLLs><DLL name='a.dll'/></DLLs>", OE_F_FAIL},
        {"<Bundles><Bundle root='env'/></Bundles>", OE_F_FAIL},
        {"<Packages><Package name='A'/></Packages>", OE_F_FAIL},
        {"<Plugins><Plugin/></Plugins>", OE_F_FAIL},
        {"<Application/>", OE_F_FAIL},
        {"<Log file='a.log'/>", OE_F_FAIL},
        {"<SystemConfig debugFile='d.cfg'/>", OE_F_FAIL},
        {"<SystemConfig userFile='u.cfg' debugFile='d.cfg'/>", 0},
        {"<Memory><Block/><BreakOnAllocID/></Memory>", 0},
        {"<Profiles><Profile/></Profiles><Watches><Watch/></Watches>", 0},
        // Outside their groups these elements are unknown ones.
        {"<DLL/><Map/><Bundle/>", 0},
    };
    // Common applies in both modes, so the rows are really checked and not passed over as a
    // section of the other mode.
    for (const auto& c : cases)
        EXPECT_EQ(read("<Environment><Common>" + std::string(c.szBody) + "</Common></Environment>"), c.result)
            << c.szBody;
    // Read once more, because the later rows of the loop have reset the environment.
    EXPECT_EQ(read("<Environment><Common><SystemConfig userFile='u.cfg' debugFile='d.cfg'/></Common></Environment>"),
              0);
    EXPECT_EQ(m_Environment.getSystemConfigFile(), nullptr);
    EXPECT_STREQ(m_Environment.getUserConfigFile(), "u.cfg");
    EXPECT_STREQ(m_Environment.getDebugConfigFile(), "d.cfg");
}

// The states follow the table: an end that is not the state's own element
// changes nothing, and only a section's own end leaves it.
TEST_F(Environment, MovesThroughTheStatesOfTheTable)
{
    // The handler is called directly, since ends that match no start would not come out of a
    // well-formed file.
    OE::CEnvironmentFileHandler handler(m_Environment, false);
    typedef OE::CEnvironmentFileHandler H;
    // A step holds a call and the state after it, so it depends on the steps before. Common is
    // ignored until environment has been entered. Inside Runtime the end of Common changes
    // nothing: the sections share STATE_SECTION, so the handler also has to remember which one is
    // open.
    const struct
    {
        bool bStart;
        const char* szName;
        H::STATE state;
    } steps[] = {
        {true, "Common", H::STATE_OUTSIDE},  {true, "environment", H::STATE_ENVIRONMENT},
        {true, "Runtime", H::STATE_SECTION}, {true, "Memory", H::STATE_MEMORY},
        {false, "Block", H::STATE_MEMORY},   {true, "Block", H::STATE_BLOCK},
        {false, "Memory", H::STATE_BLOCK},   {false, "Block", H::STATE_MEMORY},
        {false, "Memory", H::STATE_SECTION}, {false, "Common", H::STATE_SECTION},
        {true, "Watches", H::STATE_WATCHES}, {true, "Watch", H::STATE_WATCH},
        {false, "Watch", H::STATE_WATCHES},  {false, "Watches", H::STATE_SECTION},
        {true, "Log", H::STATE_LOG},         {false, "Log", H::STATE_SECTION},
        {false, "Runtime", H::STATE_ENVIRONMENT}, {false, "Environment", H::STATE_OUTSIDE},
    };
    // The same attribute goes with every start. Log stores it as the default log file, which is
    // read back at the end.
    const OE::KEY_VALUE_PAIR log = {"defaultFile", "a.log"};
    for (const auto& step : steps)
    {
        if (step.bStart)
            EXPECT_EQ(handler.startElement(step.szName, 1, 1, &log), 0) << step.szName;
        else
            EXPECT_EQ(handler.endElement(step.szName, 1), 0) << step.szName;
        EXPECT_EQ(handler.getState(), step.state) << step.szName;
    }
    // Leaving a section changes the state but not this value, which still names the section
    // entered last.
    EXPECT_EQ(handler.getSection(), H::SECTION_RUNTIME);
    EXPECT_STREQ(m_Environment.getDefaultLogFile(), "a.log");
}

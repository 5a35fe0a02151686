// "Core" as start-up makes it: made first of the core's instances, found by
// the command language, released at shut-down; exit ends the frames.
#include "oeCore/oeCommandLine.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeSystem.h"
#include "oeCore/system/Config.h"
#include "oePlatform/File.h"

#include "SystemRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
namespace fs = std::filesystem;

// Fixture whose tests create and destroy the system themselves. SetUp goes no further than the
// temporary root, so a test can still set configuration values before CreateSystem reads them.
// Each test has to pair PreDestroySystem and DestroySystem with its CreateSystem, because TearDown
// only leaves the root.
class CoreSystem : public ::testing::Test, protected OETest::CSystemRoot
{
protected:
    void SetUp() override
    {
        enterRoot("oeCoreSystem_", {"packages", "log"});
        pointSystemAtRoot();
    }
    void TearDown() override { leaveRoot(); }

    static OE::IScriptable* core()
    {
        void* pCore = nullptr;
        EXPECT_EQ(GetComponentInstance("Core", OE_IID_SCRIPTABLE, &pCore), 0);
        return static_cast<OE::IScriptable*>(pCore);
    }

    // Looks the command up by name in the scripting table of "Core" and executes it by index, so
    // the text parser plays no part. An unknown name gives index -1, which fails the test and
    // returns before the cast to unsigned could turn it into 65535.
    static oeResult run(oeConstStr szCommand, oeUInt numArgs = 0, const OE::SCRIPT_VALUE* args = nullptr)
    {
        OE::IScriptable* const pCore = core();
        if (!pCore)
            return OE_F_FAIL;
        // Zeroed so that FreeScriptValue below gets a defined value even from a command that
        // writes no result.
        OE::SCRIPT_VALUE result = {};
        const int16_t index = OE::FindCommandIndex(szCommand, pCore->getScriptingInfo());
        EXPECT_GE(index, 0) << szCommand;
        if (index < 0)
            return OE_F_FAIL;
        const oeResult answer = pCore->executeCommand(static_cast<uint16_t>(index), numArgs, args, &result);
        OE::FreeScriptValue(&result);
        return answer;
    }
};

TEST_F(CoreSystem, ExitEndsTheFramesAndCoreGoesAtShutDown)
{
    // The configuration's values reach the properties when it is published.
    ASSERT_EQ(SetSystemConfigVal("Core.commandPrefix", "Core"), 0);
    ASSERT_EQ(CreateSystem(false), 0);
    OE::IScriptable* const pCore = core();
    ASSERT_NE(pCore, nullptr);
    OE::PROPERTY_VALUE value = {};
    value.index = OE::FindPropertyIndex("commandPrefix", pCore->getScriptingInfo());
    ASSERT_EQ(pCore->getProperty(&value), 0);
    EXPECT_STREQ(value.value.data.szText, "Core");
    // Reset after the comparison, because the text is read through the value.
    OE::ResetPropertyValue(&value);

    // The first update shows that the system does not end by itself. The two after "exit" show
    // that the request stays set and is not used up by the frame that reports it.
    EXPECT_NE(UpdateSystem(), OE_S_EXIT_SYSTEM);
    EXPECT_EQ(run("exit"), 0);
    EXPECT_EQ(UpdateSystem(), OE_S_EXIT_SYSTEM);
    EXPECT_EQ(UpdateSystem(), OE_S_EXIT_SYSTEM);
    PreDestroySystem();
    EXPECT_EQ(DestroySystem(), 0);
    void* pGone = nullptr;
    // With the system gone the name has to be unknown again.
    EXPECT_NE(GetComponentInstance("Core", OE_IID_OBJECT, &pGone), 0);

    // A new system starts without the quit flag and with a new "Core".
    ASSERT_EQ(CreateSystem(false), 0);
    EXPECT_NE(core(), nullptr);
    EXPECT_NE(UpdateSystem(), OE_S_EXIT_SYSTEM);
    PreDestroySystem();
    DestroySystem();
}

TEST_F(CoreSystem, GenerateModuleInfoWritesTheDescription)
{
    ASSERT_EQ(CreateSystem(false), 0);
    OE::SCRIPT_VALUE location = {};
    // A relative name: the file is expected under "packages" in the test's root.
    ASSERT_EQ(OE::SetScriptValueFromString(&location, "FILENAME", "modules.xml"), 0);
    EXPECT_EQ(run("generateModuleInfo", 1, &location), 0);
    OE::FreeScriptValue(&location);
    std::ifstream in(m_Root / "packages" / "modules.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching backwards from position 0 can match nowhere but at the start, so a result of 0
    // means that the text begins with the tag.
    EXPECT_EQ(text.rfind("<ModuleInfo version=\"1.0\">", 0), 0u);
    EXPECT_NE(text.find("type=\"CoreScripting\""), std::string::npos);
    PreDestroySystem();
    DestroySystem();
}

// Where a leading '/' roots a path, a command's argument keeps it: the
// description goes where the absolute path says, not under the package folder.
TEST_F(CoreSystem, ACommandTakesAnAbsolutePathWhole)
{
    if (!OE::Platform::IsSlashRooted())
        GTEST_SKIP() << "paths start with a drive here";
    ASSERT_EQ(CreateSystem(false), 0);
    const fs::path target = m_Root / "described" / "modules.xml";
    // The folder is made here, so the result does not depend on the command creating it.
    fs::create_directories(target.parent_path());
    // Sent as one line of text, since it is the parsing of the argument that has to keep the
    // leading slash.
    EXPECT_EQ(ExecuteCommand(("Core.generateModuleInfo " + target.string()).c_str(), 0, nullptr, nullptr), 0);
    EXPECT_TRUE(fs::exists(target));
    PreDestroySystem();
    DestroySystem();
}
}

/*
 * Runs the plug-in and application library loader on real test libraries and judges it by results,
 * log lines and the order of recorded events. The test libraries write their events to a shared
 * recorder, whose values and texts also steer what their hooks return, load or unload. The fixture
 * clears the recorder, the loader's list, the settings and the search folder around each test,
 * because all of these outlive a single test. Tests that need special names or folders copy
 * plug-ins into a temporary folder, so the events tell which file was really loaded.
 */
#include "oeCore_Win32/PluginLibraries.h"

#include "oeCore/oeLog.h"
#include "oeCore/oeResult.h"
#include "oeCore/system/Config.h"
#include "oePlatform/Library.h"

#include "LogCapture.h"
#include "PluginRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// What was recorded since the last reset, as "library:event" words with one space between them, in
// the order they happened. A library records under the name built into it: a copy of oeTestPluginB
// saved as oeTestPluginA.dll still gives "oeTestPluginB:loaded".
std::string Events()
{
    return TestRecorder_Events();
}

// The folder the test plug-ins were built into, as the loader reports it.
fs::path PluginDir()
{
    // The library is opened only to ask for its file name; the close below balances this open.
    void* hLibrary = OE::Platform::OpenLibrary("oeTestPluginRecorder.dll");
    char szPath[1024];
    const bool bKnown = OE::Platform::GetLibraryFileName(hLibrary, szPath, sizeof szPath);
    OE::Platform::CloseLibrary(hLibrary);
    return bKnown ? fs::path(szPath).parent_path() : fs::path();
}

// Takes the name without its suffix, as CopyPlugin does.
fs::path PluginFile(const std::string& name)
{
    return PluginDir() / (name + OE_TEST_PLUGIN_SUFFIX);
}

// Everything loaded is freed and every setting forgotten after each test.
class PluginLibraries : public ::testing::Test
{
protected:
    // The reset comes first so that no event, value or text of an earlier test is seen. The load
    // and unload functions given to the recorder let a plug-in's hooks call back into the loader;
    // they stay set when a test resets the recorder again.
    void SetUp() override
    {
        TestRecorder_Reset();
        TestRecorder_SetDLLCalls(&Win32_LoadDLL, &Win32_UnloadDLL);
        OE::FreeSystemConfig();
    }

    // The order matters: application libraries go before plug-ins, the list's storage goes only
    // after the plug-ins in it are unloaded, and the temporary folder goes last, since Windows
    // does not delete the file of a loaded library.
    void TearDown() override
    {
        OE::FreeApplicationLibraries();
        OE::UnloadAllDLLs();
        OE::FreeLoadedDLLList();
        OE::FreeSystemConfig();
        OE::Platform::SetLibrarySearchFolder(nullptr);
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code error;
        if (!m_TempDir.empty())
            fs::remove_all(m_TempDir, error);
    }

    // A folder of its own, holding copies of the plug-ins under other names.
    fs::path TempDir()
    {
        // Made on the first call only, so tests that copy nothing leave no folder behind and later
        // calls return the same one.
        if (m_TempDir.empty())
        {
            // The running test's name keeps the folders of different tests apart.
            m_TempDir = fs::temp_directory_path() /
                        ("oePluginTests-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
            // A run that ended before its teardown may have left files here, and copying onto one
            // of them would fail.
            fs::remove_all(m_TempDir);
            fs::create_directories(m_TempDir);
        }
        return m_TempDir;
    }

    // Both names come without the suffix. The copy throws when the target is already there, so
    // each target name can be used once in a test.
    void CopyPlugin(const std::string& from, const std::string& to)
    {
        fs::copy_file(PluginFile(from), TempDir() / (to + OE_TEST_PLUGIN_SUFFIX));
    }

    // Collects from the start of the test, so counts of lines cover everything the test has done
    // so far.
    OETest::CLogCapture m_Log;
    // Empty until TempDir is first called, which is how the teardown knows whether there is a
    // folder to remove.
    fs::path m_TempDir;
};

// Follows one plug-in from load to unload. The name given at loading is the key for later calls:
// case does not matter, but the text must otherwise be the same.
TEST_F(PluginLibraries, LoadKeepsTheLibraryUnderItsNameIgnoringCase)
{
    ASSERT_EQ(0, Win32_LoadDLL("oeTestPluginA.dll"));
    EXPECT_EQ("oeTestPluginA:loaded oeTestPluginA:init", Events());
    EXPECT_EQ(1u, Win32_GetNumLoadedDLLs());

    // Exactly two lines: one before the load and one after it. The second is checked only for the
    // name and its ending, which leaves the text around the name open.
    const std::vector<std::string> debug = m_Log.on("_debug");
    ASSERT_EQ(2u, debug.size());
    EXPECT_EQ("Scanning for dll:oeTestPluginA.dll", debug[0]);
    const std::string linked = " linked with core.";
    EXPECT_NE(std::string::npos, debug[1].find("oeTestPluginA"));
    EXPECT_EQ(linked, debug[1].substr(debug[1].size() - linked.size()));

    void* hModule = Win32_GetDLLHModule("OETESTPLUGINA.DLL");
    EXPECT_NE(nullptr, hModule);
    EXPECT_EQ(hModule, Win32_GetDLLHModule("oeTestPluginA.dll"));
    // The same file written with a folder is another name.
    EXPECT_EQ(nullptr, Win32_GetDLLHModule(".\\oeTestPluginA.dll"));
    EXPECT_EQ(OE_F_FAIL, Win32_UnloadDLL(".\\oeTestPluginA.dll"));
    EXPECT_EQ(1u, Win32_GetNumLoadedDLLs());

    EXPECT_EQ(0, Win32_UnloadDLL("OeTestPluginA.Dll"));
    EXPECT_EQ("oeTestPluginA:loaded oeTestPluginA:init oeTestPluginA:shutdown oeTestPluginA:unloaded", Events());
    EXPECT_EQ(0u, Win32_GetNumLoadedDLLs());
    EXPECT_EQ(nullptr, Win32_GetDLLHModule("oeTestPluginA.dll"));
    // The name was forgotten with the unload, so a second unload fails. Neither this failure nor
    // the one above writes an error line; only the result tells.
    EXPECT_EQ(OE_F_FAIL, Win32_UnloadDLL("oeTestPluginA.dll"));
    EXPECT_TRUE(m_Log.on("_error").empty());
}

// A library without a version, without an init function or with a failing init must be freed again
// and leave no entry in the list.
TEST_F(PluginLibraries, RefusedLibrariesAreFreed)
{
    struct CASE
    {
        const char* szFile;
        // What oeTestPluginA's init returns; the other libraries in the table do not depend on it.
        int initResult;
        const char* szEvents;
        // Null when the refusal must write no error line at all.
        const char* szError;
    };
    const CASE cases[] = {
        {"oeTestPluginNoVersion.dll", 0, "oeTestPluginNoVersion:loaded oeTestPluginNoVersion:unloaded", nullptr},
        {"oeTestPluginNoInit.dll", 0, "oeTestPluginNoInit:loaded oeTestPluginNoInit:unloaded", nullptr},
        // A refusing library is shut down exactly once before it is freed.
        {"oeTestPluginA.dll", -1,
         "oeTestPluginA:loaded oeTestPluginA:init oeTestPluginA:shutdown oeTestPluginA:unloaded",
         "OrielDLL_Init failed for oeTestPluginA.dll"},
        // The application library has no OrielDLL_Init.
        {"oeTestApp.dll", 0, "oeTestApp:loaded oeTestApp:unloaded", nullptr},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.szFile);
        TestRecorder_Reset();
        TestRecorder_SetValue("oeTestPluginA.init", c.initResult);
        // A capture for each case, so that the lines of one case are not counted in the next.
        OETest::CLogCapture log;
        EXPECT_EQ(OE_F_FAIL, Win32_LoadDLL(c.szFile));
        EXPECT_EQ(c.szEvents, Events());
        EXPECT_EQ(0u, Win32_GetNumLoadedDLLs());
        EXPECT_EQ(nullptr, Win32_GetDLLHModule(c.szFile));
        const std::vector<std::string> errors = log.on("_error");
        if (c.szError)
            EXPECT_EQ(std::vector<std::string>{c.szError}, errors);
        else
            EXPECT_TRUE(errors.empty());
        // A refusal is no warning; a file that cannot be opened gives one, as the next test shows.
        EXPECT_TRUE(log.on("_warning").empty());
    }
}

// The reason in the middle of the warning is the system's own text and varies with its language,
// so only the fixed head and tail are compared.
TEST_F(PluginLibraries, MissingLibraryGivesTheSystemsReason)
{
    EXPECT_EQ(OE_F_FAIL, Win32_LoadDLL("oeNoSuchPlugin.dll"));
    const std::vector<std::string> warnings = m_Log.on("_warning");
    ASSERT_EQ(1u, warnings.size());
    const std::string head = "Windows error loading [oeNoSuchPlugin.dll] : ";
    const std::string tail = " - Wrong DLL version ?";
    EXPECT_EQ(head, warnings[0].substr(0, head.size()));
    EXPECT_EQ(tail, warnings[0].substr(warnings[0].size() - tail.size()));
    // An empty reason would make the two lengths equal, so the line must be strictly longer.
    EXPECT_GT(warnings[0].size(), head.size() + tail.size());
    EXPECT_EQ(0u, Win32_GetNumLoadedDLLs());
}

// A was loaded before B, so B is shut down and freed first. Each plug-in is freed right after its
// own shutdown, not after all shutdowns have run.
TEST_F(PluginLibraries, ShutDownFreesApplicationThenPluginsLastLoadedFirst)
{
    ASSERT_EQ(0, Win32_LoadDLL("oeTestPluginA.dll"));
    ASSERT_EQ(0, Win32_LoadDLL("oeTestPluginB.dll"));
    OE::APPLICATION_OBJECTS objects = {};
    ASSERT_EQ(0, OE::LoadApplicationObjects("oeTestApp.dll", objects));
    // Drops the events of loading, so the text compared below holds only the freeing.
    TestRecorder_Reset();

    OE::FreeApplicationLibraries();
    OE::UnloadAllDLLs();
    EXPECT_EQ("oeTestApp:unloaded oeTestPluginB:shutdown oeTestPluginB:unloaded "
              "oeTestPluginA:shutdown oeTestPluginA:unloaded",
              Events());
    EXPECT_EQ(0u, Win32_GetNumLoadedDLLs());

    // Nothing is left to free twice.
    OE::FreeApplicationLibraries();
    OE::UnloadAllDLLs();
    // The recorder was not reset in between, so a second shutdown or free would have added words
    // to the same text.
    EXPECT_EQ("oeTestApp:unloaded oeTestPluginB:shutdown oeTestPluginB:unloaded "
              "oeTestPluginA:shutdown oeTestPluginA:unloaded",
              Events());
}

// A plug-in's shutdown may load and unload libraries through the exports:
// each shutdown runs once, every library is freed once, nothing freed is read.
TEST_F(PluginLibraries, ShutdownsThatLoadOrUnloadLibraries)
{
    // A loads its helper B in its init and unloads it in its shutdown; B comes
    // first in the list, since A is kept only once its init has succeeded.
    TestRecorder_SetText("oeTestPluginA.init.load", "oeTestPluginB.dll");
    TestRecorder_SetText("oeTestPluginA.shutdown.unload", "oeTestPluginB.dll");
    ASSERT_EQ(0, Win32_LoadDLL("oeTestPluginA.dll"));
    EXPECT_EQ(2u, Win32_GetNumLoadedDLLs());
    TestRecorder_Reset();
    // The reset above forgets texts as well as events, so the shutdown's instruction has to be
    // given again.
    TestRecorder_SetText("oeTestPluginA.shutdown.unload", "oeTestPluginB.dll");
    OE::UnloadAllDLLs();
    // A is last in the list and goes first. Its shutdown unloads B completely before A itself is
    // freed, and the loop must then not come back to B.
    EXPECT_EQ("oeTestPluginA:shutdown oeTestPluginB:shutdown oeTestPluginB:unloaded oeTestPluginA:unloaded", Events());
    EXPECT_EQ(0u, Win32_GetNumLoadedDLLs());

    // A's shutdown loads another library while the list is full (its first
    // storage holds eight); that one is shut down in its turn.
    TestRecorder_Reset();
    // Seven copies plus A make eight entries, which fills the first storage. The copies need names
    // of their own because each file counts as a separate library.
    for (int i = 0; i < 7; ++i)
        CopyPlugin("oeTestPluginB", "oeTestPluginB" + std::to_string(i));
    CopyPlugin("oeTestPluginB", "oeTestPluginLate");
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(0, Win32_LoadDLL((TempDir() / ("oeTestPluginB" + std::to_string(i) + ".dll")).string().c_str()));
    ASSERT_EQ(0, Win32_LoadDLL("oeTestPluginA.dll"));
    ASSERT_EQ(8u, Win32_GetNumLoadedDLLs());
    const std::string late = (TempDir() / "oeTestPluginLate.dll").string();
    TestRecorder_Reset();
    TestRecorder_SetText("oeTestPluginA.shutdown.load", late.c_str());
    EXPECT_EQ(0, Win32_UnloadDLL("oeTestPluginA.dll"));
    // The late library records as oeTestPluginB, since it is a copy of it. It is loaded and
    // initialised while A is still on its way out, so the list changes in the middle of A's
    // unload.
    EXPECT_EQ("oeTestPluginA:shutdown oeTestPluginB:loaded oeTestPluginB:init oeTestPluginA:unloaded", Events());
    // Eight, less A, plus the late one: 8 - 1 + 1 = 8.
    EXPECT_EQ(8u, Win32_GetNumLoadedDLLs());
    EXPECT_EQ(nullptr, Win32_GetDLLHModule("oeTestPluginA.dll"));
    EXPECT_NE(nullptr, Win32_GetDLLHModule(late.c_str()));

    TestRecorder_Reset();
    OE::UnloadAllDLLs();
    std::string expected;
    // Seven numbered copies and the late one, all built from oeTestPluginB, give the same pair of
    // events eight times. The text proves how often each step ran, but not which copy went first.
    for (int i = 0; i < 8; ++i)
        expected += std::string(i ? " " : "") + "oeTestPluginB:shutdown oeTestPluginB:unloaded";
    EXPECT_EQ(expected, Events());
    EXPECT_EQ(0u, Win32_GetNumLoadedDLLs());
}

// A shutdown that unloads its own library, or runs while it is being
// unloaded, finds it on its way out: it is not shut down twice.
TEST_F(PluginLibraries, AShutdownUnloadingItsOwnLibrary)
{
    TestRecorder_SetText("oeTestPluginA.shutdown.unload", "oeTestPluginA.dll");
    ASSERT_EQ(0, Win32_LoadDLL("oeTestPluginA.dll"));
    // The outer unload still succeeds although the shutdown it runs asks for the same library
    // again.
    EXPECT_EQ(0, Win32_UnloadDLL("oeTestPluginA.dll"));
    EXPECT_EQ("oeTestPluginA:loaded oeTestPluginA:init oeTestPluginA:shutdown oeTestPluginA:unloaded", Events());
    EXPECT_EQ(0u, Win32_GetNumLoadedDLLs());
}

// The copies are named A, M and Z but hold B, NoInit and A, so the events show both the order of
// the files and which folder each came from.
TEST_F(PluginLibraries, ScanLoadsEveryLibraryOfTheFolderFromThatFolder)
{
    // Under the name of a library of the program's folder, which a search by
    // bare name would find first, lies another library.
    CopyPlugin("oeTestPluginB", "oeTestPluginA");
    CopyPlugin("oeTestPluginNoInit", "oeTestPluginM");
    CopyPlugin("oeTestPluginA", "oeTestPluginZ");
    // A folder whose name ends like a library's: the scan must still succeed and keep nothing for
    // it.
    fs::create_directory(TempDir() / ("oeTestFolder" + std::string(OE_TEST_PLUGIN_SUFFIX)));

    EXPECT_EQ(0, Win32_ScanAndLoadDLLs(TempDir().string().c_str()));
    EXPECT_EQ("oeTestPluginB:loaded oeTestPluginB:init oeTestPluginNoInit:loaded oeTestPluginNoInit:unloaded "
              "oeTestPluginA:loaded oeTestPluginA:init",
              Events());
    // A and Z are kept. M is refused for its missing init, yet the scan goes on to Z and returns
    // 0.
    EXPECT_EQ(2u, Win32_GetNumLoadedDLLs());
    // Scanned libraries are kept under their bare file names, without the folder.
    EXPECT_NE(nullptr, Win32_GetDLLHModule("oeTestPluginA.dll"));
    EXPECT_NE(nullptr, Win32_GetDLLHModule("oeTestPluginZ.dll"));
    EXPECT_EQ(nullptr, Win32_GetDLLHModule("oeTestPluginM.dll"));

    TestRecorder_Reset();
    EXPECT_EQ(0, Win32_UnloadDLL("oeTestPluginA.dll"));
    // The entry named oeTestPluginA is the copy of B from the scanned folder, as its own events
    // prove.
    EXPECT_EQ("oeTestPluginB:shutdown oeTestPluginB:unloaded", Events());
}

// An empty folder and one that does not exist both count as success.
TEST_F(PluginLibraries, ScanOfAFolderWithoutLibrariesLoadsNothing)
{
    EXPECT_EQ(0, Win32_ScanAndLoadDLLs(TempDir().string().c_str()));
    EXPECT_EQ(0, Win32_ScanAndLoadDLLs((TempDir() / "absent").string().c_str()));
    EXPECT_EQ(0u, Win32_GetNumLoadedDLLs());
    EXPECT_EQ("", Events());
}

// The environment's lists as start-up reads them.
class CTestEnvironment final : public OE::IDLLEnvironment
{
public:
    // An empty path is given as null, which stands for no extra folder.
    oeConstStr getExtraDLLPath() override { return m_ExtraDLLPath.empty() ? nullptr : m_ExtraDLLPath.c_str(); }
    oeUInt getNumDLLs() override { return static_cast<oeUInt>(m_DLLs.size()); }
    // The index is not checked here; it must be below getNumDLLs.
    oeConstStr getDLL(oeUInt index) override { return m_DLLs[index]; }
    oeUInt getNumPackages() override { return static_cast<oeUInt>(m_Packages.size()); }
    // The pointers handed out belong to this object and hold only while m_Packages is unchanged.
    oeResult getPackage(oeUInt index, oeConstStr* pszName, oeConstStr* pszPath) override
    {
        if (index >= m_Packages.size())
            return OE_F_FAIL;
        *pszName = m_Packages[index].first.c_str();
        *pszPath = m_Packages[index].second.c_str();
        return 0;
    }

    std::string m_ExtraDLLPath;
    // Holds pointers, not copies, so the texts must outlive the environment; the tests use string
    // literals.
    std::vector<oeConstStr> m_DLLs;
    std::vector<std::pair<std::string, std::string>> m_Packages;
};

// A null entry is passed over, while a library that is refused ends the start-up with an error, so
// B after it is never tried.
TEST_F(PluginLibraries, StartUpStopsAtTheFirstLibraryThatCannotBeLoaded)
{
    CTestEnvironment environment;
    // A null entry is one whose name cannot be read.
    environment.m_DLLs = {"oeTestPluginA.dll", nullptr, "oeTestPluginNoInit.dll", "oeTestPluginB.dll"};
    EXPECT_EQ(OE_F_FAIL, OE::LoadEnvironmentDLLs(&environment));
    EXPECT_EQ(std::vector<std::string>{"!!!!! Unable to load DLL: oeTestPluginNoInit.dll !!!!!"}, m_Log.on("_error"));
    // What was loaded before stays loaded.
    EXPECT_EQ(1u, Win32_GetNumLoadedDLLs());
    EXPECT_NE(nullptr, Win32_GetDLLHModule("oeTestPluginA.dll"));
    EXPECT_EQ(nullptr, Win32_GetDLLHModule("oeTestPluginB.dll"));

    // Starts the second half from an empty list, so the count of two below comes from the new list
    // alone.
    OE::UnloadAllDLLs();
    environment.m_DLLs = {"oeTestPluginA.dll", nullptr, "oeTestPluginB.dll"};
    EXPECT_EQ(0, OE::LoadEnvironmentDLLs(&environment));
    EXPECT_EQ(2u, Win32_GetNumLoadedDLLs());
    // No environment means nothing to load, which is a success.
    EXPECT_EQ(0, OE::LoadEnvironmentDLLs(nullptr));
}

// The copy's name exists only in the temporary folder, so the load can succeed only through the
// extra path. The environment has no packages, so that path is used as it stands.
TEST_F(PluginLibraries, StartUpFindsBareNamesInTheExtraDLLPath)
{
    CopyPlugin("oeTestPluginB", "oeTestPluginElsewhere");
    CTestEnvironment environment;
    environment.m_ExtraDLLPath = TempDir().string();
    environment.m_DLLs = {"oeTestPluginElsewhere.dll"};
    EXPECT_EQ(0, OE::LoadEnvironmentDLLs(&environment));
    EXPECT_EQ("oeTestPluginB:loaded oeTestPluginB:init", Events());
    EXPECT_NE(nullptr, Win32_GetDLLHModule("oeTestPluginElsewhere.dll"));
}

// The same file name holds A in the search folder and B in the current folder; the events tell
// which was found.
TEST_F(PluginLibraries, BareNamesTryTheSearchFolderBeforeTheCurrentFolder)
{
    fs::create_directories(TempDir() / "current");
    fs::create_directories(TempDir() / "search");
    // The name and the suffix are joined as adjacent literals, so the suffix macro must be a
    // string literal.
    fs::copy_file(PluginFile("oeTestPluginA"), TempDir() / "search" / ("oeTestPluginHere" OE_TEST_PLUGIN_SUFFIX));
    fs::copy_file(PluginFile("oeTestPluginB"), TempDir() / "current" / ("oeTestPluginHere" OE_TEST_PLUGIN_SUFFIX));
    const fs::path previous = fs::current_path();
    fs::current_path(TempDir() / "current");

    ASSERT_TRUE(OE::Platform::SetLibrarySearchFolder((TempDir() / "search").string().c_str()));
    EXPECT_EQ(0, Win32_LoadDLL("oeTestPluginHere.dll"));
    // Freed before the second half, because Windows answers a bare name with a module already
    // loaded under it, whatever folder that came from.
    OE::UnloadAllDLLs();
    EXPECT_EQ("oeTestPluginA:loaded oeTestPluginA:init oeTestPluginA:shutdown oeTestPluginA:unloaded", Events());

    TestRecorder_Reset();
    ASSERT_TRUE(OE::Platform::SetLibrarySearchFolder(nullptr));
    // With the search folder cleared, the current folder's file is found, here also by a name in
    // capitals.
    EXPECT_EQ(0, Win32_LoadDLL("OETESTPLUGINHERE.DLL"));
    OE::UnloadAllDLLs();
    EXPECT_EQ("oeTestPluginB:loaded oeTestPluginB:init oeTestPluginB:shutdown oeTestPluginB:unloaded", Events());
    // Put back before the teardown, since Windows does not remove a folder that is a process's
    // current one.
    fs::current_path(previous);
}

// Pure text work that loads nothing, so it needs no fixture. A bare package name, in any case,
// becomes the packages folder, the package's path, "/code/" and the part of the binary folder
// below the root. Any other text is kept as it is, even when its last part is a package name.
TEST(DLLSearchFolder, PackageNamesBecomeThePackagesCodeFolder)
{
    CTestEnvironment environment;
    environment.m_Packages = {{"Core", "core"}, {"Base", "base"}};
    // The packages folder has 14 characters, so with this path the text reaches 314. The result is
    // cut to its first 256 characters, and nothing of the code folder fits.
    const std::string longPath(300, 'p');
    CTestEnvironment longEnvironment;
    longEnvironment.m_Packages = {{"Base", longPath}};
    struct CASE
    {
        const char* szExtra;
        CTestEnvironment* pEnvironment;
        std::string expected;
    };
    const CASE cases[] = {
        {"Base", &environment, "C:\\g\\packages\\base/code/bin\\x86\\"},
        {"BASE", &environment, "C:\\g\\packages\\base/code/bin\\x86\\"},
        {"Other", &environment, "Other"},
        {"C:\\dlls\\", &environment, "C:\\dlls\\"},
        {"\\\\server\\Base", &environment, "\\\\server\\Base"},
        {"Base", &longEnvironment, ("C:\\g\\packages\\" + longPath).substr(0, 256)},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.szExtra);
        char szFolder[OE::PATH_BUFFER_SIZE];
        OE::MakeDLLSearchFolder(c.szExtra, *c.pEnvironment, "C:\\g\\", "C:\\g\\packages\\", "C:\\g\\bin\\x86\\",
                                szFolder);
        EXPECT_EQ(c.expected, szFolder);
    }
}

// The setting names another file than the argument. The argument's library has no application
// objects and would be refused, so success proves that the setting wins.
TEST_F(PluginLibraries, RuntimeApplicationIsLinkedAndInitialised)
{
    SetSystemConfigVal("Core.ApplicationFile", "oeTestApp.dll");
    OE::APPLICATION_OBJECTS objects = {};
    ASSERT_EQ(0, OE::LoadApplicationObjects("oeTestAppNoObjects.dll", objects));
    EXPECT_EQ("oeTestApp:loaded oeTestApp:runtime.init", Events());
    ASSERT_NE(nullptr, objects.pRuntimeApp);
    ASSERT_NE(nullptr, objects.pNetworkApp);
    EXPECT_EQ(nullptr, objects.pStudioApp);
    // The application library is not a plug-in library.
    EXPECT_EQ(0u, Win32_GetNumLoadedDLLs());

    // Set after loading and still seen: the objects ask the recorder when they are called.
    TestRecorder_SetValue("oeTestApp.network.mode", OE::NETWORK_MODE_LISTEN_SERVER);
    TestRecorder_SetValue("oeTestApp.runtime.update", 70);
    EXPECT_EQ(2u, objects.pNetworkApp->getNetworkMode());
    EXPECT_EQ(70, objects.pRuntimeApp->update());
}

// Without the setting, the file named by the argument is loaded.
TEST_F(PluginLibraries, ApplicationFileComesFromTheEnvironmentWhenNotConfigured)
{
    OE::APPLICATION_OBJECTS objects = {};
    ASSERT_EQ(0, OE::LoadApplicationObjects("oeTestApp.dll", objects));
    EXPECT_NE(nullptr, objects.pRuntimeApp);
    EXPECT_EQ("Scanning for dll:oeTestApp.dll", m_Log.on("_debug").at(0));
}

// With a runtime object already in place, no library is opened and nothing is logged; the object's
// own init result is handed back.
TEST_F(PluginLibraries, RuntimeObjectAlreadySetIsOnlyInitialised)
{
    class CSetApp final : public OE::IRuntimeApplication
    {
    public:
        // Answers 5 only the first time, so a repeated init would show in the result as well as in
        // the count.
        oeResult init() override { return ++m_InitCalls == 1 ? 5 : 0; }
        void activate() override {}
        void deactivate() override {}
        oeResult update() override { return 0; }
        // The object lives on the test's stack, so there is nothing to free.
        void release() override {}
        oeUInt getNumThreads() override { return 0; }
        oeUInt getThreadID(oeUInt) override { return 0xFFFFFFFFu; }
        int m_InitCalls = 0;
    } app;
    OE::APPLICATION_OBJECTS objects = {&app, nullptr, nullptr};
    EXPECT_EQ(5, OE::LoadApplicationObjects("oeTestApp.dll", objects));
    EXPECT_EQ(1, app.m_InitCalls);
    EXPECT_EQ(&app, objects.pRuntimeApp);
    EXPECT_EQ(nullptr, objects.pNetworkApp);
    EXPECT_TRUE(m_Log.lines().empty());
    EXPECT_EQ("", Events());
}

// Each case fails at a different step in runtime or studio mode. Afterwards all three pointers
// must be null, because an object from a freed library would point into unmapped code.
TEST_F(PluginLibraries, RefusedApplicationLeavesNoObjectBehind)
{
    struct CASE
    {
        bool bStudio;
        const char* szFile;
        // The recorder value set to -1 to force the failure; null when the library fails by what
        // it lacks.
        const char* szSetting;
        const char* szError;
    };
    const CASE cases[] = {
        {false, "oeTestAppNoObjects.dll", nullptr,
         "Unable to acquire Oriel_GetRuntimeApplication in oeTestAppNoObjects.dll"},
        {false, "oeTestApp.dll", "oeTestApp.runtime.null", "OrielDLL_GetRuntimeApplication failed for oeTestApp.dll"},
        {false, "oeTestAppNoNetwork.dll", nullptr,
         "Unable to acquire OrielDLL_GetNetworkApplication in oeTestAppNoNetwork.dll"},
        // The network object lived in the freed library as well.
        {false, "oeTestApp.dll", "oeTestApp.runtime.init", "Runtime app failed to initialize for oeTestApp.dll"},
        {true, "oeTestAppNoObjects.dll", nullptr, "Oriel_GetStudioApplication failed for oeTestAppNoObjects.dll"},
        {true, "oeTestApp.dll", "oeTestApp.studio.null", "OrielDLL_GetStudioApplication failed for oeTestApp.dll"},
        {true, "oeTestAppNoNetwork.dll", nullptr,
         "Unable to acquire OrielDLL_GetNetworkApplication in oeTestAppNoNetwork.dll"},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.szError);
        // Also clears the last case's setting. Otherwise the forced null runtime object would stop
        // the later init case before it reached init.
        TestRecorder_Reset();
        if (c.szSetting)
            TestRecorder_SetValue(c.szSetting, -1);
        // Set in both directions each time, since the setting stays from one case to the next.
        SetSystemConfigVal("Core.StudioMode", c.bStudio ? "true" : "false");
        OETest::CLogCapture log;
        OE::APPLICATION_OBJECTS objects = {};
        EXPECT_EQ(OE_F_FAIL, OE::LoadApplicationObjects(c.szFile, objects));
        EXPECT_EQ(nullptr, objects.pRuntimeApp);
        EXPECT_EQ(nullptr, objects.pStudioApp);
        EXPECT_EQ(nullptr, objects.pNetworkApp);
        EXPECT_EQ(std::vector<std::string>{c.szError}, log.on("_error"));
        const std::string events = Events();
        // Cuts the four characters of ".dll": "oeTestApp.dll" gives "oeTestApp".
        const std::string library = std::string(c.szFile).substr(0, std::string(c.szFile).size() - 4);
        // Takes the last word of the events: whatever ran before, freeing the library must come at
        // the end.
        EXPECT_EQ(library + ":unloaded", events.substr(events.rfind(' ') + 1));

        // Nothing is kept to be freed again.
        OE::FreeApplicationLibraries();
        EXPECT_EQ(events, Events());
    }
}

// Studio mode, here switched on by "yes" instead of "true", fills the studio and network objects
// and leaves the runtime object null. No init event is recorded.
TEST_F(PluginLibraries, StudioApplicationIsLinkedButNotInitialised)
{
    SetSystemConfigVal("Core.StudioMode", "yes");
    OE::APPLICATION_OBJECTS objects = {};
    ASSERT_EQ(0, OE::LoadApplicationObjects("oeTestApp.dll", objects));
    EXPECT_EQ("oeTestApp:loaded", Events());
    EXPECT_EQ(nullptr, objects.pRuntimeApp);
    EXPECT_NE(nullptr, objects.pStudioApp);
    EXPECT_NE(nullptr, objects.pNetworkApp);

    OE::FreeApplicationLibraries();
    EXPECT_EQ("oeTestApp:loaded oeTestApp:unloaded", Events());
}

// The configured file is missing although the argument names one that exists: the loader does not
// fall back to it.
TEST_F(PluginLibraries, MissingApplicationLibraryFailsWithTheLinkStep)
{
    SetSystemConfigVal("Core.ApplicationFile", "oeNoSuchGame.dll");
    OE::APPLICATION_OBJECTS objects = {};
    EXPECT_EQ(OE_F_FAIL, OE::LoadApplicationObjects("oeTestApp.dll", objects));
    EXPECT_EQ(nullptr, objects.pRuntimeApp);
    ASSERT_EQ(1u, m_Log.on("_warning").size());
    // A position of 0 means that the line begins with this text.
    EXPECT_EQ(0u, m_Log.on("_warning")[0].find("Windows error loading [oeNoSuchGame.dll] : "));
    // The system's reason stays inside the one line.
    EXPECT_EQ(std::string::npos, m_Log.on("_warning")[0].find_first_of("\r\n")) << m_Log.on("_warning")[0];
    // Start-up stops here, and its one error line names the file.
    EXPECT_EQ(std::vector<std::string>{"Unable to load application library: oeNoSuchGame.dll"}, m_Log.on("_error"));
}
}

#include "oeCore/system/System.h"

#include "oeCore/oeApplication.h"
#include "oeCore/oeCommandLine.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeDirectories.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeStringHandles.h"
#include "oeCore/oeStudio.h"
#include "oeCore/events/CEvent_EntityCreated.h"
#include "oeCore/events/CEvent_SceneLoaded.h"
#include "oeCore/foundation/MemoryManager.h"
#include "oeCore/foundation/Profiles.h"
#include "oeCore/foundation/StringBufferPool.h"
#include "oeCore/resources/BootstrapFileSystem.h"
#include "oeCore/oeMemory.h"
#include "oeCore/oeProfile.h"
#include "oeCore/oeThread.h"
#include "oeCore/system/Config.h"
#include "oeCore/system/SystemSeams.h"

#include "AssertCapture.h"
#include "EnvironmentFile.h"
#include "LogCapture.h"
#include "SystemRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// One list of what happened, in order: the seams as they run, the lines the
// steps log and the calls the core makes into the application objects.
std::vector<std::string> g_Events;

void ObserveSeam(oeConstStr szSeam)
{
    g_Events.push_back(szSeam);
}

// "(null)" stands for an absent key.
std::string Value(const char* szKey)
{
    const char* szValue = GetSystemConfigVal(szKey);
    return szValue ? szValue : "(null)";
}

bool StartsWith(const std::string& text, const char* szPrefix)
{
    return text.compare(0, std::strlen(szPrefix), szPrefix) == 0;
}

// The real steps show in the order list by what they log.
class CStepMarks final : public OE::ILogListener
{
public:
    CStepMarks() { RegisterLog(this); }
    ~CStepMarks() { UnregisterLog(this); }

    oeResult logString(oeConstStr /*szChannel*/, oeConstStr szText) override
    {
        const std::string text = szText ? szText : "";
        if (StartsWith(text, "Loading system config: "))
            g_Events.push_back("(config file)");
        else if (StartsWith(text, "Build Type: "))
            g_Events.push_back("(log file)");
        return 0;
    }
};

class CFakeRuntimeApp final : public OE::IRuntimeApplication
{
public:
    oeResult init() override
    {
        g_Events.push_back("runtime init");
        return m_InitResult;
    }
    void activate() override { g_Events.push_back("runtime activate"); }
    void deactivate() override { g_Events.push_back("runtime deactivate"); }
    oeResult update() override
    {
        g_Events.push_back("runtime update");
        return m_UpdateResult;
    }
    void release() override { g_Events.push_back("runtime release"); }
    oeUInt getNumThreads() override { return 0; }
    oeUInt getThreadID(oeUInt) override { return 0xFFFFFFFFu; }

    oeResult m_InitResult = 0;
    oeResult m_UpdateResult = 0;
};

class CFakeStudioApp final : public OE::IStudioApplication
{
public:
    void activate() override { g_Events.push_back("studio activate"); }
    void deactivate() override { g_Events.push_back("studio deactivate"); }
};

class CFakeNetworkApp final : public OE::INetworkApplication
{
public:
    oeUInt getNetworkMode() override { return OE::NETWORK_MODE_CLIENT; }
};

// Every test runs the system in a root folder of its own, given as the
// bootstrap variable "Core.RootDir"; the log file goes to its log folder.
class System : public ::testing::Test, protected OETest::CSystemRoot
{
protected:
    void SetUp() override
    {
        enterRoot("oeSystem_");
        pointSystemAtRoot();
        g_Events.clear();
        OE::SetSeamObserver(&ObserveSeam);
    }

    void TearDown() override
    {
        OE::SetSeamObserver(nullptr);
        SetRuntimeApp(nullptr);
        SetNetworkApplication(nullptr);
        OE::SetStudioApp(nullptr);
        leaveRoot();
    }

    // The root folder as the core writes it: the given text and a backslash.
    std::string RootDir() const { return m_RootText + "\\"; }

    std::string LogFileText() const { return ReadFile(m_Root / "log" / "Oriel.log"); }

    // The events from the first one of that name on.
    static std::vector<std::string> EventsFrom(const std::string& first)
    {
        for (size_t i = 0; i < g_Events.size(); ++i)
            if (g_Events[i] == first)
                return std::vector<std::string>(g_Events.begin() + static_cast<std::ptrdiff_t>(i), g_Events.end());
        return {};
    }
};
}

// The host's whole road, twice in one process: the second run starts from
// nothing the first one left behind.
TEST_F(System, CreatesUpdatesAndDestroysAgainAndAgain)
{
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        SetBootstrapVariable("Core.RootDir", m_RootText.c_str());
        ASSERT_EQ(CreateSystem(false), 0);
        EXPECT_TRUE(IsSystemActive());
        EXPECT_EQ(GetRootDir(), RootDir());
        EXPECT_EQ(GetPackageDir(), RootDir() + "packages\\");
        EXPECT_EQ(GetEnvDir(), RootDir() + "env\\");
        EXPECT_STREQ(GetBinDir(), "");  // a given root leaves the bin folder unset
        EXPECT_EQ(Value("Core.ProjectDir"), RootDir() + "projects\\");
        EXPECT_EQ(fs::current_path(), fs::path(m_Root));  // no package folder to enter
        EXPECT_EQ(GetNumActivePackages(), 0u);
        EXPECT_EQ(GetActivePackage(0), nullptr);
        EXPECT_NE(GetStringHandle("Alpha"), OE_INVALID_HSTRING);
        EXPECT_NE(OE::g_pStringBufferPool, nullptr);
        EXPECT_NE(GetModule("oeCore"), nullptr);
        EXPECT_NE(GetModule("oeCore_Win32"), nullptr);
        // The template manager lives with the system, empty at each start.
        EXPECT_EQ(GetNumEntityTemplates(), 0u);
        EXPECT_EQ(CreateEntityTemplate("Props/Crate", nullptr), 0);
        EXPECT_NE(GetEntityTemplate("props/crate"), nullptr);

        EXPECT_EQ(UpdateSystem(), 0);  // no application
        EXPECT_EQ(UpdateSystem(), 0);
        EXPECT_EQ(PreDestroySystem(), 0);
        EXPECT_TRUE(QueryDestroySystem());
        EXPECT_EQ(DestroySystem(), 0);

        EXPECT_EQ(GetSystemConfigVal("Core.RootDir"), nullptr);  // the configuration is gone
        EXPECT_EQ(GetNumActivePackages(), 0u);
        EXPECT_TRUE(QueryDestroySystem());  // never cleared
        EXPECT_EQ(GetStringHandle("Alpha"), OE_INVALID_HSTRING);  // the table is gone
        EXPECT_EQ(OE::g_pStringBufferPool, nullptr);
        EXPECT_EQ(GetModule("oeCore"), nullptr);
        EXPECT_EQ(GetEntityTemplate("Props/Crate"), nullptr);

        // The log file holds the build type and the folders, and was closed.
        const std::string log = LogFileText();
        EXPECT_NE(log.find(std::string("[_debug] Build Type: ") + GetOrielBuildType()), std::string::npos) << log;
        EXPECT_NE(log.find("[_debug] Root Dir: " + RootDir()), std::string::npos) << log;
        const size_t bin = log.find("[_debug] Bin Dir: ");
        ASSERT_NE(bin, std::string::npos) << log;
        EXPECT_TRUE(log[bin + 18] == '\r' || log[bin + 18] == '\n') << log;  // an empty bin folder
        EXPECT_NE(log.find("[_debug] Package Dir: " + RootDir() + "packages\\"), std::string::npos);
        EXPECT_NE(log.find("[_debug] Env Dir: " + RootDir() + "env\\"), std::string::npos);
        ParseCommandLine("");
    }
}

// Start-up publishes the file manager, which works in the package folder,
// and shut-down takes it away again.
TEST_F(System, PublishesTheFileManagerForItsRun)
{
    fs::create_directories(m_Root / "packages");
    ASSERT_EQ(CreateSystem(false), 0);
    void* pInterface = nullptr;
    ASSERT_EQ(GetComponentInstance("FileManager", OE_IID_FILE_MANAGER, &pInterface), 0);
    OE::IFileManager* const pManager = static_cast<OE::IFileManager*>(pInterface);
    OE::ITextStream* pStream = nullptr;
    ASSERT_EQ(pManager->openTextFile("./x.txt", OE::FILE_OPEN_WRITE, &pStream), 0);
    EXPECT_EQ(pStream->writeString("one\ntwo"), 0);
    pStream->close();
    EXPECT_EQ(ReadFile(m_Root / "packages" / "x.txt"), "one\r\ntwo");
    EXPECT_TRUE(pManager->fileExists("x.txt"));
    EXPECT_EQ(DestroySystem(), 0);
    EXPECT_EQ(GetComponentInstance("FileManager", OE_IID_FILE_MANAGER, &pInterface), OE_F_UNKNOWN_COMPONENT_INSTANCE);
}

namespace
{
void* FetchFakeDiagnostics()
{
    static int s_Instance;
    return &s_Instance;
}
bool ListsEverything(void*, oeConstStr)
{
    return true;
}
bool ShowsProfiles(void*)
{
    return true;
}
}

// Threads, profiles and the memory manager start and end with the system:
// the profiles and the memory counter are in the log file at the end.
TEST_F(System, FoundationServicesLiveWithTheSystem)
{
    const OE::PROFILE_DIAGNOSTICS_ACCESS previous =
        OE::SetProfileDiagnosticsAccess({FetchFakeDiagnostics, ListsEverything, ShowsProfiles});
    ASSERT_TRUE(CreateMemoryManager(false));
    ASSERT_EQ(CreateSystem(false), 0);
    EXPECT_NE(OE::GetMemoryLock(), nullptr);
    SetThreadName(GetCurrentThreadID(), "Main");
    EXPECT_STREQ(GetThreadName(GetCurrentThreadID()), "Main");
    const oeUInt hName = GetProfileStringHandle("SystemTest");
    EXPECT_EQ(CreateProfile(hName), -1);
    OE::UpdateProfiles();
    const oeInt id = CreateProfile(hName);
    EXPECT_EQ(id, 0);
    BeginProfile(id);
    EndProfile(id);
    void* const p = AllocMemory(64);
    EXPECT_NE(p, nullptr);
    FreeMemory(p);

    EXPECT_EQ(DestroySystem(), 0);
    OE::SetProfileDiagnosticsAccess(previous);
    EXPECT_EQ(GetThreadName(GetCurrentThreadID()), nullptr);
    EXPECT_EQ(OE::GetMemoryLock(), nullptr);
    EXPECT_EQ(OE::GetMemoryManager(), nullptr);
    EXPECT_EQ(GetNumProfiles(GetCurrentThreadID()), 0u);
    const std::string log = LogFileText();
    EXPECT_NE(log.find("[_info] Thread: Main\tNum Profiles: 1\tLast Interval Time: "), std::string::npos) << log;
    EXPECT_NE(log.find("[_info] Profile: SystemTest\tNumCalls = 1\t"), std::string::npos) << log;
    EXPECT_NE(log.find("[_debug] Memory counter (should be zero): 0"), std::string::npos) << log;
}

// Every step in its place, the seams of the services still to come included.
TEST_F(System, RunsTheStepsInOrder)
{
    CFakeRuntimeApp app;
    SetRuntimeApp(&app);
    CStepMarks marks;
    ASSERT_EQ(CreateSystem(false), 0);
    const std::vector<std::string> create = {
        "ReadEnvironmentFile", "CreateMemoryManagerLock", "CreateTimerList", "CreateScriptValueTextPools",
        "InitCommandParser", "CreateCommandParserPool", "CreateCompletionListPool", "StartRunTimeClock",
        "InitThreads", "InitProfiles", "AddComponentTypeMaps", "(config file)", "(config file)", "(config file)",
        "(log file)", "CreateEventManager", "InitializeScenes", "CreateSceneLoaderPools", "CreateCoreComponentInstances",
        "RegisterRemoteControlModule", "OpenEnvironmentBundles"};
    EXPECT_EQ(g_Events, create);

    g_Events.clear();
    EXPECT_EQ(UpdateSystem(), 0);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"BeginUpdateSystemProfile", "runtime update",
                                                  "RefreshEventManagerNetwork", "EndUpdateSystemProfile"}));

    g_Events.clear();
    EXPECT_EQ(PreDestroySystem(), 0);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"DestroyStudioScenes", "DestroyScenes", "RaiseDestroySystemEvent"}));

    g_Events.clear();
    EXPECT_EQ(DestroySystem(), 0);
    const std::vector<std::string> destroy = {
        "CloseEnvironmentBundles", "DeleteStudioScenes", "ShutdownScenes", "DeleteSceneLoaderPools",
        "runtime release", "DestroyEventManager", "ReleaseCoreComponentInstances", "UnregisterRemoteControlModule",
        "ShutdownProfiles", "FreeThreadNames", "FreeCompletionListPool", "FreeCommandParserPool", "FreeTimers",
        "ShutdownCommandParser", "FreeScriptValueTextPools", "DestroyDefaultMemory", "ShutdownRunTimeClock"};
    EXPECT_EQ(g_Events, destroy);
}

// The core's event types are there from start-up on; the destroy-system event
// reaches each application handler once, and its answer is the step's.
TEST_F(System, RaisesDestroySystemToTheApplicationOnce)
{
    class CListener final : public OE::IEventHandler
    {
    public:
        virtual ~CListener() = default;
        oeResult handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent* pEvent) override
        {
            g_Events.push_back("heard " + std::to_string(eventTypeId) + (pData ? " with data" : "") +
                               (pEvent ? "" : " without event"));
            return OE_F_FAIL;
        }
    } listener;
    ASSERT_EQ(CreateSystem(false), 0);
    EXPECT_EQ(GetEventTypeID("SceneLoaded"), 19u);
    EXPECT_EQ(GetEventTypeID("DestroySystem"), 20u);
    ASSERT_EQ(RegisterForEvent(OE::EVENT_TYPE_DESTROY_SYSTEM, &listener, 0), 0);

    g_Events.clear();
    EXPECT_EQ(PreDestroySystem(), OE_F_FAIL);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"DestroyStudioScenes", "DestroyScenes", "RaiseDestroySystemEvent",
                                                  "heard 20"}));
    EXPECT_EQ(DestroySystem(), 0);
    EXPECT_EQ(RegisterForEvent(OE::EVENT_TYPE_DESTROY_SYSTEM, &listener, 0), OE_F_FAIL);
}

// The environment's texts reach the steps that read them, and where it names
// nothing the defaults hold.
TEST_F(System, StartsFromTheEnvironment)
{
    WriteFile(m_Root / "env" / "config" / "OrielRuntime.cfg", "Test.FromDefault 1\n");
    WriteFile(m_Root / "env" / "named.cfg", "Test.FromNamed 2\n");
    const std::string longPath(300, 'p');
    OETest::WriteEnvironmentFile(m_Root, "<Environment><Runtime><Packages>"
                                         "<Package name='Base' path='base'/>"
                                         "<Package name='Game' path='game\\data'/>"
                                         "<Package name='Long' path='" + longPath + "'/></Packages>"
                                         "<SystemConfig userFile='" + RootDir() + "env\\named.cfg'/>"
                                         "<Log defaultFile='" + RootDir() + "log\\env.log'/>"
                                         "</Runtime></Environment>");
    CStepMarks marks;
    ASSERT_EQ(CreateSystem(false), 0);

    EXPECT_EQ(GetNumActivePackages(), 3u);
    EXPECT_STREQ(GetActivePackage(0), "base");
    EXPECT_STREQ(GetActivePackage(1), "game\\data");
    EXPECT_EQ(std::string(GetActivePackage(2)), longPath.substr(0, 256));
    EXPECT_EQ(GetActivePackage(3), nullptr);
    EXPECT_EQ(GetActivePackage(256), nullptr);  // the whole index counts, not its low byte
    EXPECT_EQ(GetActivePackage(257), nullptr);

    EXPECT_EQ(Value("Test.FromDefault"), "1");  // the default file where the environment names none
    EXPECT_EQ(Value("Test.FromNamed"), "2");    // the environment's user file
    EXPECT_EQ(PreDestroySystem(), 0);
    EXPECT_EQ(DestroySystem(), 0);
    EXPECT_NE(ReadFile(m_Root / "log" / "env.log").find("Build Type: "), std::string::npos);
    EXPECT_EQ(GetNumActivePackages(), 0u);
    EXPECT_EQ(GetActivePackage(0), nullptr);
}

// "Core.LogFile" comes before the environment's default log file.
TEST_F(System, LogFileOfTheConfigurationWins)
{
    const std::string named = RootDir() + "log\\named.log";
    SetBootstrapVariable("Core.LogFile", named.c_str());
    OETest::WriteEnvironmentFile(m_Root, "<Environment><Common><Log defaultFile='" + RootDir() +
                                             "log\\env.log'/></Common></Environment>");
    ASSERT_EQ(CreateSystem(false), 0);
    DestroySystem();
    EXPECT_NE(ReadFile(m_Root / "log" / "named.log").find("Build Type: "), std::string::npos);
    EXPECT_FALSE(fs::exists(m_Root / "log" / "env.log"));
    EXPECT_FALSE(fs::exists(m_Root / "log" / "Oriel.log"));
}

// A failing step returns its result at once and leaves what it made; the
// destruction that follows copes with the half-built system.
TEST_F(System, StopsAtAPlugInLibraryThatDoesNotLoad)
{
    OETest::WriteEnvironmentFile(m_Root, "<Environment><Common><DLLs><DLL file='oeNoSuchLibrary.dll'/></DLLs>"
                                         "</Common></Environment>");
    CStepMarks marks;
    OETest::CLogCapture capture;
    EXPECT_EQ(CreateSystem(true), OE_F_FAIL);
    EXPECT_TRUE(capture.has("_error", "!!!!! Unable to load DLL: oeNoSuchLibrary.dll !!!!!"));
    EXPECT_EQ(EventsFrom("RegisterRemoteControlModule"), std::vector<std::string>{});
    EXPECT_EQ(DestroySystem(), 0);
}

TEST_F(System, DrivesTheApplicationObjects)
{
    CFakeRuntimeApp runtime;
    CFakeStudioApp studio;
    CFakeNetworkApp network;
    runtime.m_UpdateResult = 5;
    SetRuntimeApp(&runtime);
    SetNetworkApplication(&network);

    // Without loading the application the object is not initialised.
    ASSERT_EQ(CreateSystem(false), 0);
    EXPECT_EQ(EventsFrom("runtime init"), std::vector<std::string>{});
    DestroySystem();
    EXPECT_EQ(GetRuntimeApp(), nullptr);
    EXPECT_EQ(GetNetworkApplication(), nullptr);  // it lived in the freed library

    // A runtime object already set is initialised instead of loading a library.
    SetRuntimeApp(&runtime);
    ASSERT_EQ(CreateSystem(true), 0);
    EXPECT_EQ(EventsFrom("runtime init").size(), 1u);
    OE::SetStudioApp(&studio);
    EXPECT_EQ(GetStudioApp(), &studio);

    // The application's result is the frame's, failures included.
    EXPECT_EQ(UpdateSystem(), 5);
    runtime.m_UpdateResult = OE_F_FAIL;
    EXPECT_EQ(UpdateSystem(), OE_F_FAIL);

    // Activation tells the studio object first, and only on a change.
    g_Events.clear();
    EXPECT_EQ(ActivateSystem(), 0);
    EXPECT_EQ(DeactivateSystem(), 0);
    EXPECT_FALSE(IsSystemActive());
    EXPECT_EQ(DeactivateSystem(), 0);
    EXPECT_EQ(ActivateSystem(), 0);
    EXPECT_TRUE(IsSystemActive());
    EXPECT_EQ(g_Events, (std::vector<std::string>{"studio deactivate", "runtime deactivate", "studio activate",
                                                  "runtime activate"}));

    // After "exit" the application is not asked again.
    g_Events.clear();
    OE::SetSystemQuit();
    EXPECT_EQ(UpdateSystem(), OE_S_EXIT_SYSTEM);
    EXPECT_EQ(UpdateSystem(), OE_S_EXIT_SYSTEM);
    EXPECT_EQ(g_Events, std::vector<std::string>{});

    PreDestroySystem();
    g_Events.clear();
    DestroySystem();
    // Released once, in its place after the scenes.
    EXPECT_EQ(std::count(g_Events.begin(), g_Events.end(), "runtime release"), 1);
    EXPECT_EQ(EventsFrom("ShutdownScenes").at(2), "runtime release");
    EXPECT_EQ(GetRuntimeApp(), nullptr);
    EXPECT_EQ(GetStudioApp(), nullptr);

    // The next run is not told to exit.
    runtime.m_UpdateResult = 0;
    SetRuntimeApp(&runtime);
    ASSERT_EQ(CreateSystem(false), 0);
    EXPECT_EQ(UpdateSystem(), 0);
    DestroySystem();
}

TEST_F(System, RefusesWhenTheRuntimeObjectFailsToStart)
{
    CFakeRuntimeApp runtime;
    runtime.m_InitResult = OE_F_INVALID_ARG;
    SetRuntimeApp(&runtime);
    EXPECT_EQ(CreateSystem(true), OE_F_INVALID_ARG);
    DestroySystem();
}

TEST_F(System, KeepsUserValues)
{
    EXPECT_EQ(SetUserVal("Alpha", 1), 0);
    EXPECT_EQ(SetUserVal("beta", 2), 0);
    EXPECT_EQ(SetUserVal("ALPHA", 3), 0);  // the same name in other letters

    oeInt value = -7;
    EXPECT_EQ(GetUserVal("alpha", &value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(GetUserVal("Beta", nullptr), 0);
    value = -7;
    EXPECT_EQ(GetUserVal("gamma", &value), OE_F_FAIL);
    EXPECT_EQ(value, -7);  // untouched

    EXPECT_EQ(DestroyUserVal("gamma"), -1);
    EXPECT_EQ(DestroyUserVal("BETA"), 0);
    EXPECT_EQ(GetUserVal("beta", &value), OE_F_FAIL);

    // A null name is reported and stands for "".
    {
        OETest::CAssertCapture asserts;
        EXPECT_EQ(SetUserVal(nullptr, 9), 0);
        EXPECT_EQ(GetUserVal(nullptr, &value), 0);
        EXPECT_EQ(value, 9);
        ASSERT_EQ(asserts.count(), 2u);
        EXPECT_EQ(asserts.reports()[0].expression, "szName");
        EXPECT_EQ(DestroyUserVal(nullptr), 0);
    }
    EXPECT_EQ(GetUserVal("", &value), OE_F_FAIL);
    EXPECT_EQ(DestroyUserVal("Alpha"), 0);
}

TEST_F(System, KeepsTheDebugComment)
{
    EXPECT_STREQ(GetDebugComment(), "");
    const std::string longText(300, 'c');
    SetDebugComment(longText.c_str());
    EXPECT_EQ(std::string(GetDebugComment()), longText.substr(0, 255));
    SetDebugComment(nullptr);
    EXPECT_STREQ(GetDebugComment(), "");
}

// The build type says what this build is.
TEST_F(System, TellsTheBuildType)
{
    std::istringstream words(GetOrielBuildType());
    std::vector<std::string> parts;
    for (std::string word; words >> word;)
        parts.push_back(word);
    ASSERT_EQ(parts.size(), 5u) << GetOrielBuildType();
    EXPECT_EQ(std::string(GetOrielBuildType()),
              parts[0] + " " + parts[1] + " " + parts[2] + " " + parts[3] + " " + parts[4]);  // one blank each
#if defined(_WIN32)
    EXPECT_EQ(parts[0], "Windows");
#else
    EXPECT_EQ(parts[0], "Linux");
#endif
    EXPECT_EQ(parts[1], "GCC" + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__));
#if defined(NDEBUG)
    EXPECT_NE(parts[2], "Debug");
#else
    EXPECT_EQ(parts[2], "Debug");
#endif
    EXPECT_EQ(parts[3], sizeof(void*) == 8 ? "64bit" : "32bit");
    EXPECT_EQ(parts[4], "Char8");
    EXPECT_EQ(GetOrielVersion(), 1000);
}

// Start-up stops at a missing environment file with the file manager's
// result, at a malformed one with the parser's or the reader's; each time
// one "_error" line names the file and says why, with the line.
TEST_F(System, FailsWithoutAReadableEnvironmentFile)
{
    const std::string file = RootDir() + "env\\default.env";
    fs::remove(m_Root / "env" / "default.env");
    {
        OETest::CLogCapture capture;
        EXPECT_EQ(CreateSystem(false), OE_F_FAIL);
        EXPECT_EQ(capture.on("_error"), std::vector<std::string>{"Unable to open environment file: " + file});
        EXPECT_EQ(EventsFrom("CreateMemoryManagerLock"), std::vector<std::string>{});
        EXPECT_EQ(OE::g_pStringBufferPool, nullptr);  // the bootstrap took its pool along
        EXPECT_EQ(DestroySystem(), 0);
    }
    const struct
    {
        std::string text;
        std::string why;
    } cases[] = {
        {"<Environment>\n<Common>\n</Environment>",
         "Error around line: 3. Start tag name: Common does not match close tag name: Environment"},
        // The reader's refusal: a required attribute is missing.
        {"<Environment><Common>\n<DLLs><DLL/></DLLs></Common></Environment>",
         "Error around line: 2. A required attribute is missing in: DLL"},
    };
    for (const auto& c : cases)
    {
        OETest::WriteEnvironmentFile(m_Root, c.text);
        OETest::CLogCapture capture;
        EXPECT_EQ(CreateSystem(false), OE_F_FAIL);
        EXPECT_EQ(capture.on("_error"),
                  std::vector<std::string>{"Unable to read environment file: " + file + " - " + c.why});
        EXPECT_EQ(DestroySystem(), 0);
    }
    EXPECT_EQ(GetEnvironment(), nullptr);
}

// "Core.EnvironmentFile" names the file in the environment folder and
// "Core.StudioMode" picks its section; GetEnvironment hands out what it read
// until shut-down.
TEST_F(System, ReadsTheNamedFileInTheSectionOfTheMode)
{
    OETest::WriteEnvironmentFile(m_Root,
                                 "<Environment><Runtime><Watches><Watch name='runtime'/></Watches></Runtime>"
                                 "<Studio><Watches><Watch name='studio'/></Watches></Studio></Environment>",
                                 "Named.env");
    fs::remove(m_Root / "env" / "default.env");
    ParseCommandLine("-Core.EnvironmentFile Named.env");
    SetBootstrapVariable("Core.RootDir", m_RootText.c_str());
    ASSERT_EQ(CreateSystem(false), 0);
    ASSERT_NE(GetEnvironment(), nullptr);
    EXPECT_STREQ(GetEnvironment()->getWatch(0), "runtime");
    EXPECT_EQ(DestroySystem(), 0);
    EXPECT_EQ(GetEnvironment(), nullptr);

    ParseCommandLine("-Core.EnvironmentFile Named.env -Core.StudioMode true");
    SetBootstrapVariable("Core.RootDir", m_RootText.c_str());
    ASSERT_EQ(CreateSystem(false), 0);
    EXPECT_STREQ(GetEnvironment()->getWatch(0), "studio");
    EXPECT_EQ(GetEnvironment()->getNumWatches(), 1u);
    EXPECT_EQ(DestroySystem(), 0);
}

// The bootstrap file system lends a pool of its own only when none exists,
// and leaves one that was there.
TEST_F(System, TheBootstrapKeepsAStringPoolItDidNotMake)
{
    OE::CreateStringBufferPool();
    OE::CString* const pLent = OE::g_pStringBufferPool->allocate();
    ASSERT_EQ(CreateSystem(false), 0);
    EXPECT_EQ(OE::g_pStringBufferPool->getUsedCount(), 1u);
    OE::g_pStringBufferPool->free(pLent);
    EXPECT_EQ(DestroySystem(), 0);
    EXPECT_EQ(OE::g_pStringBufferPool, nullptr);
}

// The bootstrap file system makes the memory lock and takes it down again,
// but a memory manager that the host made before start-up lives on, with
// what it lent: reading the environment ends with no leak report.
TEST_F(System, TheBootstrapLeavesAHostsMemoryManager)
{
    ASSERT_EQ(OE::GetMemoryLock(), nullptr);
    ASSERT_EQ(OE::CreateBootstrapFileSystem(), 0);
    EXPECT_EQ(OE::CreateBootstrapFileSystem(), OE_F_FAIL);
    EXPECT_NE(OE::GetBootstrapFileSystem(), nullptr);
    EXPECT_NE(OE::GetMemoryLock(), nullptr);
    OE::DestroyBootstrapFileSystem();
    EXPECT_EQ(OE::GetBootstrapFileSystem(), nullptr);
    EXPECT_EQ(OE::GetMemoryLock(), nullptr);
    OE::DestroyBootstrapFileSystem();

    ASSERT_TRUE(CreateMemoryManager(false));
    void* const pHostMemory = AllocMemory(32);
    ASSERT_NE(pHostMemory, nullptr);
    ASSERT_EQ(CreateSystem(false), 0);
    EXPECT_NE(OE::GetMemoryManager(), nullptr);
    EXPECT_NE(OE::GetMemoryLock(), nullptr);
    FreeMemory(pHostMemory);
    EXPECT_EQ(DestroySystem(), 0);
    EXPECT_NE(LogFileText().find("[_debug] Memory counter (should be zero): 0"), std::string::npos);
}

// The shut-down asked for by a handler while a scene's or a studio scene's
// call, or an entity's raise, runs is refused, with one error naming the
// innermost call; the system stays whole and goes down as usual afterwards.
TEST_F(System, RefusesToBeDestroyedFromInsideASceneCall)
{
    class CDestroyingHandler final : public OE::IEventHandler
    {
    public:
        virtual ~CDestroyingHandler() = default;
        oeResult handleEvent(oeUInt eventTypeId, const void*, const OE::IEvent*) override
        {
            if (eventTypeId == trigger && !bDone)
            {
                bDone = true;
                result = DestroySystem();
            }
            return 0;
        }
        oeUInt trigger = 0;
        bool bDone = false;
        oeResult result = 0;
    };
    struct CASE
    {
        oeUInt event;
        const char* szCall;
        std::function<void()> run;
    };
    ASSERT_EQ(CreateSystem(false), 0);
    OE::IScene* const pScene = GetActiveScene();
    ASSERT_NE(pScene, nullptr);
    OE::IStudioScene* pStudio = nullptr;
    // Without a "Studio" instance it is refused as a failure, yet handed out.
    CreateStudioScene("Studio", &pStudio);
    ASSERT_NE(pStudio, nullptr);
    ASSERT_EQ(CreateEntityTemplate("Crate", nullptr), 0);
    OE::IEntity* pBox = nullptr;
    ASSERT_EQ(pScene->createEntity("Box", "Crate", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, &pBox), 0);
    const CASE cases[] = {
        {OE::EVENT_TYPE_ENTITY_LAYER_CREATED, "OE::CScene::createLayer",
         [pScene] { pScene->createLayer("Props", 0, nullptr); }},
        // A layer made while a state loads: the innermost call is named.
        {OE::EVENT_TYPE_ENTITY_LAYER_CREATED, "OE::CScene::createLayer",
         [pScene] {
             OE::ISceneState* const pState = CreateSceneState();
             pState->createLayer("Loaded", 0);
             pScene->load(pState, 0, nullptr);
             pState->release();
         }},
        {OE::EVENT_TYPE_SCENE_LOADING, "OE::CScene::load",
         [pScene] {
             OE::ISceneState* const pState = CreateSceneState();
             pScene->load(pState, 0, nullptr);
             pState->release();
         }},
        {OE::EVENT_TYPE_SCENE_STUDIO_EDIT_ACTIVATION, "OE::CStudioScene::setStudioEditActive",
         [pStudio] { pStudio->setStudioEditActive(!pStudio->isStudioEditActive()); }},
        // A plug-in's own event raised on the scene.
        {OE::EVENT_TYPE_SCENE_LOADED, "OE::CScene::raiseEvent",
         [pScene] {
             OE::CEvent_SceneLoaded event(pScene);
             pScene->raiseEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr);
         }},
        {OE::EVENT_TYPE_ENTITY_CREATED, "OE::CEntity::raiseEvent",
         [pBox] {
             OE::CEvent_EntityCreated event(pBox);
             pBox->raiseEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr);
         }},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.szCall);
        CDestroyingHandler handler;
        handler.trigger = c.event;
        ASSERT_EQ(RegisterForEvent(c.event, &handler, 0), 0);
        OETest::CLogCapture capture;
        c.run();
        EXPECT_TRUE(handler.bDone);
        EXPECT_EQ(handler.result, OE_F_FAIL);
        EXPECT_EQ(capture.on("_error"),
                  std::vector<std::string>{std::string("DestroySystem refused: it was called inside ") + c.szCall});
        EXPECT_EQ(UnregisterForAllEvents(&handler), 0);
        EXPECT_NE(GetModule("oeCore"), nullptr);
        EXPECT_EQ(GetActiveScene(), pScene);
    }
    pBox->release();
    EXPECT_EQ(pScene->update(), 0);
    EXPECT_EQ(PreDestroySystem(), 0);
    EXPECT_EQ(DestroySystem(), 0);
    EXPECT_EQ(GetModule("oeCore"), nullptr);
}

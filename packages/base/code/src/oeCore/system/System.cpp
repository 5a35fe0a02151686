#include "oeCore/system/System.h"

#include "oeCore/Utils/PathUtils.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/foundation/FileLog.h"
#include "oeCore/foundation/PackageDirForPaths.h"
#include "oeCore/foundation/StringBufferPool.h"
#include "oeCore/foundation/StringHandles.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTrace.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/scenes/CSceneCallMark.h"
#include "oeCore/system/CEnvironment.h"
#include "oeCore/system/CommandLine.h"
#include "oeCore/system/Config.h"
#include "oeCore/system/Directories.h"
#include "oeCore/system/ModuleRegistry.h"
#include "oeCore/system/SystemSeams.h"
#include "oeCore_Win32/PluginLibraries.h"
#include "oePlatform/Process.h"

#include <cstdint>
#include <exception>
#include <new>

namespace OE
{
namespace
{
bool g_bSystemActive = false;
bool g_bDestroySystem = false;
bool g_bQuitSystem = false;

IRuntimeApplication* g_pRuntimeApp = nullptr;
IStudioApplication* g_pStudioApp = nullptr;
INetworkApplication* g_pNetworkApp = nullptr;

char g_szDebugComment[256] = "";

struct ACTIVE_PACKAGE
{
    char szPath[PATH_BUFFER_SIZE];
};

// Exists from start-up step 8 to DestroySystem step 11.
CArray<ACTIVE_PACKAGE>* g_pActivePackages = nullptr;

struct USER_VAL
{
    CString name;
    oeInt value;
};

oeConstStr UserValName(const USER_VAL& entry)
{
    return entry.name.c_str();
}

typedef CSortedArray<USER_VAL, OrderByNameICase<USER_VAL, &UserValName>> USER_VALS;

USER_VALS& UserVals()
{
    static USER_VALS s_Values;
    return s_Values;
}

// The part of the environment that the plug-in step reads.
class CDLLEnvironment final : public IDLLEnvironment
{
public:
    explicit CDLLEnvironment(IEnvironment& environment) : m_Environment(environment) {}

    oeConstStr getExtraDLLPath() override { return m_Environment.getExtraDLLPath(); }
    oeUInt getNumDLLs() override { return m_Environment.getNumDLLs(); }
    oeConstStr getDLL(oeUInt index) override
    {
        oeConstStr szName = nullptr;
        return OE_SUCCEEDED(m_Environment.getDLL(index, &szName)) ? szName : nullptr;
    }
    oeUInt getNumPackages() override { return m_Environment.getNumPackages(); }
    oeResult getPackage(oeUInt index, oeConstStr* pszName, oeConstStr* pszPath) override
    {
        return m_Environment.getPackage(index, pszName, pszPath);
    }

private:
    IEnvironment& m_Environment;
};

#define OE_TEXT_OF(x) #x
#define OE_NUMBER_TEXT(x) OE_TEXT_OF(x)

#if defined(_WIN32)
#  define OE_BUILD_PLATFORM "Windows"
#else
#  define OE_BUILD_PLATFORM "Linux"
#endif

#if defined(__clang__)
#  define OE_BUILD_COMPILER "Clang" OE_NUMBER_TEXT(__clang_major__) "." OE_NUMBER_TEXT(__clang_minor__)
#elif defined(__GNUC__)
#  define OE_BUILD_COMPILER "GCC" OE_NUMBER_TEXT(__GNUC__) "." OE_NUMBER_TEXT(__GNUC_MINOR__)
#elif defined(_MSC_VER)
#  define OE_BUILD_COMPILER "MSVC" OE_NUMBER_TEXT(_MSC_VER)
#else
#  define OE_BUILD_COMPILER "Unknown"
#endif

// The build system names the configuration; without it the assertions'
// switch is the best witness.
#if defined(OE_BUILD_CONFIG)
#  define OE_BUILD_CONFIGURATION OE_BUILD_CONFIG
#elif defined(NDEBUG)
#  define OE_BUILD_CONFIGURATION "Release"
#else
#  define OE_BUILD_CONFIGURATION "Debug"
#endif

#if UINTPTR_MAX > 0xFFFFFFFFu
#  define OE_BUILD_WORD_SIZE "64bit"
#else
#  define OE_BUILD_WORD_SIZE "32bit"
#endif

constexpr oeConstStr BUILD_TYPE =
    OE_BUILD_PLATFORM " " OE_BUILD_COMPILER " " OE_BUILD_CONFIGURATION " " OE_BUILD_WORD_SIZE " Char8";

void LogFolder(oeConstStr szLabel, oeConstStr szFolder)
{
    LOG_ARG args[2];
    args[0].type = LOG_ARG_TEXT;
    args[0].value.sz = szLabel;
    args[1].type = LOG_ARG_TEXT;
    args[1].value.sz = szFolder;
    Log(LOG_CHANNEL_DEBUG, 2, args);
}

// Step 15: "Core.LogFile", else the environment's, else under the root.
void OpenSystemLogFile(IEnvironment& environment)
{
    char szLogFile[256];
    oeConstStr szConfigured = GetSystemConfigVal("Core.LogFile");
    oeConstStr szDefault = environment.getDefaultLogFile();
    if (szConfigured && *szConfigured)
        CopyString(szLogFile, szConfigured);
    else if (szDefault && *szDefault)
        CopyString(szLogFile, szDefault);
    else
        FormatString(szLogFile, "%s%s", GetRootDir(), DEFAULT_LOG_FILE);
    OpenLogFile(szLogFile);

    LogFolder("Build Type: ", BUILD_TYPE);
    LogFolder("Root Dir: ", GetRootDir());
    LogFolder("Bin Dir: ", GetBinDir());
    LogFolder("Package Dir: ", GetPackageDir());
    LogFolder("Env Dir: ", GetEnvDir());
}

void FillActivePackages(IEnvironment& environment)
{
    g_pActivePackages->clear();
    const oeUInt numPackages = environment.getNumPackages();
    for (oeUInt i = 0; i < numPackages; ++i)
    {
        oeConstStr szPath = nullptr;
        if (OE_FAILED(environment.getPackagePath(i, &szPath)))
            continue;
        ACTIVE_PACKAGE record;
        CopyString(record.szPath, szPath ? szPath : "");
        g_pActivePackages->pushBack(record);
    }
}

oeResult RunCreateSystem(bool bLoadApplication)
{
    // 1. String handles and the configuration lock.
    InitializeStringHandles();

    // 2. The command line and the bootstrap variables, in table order.
    for (const COMMAND_LINE_VAL& entry : GetCommandLineTable())
        SetSystemConfigVal(entry.name.c_str(), entry.value.c_str());

    // 3, 4. The folders, their copies, and the root as the current folder. A
    // folder that does not fit stops start-up rather than giving a wrong one.
    oeResult result = SetupDefaultDirs();
    if (OE_SUCCEEDED(result))
        result = CopyDirectoriesFromConfig();
    if (OE_FAILED(result))
        return result;
    SetPackageDirForPaths(GetPackageDir());
    Platform::SetCurrentDirectory(GetRootDir());

    // 5. The environment file.
    result = Seam_ReadEnvironmentFile();
    if (OE_FAILED(result))
        return result;
    IEnvironment& environment = *GetSystemEnvironment();

    // 6. Locks, pools and registries.
    Seam_CreateMemoryManagerLock();
    CreateStringBufferPool();
    Seam_CreateTimerList();
    Seam_CreateScriptValueTextPools();
    CreateRegistries();

    // 7. The core module and the platform module.
    ConstructCoreModule();
    Seam_InitCommandParser();
    FillCoreModule();
    ConstructWin32Module();

    // 8. Parser and completion pools, the package array.
    Seam_CreateCommandParserPool();
    Seam_CreateCompletionListPool();
    if (!g_pActivePackages)
        g_pActivePackages = new CArray<ACTIVE_PACKAGE>();

    // 9. Clock, threads, profiles.
    result = Seam_StartRunTimeClock();
    if (OE_FAILED(result))
        return result;
    Seam_InitThreads();
    Seam_InitProfiles();

    // 10. Active from here on.
    g_bSystemActive = true;

    // 11, 12, 13. Packages, type maps, configuration files (missing ones are passed over).
    FillActivePackages(environment);
    Seam_AddComponentTypeMaps(environment);
    LoadSystemConfigFiles(GetEnvDir(), environment.getSystemConfigFile(), environment.getUserConfigFile(),
                          environment.getDebugConfigFile());

    // 14, 15, 16. The core module, the log file, the event manager.
    RegisterCoreModule();
    OpenSystemLogFile(environment);
    Seam_CreateEventManager();

    // 17, 18, 19. Scenes, the platform module, the core component instances.
    result = Seam_InitializeScenes();
    if (OE_FAILED(result))
        return result;
    RegisterWin32Module();
    result = Seam_CreateCoreComponentInstances();
    if (OE_FAILED(result))
        return result;

    // 20. The environment's plug-in libraries.
    CDLLEnvironment dllEnvironment(environment);
    result = LoadEnvironmentDLLs(&dllEnvironment);
    if (OE_FAILED(result))
        return result;

    // 21, 22. The remote-control module, the bundles.
    Seam_RegisterRemoteControlModule();
    Seam_OpenEnvironmentBundles();

    // 23. The package folder as the current folder, then the application.
    Platform::SetCurrentDirectory(GetPackageDir());
    if (bLoadApplication)
    {
        APPLICATION_OBJECTS objects = {g_pRuntimeApp, g_pStudioApp, g_pNetworkApp};
        result = LoadApplicationObjects(environment.getApplicationFile(), objects);
        g_pRuntimeApp = objects.pRuntimeApp;
        g_pStudioApp = objects.pStudioApp;
        g_pNetworkApp = objects.pNetworkApp;
        if (OE_FAILED(result))
            return result;
    }

    return 0;
}

// What is known of an exception that reached an export, on "_error"; the
// export answers OE_F_UNHANDLED_EXCEPTION, so none leaves the library.
oeResult LogUnhandledException(oeConstStr szWhere, oeConstStr szWhat)
{
    LOG_ARG args[3];
    const oeConstStr texts[3] = {"Unhandled exception in ", szWhere, szWhat};
    for (int i = 0; i < 3; ++i)
    {
        args[i].type = LOG_ARG_TEXT;
        args[i].value.sz = texts[i];
    }
    Log(LOG_CHANNEL_ERROR, 3, args);
    return OE_F_UNHANDLED_EXCEPTION;
}

// A null name is reported and then stands for "", as the table compares it.
oeConstStr CheckUserValName(oeConstStr szName)
{
    return OE_VERIFY_TEXT(szName, "szName") ? szName : "";
}
}

void SetStudioApp(IStudioApplication* pApp)
{
    g_pStudioApp = pApp;
}

void SetSystemQuit()
{
    g_bQuitSystem = true;
}
}

using namespace OE;

oeResult CreateSystem(bool bLoadApplication)
{
    CTraceScope trace("OE::CreateSystem");
    try
    {
        return RunCreateSystem(bLoadApplication);
    }
    catch (const std::bad_alloc&)
    {
        return OE_F_OUT_OF_MEMORY;
    }
    catch (const std::exception& exception)
    {
        return LogUnhandledException("CreateSystem: ", exception.what());
    }
    catch (...)
    {
        return LogUnhandledException("CreateSystem: ", "not a std::exception");
    }
}

oeResult UpdateSystem()
{
    CTraceScope trace("OE::UpdateSystem");
    if (g_bQuitSystem)
        return OE_S_EXIT_SYSTEM;
    Seam_BeginUpdateSystemProfile();
    oeResult result = 0;
    try
    {
        result = g_pRuntimeApp ? g_pRuntimeApp->update() : 0;
    }
    catch (const std::exception& exception)
    {
        result = LogUnhandledException("UpdateSystem: ", exception.what());
    }
    catch (...)
    {
        result = LogUnhandledException("UpdateSystem: ", "not a std::exception");
    }
    Seam_RefreshEventManagerNetwork();
    Seam_EndUpdateSystemProfile();
    return result;
}

oeResult PreDestroySystem()
{
    CTraceScope trace("OE::PreDestroySystem");
    g_bDestroySystem = true;
    Seam_DestroyStudioScenes();
    Seam_DestroyScenes();
    return Seam_RaiseDestroySystemEvent();
}

oeResult DestroySystem()
{
    CTraceScope trace("OE::DestroySystem");
    // Under a running scene call the shut-down would free the scene, the
    // handlers and the libraries that the call returns to.
    if (const oeConstStr szCall = CSceneCallMark::innermost())
    {
        LogLine(LOG_CHANNEL_ERROR, {"DestroySystem refused: it was called inside ", szCall});
        return OE_F_FAIL;
    }

    // 1, 2, 3. Bundles and scenes.
    Seam_CloseEnvironmentBundles();
    Seam_DeleteStudioScenes();
    Seam_ShutdownScenes();

    // 4. The network object lives in the application library too, which the
    // next step frees: it is forgotten with the others.
    if (g_pRuntimeApp)
        g_pRuntimeApp->release();
    g_pRuntimeApp = nullptr;
    g_pStudioApp = nullptr;
    g_pNetworkApp = nullptr;
    // The "Network" component may live in a library freed next as well.
    if (CEventManager* const pManager = CEventManager::getInstance())
        pManager->forgetNetwork();

    // 5, 6. The application library, then the plug-ins, the last loaded first.
    FreeApplicationLibraries();
    UnloadAllDLLs();

    // 7 to 10. Event manager, core instances, remote control, profiles, thread names.
    Seam_DestroyEventManager();
    Seam_ReleaseCoreComponentInstances();
    Seam_UnregisterRemoteControlModule();
    Seam_ShutdownProfiles();
    Seam_FreeThreadNames();

    // 11. Pools, modules, registries, configuration entries, memory, string handles.
    delete g_pActivePackages;
    g_pActivePackages = nullptr;
    Seam_FreeCompletionListPool();
    Seam_FreeCommandParserPool();
    FreeCoreModule();
    FreeWin32Module();
    FreeLoadedDLLList();
    Seam_FreeTimers();
    Seam_ShutdownCommandParser();
    FreeRegistries();
    FreeSystemConfig();
    Seam_FreeScriptValueTextPools();
    DeleteStringBufferPool();
    Seam_DestroyDefaultMemory();
    ShutdownStringHandles();

    // 12 to 15. Log file, clock, environment, and the configuration lock last.
    CloseLogFile();
    Seam_ShutdownRunTimeClock();
    DeleteSystemEnvironment();
    DeleteConfigLock();

    // The quit request belonged to this run; a system created again starts afresh.
    g_bQuitSystem = false;
    return 0;
}

bool QueryDestroySystem()
{
    return g_bDestroySystem;
}

bool IsSystemActive()
{
    return g_bSystemActive;
}

oeResult ActivateSystem()
{
    if (!g_bSystemActive)
    {
        g_bSystemActive = true;
        if (g_pStudioApp)
            g_pStudioApp->activate();
        if (g_pRuntimeApp)
            g_pRuntimeApp->activate();
    }
    return 0;
}

oeResult DeactivateSystem()
{
    if (g_bSystemActive)
    {
        g_bSystemActive = false;
        if (g_pStudioApp)
            g_pStudioApp->deactivate();
        if (g_pRuntimeApp)
            g_pRuntimeApp->deactivate();
    }
    return 0;
}

IRuntimeApplication* GetRuntimeApp()
{
    return g_pRuntimeApp;
}

oeResult SetRuntimeApp(IRuntimeApplication* pApp)
{
    g_pRuntimeApp = pApp;
    return 0;
}

IStudioApplication* GetStudioApp()
{
    return g_pStudioApp;
}

INetworkApplication* GetNetworkApplication()
{
    return g_pNetworkApp;
}

oeResult SetNetworkApplication(INetworkApplication* pApp)
{
    g_pNetworkApp = pApp;
    return 0;
}

IEnvironment* GetEnvironment()
{
    return GetSystemEnvironment();
}

oeConstStr GetDebugComment()
{
    return g_szDebugComment;
}

void SetDebugComment(oeConstStr szComment)
{
    CopyString(g_szDebugComment, szComment ? szComment : "");
}

oeUInt GetNumActivePackages()
{
    return g_pActivePackages ? g_pActivePackages->size() : 0;
}

oeConstStr GetActivePackage(oeUInt index)
{
    // The whole index is checked: cutting it to 8 bits would answer a wrong package.
    if (!g_pActivePackages || index >= g_pActivePackages->size())
        return nullptr;
    return (*g_pActivePackages)[static_cast<oeInt>(index)].szPath;
}

oeResult SetUserVal(oeConstStr szName, oeInt value)
{
    szName = CheckUserValName(szName);
    try
    {
        USER_VALS& values = UserVals();
        const oeInt index = values.search(szName);
        if (index >= 0)
            values[index].value = value;
        else
            values.insert(USER_VAL{CString(szName), value});
        return 0;
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
}

oeResult GetUserVal(oeConstStr szName, oeInt* pValue)
{
    szName = CheckUserValName(szName);
    const USER_VALS& values = UserVals();
    const oeInt index = values.search(szName);
    if (index < 0)
        return OE_F_FAIL;
    if (pValue)
        *pValue = values[index].value;
    return 0;
}

oeResult DestroyUserVal(oeConstStr szName)
{
    szName = CheckUserValName(szName);
    USER_VALS& values = UserVals();
    const oeInt index = values.search(szName);
    if (index < 0)
        return -1;
    values.eraseAt(index);
    return 0;
}

oeConstStr GetOrielBuildType()
{
    return BUILD_TYPE;
}

uint16_t GetOrielVersion()
{
    return 1000;
}

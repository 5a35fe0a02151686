/*
 * Gives the steps of the system's start-up, frame update and shut-down one function apiece, which
 * first reports its name to an optional observer and then calls the service that does the work.
 * CreateSystem, UpdateSystem, PreDestroySystem and DestroySystem fix the order of most of these
 * calls; nothing here checks it. Functions that return an oeResult hand the service's code back so
 * that the caller can stop, while the void ones report no failure. The shared state is the
 * observer and four component references, which Seam_CreateCoreComponentInstances fills and
 * Seam_ReleaseCoreComponentInstances clears.
 */
#include "oeCore/system/SystemSeams.h"
#include "oeCore/commands/CCommandParser.h"

#include "oeCore/commands/CCommandMatch.h"
#include "oeCore/events/CEvent_DestroySystem.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/foundation/MemoryManager.h"
#include "oeCore/foundation/Profiles.h"
#include "oeCore/foundation/Timers.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeDiagnostics.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeMemory.h"
#include "oeCore/oeResourceManager.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeStudio.h"
#include "oeCore/resources/EnvironmentBundles.h"
#include "oeCore/scenes/CSceneLoader.h"
#include "oeCore/scenes/SceneList.h"
#include "oeCore/system/CEnvironmentFileHandler.h"
#include "oeCore/oeThread.h"
#include "oeCore/values/ScriptTextPools.h"
#include "oeCore_Win32/RunTimeClock.h"
#include "oeRemoteControl/CRemoteControlModule.h"

namespace OE
{
namespace
{
SEAM_OBSERVER g_pSeamObserver = nullptr;
// The core's references to the system's file manager, resource manager and
// diagnostics, from start-up step 19 to shut-down step 8.
// The core's reference to "Core", from start-up step 19.1 to shut-down step 8.
IObject* g_pCoreScripting = nullptr;
// Each of these is set only after its CreateComponent has succeeded, so after a start-up that
// stopped half-way the later ones are still null and the release step passes over them.
IFileManager* g_pFileManager = nullptr;
IResourceManager* g_pResourceManager = nullptr;
IDiagnostics* g_pDiagnostics = nullptr;

void NoteSeam(oeConstStr szSeam)
{
    if (g_pSeamObserver)
        g_pSeamObserver(szSeam);
}
}

SEAM_OBSERVER SetSeamObserver(SEAM_OBSERVER pObserver)
{
    // The old observer goes back to the caller, who can restore it: with A installed, setting B
    // returns A, and passing A in again later ends B's turn.
    SEAM_OBSERVER pPrevious = g_pSeamObserver;
    g_pSeamObserver = pObserver;
    return pPrevious;
}

// CreateSystem
oeResult Seam_ReadEnvironmentFile()
{
    // The note comes before the call, here and in the other steps, so a step that fails or throws
    // has already been reported by name.
    NoteSeam("ReadEnvironmentFile");
    return ReadEnvironmentFile();
}

void Seam_CreateMemoryManagerLock()
{
    NoteSeam("CreateMemoryManagerLock");
    CreateMemoryLock();
}

void Seam_CreateTimerList()
{
    NoteSeam("CreateTimerList");
    InitTimers();
}

void Seam_CreateScriptValueTextPools()
{
    NoteSeam("CreateScriptValueTextPools");
    CreateScriptValueTextPools();
}

void Seam_InitCommandParser()
{
    NoteSeam("InitCommandParser");
    CCommandParser::init();
}

void Seam_CreateCommandParserPool()
{
    NoteSeam("CreateCommandParserPool");
    CreateCommandParserPool();
}

void Seam_CreateCompletionListPool()
{
    NoteSeam("CreateCompletionListPool");
    CreateCommandMatchListPool();
}

oeResult Seam_StartRunTimeClock()
{
    NoteSeam("StartRunTimeClock");
    // A failure here makes RunCreateSystem return before it sets g_bSystemActive and before the
    // threads and profiles are initialized.
    return InitRunTime();
}

void Seam_InitThreads()
{
    NoteSeam("InitThreads");
    InitThreads();
}

void Seam_InitProfiles()
{
    NoteSeam("InitProfiles");
    InitProfiles();
}

void Seam_AddComponentTypeMaps(IEnvironment& environment)
{
    NoteSeam("AddComponentTypeMaps");
    // This runs at step 12, so the maps are handed over before step 19 creates the core
    // components.
    const oeUInt numMaps = environment.getNumComponentTypeMaps();
    for (oeUInt i = 0; i < numMaps; ++i)
    {
        oeConstStr szAlias = nullptr;
        oeConstStr szType = nullptr;
        // A map that cannot be read is passed over and the loop goes on: if index 1 of 3 fails,
        // maps 0 and 2 are still added.
        if (OE_SUCCEEDED(environment.getComponentTypeMap(i, &szAlias, &szType)))
            AddComponentTypeMap(szAlias, szType);
    }
}

void Seam_CreateEventManager()
{
    NoteSeam("CreateEventManager");
    CEventManager::create();
}

oeResult Seam_InitializeScenes()
{
    NoteSeam("InitializeScenes");
    return InitializeScenes();
}

void Seam_CreateSceneLoaderPools()
{
    NoteSeam("CreateSceneLoaderPools");
    CreateSceneLoaderPools();
}

// Creates the four components in a fixed order and returns at the first failure without undoing
// the earlier ones. If "ResourceManager" fails, for instance, the core scripting and file manager
// references stay set, and Seam_ReleaseCoreComponentInstances releases just those two.
oeResult Seam_CreateCoreComponentInstances()
{
    NoteSeam("CreateCoreComponentInstances");
    // It publishes itself as "Core".
    void* pCoreScripting = nullptr;
    const oeResult coreResult = CreateComponent("CoreScripting", OE_IID_OBJECT, &pCoreScripting);
    if (OE_FAILED(coreResult))
        return coreResult;
    // The cast from void* is unchecked, so the interface type must match the identifier passed to
    // CreateComponent; the same holds for the three casts below.
    g_pCoreScripting = static_cast<IObject*>(pCoreScripting);
    void* pFileManager = nullptr;
    const oeResult result = CreateComponent("FileManager", OE_IID_FILE_MANAGER, &pFileManager);
    if (OE_FAILED(result))
        return result;
    g_pFileManager = static_cast<IFileManager*>(pFileManager);
    // Unlike the other three, the file manager gets its instance name here, which is why the
    // release step has to remove that name itself.
    AddComponentInstance("FileManager", g_pFileManager);
    // It publishes itself as "ResourceManager".
    void* pResourceManager = nullptr;
    const oeResult resourceResult = CreateComponent("ResourceManager", OE_IID_RESOURCE_MANAGER, &pResourceManager);
    if (OE_FAILED(resourceResult))
        return resourceResult;
    g_pResourceManager = static_cast<IResourceManager*>(pResourceManager);
    // It publishes itself as "Diagnostics".
    void* pDiagnostics = nullptr;
    const oeResult diagnosticsResult = CreateComponent("Diagnostics", OE_IID_DIAGNOSTICS, &pDiagnostics);
    if (OE_FAILED(diagnosticsResult))
        return diagnosticsResult;
    g_pDiagnostics = static_cast<IDiagnostics*>(pDiagnostics);
    return 0;
}

void Seam_RegisterRemoteControlModule()
{
    NoteSeam("RegisterRemoteControlModule");
    RegisterRemoteControlModule();
}

void Seam_OpenEnvironmentBundles()
{
    NoteSeam("OpenEnvironmentBundles");
    OpenEnvironmentBundles();
}

// UpdateSystem
void Seam_BeginUpdateSystemProfile()
{
    NoteSeam("BeginUpdateSystemProfile");
    BeginUpdateSystemProfile();
}

// UpdateSystem catches whatever the application's update throws, so the profile entered at the
// start of the frame is left here in that case too.
void Seam_EndUpdateSystemProfile()
{
    NoteSeam("EndUpdateSystemProfile");
    EndUpdateSystemProfile();
}

void Seam_RefreshEventManagerNetwork()
{
    NoteSeam("RefreshEventManagerNetwork");
    // UpdateSystem calls this after the application's update, even one that threw; without an
    // event manager there is nothing to refresh.
    if (CEventManager* const pManager = CEventManager::getInstance())
        pManager->updateNetwork();
}

// NewFrame
void Seam_UpdateProfiles()
{
    NoteSeam("UpdateProfiles");
    UpdateProfiles();
}

// PreDestroySystem
void Seam_DestroyStudioScenes()
{
    NoteSeam("DestroyStudioScenes");
    DestroyStudioScenes();
}

void Seam_DestroyScenes()
{
    NoteSeam("DestroyScenes");
    DestroyScenes();
}

oeResult Seam_RaiseDestroySystemEvent()
{
    NoteSeam("RaiseDestroySystemEvent");
    CEventManager* const pManager = CEventManager::getInstance();
    // Having no event manager counts as success, and PreDestroySystem then returns 0.
    if (!pManager)
        return 0;
    // The event lives on the stack and is gone once this function returns, so a pointer to it must
    // not be kept beyond the call.
    CEvent_DestroySystem event;
    return pManager->raiseSceneEvent(&event, nullptr, EVENT_RAISE_LOCAL, nullptr);
}

// DestroySystem
void Seam_CloseEnvironmentBundles()
{
    NoteSeam("CloseEnvironmentBundles");
    CloseEnvironmentBundles();
}

// Before the scene system ends: the studio scenes' histories hold states and
// entities of its pools.
void Seam_DeleteStudioScenes()
{
    NoteSeam("DeleteStudioScenes");
    ShutdownStudioScenes();
}

void Seam_ShutdownScenes()
{
    NoteSeam("ShutdownScenes");
    ShutdownScenes();
}

void Seam_DeleteSceneLoaderPools()
{
    NoteSeam("DeleteSceneLoaderPools");
    DeleteSceneLoaderPools();
}

void Seam_DestroyEventManager()
{
    NoteSeam("DestroyEventManager");
    // DestroySystem has the manager forget its network component before the libraries are freed,
    // and destroys the manager itself only after that.
    CEventManager::destroy();
}

void Seam_ReleaseCoreComponentInstances()
{
    NoteSeam("ReleaseCoreComponentInstances");
    // Each reference is copied and cleared before its release, so code that runs during the
    // release finds null here, and a second call of this function releases nothing twice.
    if (IObject* const pCoreScripting = g_pCoreScripting)
    {
        g_pCoreScripting = nullptr;
        pCoreScripting->release();
    }
    if (IFileManager* const pFileManager = g_pFileManager)
    {
        g_pFileManager = nullptr;
        // The name goes first, so that it no longer leads to the object while the core's reference
        // is being given up.
        RemoveComponentInstance("FileManager");
        pFileManager->release();
    }
    if (IResourceManager* const pResourceManager = g_pResourceManager)
    {
        g_pResourceManager = nullptr;
        pResourceManager->release();
    }
    if (IDiagnostics* const pDiagnostics = g_pDiagnostics)
    {
        g_pDiagnostics = nullptr;
        pDiagnostics->release();
    }
    // The profiles keep "Diagnostics" only while it lives.
    ForgetProfileDiagnostics();
}

void Seam_UnregisterRemoteControlModule()
{
    NoteSeam("UnregisterRemoteControlModule");
    UnregisterRemoteControlModule();
}

void Seam_ShutdownProfiles()
{
    NoteSeam("ShutdownProfiles");
    ShutdownProfiles();
}

void Seam_FreeThreadNames()
{
    NoteSeam("FreeThreadNames");
    ShutdownThreads();
}

void Seam_FreeCompletionListPool()
{
    NoteSeam("FreeCompletionListPool");
    FreeCommandMatchListPool();
}

void Seam_FreeCommandParserPool()
{
    NoteSeam("FreeCommandParserPool");
    FreeCommandParserPool();
}

void Seam_FreeTimers()
{
    NoteSeam("FreeTimers");
    DestroyTimers();
}

void Seam_ShutdownCommandParser()
{
    NoteSeam("ShutdownCommandParser");
    // DestroySystem frees the parser pool before this call, the reverse of start-up, where init
    // comes before the pool is created.
    CCommandParser::shutdown();
}

void Seam_FreeScriptValueTextPools()
{
    NoteSeam("FreeScriptValueTextPools");
    FreeScriptValueTextPools();
}

void Seam_DestroyDefaultMemory()
{
    NoteSeam("DestroyDefaultMemory");
    // DestroySystem places this after the pools, registries and configuration entries have been
    // freed, and just before the string handles are shut down.
    DestroyDefaultMemory();
}

void Seam_ShutdownRunTimeClock()
{
    NoteSeam("ShutdownRunTimeClock");
    // Called after the log file is closed, so the clock started at step 9 outlasts the pools, the
    // registries and the log.
    ShutdownRunTime();
}

// Scenes
void Seam_ReleaseFreeBlocks()
{
    NoteSeam("ReleaseFreeBlocks");
    ReleaseFreeBlocks();
}
}

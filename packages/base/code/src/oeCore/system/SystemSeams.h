// The steps of the life cycle whose services are not part of the core yet.
// Each stands in its place in CreateSystem, UpdateSystem, PreDestroySystem or
// DestroySystem; its comment names what belongs there, and the service that
// fills it adds its call after the note to the observer, which stays so that
// the order of the steps can still be watched.
#pragma once

#include "oeCore/oeEnvironment.h"
#include "oeCore/system/System.h"

namespace OE
{
// Receives the name of each seam as it runs ("InitThreads"); null removes it.
typedef void (*SEAM_OBSERVER)(oeConstStr szSeam);
SEAM_OBSERVER SetSeamObserver(SEAM_OBSERVER pObserver);

// CreateSystem
// The environment file reader: temporary file manager, XML parser, the
// environment object; its failure stops start-up.
oeResult Seam_ReadEnvironmentFile();
// The memory manager: its lock, spin count 10.
void Seam_CreateMemoryManagerLock();
// The timers: the timer list, when absent.
void Seam_CreateTimerList();
// The script value types: their text pools.
void Seam_CreateScriptValueTextPools();
// The command language: OE::CCommandParser::init.
void Seam_InitCommandParser();
// The command language: the pool of command parsers.
void Seam_CreateCommandParserPool();
// Command completion: the pool of completion lists, when absent.
void Seam_CreateCompletionListPool();
// The run-time clock: InitRunTime; its failure stops start-up (it answers 0).
oeResult Seam_StartRunTimeClock();
// The threads: InitThreads.
void Seam_InitThreads();
// The profiles: InitProfiles.
void Seam_InitProfiles();
// The component registry: AddComponentTypeMap for each map, results ignored.
void Seam_AddComponentTypeMaps(IEnvironment& environment);
// The event manager: OE::CEventManager::create, result ignored.
void Seam_CreateEventManager();
// The scene list: OE::InitializeScenes; its failure stops start-up.
oeResult Seam_InitializeScenes();
// Scene loading (in OE::InitializeScenes): the pools of XML and property-tree scene loaders.
void Seam_CreateSceneLoaderPools();
// The components: "CoreScripting", "FileManager" (and its instance name), "ResourceManager", "Diagnostics"; the first failure stops start-up.
// "CoreScripting", the file manager and the resource manager are made here; "Diagnostics" joins when it is built.
oeResult Seam_CreateCoreComponentInstances();
// The remote control: OE::RegisterRemoteControlModule, result ignored.
void Seam_RegisterRemoteControlModule();
// The resource manager: OE::OpenEnvironmentBundles, result ignored.
void Seam_OpenEnvironmentBundles();

// UpdateSystem
// The profiles: enter the "UpdateSystem" profile.
void Seam_BeginUpdateSystemProfile();
// The profiles: leave the "UpdateSystem" profile.
void Seam_EndUpdateSystemProfile();
// The event manager: forget its cached "Network" component and fetch it again with GetComponentInstance("Network", OE_IID_NETWORK).
void Seam_RefreshEventManagerNetwork();

// NewFrame
// The profiles: UpdateProfiles, the frame step that ends every frame.
void Seam_UpdateProfiles();

// PreDestroySystem
// The studio scenes: DestroyStudioScenes.
void Seam_DestroyStudioScenes();
// The scene list: DestroyScenes.
void Seam_DestroyScenes();
// The event manager: raise the DestroySystem event (type 20) as a scene event with no scene, flags 1; its result.
oeResult Seam_RaiseDestroySystemEvent();

// DestroySystem
// The resource manager: OE::CloseEnvironmentBundles.
void Seam_CloseEnvironmentBundles();
// The studio scenes: ShutdownStudioScenes (delete them, free their list, clear the active studio scene).
void Seam_DeleteStudioScenes();
// The scene list: ShutdownScenes.
void Seam_ShutdownScenes();
// Scene loading (in ShutdownScenes): delete the pools of property-tree and XML scene loaders.
void Seam_DeleteSceneLoaderPools();
// The event manager: destroy it.
void Seam_DestroyEventManager();
// The components: release "CoreScripting", remove the name "FileManager" and release it, release the resource manager and the diagnostics.
// "CoreScripting"'s, the file manager's and the resource manager's parts are done here.
void Seam_ReleaseCoreComponentInstances();
// The remote control: unregister, delete and forget its module.
void Seam_UnregisterRemoteControlModule();
// The profiles: ShutdownProfiles.
void Seam_ShutdownProfiles();
// The threads: free the thread-name table and delete its lock.
void Seam_FreeThreadNames();
// Command completion: free the pool of completion lists.
void Seam_FreeCompletionListPool();
// The command language: free the pool of command parsers.
void Seam_FreeCommandParserPool();
// The timers: every timer and the timer list.
void Seam_FreeTimers();
// The command language: OE::CCommandParser::shutdown.
void Seam_ShutdownCommandParser();
// The script value types: their text pools.
void Seam_FreeScriptValueTextPools();
// The memory manager: DestroyDefaultMemory.
void Seam_DestroyDefaultMemory();
// The run-time clock: its shut-down function, then clear the clock functions.
void Seam_ShutdownRunTimeClock();

// Scenes
// The memory manager: give its free blocks back (ReleaseFreeBlocks, under the
// memory lock) after a creation and a clear.
void Seam_ReleaseFreeBlocks();
}

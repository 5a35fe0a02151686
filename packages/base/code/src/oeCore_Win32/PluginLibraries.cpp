#include "oeCore_Win32/PluginLibraries.h"

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeDirectories.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeObject.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/Config.h"
#include "oePlatform/Library.h"
#include "oePlatform/Text.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace OE
{
namespace
{
struct LOADED_DLL
{
    CString fileName;
    void* hModule;
    ORIELDLL_INIT pInit;
    ORIELDLL_SHUTDOWN pShutdown;
    // Finds the record again after its shutdown, which may have loaded or
    // unloaded libraries and so moved the list.
    oeUInt serial;
    // Its OrielDLL_Shutdown is running: it is not shut down a second time.
    bool bShuttingDown;
};

// In load order, made by the first load; only the main thread loads and
// unloads, so no lock.
CArray<LOADED_DLL>* g_pLoadedDLLs = nullptr;
oeUInt g_NextSerial = 0;

// Only one of the two is loaded in a run.
void* g_hRuntimeAppLibrary = nullptr;
CString g_RuntimeAppFile;
void* g_hStudioAppLibrary = nullptr;
CString g_StudioAppFile;

void LogText(oeConstStr szChannel, oeConstStr szFirst, oeConstStr szSecond = nullptr, oeConstStr szThird = nullptr,
             oeConstStr szFourth = nullptr, oeConstStr szFifth = nullptr)
{
    CString text(szFirst);
    for (oeConstStr szPart : {szSecond, szThird, szFourth, szFifth})
        if (szPart)
            text += szPart;
    LogString(szChannel, text.c_str());
}

template <typename FUNCTION>
FUNCTION FindEntry(void* hModule, oeConstStr szName)
{
    return reinterpret_cast<FUNCTION>(Platform::FindLibrarySymbol(hModule, szName));
}

oeUInt NumLoadedDLLs()
{
    return g_pLoadedDLLs ? g_pLoadedDLLs->size() : 0;
}

// A library whose shutdown is running is still loaded, but no longer there to
// be unloaded.
oeInt FindLoadedDLL(oeConstStr szFileName, bool bToUnload)
{
    for (oeUInt i = 0; i < NumLoadedDLLs(); ++i)
    {
        const LOADED_DLL& record = (*g_pLoadedDLLs)[static_cast<oeInt>(i)];
        if (bToUnload && record.bShuttingDown)
            continue;
        if (Platform::StrICmp(record.fileName.c_str(), szFileName) == 0)
            return static_cast<oeInt>(i);
    }
    return -1;
}

oeInt FindLoadedDLLBySerial(oeUInt serial)
{
    for (oeUInt i = 0; i < NumLoadedDLLs(); ++i)
        if ((*g_pLoadedDLLs)[static_cast<oeInt>(i)].serial == serial)
            return static_cast<oeInt>(i);
    return -1;
}

// Loads the library and checks that it was built for the core.
oeResult LoadAndCoreLinkDllInternal(oeConstStr szFileName, void*& hModule)
{
    CTraceScope trace("OE::LoadAndCoreLinkDllInternal");
    hModule = nullptr;
    LogText(LOG_CHANNEL_DEBUG, "Scanning for dll:", szFileName);
    void* hLoaded = Platform::OpenLibrary(szFileName);
    if (!hLoaded)
    {
        const std::string message = Platform::GetLastLibraryError();
        LogText(LOG_CHANNEL_WARNING, "Windows error loading [", szFileName, "] : ", message.c_str(),
                " - Wrong DLL version ?");
        return OE_F_FAIL;
    }
    if (!Platform::FindLibrarySymbol(hLoaded, "OrielDLL_GetOrielBuildType") ||
        !Platform::FindLibrarySymbol(hLoaded, "OrielDLL_GetOrielVersion"))
    {
        Platform::CloseLibrary(hLoaded);
        return OE_F_FAIL;
    }
    char szPath[MAX_PATH_LENGTH];
    if (!Platform::GetLibraryFileName(hLoaded, szPath, sizeof szPath))
        CopyString(szPath, szFileName);
    LogText(LOG_CHANNEL_DEBUG, szPath, " linked with core.");
    hModule = hLoaded;
    return 0;
}

// Win32_LoadDLL with the file to load apart from the name it is kept under.
oeResult LoadDLL(oeConstStr szFileName, oeConstStr szLoadPath)
{
    void* hModule = nullptr;
    const oeResult result = LoadAndCoreLinkDllInternal(szLoadPath, hModule);
    if (OE_FAILED(result))
        return result;
    const ORIELDLL_INIT pInit = FindEntry<ORIELDLL_INIT>(hModule, "OrielDLL_Init");
    const ORIELDLL_SHUTDOWN pShutdown = FindEntry<ORIELDLL_SHUTDOWN>(hModule, "OrielDLL_Shutdown");
    if (!pInit || !pShutdown)
    {
        Platform::CloseLibrary(hModule);
        return OE_F_FAIL;
    }
    if (OE_FAILED(pInit()))
    {
        LogText(LOG_CHANNEL_ERROR, "OrielDLL_Init failed for ", szFileName);
        pShutdown();
        Platform::CloseLibrary(hModule);
        return OE_F_FAIL;
    }
    LOADED_DLL record;
    record.fileName = szFileName;
    record.hModule = hModule;
    record.pInit = pInit;
    record.pShutdown = pShutdown;
    record.serial = g_NextSerial++;
    record.bShuttingDown = false;
    if (!g_pLoadedDLLs)
        g_pLoadedDLLs = new CArray<LOADED_DLL>();
    g_pLoadedDLLs->pushBack(record);
    return 0;
}

// The shutdown may load and unload libraries through the exports: nothing of
// the record is held across it, and the record is found again afterwards.
void UnloadAt(oeInt index)
{
    LOADED_DLL& record = (*g_pLoadedDLLs)[index];
    record.bShuttingDown = true;
    const oeUInt serial = record.serial;
    const ORIELDLL_SHUTDOWN pShutdown = record.pShutdown;
    void* const hModule = record.hModule;
    if (pShutdown)
        pShutdown();
    const oeInt at = FindLoadedDLLBySerial(serial);
    if (at >= 0)
        g_pLoadedDLLs->eraseAt(at);
    Platform::CloseLibrary(hModule);
}

// The last loaded library that is not being shut down already, or -1.
oeInt LastLoadedToUnload()
{
    for (oeUInt i = NumLoadedDLLs(); i > 0; --i)
        if (!(*g_pLoadedDLLs)[static_cast<oeInt>(i - 1)].bShuttingDown)
            return static_cast<oeInt>(i - 1);
    return -1;
}

// Copies after the text already in the folder buffer, within its bound.
void AppendFolder(char (&szFolder)[PATH_BUFFER_SIZE], oeConstStr szText)
{
    AppendString(szFolder, PATH_BUFFER_SIZE, szText ? szText : "");
}

void ForgetLibrary(void*& hLibrary, CString& fileName)
{
    Platform::CloseLibrary(hLibrary);
    hLibrary = nullptr;
    fileName = "";
}

// Links the application library and keeps it; the objects come from it next.
oeResult LinkApplicationLibrary(oeConstStr szFile, void*& hLibrary, CString& fileName)
{
    const oeResult result = LoadAndCoreLinkDllInternal(szFile, hLibrary);
    if (OE_FAILED(result))
    {
        // Start-up stops here: it says which file.
        LogText(LOG_CHANNEL_ERROR, "Unable to load application library: ", szFile);
        return result;
    }
    fileName = szFile;
    return 0;
}

// An application library that cannot serve: says why and frees it.
oeResult DropApplicationLibrary(oeConstStr szWhy, oeConstStr szFile, void*& hLibrary, CString& fileName)
{
    LogText(LOG_CHANNEL_ERROR, szWhy, szFile);
    ForgetLibrary(hLibrary, fileName);
    return OE_F_FAIL;
}

oeResult LoadStudioApplication(oeConstStr szFile, APPLICATION_OBJECTS& objects)
{
    const oeResult result = LinkApplicationLibrary(szFile, g_hStudioAppLibrary, g_StudioAppFile);
    if (OE_FAILED(result))
        return result;
    const ORIELDLL_GET_STUDIO_APPLICATION pGetStudio =
        FindEntry<ORIELDLL_GET_STUDIO_APPLICATION>(g_hStudioAppLibrary, "OrielDLL_GetStudioApplication");
    if (!pGetStudio)
        return DropApplicationLibrary("Oriel_GetStudioApplication failed for ", szFile, g_hStudioAppLibrary,
                                      g_StudioAppFile);
    objects.pStudioApp = pGetStudio();
    if (!objects.pStudioApp)
        return DropApplicationLibrary("OrielDLL_GetStudioApplication failed for ", szFile, g_hStudioAppLibrary,
                                      g_StudioAppFile);
    const ORIELDLL_GET_NETWORK_APPLICATION pGetNetwork =
        FindEntry<ORIELDLL_GET_NETWORK_APPLICATION>(g_hStudioAppLibrary, "OrielDLL_GetNetworkApplication");
    if (!pGetNetwork)
    {
        objects.pStudioApp = nullptr;
        return DropApplicationLibrary("Unable to acquire OrielDLL_GetNetworkApplication in ", szFile,
                                      g_hStudioAppLibrary, g_StudioAppFile);
    }
    objects.pNetworkApp = pGetNetwork();
    // The studio object is the studio's to initialise.
    return 0;
}

oeResult LoadRuntimeApplication(oeConstStr szFile, APPLICATION_OBJECTS& objects)
{
    const oeResult result = LinkApplicationLibrary(szFile, g_hRuntimeAppLibrary, g_RuntimeAppFile);
    if (OE_FAILED(result))
        return result;
    const ORIELDLL_GET_RUNTIME_APPLICATION pGetRuntime =
        FindEntry<ORIELDLL_GET_RUNTIME_APPLICATION>(g_hRuntimeAppLibrary, "OrielDLL_GetRuntimeApplication");
    if (!pGetRuntime)
        return DropApplicationLibrary("Unable to acquire Oriel_GetRuntimeApplication in ", szFile,
                                      g_hRuntimeAppLibrary, g_RuntimeAppFile);
    objects.pRuntimeApp = pGetRuntime();
    if (!objects.pRuntimeApp)
        return DropApplicationLibrary("OrielDLL_GetRuntimeApplication failed for ", szFile, g_hRuntimeAppLibrary,
                                      g_RuntimeAppFile);
    const ORIELDLL_GET_NETWORK_APPLICATION pGetNetwork =
        FindEntry<ORIELDLL_GET_NETWORK_APPLICATION>(g_hRuntimeAppLibrary, "OrielDLL_GetNetworkApplication");
    if (!pGetNetwork)
    {
        objects.pRuntimeApp = nullptr;
        return DropApplicationLibrary("Unable to acquire OrielDLL_GetNetworkApplication in ", szFile,
                                      g_hRuntimeAppLibrary, g_RuntimeAppFile);
    }
    objects.pNetworkApp = pGetNetwork();
    if (OE_FAILED(objects.pRuntimeApp->init()))
    {
        // Both objects lived in the library about to be freed.
        objects.pRuntimeApp = nullptr;
        objects.pNetworkApp = nullptr;
        return DropApplicationLibrary("Runtime app failed to initialize for ", szFile, g_hRuntimeAppLibrary,
                                      g_RuntimeAppFile);
    }
    return 0;
}
}

void MakeDLLSearchFolder(oeConstStr szExtraDLLPath, IDLLEnvironment& environment, oeConstStr szRootDir,
                         oeConstStr szPackageDir, oeConstStr szBinDir, char (&szFolder)[PATH_BUFFER_SIZE])
{
    CopyString(szFolder, szExtraDLLPath ? szExtraDLLPath : "");
    if (!IsRelativePath(szExtraDLLPath))
        return;
    const oeUInt numPackages = environment.getNumPackages();
    for (oeUInt i = 0; i < numPackages; ++i)
    {
        oeConstStr szName = nullptr;
        oeConstStr szPath = nullptr;
        if (OE_FAILED(environment.getPackage(i, &szName, &szPath)) || !szName ||
            Platform::StrICmp(szName, szExtraDLLPath) != 0)
            continue;
        // The bin folder below the root, as in bin\x86\.
        oeConstStr szBinPart = szBinDir ? szBinDir : "";
        oeConstStr szRoot = szRootDir ? szRootDir : "";
        while (*szBinPart && *szRoot && Platform::StrNICmp(szBinPart, szRoot, 1) == 0)
        {
            ++szBinPart;
            ++szRoot;
        }
        szFolder[0] = 0;
        AppendFolder(szFolder, szPackageDir);
        AppendFolder(szFolder, szPath);
        AppendFolder(szFolder, "/code/");
        AppendFolder(szFolder, szBinPart);
        return;
    }
}

oeResult LoadEnvironmentDLLs(IDLLEnvironment* pEnvironment)
{
    if (!pEnvironment)
        return 0;
    oeConstStr szExtraDLLPath = pEnvironment->getExtraDLLPath();
    if (szExtraDLLPath && *szExtraDLLPath)
    {
        char szFolder[PATH_BUFFER_SIZE];
        MakeDLLSearchFolder(szExtraDLLPath, *pEnvironment, GetRootDir(), GetPackageDir(), GetBinDir(), szFolder);
        Platform::SetLibrarySearchFolder(szFolder);
    }
    const oeUInt numDLLs = pEnvironment->getNumDLLs();
    for (oeUInt i = 0; i < numDLLs; ++i)
    {
        oeConstStr szName = pEnvironment->getDLL(i);
        if (!szName)
            continue;
        const oeResult result = Win32_LoadDLL(szName);
        if (OE_FAILED(result))
        {
            LogText(LOG_CHANNEL_ERROR, "!!!!! Unable to load DLL: ", szName, " !!!!!");
            return result;
        }
    }
    return 0;
}

oeResult LoadApplicationObjects(oeConstStr szEnvironmentFile, APPLICATION_OBJECTS& objects)
{
    if (objects.pRuntimeApp)
        return objects.pRuntimeApp->init();
    oeConstStr szFile = GetSystemConfigString("Core.ApplicationFile", nullptr);
    if (!szFile || !*szFile)
        szFile = szEnvironmentFile && *szEnvironmentFile ? szEnvironmentFile : "oeGame.dll";
    // The configuration text may change while the libraries run: keep a copy.
    const CString file(szFile);
    if (GetSystemConfigBool("Core.StudioMode", false))
        return LoadStudioApplication(file.c_str(), objects);
    return LoadRuntimeApplication(file.c_str(), objects);
}

void FreeApplicationLibraries()
{
    ForgetLibrary(g_hRuntimeAppLibrary, g_RuntimeAppFile);
    ForgetLibrary(g_hStudioAppLibrary, g_StudioAppFile);
}

void UnloadAllDLLs()
{
    // A library loaded by a shutdown meanwhile is the next one.
    for (oeInt index = LastLoadedToUnload(); index >= 0; index = LastLoadedToUnload())
        UnloadAt(index);
}

void FreeLoadedDLLList()
{
    delete g_pLoadedDLLs;
    g_pLoadedDLLs = nullptr;
}
}

OE_C_API oeResult Win32_LoadDLL(oeConstStr szFileName)
{
    OE::CTraceScope trace("OE::Win32_LoadDLL");
    return OE::LoadDLL(szFileName, szFileName);
}

OE_C_API oeResult Win32_UnloadDLL(oeConstStr szFileName)
{
    OE::CTraceScope trace("OE::Win32_UnloadDLL");
    const oeInt index = OE::FindLoadedDLL(szFileName, true);
    if (index < 0)
        return OE_F_FAIL;
    OE::UnloadAt(index);
    return 0;
}

OE_C_API oeResult Win32_ScanAndLoadDLLs(oeConstStr szFolder)
{
    OE::CTraceScope trace("OE::Win32_ScanAndLoadDLLs");
    // No folder is the current one, not the root of the drive.
    oeConstStr szSearched = szFolder && *szFolder ? szFolder : ".";
    const std::vector<std::string> names = OE::Platform::FindLibraries(szSearched);
    for (const std::string& name : names)
    {
        // Loaded from the folder scanned, not whatever the search path finds
        // first under that name; kept under the bare name.
        OE::CString path(szSearched);
        if (path.end()[-1] != '\\' && path.end()[-1] != '/')
            path += "\\";
        path += name.c_str();
        OE::LoadDLL(name.c_str(), path.c_str());
    }
    return 0;
}

OE_C_API oeUInt Win32_GetNumLoadedDLLs()
{
    return OE::NumLoadedDLLs();
}

OE_C_API void* Win32_GetDLLHModule(oeConstStr szFileName)
{
    OE::CTraceScope trace("OE::Win32_GetDLLHModule");
    const oeInt index = OE::FindLoadedDLL(szFileName, false);
    return index < 0 ? nullptr : (*OE::g_pLoadedDLLs)[index].hModule;
}

OE_C_API void Win32_HandleWM_CHAR(uintptr_t wParam, intptr_t lParam)
{
    if (!IsSystemActive())
        return;
    void* pInterface = nullptr;
    if (OE_FAILED(GetComponentInstance("Input", OE_IID_INPUT, &pInterface)) || !pInterface)
        return;
    static_cast<OE::IInput*>(pInterface)->handleCharMessage(wParam, lParam);
}

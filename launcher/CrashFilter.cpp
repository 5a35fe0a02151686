#include "CrashFilter.h"

#include "CrashTexts.h"
#include "KitehawkResources.h"
#include "NativeStack.h"

#include "oeCore/oeConfig.h"
#include "oeCore/oeDirectories.h"
#include "oeCore/oeEnvironment.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeTrace.h"
#include "oeCore/oeWindow.h"
#include "oeCore/system/System.h"
#include "oePlatform/Clock.h"
#include "oePlatform/CrashDump.h"
#include "oePlatform/Dialog.h"
#include "oePlatform/FileSystem.h"
#include "oePlatform/Process.h"
#include "oePlatform/ProcessStart.h"
#include "oePlatform/Window.h"

#include <string>

namespace OE
{
namespace
{
constexpr oeConstStr DUMP_FOLDER = "env/dump/";
constexpr oeConstStr CRASH_REPORTER = "env\\dump\\crash\\oecrash.exe";

// Plain words: the filter runs once, on one thread.
int g_bFilterRun = 0;
char g_szNativeStack[FATAL_TEXT_SIZE];
char g_szFatalText[FATAL_TEXT_SIZE];

// What the report names, taken before the shut-down frees the configuration.
struct CRASH_PLACES
{
    std::string root;
    std::string logFile;
};

// The log file is the one start-up opened, by its rule: "Core.LogFile", else
// the environment's, else the one under the root.
CRASH_PLACES TakeCrashPlaces()
{
    CRASH_PLACES places;
    const oeConstStr szRoot = GetRootDir();
    places.root = szRoot ? szRoot : "";
    const oeConstStr szConfigured = GetSystemConfigVal("Core.LogFile");
    IEnvironment* pEnvironment = GetEnvironment();
    const oeConstStr szDefault = pEnvironment ? pEnvironment->getDefaultLogFile() : nullptr;
    if (szConfigured && *szConfigured)
        places.logFile = szConfigured;
    else if (szDefault && *szDefault)
        places.logFile = szDefault;
    else
        places.logFile = places.root + DEFAULT_LOG_FILE;
    return places;
}

// The root of the installation the program runs from, two folders above its
// own folder: never one the command line named.
std::string ProgramRoot()
{
    char szProgram[4096];
    if (!Platform::GetProgramPath(szProgram, sizeof szProgram))
        return std::string();
    std::string root = szProgram;
    int separators = 0;
    for (size_t i = root.size(); i > 0; --i)
    {
        if ((root[i - 1] == '/' || root[i - 1] == '\\') && ++separators == 3)
        {
            root.resize(i);
            return root;
        }
    }
    // Fewer folders than that: the program's own folder.
    const size_t last = root.find_last_of("/\\");
    return last == std::string::npos ? std::string() : root.substr(0, last + 1);
}

void StartCrashReporter(const CRASH_PLACES& places, const std::string& dumpPath)
{
    const std::string program = ProgramRoot() + CRASH_REPORTER;
    const char* const arguments[] = {places.root.c_str(), dumpPath.c_str(), places.logFile.c_str()};
    Platform::PROCESS_START start;
    start.bMinimized = true;
    // The core's backslash form opens nothing on Linux.
    start.bPathArguments = true;
    Platform::StartProcess(program.c_str(), arguments, sizeof arguments / sizeof arguments[0], start, nullptr);
}

void CrashDialogProcedure(Platform::DIALOG* pDialog, Platform::DIALOG_EVENT event, int command, void* pContext)
{
    switch (event)
    {
    case Platform::DIALOG_EVENT_INIT:
        Platform::SetDialogItemText(pDialog, OE_IDC_CRASH_TEXT, static_cast<const char*>(pContext));
        Platform::CenterDialog(pDialog);
        break;
    case Platform::DIALOG_EVENT_COMMAND:
        if (command == Platform::DIALOG_COMMAND_OK)
            Platform::EndDialog(pDialog, 1);
        else if (command == Platform::DIALOG_COMMAND_CANCEL)
            Platform::EndDialog(pDialog, -2);
        else if (command == OE_IDC_CRASH_DONT_SEND)
            Platform::EndDialog(pDialog, 0);
        break;
    case Platform::DIALOG_EVENT_CLOSE:
        Platform::EndDialog(pDialog, -2);
        break;
    }
}

void ReportCrash(const Platform::FAULT_RECORD& fault)
{
    // The dump records the process as the fault left it, before the shut-down
    // unloads the library that faulted; it is written out after it.
    Platform::TakeCrashDump(fault);
    const bool bNativeStack = FormatNativeStack(g_szNativeStack, FATAL_TEXT_SIZE - 1, &fault);
    FormatCrashText(g_szFatalText, FATAL_TEXT_SIZE - 1, GetStackTrace(), bNativeStack ? g_szNativeStack : nullptr);
    const CRASH_PLACES places = TakeCrashPlaces();

    PreDestroySystem();
    DestroySystem();

    if (void* hWnd = Win32_GetHWnd())
        Platform::HideWindow(hWnd);
    Platform::ShowCursor();

    // An existing folder is fine; a dump that cannot be written still leads
    // to the dialog.
    const std::string dumpFolder = places.root + DUMP_FOLDER;
    Platform::MakeFolder(dumpFolder.c_str());
    const std::string dumpPath = FormatDumpPath(dumpFolder.c_str(), Platform::GetLocalTime(),
                                                long(Platform::CurrentProcessId()), long(fault.threadId));
    Platform::WriteCrashDump(dumpPath.c_str(), fault);

    if (ShowCrashDialog(Win32_GetHInst(), g_szFatalText) > 0)
        StartCrashReporter(places, dumpPath);
}
}

intptr_t ShowCrashDialog(void* hInstance, const char* szFatalText)
{
    return Platform::ShowDialog(hInstance, OE_IDD_CRASH, CrashDialogProcedure, const_cast<char*>(szFatalText));
}

int LauncherCrashFilter(unsigned code, const Platform::FAULT_RECORD* pFault)
{
    (void)code;
    if (!pFault || g_bFilterRun)
        return 0;
    g_bFilterRun = 1;
    try
    {
        ReportCrash(*pFault);
    }
    catch (...)
    {
        // Out of memory on the way: the fault is taken all the same.
    }
    return 1;
}
}

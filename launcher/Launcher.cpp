#include "Launcher.h"

#include "CrashFilter.h"
#include "LauncherSwitches.h"
#include "LogListener.h"
#include "SteamStandin.h"

#include "oeCore/oeCommandLine.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeStringHandles.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeWindow.h"
#include "oePlatform/CrashGuard.h"
#include "oePlatform/Debugger.h"
#include "oePlatform/MessageBox.h"
#include "oePlatform/Process.h"
#include "oePlatform/Registry.h"

#include <cstring>

namespace OE
{
namespace
{
// The build number handed to the Steam client's dump.
constexpr unsigned STEAM_DUMP_BUILD = 2001;
// Fail critical errors without a system dialog.
constexpr unsigned ERROR_MODE_FAIL_CRITICAL_ERRORS = 1;
constexpr const char* SETTINGS_REGISTRY_KEY = "Software\\Brackwell\\Wingspar";

CLauncherLogListener g_LogListener;
// Set by the guards' handlers: the body ended by a fault.
bool g_bFaulted = false;

// The core caught an exception of the application or a plug-in and logged it;
// no exception leaves the library, so this one carries it on out of the body.
class CExceptionCaughtByCore
{
};

struct BODY_ARGS
{
    void* hInstance;
    int showCommand;
    // Set when the body ended by an exception rather than by returning.
    bool bThrown;
};

void SetBootstrapVariables(const char* szCommandLine)
{
    SetBootstrapVariable("OperationMode", "2");
    SetBootstrapVariable("Alias.Network", "Network_Steam");
    SetBootstrapVariable("Alias.MatchMakingClient", "MatchMakingClient_Steam");
    SetBootstrapVariable("Core.KeepActive", "true");
    SetBootstrapVariable("Core.EnvironmentFile", "WingsparV1.env");
    SetBootstrapVariable("Core.SplashScreen", "WingsparV1/textures/splashscreen/WG_Splash");
    SetBootstrapVariable("Core.LoadMenu", "1");
    SetBootstrapVariable("Runtime.ExtraMenuConfig", "WingsparV1/Menu.xml");

    ISteamFriends* pFriends = SteamFriends();
    const char* szPersona = pFriends ? pFriends->GetPersonaName() : nullptr;
    char szRegistryKey[256];
    FormatGraphicsRegistryKey(szPersona, szRegistryKey, sizeof szRegistryKey);
    SetBootstrapVariable("Graphics.RegistryKey", szRegistryKey);

    SetBootstrapVariable("Core.windowName", "Wingspar");
    SetBootstrapVariable("Core.CommandLine", szCommandLine);
}

void ApplySwitches(const char* szCommandLine)
{
    if (const char* szServer = FindSwitchValue(szCommandLine, "+connect"))
        SetBootstrapVariable("Steam.ConnectToServerIP", szServer);

    if (const char* szAddress = FindSwitchValue(szCommandLine, "+ip"))
    {
        char szInterface[128];
        if (FormatNetworkInterface(szAddress, szInterface, sizeof szInterface))
            SetBootstrapVariable("Steam.NetworkInterface", szInterface);
    }

    if (std::strstr(szCommandLine, "+reset_sys_settings"))
    {
        // Attempted whether or not the key exists; the result does not matter.
        Platform::DeleteUserRegistryTree(SETTINGS_REGISTRY_KEY);
        SetBootstrapVariable("Config.IgnoreSystemSettings", "true");
    }
}

// A start-up that fails may not have opened the log file yet: the last
// error the listener heard is shown, which puts it on standard error.
void ReportFailedStartUp()
{
    if (*g_LogListener.lastFatalText())
        Platform::ShowMessageBox("Fatal Error", g_LogListener.lastFatalText(), Platform::MESSAGE_BOX_OK);
}

int RunBody(void* hInstance, int showCommand)
{
    Win32_SetHInst(hInstance);
    Win32_SetWinMode(showCommand);
    InitializeStringHandles();

    const char* szCommandLine = Platform::GetProcessCommandLine();
    if (OE_FAILED(ParseCommandLine(szCommandLine)))
        return LAUNCHER_EXIT_REFUSED_OR_THROWN;

    SetBootstrapVariables(szCommandLine);
    ApplySwitches(szCommandLine);

    RegisterLog(&g_LogListener);
    // A failed start-up leaves the core half built: no shut-down, and the
    // listener stays registered.
    const oeResult created = CreateSystem(true);
    if (created == OE_F_UNHANDLED_EXCEPTION)
        throw CExceptionCaughtByCore();
    if (OE_FAILED(created))
    {
        ReportFailedStartUp();
        return LAUNCHER_EXIT_SYSTEM_FAILED;
    }
    UnregisterLog(&g_LogListener);

    oeResult result = 0;
    do
        result = UpdateSystem();
    while (OE_SUCCEEDED(result) && result != OE_S_EXIT_SYSTEM);
    if (result == OE_F_UNHANDLED_EXCEPTION)
        throw CExceptionCaughtByCore();

    PreDestroySystem();
    const oeResult destroyResult = DestroySystem();
    if (OE_FAILED(result))
        return LAUNCHER_EXIT_SYSTEM_FAILED;
    return OE_FAILED(destroyResult) ? LAUNCHER_EXIT_DESTROY_FAILED : LAUNCHER_EXIT_NORMAL;
}

// The guarded ways: an exception leaving the body is noted, not passed on.
int RunBodyCatchingAll(void* pContext)
{
    BODY_ARGS& args = *static_cast<BODY_ARGS*>(pContext);
    try
    {
        return RunBody(args.hInstance, args.showCommand);
    }
    catch (...)
    {
        args.bThrown = true;
        return LAUNCHER_EXIT_REFUSED_OR_THROWN;
    }
}

// Hands the fault to the Steam client's dump; the guard then ends the body.
void TranslateFault(const Platform::FAULT_RECORD& fault)
{
    g_bFaulted = true;
    SteamAPI_SetMiniDumpComment(GetDebugComment());
    SteamAPI_WriteMiniDump(fault.code, fault.pSystemInfo, STEAM_DUMP_BUILD);
}

void FilterFault(const Platform::FAULT_RECORD& fault)
{
    g_bFaulted = true;
    LauncherCrashFilter(fault.code, &fault);
}

// The "+minidump" way: what the filter takes ends the program at once.
int RunWithCrashFilter(BODY_ARGS& args)
{
    const int result = Platform::RunCrashGuarded(RunBodyCatchingAll, &args, FilterFault, LAUNCHER_EXIT_CRASHED);
    if (args.bThrown)
        LauncherCrashFilter(0, nullptr);
    if (g_bFaulted || args.bThrown)
        return LAUNCHER_EXIT_CRASHED;
    SteamAPI_Shutdown();
    return result;
}
}

int RunLauncher(void* hInstance, int showCommand)
{
    if (!SteamAPI_Init())
    {
        Platform::WriteDebugOutput("SteamAPI_Init() failed\n");
        Platform::ShowMessageBox("Fatal Error", "Steam must be running to play this game (SteamAPI_Init() failed).\n",
                                 Platform::MESSAGE_BOX_OK);
        return LAUNCHER_EXIT_STEAM_FAILED;
    }

    const unsigned savedErrorMode = Platform::SetProcessErrorMode(ERROR_MODE_FAIL_CRITICAL_ERRORS);
    BODY_ARGS args = {hInstance, showCommand, false};

    if (std::strstr(Platform::GetProcessCommandLine(), "+minidump"))
        return RunWithCrashFilter(args);

    int result = 0;
    if (Platform::IsDebuggerAttached())
    {
        result = RunBody(hInstance, showCommand);
        SteamAPI_Shutdown();
    }
    else
    {
        result = Platform::RunCrashGuarded(RunBodyCatchingAll, &args, TranslateFault, LAUNCHER_EXIT_REFUSED_OR_THROWN);
        // A fault or an exception leaves the Steam client as it was.
        if (!args.bThrown && !g_bFaulted)
            SteamAPI_Shutdown();
    }
    Platform::SetProcessErrorMode(savedErrorMode);
    return result;
}
}

// The system state that other parts of the core reach into.
#pragma once

#include "oeCore/oeSystem.h"


namespace OE
{
// The application library when neither "Core.ApplicationFile" nor the
// environment names one.
constexpr oeConstStr DEFAULT_APPLICATION_FILE = "oeGame.dll";
// The log file under the root folder when neither "Core.LogFile" nor the
// environment names one.
constexpr oeConstStr DEFAULT_LOG_FILE = "log\\Oriel.log";

// The application step keeps the studio object here; DestroySystem forgets it.
void SetStudioApp(IStudioApplication* pApp);

// The "exit" command: from then on UpdateSystem answers OE_S_EXIT_SYSTEM.
void SetSystemQuit();
}

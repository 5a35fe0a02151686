// The system state that other parts of the core reach into.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/oeSystem.h"

#include <initializer_list>

namespace OE
{
// The application library when neither "Core.ApplicationFile" nor the
// environment names one.
constexpr oeConstStr DEFAULT_APPLICATION_FILE = "oeGame.dll";
// The log file under the root folder when neither "Core.LogFile" nor the
// environment names one.
constexpr oeConstStr DEFAULT_LOG_FILE = "log\\Oriel.log";

struct ENVIRONMENT_PACKAGE
{
    CString name;
    CString path;
};

struct ENVIRONMENT_TYPE_MAP
{
    CString alias;
    CString type;
};

// What start-up reads from the environment file. The reader of that file
// fills it; an empty text means the file names nothing, and the steps then
// take their defaults.
struct ENVIRONMENT_RECORD
{
    CString applicationFile;
    CString defaultLogFile;
    CString systemConfigFile;
    CString userConfigFile;
    CString debugConfigFile;
    CString extraDLLPath;
    CArray<CString> dlls;
    CArray<ENVIRONMENT_PACKAGE> packages;
    CArray<ENVIRONMENT_TYPE_MAP> componentTypeMaps;

    // Gives back the storage too: DestroySystem deletes the environment.
    void reset()
    {
        for (CString* pText : {&applicationFile, &defaultLogFile, &systemConfigFile, &userConfigFile,
                               &debugConfigFile, &extraDLLPath})
            *pText = CString();
        dlls.clear();
        packages.clear();
        componentTypeMaps.clear();
    }
};

// Filled by start-up step 5, emptied by DestroySystem.
ENVIRONMENT_RECORD& GetEnvironmentRecord();

// The application step keeps the studio object here; DestroySystem forgets it.
void SetStudioApp(IStudioApplication* pApp);

// The "exit" command: from then on UpdateSystem answers OE_S_EXIT_SYSTEM.
void SetSystemQuit();
}

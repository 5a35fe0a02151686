// The plug-in and application libraries as the system life cycle drives them.
#pragma once

#include "oeCore/Utils/PathUtils.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oePlugins.h"

namespace OE
{
// What start-up reads of the environment, under the environment's own names.
class IDLLEnvironment
{
public:
    // Null or "" when there is none.
    virtual oeConstStr getExtraDLLPath() = 0;
    virtual oeUInt getNumDLLs() = 0;
    // Null when the entry cannot be read.
    virtual oeConstStr getDLL(oeUInt index) = 0;
    virtual oeUInt getNumPackages() = 0;
    // OE_F_FAIL past the end.
    virtual oeResult getPackage(oeUInt index, oeConstStr* pszName, oeConstStr* pszPath) = 0;

protected:
    ~IDLLEnvironment() = default;
};

// The DLL search folder for an extra DLL path: a relative path naming a
// package becomes that package's code folder with the bin folder's own
// sub-folder; anything else is kept. At most MAX_PATH_LENGTH characters.
void MakeDLLSearchFolder(oeConstStr szExtraDLLPath, IDLLEnvironment& environment, oeConstStr szRootDir,
                         oeConstStr szPackageDir, oeConstStr szBinDir, char (&szFolder)[PATH_BUFFER_SIZE]);

// CreateSystem step 20: sets the DLL search folder and loads every library the
// environment lists, in order. The first failure is logged and returned; the
// libraries loaded before it stay loaded. A null environment loads nothing.
oeResult LoadEnvironmentDLLs(IDLLEnvironment* pEnvironment);

struct APPLICATION_OBJECTS
{
    IRuntimeApplication* pRuntimeApp;
    IStudioApplication* pStudioApp;
    INetworkApplication* pNetworkApp;
};

// CreateSystem step 23. Comes in with the objects the system holds and goes
// out with those it is to hold: a runtime object already set is only
// initialised; otherwise the application library ("Core.ApplicationFile",
// else szEnvironmentFile, else "oeGame.dll") hands them over. A refused
// library leaves none of its objects behind.
oeResult LoadApplicationObjects(oeConstStr szEnvironmentFile, APPLICATION_OBJECTS& objects);

// DestroySystem step 5: frees the runtime, then the studio application library.
void FreeApplicationLibraries();
// DestroySystem step 6: shuts down and frees the plug-in libraries, the last
// loaded first.
void UnloadAllDLLs();
// DestroySystem step 11: gives back the list's storage.
void FreeLoadedDLLList();
}

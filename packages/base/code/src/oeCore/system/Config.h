// The configuration table as the rest of the core uses it.
#pragma once

#include "oeCore/Utils/CString.h"
#include "oeCore/oeConfig.h"

namespace OE
{
struct SYSTEM_CONFIG_VAL
{
    CString name;
    CString value;
};

// The lock of the table. InitializeStringHandles makes it before the string
// lock, as every host calls that first; until that function exists the first
// use of the table makes it here. Calling it again changes nothing.
void CreateConfigLock();
// The very last step of DestroySystem.
void DeleteConfigLock();

// Holds the configuration lock across several reads and writes. The lock is
// re-entrant, so the calls inside take it again freely.
class CConfigLockScope
{
public:
    CConfigLockScope();
    ~CConfigLockScope();
    CConfigLockScope(const CConfigLockScope&) = delete;
    CConfigLockScope& operator=(const CConfigLockScope&) = delete;
};

// Frees every entry (DestroySystem); the prefix and the lock stay.
void FreeSystemConfig();

// Calls pVisit with every table entry in name order, under the lock.
void ForEachSystemConfigVal(void (*pVisit)(const SYSTEM_CONFIG_VAL& entry, void* pContext), void* pContext);

// Scoped readers: each scope of the value prefix followed by the key, then the
// key itself, then the default.
oeConstStr GetSystemConfigString(oeConstStr szName, oeConstStr szDefault);
// The text as a 32-bit atol reads it: out-of-range numbers saturate.
oeInt GetSystemConfigInt(oeConstStr szName, oeInt iDefault);
// True only for "y", "t", "1", "on", "yes" and "true" in any case.
bool GetSystemConfigBool(oeConstStr szName, bool bDefault);

// Reaches component properties through keys "Instance.property". The
// component registry installs it once instances can exist; without one every
// key is a table entry. Called with the configuration lock held.
class IConfigPropertyRoute
{
public:
    enum READ
    {
        READ_NOT_ROUTED, // no such instance or property, or its read failed: the table answers
        READ_TEXT,       // the property's value is in the text
        READ_NO_TEXT     // the property was read but its value gave no text: the key reads as null
    };

    virtual ~IConfigPropertyRoute() {}
    virtual READ readProperty(oeConstStr szInstance, oeConstStr szProperty, CString& text) = 0;
    // False when no live instance has that property; otherwise result holds
    // the first failure of parsing and writing, or the write's result.
    virtual bool writeProperty(oeConstStr szInstance, oeConstStr szProperty, oeConstStr szValue, oeResult& result) = 0;
};

// Null removes the route. Returns the previous one.
IConfigPropertyRoute* SetConfigPropertyRoute(IConfigPropertyRoute* pRoute);

// The three files of CreateSystem: default, user, debug, the last with
// override. Each name is the configuration value "Core.ConfigFile",
// "Core.UserConfigFile" or "Core.DebugConfigFile", else the environment file's
// name (null when it gives none), else the default under szEnvDir. Results of
// the loads are ignored: a missing file is passed over.
void LoadSystemConfigFiles(oeConstStr szEnvDir, oeConstStr szEnvFile, oeConstStr szEnvUserFile,
                           oeConstStr szEnvDebugFile);

// szName with its first "$USER$" replaced by the user's name, cut to 255
// characters. "User" stands in for a null or empty name and for one holding
// '/', '\' or "..", which must not steer the path elsewhere.
void ExpandUserInFileName(oeConstStr szName, oeConstStr szUserName, char (&szResult)[256]);
}

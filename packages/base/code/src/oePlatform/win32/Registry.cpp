/*
 * Creates, probes and deletes keys below HKEY_CURRENT_USER. Each call refuses a name that
 * IsValidRegistryKeyName rejects before it touches the registry, and closes the handle it opened
 * before it returns.
 */
#include "oePlatform/Registry.h"

#include <windows.h>
#include <shlwapi.h>

namespace OE
{
namespace Platform
{
bool CreateUserRegistryKey(const char* szKey)
{
    if (!IsValidRegistryKeyName(szKey))
        return false;
    HKEY hKey = nullptr;
    // Opens the key if it is already there, so true does not mean a new key.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, szKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &hKey, nullptr) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

bool UserRegistryKeyExists(const char* szKey)
{
    if (!IsValidRegistryKeyName(szKey))
        return false;
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, szKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

bool DeleteUserRegistryTree(const char* szKey)
{
    if (!IsValidRegistryKeyName(szKey))
        return false;
    const LSTATUS result = SHDeleteKeyA(HKEY_CURRENT_USER, szKey);
    // A missing key counts as deleted.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}
}
}

#include "oePlatform/Registry.h"

#include <windows.h>

namespace OE
{
namespace Platform
{
bool CreateUserRegistryKey(const char* szKey)
{
    if (!IsValidRegistryKeyName(szKey))
        return false;
    HKEY hKey = nullptr;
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
    // RegDeleteTreeA leaves the key itself; RegDeleteKeyA then removes it.
    LONG result = RegDeleteTreeA(HKEY_CURRENT_USER, szKey);
    if (result == ERROR_FILE_NOT_FOUND)
        return true;
    if (result != ERROR_SUCCESS)
        return false;
    result = RegDeleteKeyA(HKEY_CURRENT_USER, szKey);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}
}
}

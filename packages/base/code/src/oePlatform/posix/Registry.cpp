/*
 * Keeps the user's registry keys as folders below the configuration folder, each backslash in a
 * name opening one more level. Every operation first gets its path from KeyFolder, and an empty
 * path makes it fail before the file system is touched.
 */
#include "oePlatform/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace OE
{
namespace Platform
{
namespace
{
// The folder of the key, or "" when the name is refused or there is no home.
std::string KeyFolder(const char* szKey)
{
    if (!IsValidRegistryKeyName(szKey))
        return std::string();
    std::string folder;
    const char* szConfig = std::getenv("XDG_CONFIG_HOME");
    // A relative path here is ignored, as the XDG rules ask, and HOME decides.
    if (szConfig && szConfig[0] == '/')
        folder = szConfig;
    else
    {
        const char* szHome = std::getenv("HOME");
        if (!szHome || szHome[0] != '/')
            return std::string();
        folder = std::string(szHome) + "/.config";
    }
    folder += '/';
    for (const char* p = szKey; *p; ++p)
        folder += *p == '\\' ? '/' : *p;
    return folder;
}
}

bool CreateUserRegistryKey(const char* szKey)
{
    const std::string folder = KeyFolder(szKey);
    if (folder.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Asked again because create_directories returns false for a folder that already existed,
    // which is a success here.
    return std::filesystem::is_directory(folder, error);
}

bool UserRegistryKeyExists(const char* szKey)
{
    const std::string folder = KeyFolder(szKey);
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error);
}

bool DeleteUserRegistryTree(const char* szKey)
{
    const std::string folder = KeyFolder(szKey);
    if (folder.empty())
        return false;
    // Links inside are removed, never followed.
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    // A key that was never there counts as deleted, since remove_all reports no error for it.
    return !error && !std::filesystem::exists(std::filesystem::symlink_status(folder, error));
}
}
}

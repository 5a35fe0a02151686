/*
 * Opens files by paths with backslashes and loose case. A path that exists once its slashes are
 * turned is used as it is; otherwise each component is looked up in its folder ignoring case. The
 * translation does not fail: what has no match keeps its spelling, so a new file can still be
 * created.
 */
#include "oePlatform/File.h"

#include "oePlatform/Text.h"

#include <dirent.h>
#include <sys/stat.h>

namespace OE
{
namespace Platform
{
namespace
{
bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The entry of `folder` whose name equals `name` ignoring case, or `name` itself.
std::string MatchEntry(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return name;
    std::string found = name;
    while (const dirent* entry = ::readdir(dir))
    {
        // Where several names differ only in case, the first one the directory lists wins.
        if (StrICmp(entry->d_name, name.c_str()) == 0)
        {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}
}

std::string TranslatePath(const char* szPath)
{
    std::string path = szPath ? szPath : "";
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.empty() || Exists(path))
        return path;

    // Rebuild component by component, each matched ignoring case.
    std::string result;
    size_t start = 0;
    if (path[0] == '/')
    {
        result = "/";
        start = 1;
    }
    while (start <= path.size())
    {
        size_t stop = path.find('/', start);
        if (stop == std::string::npos)
            stop = path.size();
        const std::string name = path.substr(start, stop - start);
        if (!name.empty() && name != "." && name != "..")
        {
            const std::string candidate = result + name;
            // An exact name goes before a folded one. With a folder "data", "Data\new.txt" becomes
            // "data/new.txt", the new name kept as given.
            result = Exists(candidate) ? candidate : result + MatchEntry(result, name);
        }
        else
            result += name;
        if (stop < path.size())
            result += '/';
        // After the last component this passes the path's size and ends the loop; a trailing slash
        // gives one more, empty component.
        start = stop + 1;
    }
    return result;
}

std::FILE* OpenFile(const char* szPath, const char* szMode)
{
    if (!szPath || !szMode)
        return nullptr;
    return std::fopen(TranslatePath(szPath).c_str(), szMode);
}

namespace
{
int g_iSlashRootedForTests = -1;
}

bool IsSlashRooted()
{
    // A negative value means that no test has set an answer.
    return g_iSlashRootedForTests < 0 ? true : g_iSlashRootedForTests != 0;
}

void SetSlashRootedForTests(int iAnswer)
{
    g_iSlashRootedForTests = iAnswer;
}
}
}

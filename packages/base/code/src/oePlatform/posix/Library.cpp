/*
 * Loads shared libraries by their Windows names and looks up loaded ones. OpenLibrary turns ".dll"
 * into ".so", then tries the program's folder, the one from SetLibrarySearchFolder and the current
 * one, and last the loader's own search. FindLoadedLibrary renames in the same way, and
 * FindLibraries turns file names back into ".dll". g_SearchFolder is plain shared state, to be set
 * before other threads open libraries.
 */
#include "oePlatform/Library.h"

#include "oePlatform/File.h"
#include "oePlatform/Text.h"
#include "oePlatform/common/LibraryParts.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OE
{
namespace Platform
{
namespace
{
std::string g_SearchFolder;

bool EndsWithICase(const std::string& name, const char* szEnding)
{
    const size_t n = std::strlen(szEnding);
    return name.size() >= n && StrICmp(name.c_str() + name.size() - n, szEnding) == 0;
}

// "Sound.DLL" becomes "Sound.so": the ending matches in any case, the rest keeps its spelling.
// Names with another ending stay as they are.
std::string ToSystemName(const char* szName)
{
    std::string name = szName;
    if (EndsWithICase(name, ".dll"))
        name.replace(name.size() - 4, 4, ".so");
    return name;
}

bool IsFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ProgramFolder()
{
    char szPath[4096];
    // readlink writes no ending zero, so the string is built from the length it returns.
    const ssize_t n = ::readlink("/proc/self/exe", szPath, sizeof szPath - 1);
    if (n <= 0)
        return std::string();
    std::string path(szPath, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The folder's file of that name, matched ignoring case; "" when there is none.
std::string FindIn(const std::string& folder, const std::string& name)
{
    // An unset folder is passed over; otherwise the candidate would be "/" and the name, a file in
    // the root folder.
    if (folder.empty())
        return std::string();
    std::string candidate = TranslatePath((folder + "/" + name).c_str());
    if (!IsFile(candidate))
        return std::string();
    // dlopen takes a name without a slash as a bare name again.
    if (candidate.find('/') == std::string::npos)
        candidate = "./" + candidate;
    return candidate;
}

// RTLD_NOW binds all functions at once, so a missing one fails here and not at its first call.
// RTLD_LOCAL keeps the library's symbols from serving libraries loaded later. The first dlerror
// drops an older message, so the text stored belongs to this dlopen.
void* Open(const std::string& path)
{
    ::dlerror();
    void* hLibrary = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!hLibrary)
    {
        const char* szError = ::dlerror();
        SetLastLibraryError(szError ? szError : "unknown error");
    }
    return hLibrary;
}
}

void* OpenLibrary(const char* szName)
{
    if (!szName || !*szName)
    {
        SetLastLibraryError("no library name");
        return nullptr;
    }
    const std::string name = ToSystemName(szName);
    // A name that holds a path is opened as given, without a search of the folders.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return Open(TranslatePath(name.c_str()));

    const std::string folders[] = {ProgramFolder(), g_SearchFolder, "."};
    for (const std::string& folder : folders)
    {
        const std::string path = FindIn(folder, name);
        // The first file found decides: if it does not load, the later folders are not tried.
        if (!path.empty())
            return Open(path);
    }
    return Open(name);
}

namespace
{
struct LOADED_LOOKUP
{
    std::string wanted;
    bool bWholePath;
    std::string found;
};

// Called by dl_iterate_phdr for the loaded objects in turn: 0 goes on to the next, 1 ends the walk
// and becomes its result. The path is copied into found for use after the walk.
int MatchLoaded(dl_phdr_info* pInfo, size_t, void* pContext)
{
    LOADED_LOOKUP& lookup = *static_cast<LOADED_LOOKUP*>(pContext);
    const char* szPath = pInfo->dlpi_name;
    // The program itself has no name here.
    if (!szPath || !*szPath)
        return 0;
    bool bMatch;
    // A path has to equal the loader's own spelling. A bare name is compared with the part after
    // the last slash, ignoring case, so "Sound.dll" finds "/opt/game/sound.so".
    if (lookup.bWholePath)
        bMatch = lookup.wanted == szPath;
    else
    {
        const char* szFile = std::strrchr(szPath, '/');
        bMatch = StrICmp(szFile ? szFile + 1 : szPath, lookup.wanted.c_str()) == 0;
    }
    if (!bMatch)
        return 0;
    lookup.found = szPath;
    return 1;
}
}

void* FindLoadedLibrary(const char* szName)
{
    if (!szName || !*szName)
        return nullptr;
    LOADED_LOOKUP lookup;
    lookup.wanted = ToSystemName(szName);
    lookup.bWholePath = lookup.wanted.find_first_of("/\\") != std::string::npos;
    if (lookup.bWholePath)
        lookup.wanted = TranslatePath(lookup.wanted.c_str());
    // The loader's list is walked first and the handle asked for afterwards,
    // outside the walk and its lock.
    if (!::dl_iterate_phdr(&MatchLoaded, &lookup))
        return nullptr;
    // RTLD_NOLOAD loads nothing: a library closed since the walk gives null and is not brought
    // back.
    void* hLibrary = ::dlopen(lookup.found.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    // Not counted, as the Windows handle is not: the reference just taken goes
    // back, and the loader's own keeps the library.
    if (hLibrary)
        ::dlclose(hLibrary);
    return hLibrary;
}

void* FindLibrarySymbol(void* hLibrary, const char* szName)
{
    if (!hLibrary || !szName)
        return nullptr;
    return ::dlsym(hLibrary, szName);
}

void CloseLibrary(void* hLibrary)
{
    if (hLibrary)
        ::dlclose(hLibrary);
}

// Returns false with szBuffer untouched when the loader has no name for the handle, as for the
// program itself. size has to be at least 1.
bool ReadLibraryFileName(void* hLibrary, char* szBuffer, size_t size)
{
    link_map* pMap = nullptr;
    if (::dlinfo(hLibrary, RTLD_DI_LINKMAP, &pMap) != 0 || !pMap || !pMap->l_name || !*pMap->l_name)
        return false;
    std::strncpy(szBuffer, pMap->l_name, size - 1);
    // strncpy leaves out the zero when the name fills the room: with a size of 8, 7 characters
    // stay and the last byte ends them.
    szBuffer[size - 1] = 0;
    return true;
}

bool SetLibrarySearchFolder(const char* szFolder)
{
    // Null clears the setting. The loop below leaves a lone "/" standing, as that is the root
    // folder.
    g_SearchFolder = szFolder ? TranslatePath(szFolder) : std::string();
    // A folder given with its trailing separator.
    while (g_SearchFolder.size() > 1 && g_SearchFolder.back() == '/')
        g_SearchFolder.pop_back();
    return true;
}

std::vector<std::string> FindLibraries(const char* szFolder)
{
    std::vector<std::string> names;
    std::string folder = TranslatePath(szFolder ? szFolder : "");
    if (folder.empty())
        folder = ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir))
    {
        std::string name = entry->d_name;
        // A file called just ".so" is left out, since nothing would remain before the ending.
        if (name.size() > 3 && EndsWithICase(name, ".so") && IsFile(folder + "/" + name))
            names.push_back(name.substr(0, name.size() - 3) + ".dll");
    }
    ::closedir(dir);
    // The order of readdir depends on the file system, so the names are sorted, ignoring case.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return StrICmp(a.c_str(), b.c_str()) < 0; });
    return names;
}
}
}

/*
 * Loads, finds and releases DLLs, and lists those in a folder. OpenLibrary() stores a readable
 * reason when it fails; the other functions report failure just by their result. A handle from
 * OpenLibrary() holds a reference that CloseLibrary() gives back.
 */
#include "oePlatform/Library.h"

#include "oePlatform/Text.h"
#include "oePlatform/common/LibraryParts.h"

#include <algorithm>
#include <cstring>
#include "oePlatform/win32/SystemErrorText.h"

#include <windows.h>

namespace OE
{
namespace Platform
{
namespace
{
// No critical-error and no open-file-error dialogs.
constexpr UINT QUIET_ERROR_MODE = 0x8001;
}

void* OpenLibrary(const char* szName)
{
    if (!szName)
    {
        SetLastLibraryError("no library name");
        return nullptr;
    }
    // The error mode belongs to the whole process, so it is changed for the load alone and then
    // put back.
    const UINT previousMode = ::SetErrorMode(QUIET_ERROR_MODE);
    HMODULE hModule = ::LoadLibraryA(szName);
    // Taken before the error mode is restored, as that call could replace the reason.
    const DWORD error = ::GetLastError();
    ::SetErrorMode(previousMode);
    if (!hModule)
        SetLastLibraryError(SystemErrorText(error));
    return reinterpret_cast<void*>(hModule);
}

// Adds no reference to the module, so the result must not go to CloseLibrary(). A null or empty
// name finds nothing, though Windows would answer null with the program itself.
void* FindLoadedLibrary(const char* szName)
{
    if (!szName || !*szName)
        return nullptr;
    return reinterpret_cast<void*>(::GetModuleHandleA(szName));
}

void* FindLibrarySymbol(void* hLibrary, const char* szName)
{
    if (!hLibrary || !szName)
        return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(hLibrary), szName));
}

void CloseLibrary(void* hLibrary)
{
    if (hLibrary)
        ::FreeLibrary(static_cast<HMODULE>(hLibrary));
}

// Needs a buffer of at least one byte, because the last byte is written even on failure. A null
// library means the program's own file. A name cut to fit still returns true.
bool ReadLibraryFileName(void* hLibrary, char* szBuffer, size_t size)
{
    const DWORD n = ::GetModuleFileNameA(static_cast<HMODULE>(hLibrary), szBuffer, static_cast<DWORD>(size));
    // A cut name may come back without its terminator.
    szBuffer[size - 1] = 0;
    return n != 0;
}

// Null and empty both restore the default search order. Passed on as it is, an empty string would
// instead take the current directory out of the search.
bool SetLibrarySearchFolder(const char* szFolder)
{
    return ::SetDllDirectoryA(szFolder && *szFolder ? szFolder : nullptr) != 0;
}

// Returns bare file names without the folder, or an empty list when nothing matches or the folder
// is missing.
std::vector<std::string> FindLibraries(const char* szFolder)
{
    std::vector<std::string> names;
    const std::string pattern = std::string(szFolder ? szFolder : "") + "\\*.dll";
    WIN32_FIND_DATAA data;
    HANDLE hFind = ::FindFirstFileA(pattern.c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(data.cFileName);
    } while (::FindNextFileA(hFind, &data));
    ::FindClose(hFind);
    // The system promises no order for the matches, so they are sorted to give a steady one.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return StrICmp(a.c_str(), b.c_str()) < 0; });
    return names;
}
}
}

// Dynamic libraries as the core names them: "name.dll", found as Windows
// finds a library.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace OE
{
namespace Platform
{
// Loads a library; null on failure, with the reason kept for
// GetLastLibraryError. Without system error dialogs. Where libraries end in
// ".so", a name ending in ".dll" (any case) loads the same name ending in
// ".so". A bare name is searched in the program's folder, the library search
// folder, the current folder, then by the system's own search.
void* OpenLibrary(const char* szName);

// The library of that name that the process has loaded already, or null; it
// never loads one. A bare name is matched against the loaded files' names
// ignoring case (".dll" read as ".so" where libraries end in ".so"), a name
// with a folder against their paths. The handle is not counted: it is not to
// be closed, and stays valid while whoever loaded the library keeps it.
void* FindLoadedLibrary(const char* szName);

// The address of an exported name, or null.
void* FindLibrarySymbol(void* hLibrary, const char* szName);

void CloseLibrary(void* hLibrary);

// The system's text for the last failed OpenLibrary of this thread.
std::string GetLastLibraryError();

// The file the library was loaded from, cut to size - 1 characters; false
// with an empty text when the system cannot tell.
bool GetLibraryFileName(void* hLibrary, char* szBuffer, size_t size);

// The folder searched for bare names after the program's folder; null or ""
// clears it. False when the system refuses it.
bool SetLibrarySearchFolder(const char* szFolder);

// The file names (without folder) of the libraries in the folder, sorted
// ignoring case, in the ".dll" form that OpenLibrary takes.
std::vector<std::string> FindLibraries(const char* szFolder);
}
}

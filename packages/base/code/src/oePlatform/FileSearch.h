// Searching a folder for names that match a wildcard, as the core's file
// manager lists and searches folders.
#pragma once

#include <cstdint>
#include <string>

namespace OE
{
namespace Platform
{
struct FILE_SEARCH_ENTRY
{
    std::string name; // without the folder
    bool bFolder = false;
    uint64_t size = 0; // 0 for folders
};

// The pattern is a folder and a wildcard for the names in it, "textures\*.dds":
// '*' matches any run of characters, '?' any one, ignoring case; "*" and "*.*"
// match every entry, "." and ".." included. Without a separator the folder is
// the current one. Entries come in the system's order.
class CFileSearch
{
public:
    CFileSearch() = default;
    ~CFileSearch() { close(); }
    CFileSearch(const CFileSearch&) = delete;
    CFileSearch& operator=(const CFileSearch&) = delete;

    // Closes a search still open, then finds the first match. False when
    // nothing matches or the folder cannot be read. Without bSizes the
    // entries' sizes may be left 0: where the folder's list holds the kinds
    // but not the sizes, that saves asking the system once per entry.
    bool first(const char* szPattern, FILE_SEARCH_ENTRY& entry, bool bSizes = true);
    // False, and the search closed, after the last match.
    bool next(FILE_SEARCH_ENTRY& entry);
    void close();
    bool isOpen() const { return m_pSearch != nullptr; }

private:
    void* m_pSearch = nullptr;
};

// Whether a name matches a wildcard by the rules above.
bool MatchSearchPattern(const char* szWildcard, const char* szName);
}
}

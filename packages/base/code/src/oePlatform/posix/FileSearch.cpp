/*
 * Lists the entries of one folder whose names match a wildcard. first splits the pattern, opens
 * the folder and gives the first match; next goes on in the same directory stream, both through
 * NextMatch. The state between calls is a SEARCH on the heap behind m_pSearch, which close frees;
 * a search that runs out or fails closes itself.
 */
#include "oePlatform/FileSearch.h"

#include "oePlatform/File.h"
#include "oePlatform/common/FileErrorParts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <new>

namespace OE
{
namespace Platform
{
namespace
{
struct SEARCH
{
    DIR* pDir;
    std::string wildcard;
    bool bSizes;
};

// The next entry of the open folder that matches, or false at its end.
bool NextMatch(SEARCH& search, FILE_SEARCH_ENTRY& entry)
{
    // readdir returns null at the end as well as on an error, and only errno tells the two apart,
    // so it has to start at 0.
    errno = 0;
    while (const dirent* pEntry = ::readdir(search.pDir))
    {
        if (!MatchSearchPattern(search.wildcard.c_str(), pEntry->d_name))
            continue;
        entry.name = pEntry->d_name;
        entry.bFolder = false;
        entry.size = 0;
        // The type given by readdir saves a stat call when no sizes are wanted. Links and entries
        // of unknown type still need fstatat.
        if (!search.bSizes && (pEntry->d_type == DT_DIR || pEntry->d_type == DT_REG))
        {
            entry.bFolder = pEntry->d_type == DT_DIR;
            return true;
        }
        struct stat info;
        // A link that leads nowhere is listed as an empty file.
        if (::fstatat(::dirfd(search.pDir), pEntry->d_name, &info, 0) == 0 ||
            ::fstatat(::dirfd(search.pDir), pEntry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
        {
            entry.bFolder = S_ISDIR(info.st_mode);
            entry.size = entry.bFolder ? 0 : static_cast<uint64_t>(info.st_size);
        }
        return true;
    }
    // The plain end becomes ENOENT, while a readdir error keeps its own code.
    if (errno == 0)
        errno = ENOENT;
    return FailWithSystemError();
}
}

bool CFileSearch::first(const char* szPattern, FILE_SEARCH_ENTRY& entry, bool bSizes)
{
    close();
    if (!szPattern)
    {
        errno = EINVAL;
        return FailWithSystemError();
    }
    const std::string pattern = szPattern;
    const size_t slash = pattern.find_last_of("\\/");
    std::string folder;
    if (slash == std::string::npos)
        folder = ".";
    else if (slash == 0)
        folder = pattern.substr(0, 1);
    else
        folder = pattern.substr(0, slash);
    DIR* pDir = ::opendir(TranslatePath(folder.c_str()).c_str());
    if (!pDir)
        return FailWithSystemError();
    SEARCH* pSearch = new (std::nothrow) SEARCH{pDir, slash == std::string::npos ? pattern : pattern.substr(slash + 1), bSizes};
    if (!pSearch)
    {
        ::closedir(pDir);
        errno = ENOMEM;
        return FailWithSystemError();
    }
    m_pSearch = pSearch;
    if (NextMatch(*pSearch, entry))
        return true;
    // NextMatch has stored the error text already. With the search closed, a following next fails
    // with EBADF.
    close();
    return false;
}

bool CFileSearch::next(FILE_SEARCH_ENTRY& entry)
{
    if (!m_pSearch)
    {
        errno = EBADF;
        return FailWithSystemError();
    }
    if (NextMatch(*static_cast<SEARCH*>(m_pSearch), entry))
        return true;
    close();
    return false;
}

void CFileSearch::close()
{
    if (!m_pSearch)
        return;
    SEARCH* pSearch = static_cast<SEARCH*>(m_pSearch);
    ::closedir(pSearch->pDir);
    delete pSearch;
    m_pSearch = nullptr;
}
}
}

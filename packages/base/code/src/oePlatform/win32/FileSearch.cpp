/*
 * Lists the files and folders that match a pattern. first() ends any earlier search, starts a new
 * one and fills in the first match; next() fills in one more per call and closes the search when
 * it fails. A null m_pSearch means that no search is running.
 */
#include "oePlatform/FileSearch.h"

#include "oePlatform/common/FileErrorParts.h"

#include <windows.h>

#include <cstring>

namespace OE
{
namespace Platform
{
namespace
{
void Fill(const WIN32_FIND_DATAA& data, FILE_SEARCH_ENTRY& entry)
{
    // Bounded: the system's buffer is not cleared past the name.
    entry.name.assign(data.cFileName, ::strnlen(data.cFileName, sizeof data.cFileName));
    entry.bFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Joins the two 32-bit halves: high 1 and low 5 give 4294967301. Folders report 0.
    entry.size = entry.bFolder ? 0 : (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
}

// The find data already holds the sizes, so the last argument makes no difference here.
bool CFileSearch::first(const char* szPattern, FILE_SEARCH_ENTRY& entry, bool /*bSizes*/)
{
    close();
    if (!szPattern)
    {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FailWithSystemError();
    }
    WIN32_FIND_DATAA data;
    const HANDLE hFind = ::FindFirstFileA(szPattern, &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return FailWithSystemError();
    m_pSearch = hFind;
    Fill(data, entry);
    return true;
}

bool CFileSearch::next(FILE_SEARCH_ENTRY& entry)
{
    if (!m_pSearch)
    {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FailWithSystemError();
    }
    WIN32_FIND_DATAA data;
    if (::FindNextFileA(static_cast<HANDLE>(m_pSearch), &data))
    {
        Fill(data, entry);
        return true;
    }
    // The normal end of the list arrives here too, with "no more files" as the stored reason. It
    // is stored before close() makes another system call.
    FailWithSystemError();
    close();
    return false;
}

void CFileSearch::close()
{
    if (m_pSearch)
        ::FindClose(static_cast<HANDLE>(m_pSearch));
    m_pSearch = nullptr;
}
}
}

/*
 * Maps a whole existing file into memory. map() opens the file, reads its size, creates a mapping
 * object and then a view. A step that fails stores its error, closes what the earlier steps opened
 * and returns a result code for that stage. The members are set after the last step, so a failed
 * map() leaves the object unmapped. unmap() releases everything and can be called again without
 * effect.
 */
#include "oePlatform/FileMapping.h"

#include "oePlatform/common/FileErrorParts.h"

#include <windows.h>

namespace OE
{
namespace Platform
{
FILE_MAPPING_RESULT CFileMapping::map(const char* szPath, bool bWritable)
{
    unmap();
    if (!szPath)
    {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        FailWithSystemError();
        return FILE_MAPPING_OPEN_FAILED;
    }
    // The share mode is 0, so nobody else can open the file while it is mapped, and map() fails if
    // it is already open elsewhere.
    const HANDLE hFile = ::CreateFileA(szPath, bWritable ? (GENERIC_READ | GENERIC_WRITE) : GENERIC_READ, 0, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        FailWithSystemError();
        return FILE_MAPPING_OPEN_FAILED;
    }
    LARGE_INTEGER size;
    const bool bSize = ::GetFileSizeEx(hFile, &size) != 0;
    // A view of more than the address space cannot be made whole.
    if (!bSize || static_cast<uint64_t>(size.QuadPart) > SIZE_MAX)
    {
        // A failed size query has left its own error. An oversized file, possible where size_t has
        // 32 bits, has not, so one is set here.
        if (bSize)
            ::SetLastError(ERROR_FILE_TOO_LARGE);
        // The error is stored before the handles are closed, since a further system call may
        // replace it.
        FailWithSystemError();
        ::CloseHandle(hFile);
        return FILE_MAPPING_SIZE_FAILED;
    }
    // An empty file fails here, with the system's own reason.
    const HANDLE hMapping =
        ::CreateFileMappingA(hFile, nullptr, bWritable ? PAGE_READWRITE : PAGE_READONLY, 0, 0, nullptr);
    if (!hMapping)
    {
        FailWithSystemError();
        ::CloseHandle(hFile);
        return FILE_MAPPING_CREATE_FAILED;
    }
    // Offset 0 and length 0 map the file from its start to its end.
    void* pData = ::MapViewOfFile(hMapping, bWritable ? FILE_MAP_WRITE : FILE_MAP_READ, 0, 0, 0);
    if (!pData)
    {
        FailWithSystemError();
        ::CloseHandle(hMapping);
        ::CloseHandle(hFile);
        return FILE_MAPPING_VIEW_FAILED;
    }
    m_pData = pData;
    m_Size = static_cast<size_t>(size.QuadPart);
    m_File = reinterpret_cast<intptr_t>(hFile);
    m_Mapping = reinterpret_cast<intptr_t>(hMapping);
    return FILE_MAPPING_OK;
}

// Pointers into the view are invalid from here on. The resets to null and -1 keep a second call
// from closing the handles twice.
void CFileMapping::unmap()
{
    if (m_pData)
        ::UnmapViewOfFile(m_pData);
    if (m_Mapping != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_Mapping));
    if (m_File != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_File));
    m_pData = nullptr;
    m_Size = 0;
    m_File = -1;
    m_Mapping = -1;
}
}
}

/*
 * Copies, moves, removes and inspects files and folders by path. Operations that can fail store
 * the system's error text and return a failure value, while PathExists() and IsFolder() just
 * answer and store nothing. Null arguments are turned into an invalid-parameter error before
 * Windows is called.
 */
#include "oePlatform/FileSystem.h"

#include "oePlatform/common/FileErrorParts.h"

#include <windows.h>

namespace OE
{
namespace Platform
{
namespace
{
bool Invalid()
{
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FailWithSystemError();
}

// A null or empty path gives the same answer as a missing file, so the callers need no check of
// their own.
DWORD Attributes(const char* szPath)
{
    if (!szPath || !*szPath)
        return INVALID_FILE_ATTRIBUTES;
    return ::GetFileAttributesA(szPath);
}
}

bool CopyFileTo(const char* szExisting, const char* szNew, bool bFailIfExists)
{
    if (!szExisting || !szNew)
        return Invalid();
    return ::CopyFileA(szExisting, szNew, bFailIfExists ? TRUE : FALSE) || FailWithSystemError();
}

// Fails when the new name already exists; nothing is overwritten.
bool MoveFileTo(const char* szExisting, const char* szNew)
{
    if (!szExisting || !szNew)
        return Invalid();
    return ::MoveFileA(szExisting, szNew) || FailWithSystemError();
}

bool RemoveFile(const char* szPath)
{
    if (!szPath)
        return Invalid();
    return ::DeleteFileA(szPath) || FailWithSystemError();
}

// Windows refuses to delete a read-only file, so that attribute is cleared first. If clearing it
// fails, the deletion fails as well and supplies the error.
bool RemoveOwnCopy(const char* szPath)
{
    const DWORD attributes = Attributes(szPath);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        ::SetFileAttributesA(szPath, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    return RemoveFile(szPath);
}

// Creates one level. A missing parent has its own result, so that a caller can create the parent
// and try again. A folder that already exists counts as MAKE_FOLDER_FAILED.
MAKE_FOLDER_RESULT MakeFolder(const char* szPath)
{
    if (!szPath || !*szPath)
    {
        Invalid();
        return MAKE_FOLDER_FAILED;
    }
    if (::CreateDirectoryA(szPath, nullptr))
        return MAKE_FOLDER_OK;
    // Read before FailWithSystemError(), whose own work may change the last error.
    const bool bParentMissing = ::GetLastError() == ERROR_PATH_NOT_FOUND;
    FailWithSystemError();
    return bParentMissing ? MAKE_FOLDER_PARENT_MISSING : MAKE_FOLDER_FAILED;
}

// Windows removes a folder this way just when it is empty.
bool RemoveFolder(const char* szPath)
{
    if (!szPath)
        return Invalid();
    return ::RemoveDirectoryA(szPath) || FailWithSystemError();
}

bool PathExists(const char* szPath)
{
    return Attributes(szPath) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const char* szPath)
{
    const DWORD attributes = Attributes(szPath);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Gives the time as Windows keeps it: 100-nanosecond steps since the start of 1601, in UTC. A null
// or empty path is reported as a file not found, a null pTime as an invalid parameter.
bool GetFileWriteTime(const char* szPath, uint64_t* pTime)
{
    if (!pTime)
        return Invalid();
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!szPath || !*szPath)
    {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return FailWithSystemError();
    }
    if (!::GetFileAttributesExA(szPath, GetFileExInfoStandard, &data))
        return FailWithSystemError();
    *pTime = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return true;
}
}
}

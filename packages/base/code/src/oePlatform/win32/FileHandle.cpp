/*
 * Implements a file handle on Win32 calls, keeping the system handle as an integer that equals
 * kNone while closed. open() comes first, and the other operations fail with an invalid-handle
 * error without it, except close(), which then does nothing. read(), write() and seek() move one
 * shared file position, which tell() reports. Failures go through FailWithSystemError(), which
 * stores the reason and returns false.
 */
#include "oePlatform/FileHandle.h"

#include "oePlatform/common/FileErrorParts.h"

#include <windows.h>

namespace OE
{
namespace Platform
{
namespace
{
HANDLE Handle(intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// For failures found here rather than by Windows: the error is set first so that
// FailWithSystemError() has a reason to read.
bool Fail(DWORD error)
{
    ::SetLastError(error);
    return FailWithSystemError();
}
}

bool CFileHandle::open(const char* szPath, unsigned int mode)
{
    close();
    if (!szPath)
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD access = 0;
    if (mode & FILE_HANDLE_READ)
        access |= GENERIC_READ;
    if (mode & FILE_HANDLE_WRITE)
        access |= GENERIC_WRITE;
    // EXISTING takes precedence over APPEND. WRITE alone gives CREATE_ALWAYS, which empties a file
    // already there; WRITE with APPEND gives OPEN_ALWAYS, which keeps its contents; adding
    // EXISTING makes a missing file an error.
    const DWORD disposition =
        (mode & FILE_HANDLE_EXISTING) ? OPEN_EXISTING : (mode & FILE_HANDLE_APPEND) ? OPEN_ALWAYS : CREATE_ALWAYS;
    const HANDLE hFile =
        ::CreateFileA(szPath, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return FailWithSystemError();
    m_Handle = reinterpret_cast<intptr_t>(hFile);
    // Appending is one seek to the end at opening, not a lasting mode: after a later seek(),
    // writes go to the new position. With EXISTING the position stays at the start.
    if ((mode & FILE_HANDLE_APPEND) && !(mode & FILE_HANDLE_EXISTING) && !seek(0, FILE_HANDLE_FROM_END))
    {
        close();
        return false;
    }
    return true;
}

void CFileHandle::close()
{
    if (m_Handle != kNone)
        ::CloseHandle(Handle(m_Handle));
    m_Handle = kNone;
}

// Succeeds with *pRead at 0 at the end of the file. One call reads at most 0x7FFFFFFF bytes, so a
// 3 GiB request returns 2147483647 bytes or fewer, and the caller must go by *pRead.
bool CFileHandle::read(void* pDestination, size_t size, size_t* pRead)
{
    if (pRead)
        *pRead = 0;
    if (m_Handle == kNone || (!pDestination && size))
        return Fail(ERROR_INVALID_HANDLE);
    const DWORD wanted = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(size);
    DWORD done = 0;
    if (!::ReadFile(Handle(m_Handle), pDestination, wanted, &done, nullptr))
        return FailWithSystemError();
    if (pRead)
        *pRead = done;
    return true;
}

bool CFileHandle::write(const void* pSource, size_t size)
{
    if (m_Handle == kNone || (!pSource && size))
        return Fail(ERROR_INVALID_HANDLE);
    const char* p = static_cast<const char*>(pSource);
    // Each round writes what fits in one system call and moves on by what was really written. For
    // 5 GiB, full rounds take 2147483647, 2147483647 and 1073741826 bytes. If a later round fails,
    // the earlier bytes stay in the file.
    while (size > 0)
    {
        const DWORD wanted = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(size);
        DWORD done = 0;
        if (!::WriteFile(Handle(m_Handle), p, wanted, &done, nullptr))
            return FailWithSystemError();
        // A write that succeeds with no progress would repeat forever, so it is reported as a full
        // disk.
        if (done == 0)
            return Fail(ERROR_DISK_FULL);
        p += done;
        size -= done;
    }
    return true;
}

bool CFileHandle::seek(int64_t offset, FILE_HANDLE_ORIGIN origin)
{
    if (m_Handle == kNone)
        return Fail(ERROR_INVALID_HANDLE);
    const DWORD method = origin == FILE_HANDLE_FROM_CURRENT ? FILE_CURRENT
                         : origin == FILE_HANDLE_FROM_END   ? FILE_END
                                                            : FILE_BEGIN;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    // FailWithSystemError() runs just when the system call fails, and its false becomes the
    // result.
    return ::SetFilePointerEx(Handle(m_Handle), distance, nullptr, method) || FailWithSystemError();
}

bool CFileHandle::tell(uint64_t* pPosition)
{
    if (m_Handle == kNone || !pPosition)
        return Fail(ERROR_INVALID_HANDLE);
    // Moving by zero from the current position reports that position without changing it.
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    LARGE_INTEGER position;
    if (!::SetFilePointerEx(Handle(m_Handle), zero, &position, FILE_CURRENT))
        return FailWithSystemError();
    *pPosition = static_cast<uint64_t>(position.QuadPart);
    return true;
}

bool CFileHandle::getSize(uint64_t* pSize)
{
    if (m_Handle == kNone || !pSize)
        return Fail(ERROR_INVALID_HANDLE);
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(Handle(m_Handle), &size))
        return FailWithSystemError();
    *pSize = static_cast<uint64_t>(size.QuadPart);
    return true;
}

bool CFileHandle::flush()
{
    if (m_Handle == kNone)
        return Fail(ERROR_INVALID_HANDLE);
    return ::FlushFileBuffers(Handle(m_Handle)) || FailWithSystemError();
}
}
}

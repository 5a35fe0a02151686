/*
 * Reads and writes one file through a descriptor kept in m_Handle, where kNone means that no file
 * is open. open drops whatever was open before, and the other methods check for kNone before they
 * touch the descriptor. A failure goes through FailWithSystemError, which makes the stored error
 * text from errno, so errno has to hold the right cause at that moment.
 */
#include "oePlatform/FileHandle.h"

#include "oePlatform/File.h"
#include "oePlatform/common/FileErrorParts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace OE
{
namespace Platform
{
namespace
{
int Fd(intptr_t handle)
{
    return static_cast<int>(handle);
}
}

bool CFileHandle::open(const char* szPath, unsigned int mode)
{
    // The former file is closed first, so a failed open leaves the object without any file.
    close();
    if (!szPath)
    {
        errno = EINVAL;
        return FailWithSystemError();
    }
    int flags = O_CLOEXEC;
    if ((mode & FILE_HANDLE_READ) && (mode & FILE_HANDLE_WRITE))
        flags |= O_RDWR;
    else if (mode & FILE_HANDLE_WRITE)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    // FILE_HANDLE_EXISTING neither creates nor empties a file. Without it a missing file is
    // created, and an existing one keeps its content only with FILE_HANDLE_APPEND.
    if (!(mode & FILE_HANDLE_EXISTING))
        flags |= (mode & FILE_HANDLE_APPEND) ? O_CREAT : (O_CREAT | O_TRUNC);

    int fd;
    // A signal may interrupt the call before it has done anything; that is no failure, so it is
    // repeated.
    do
        fd = ::open(TranslatePath(szPath).c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return FailWithSystemError();
    // Windows opens no folder as a file; reads from one would fail later anyway.
    struct stat info;
    const bool bStat = ::fstat(fd, &info) == 0;
    if (!bStat || S_ISDIR(info.st_mode))
    {
        if (bStat)
            errno = EISDIR;
        // The text is stored before the descriptor is closed, as close may change errno.
        FailWithSystemError();
        ::close(fd);
        return false;
    }
    m_Handle = fd;
    // Appending is one move to the end and not O_APPEND, so a later seek can still place writes
    // elsewhere.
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
        ::close(Fd(m_Handle));
    m_Handle = kNone;
}

// Makes one successful read call at most, so fewer bytes than asked for may arrive. The end of the
// file is a success with *pRead at 0.
bool CFileHandle::read(void* pDestination, size_t size, size_t* pRead)
{
    if (pRead)
        *pRead = 0;
    if (m_Handle == kNone || (!pDestination && size))
    {
        errno = EBADF;
        return FailWithSystemError();
    }
    ssize_t n;
    do
        n = ::read(Fd(m_Handle), pDestination, size);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return FailWithSystemError();
    if (pRead)
        *pRead = static_cast<size_t>(n);
    return true;
}

bool CFileHandle::write(const void* pSource, size_t size)
{
    if (m_Handle == kNone || (!pSource && size))
    {
        errno = EBADF;
        return FailWithSystemError();
    }
    const char* p = static_cast<const char*>(pSource);
    // write may take only a part: of 10000 bytes with 4096 taken, p moves on by 4096 and 5904
    // remain for the next pass. A size of 0 makes no call and succeeds.
    while (size > 0)
    {
        const ssize_t n = ::write(Fd(m_Handle), p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A write of 0 bytes sets no errno, so a cause is supplied for the text.
            if (n == 0)
                errno = ENOSPC;
            return FailWithSystemError();
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CFileHandle::seek(int64_t offset, FILE_HANDLE_ORIGIN origin)
{
    const int whence = origin == FILE_HANDLE_FROM_CURRENT ? SEEK_CUR
                       : origin == FILE_HANDLE_FROM_END   ? SEEK_END
                                                          : SEEK_SET;
    if (m_Handle == kNone)
        errno = EBADF;
    else if (::lseek(Fd(m_Handle), static_cast<off_t>(offset), whence) >= 0)
        return true;
    return FailWithSystemError();
}

bool CFileHandle::tell(uint64_t* pPosition)
{
    if (m_Handle == kNone || !pPosition)
    {
        errno = EBADF;
        return FailWithSystemError();
    }
    // Moving by 0 from the current position changes nothing and returns that position.
    const off_t position = ::lseek(Fd(m_Handle), 0, SEEK_CUR);
    if (position < 0)
        return FailWithSystemError();
    *pPosition = static_cast<uint64_t>(position);
    return true;
}

bool CFileHandle::getSize(uint64_t* pSize)
{
    struct stat info;
    if (m_Handle == kNone || !pSize)
        errno = EBADF;
    else if (::fstat(Fd(m_Handle), &info) == 0)
    {
        *pSize = static_cast<uint64_t>(info.st_size);
        return true;
    }
    return FailWithSystemError();
}

bool CFileHandle::flush()
{
    if (m_Handle == kNone)
        errno = EBADF;
    else if (::fsync(Fd(m_Handle)) == 0)
        return true;
    return FailWithSystemError();
}
}
}

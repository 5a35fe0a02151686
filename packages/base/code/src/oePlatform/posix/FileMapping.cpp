/*
 * Maps a whole file into memory, and releases it again. map opens the file, checks its size and
 * maps it; each stage has its own result code for failure, while the system's text is stored by
 * FailWithSystemError. The members are set only once all of this has worked: until then map closes
 * the descriptor itself, afterwards unmap does.
 */
#include "oePlatform/FileMapping.h"

#include "oePlatform/File.h"
#include "oePlatform/common/FileErrorParts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace OE
{
namespace Platform
{
FILE_MAPPING_RESULT CFileMapping::map(const char* szPath, bool bWritable)
{
    unmap();
    if (!szPath)
    {
        errno = EINVAL;
        FailWithSystemError();
        return FILE_MAPPING_OPEN_FAILED;
    }
    const int fd = ::open(TranslatePath(szPath).c_str(), (bWritable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
    {
        FailWithSystemError();
        return FILE_MAPPING_OPEN_FAILED;
    }
    struct stat info;
    const bool bStat = ::fstat(fd, &info) == 0;
    // Where size_t has 32 bits, a file of 5 GiB would be cut to 1 GiB by the cast further down, so
    // it is refused here.
    if (!bStat || S_ISDIR(info.st_mode) || static_cast<uint64_t>(info.st_size) > SIZE_MAX)
    {
        if (bStat)
            errno = S_ISDIR(info.st_mode) ? EISDIR : EFBIG;
        FailWithSystemError();
        ::close(fd);
        return FILE_MAPPING_SIZE_FAILED;
    }
    // Windows makes no mapping of an empty file; mmap would refuse at the view.
    if (info.st_size == 0)
    {
        errno = EINVAL;
        FailWithSystemError();
        ::close(fd);
        return FILE_MAPPING_CREATE_FAILED;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    // MAP_SHARED carries changes made in a writable view through to the file.
    void* pData = ::mmap(nullptr, size, bWritable ? (PROT_READ | PROT_WRITE) : PROT_READ, MAP_SHARED, fd, 0);
    if (pData == MAP_FAILED)
    {
        FailWithSystemError();
        ::close(fd);
        return FILE_MAPPING_VIEW_FAILED;
    }
    m_pData = pData;
    m_Size = size;
    m_File = fd;
    return FILE_MAPPING_OK;
}

// A second call does nothing, as the fields are back at their empty values.
void CFileMapping::unmap()
{
    if (m_pData)
        ::munmap(m_pData, m_Size);
    if (m_File >= 0)
        ::close(static_cast<int>(m_File));
    m_pData = nullptr;
    m_Size = 0;
    m_File = -1;
    m_Mapping = -1;
}
}
}

// A file opened with a handle, as the core's file objects use it. Failures
// return false and leave the reason for GetLastFileError (oePlatform/FileError.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace OE
{
namespace Platform
{
// The core's open modes. Without EXISTING and APPEND the file is created, or
// emptied when it exists; EXISTING wins over APPEND, which opens or creates
// the file and places the position at its end.
enum FILE_HANDLE_MODE
{
    FILE_HANDLE_READ = 0x01,
    FILE_HANDLE_WRITE = 0x02,
    FILE_HANDLE_EXISTING = 0x04,
    FILE_HANDLE_APPEND = 0x08,
};

enum FILE_HANDLE_ORIGIN
{
    FILE_HANDLE_FROM_START = 0,
    FILE_HANDLE_FROM_CURRENT = 1,
    FILE_HANDLE_FROM_END = 2,
};

// Others may read the file while it is open. Not inherited by started programs.
class CFileHandle
{
public:
    CFileHandle() = default;
    ~CFileHandle() { close(); }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;

    // Closes what was open first. A folder does not open.
    bool open(const char* szPath, unsigned int mode);
    bool isOpen() const { return m_Handle != kNone; }
    void close();

    // At the end of the file a read succeeds with *pRead 0.
    bool read(void* pDestination, size_t size, size_t* pRead);
    // Writes every byte or fails: a short write is a failure.
    bool write(const void* pSource, size_t size);
    bool seek(int64_t offset, FILE_HANDLE_ORIGIN origin);
    bool tell(uint64_t* pPosition);
    bool getSize(uint64_t* pSize);
    bool flush();

private:
    static constexpr intptr_t kNone = -1;
    intptr_t m_Handle = kNone;
};
}
}

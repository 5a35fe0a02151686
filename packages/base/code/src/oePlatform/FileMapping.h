// A whole file mapped into memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace OE
{
namespace Platform
{
// Which step failed, so that callers can word each one; the system's text is
// left for GetLastFileError (oePlatform/FileError.h).
enum FILE_MAPPING_RESULT
{
    FILE_MAPPING_OK = 0,
    FILE_MAPPING_OPEN_FAILED,
    FILE_MAPPING_SIZE_FAILED,
    // An empty file fails here on every system.
    FILE_MAPPING_CREATE_FAILED,
    FILE_MAPPING_VIEW_FAILED,
};

// The file is open, shared with nobody, for as long as it is mapped.
class CFileMapping
{
public:
    CFileMapping() = default;
    ~CFileMapping() { unmap(); }
    CFileMapping(const CFileMapping&) = delete;
    CFileMapping& operator=(const CFileMapping&) = delete;

    // Maps an existing file whole, read-only or writable (written bytes reach
    // the file). Unmaps what was mapped first.
    FILE_MAPPING_RESULT map(const char* szPath, bool bWritable);
    void unmap();

    bool isMapped() const { return m_pData != nullptr; }
    // Null and 0 when nothing is mapped.
    void* getData() const { return m_pData; }
    size_t getSize() const { return m_Size; }

private:
    void* m_pData = nullptr;
    size_t m_Size = 0;
    intptr_t m_File = -1;
    intptr_t m_Mapping = -1;
};
}
}

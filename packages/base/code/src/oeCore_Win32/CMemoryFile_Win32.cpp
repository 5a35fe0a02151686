/*
 * Maps one file at a time into memory and hands out pointers into the view. open() drops any
 * earlier mapping first, so every failure leaves the object closed with size 0.
 */
#include "oeCore_Win32/CMemoryFile_Win32.h"

#include "oeCore/files/FileMessages.h"
#include "oeCore/files/FileSystemLock.h"

#include <cstdint>

namespace OE
{
oeResult CMemoryFile_Win32::open(oeConstStr szName)
{
    CScopedLock lock(GetFileSystemLock());
    // close() takes the same lock again on this thread, so the lock has to be re-entrant.
    close();
    if (!szName)
        return OE_F_FAIL;
    // The texts keep their "%s": the name follows as a value of its own.
    oeConstStr szText = nullptr;
    switch (m_Mapping.map(szName, false))
    {
    case Platform::FILE_MAPPING_OK:
        m_Size = static_cast<oeUInt>(m_Mapping.getSize());
        m_State = STATE_OPEN;
        return 0;
    case Platform::FILE_MAPPING_OPEN_FAILED:
        return OE_F_FAIL;
    case Platform::FILE_MAPPING_SIZE_FAILED:
        szText = "Unable to get size of file: %s";
        break;
    case Platform::FILE_MAPPING_CREATE_FAILED:
        szText = "Unable to create file mapping for file: %s";
        break;
    case Platform::FILE_MAPPING_VIEW_FAILED:
        szText = "Unable to map view for file: ";
        break;
    }
    // Size and state need no reset here: close() above already set them.
    m_Mapping.unmap();
    LogFileFailure(__FILE__, __LINE__, {"CMemoryFile_Win32::open", szText, szName});
    return OE_F_FAIL;
}

const void* CMemoryFile_Win32::getData(oeUInt offset)
{
    // No lock and no range check: the caller keeps the offset below getSize() and drops the
    // pointer before close() or another open().
    const uint8_t* const pView = static_cast<const uint8_t*>(m_Mapping.getData());
    return pView ? pView + offset : nullptr;
}

oeUInt CMemoryFile_Win32::getSize()
{
    CScopedLock lock(GetFileSystemLock());
    return m_Size;
}

void CMemoryFile_Win32::close()
{
    CScopedLock lock(GetFileSystemLock());
    m_Mapping.unmap();
    m_Size = 0;
    m_State = STATE_CLOSED;
}
}

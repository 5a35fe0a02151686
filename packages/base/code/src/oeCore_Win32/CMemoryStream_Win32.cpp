#include "oeCore_Win32/CMemoryStream_Win32.h"

#include "oeCore/files/FileSystemLock.h"

#include <cstring>
#include <new>

namespace OE
{
CMemoryStream_Win32* CMemoryStream_Win32::create()
{
    return new (std::nothrow) CMemoryStream_Win32();
}

oeResult CMemoryStream_Win32::read(void* pDestination, oeUInt size, oeUInt* pRead)
{
    CScopedLock lock(GetFileSystemLock());
    OE_VERIFY_TEXT(size > 0, "readSize > 0");
    oeUInt count = m_Buffer.getBytesLeft();
    if (count > size)
        count = size;
    if (count && pDestination)
        m_Buffer.read(pDestination, count);
    else
        count = 0;
    if (pRead)
        *pRead = count;
    return 0;
}

oeResult CMemoryStream_Win32::write(const void* pSource, oeUInt size)
{
    CScopedLock lock(GetFileSystemLock());
    if (!size)
        return 0;
    if (!pSource)
        return OE_F_INVALID_ARG;
    const oeUInt before = m_Buffer.getCurPos();
    // A cursor placed past the end of data leaves a gap that this write makes
    // data: it reads as zeros, as a file's gap does, never as old heap bytes.
    const oeUInt end = m_Buffer.getEndPos();
    if (before > end)
        std::memset(getData(end), 0, before - end);
    m_Buffer.write(pSource, size);
    // A refused write leaves the cursor where it was (and the buffer's state set).
    return m_Buffer.getCurPos() == before ? OE_F_FAIL : 0;
}

oeResult CMemoryStream_Win32::setPos(oeInt offset, oeUInt origin)
{
    CScopedLock lock(GetFileSystemLock());
    oeUInt base = 0;
    if (origin == FILE_POS_CURRENT)
        base = m_Buffer.getCurPos();
    else if (origin == FILE_POS_END)
        base = m_Buffer.getEndPos();
    // 32-bit positions: a step below the start wraps and is refused as past the storage.
    const oeUInt position = base + static_cast<oeUInt>(offset);
    if (position != m_Buffer.getCurPos())
        m_Buffer.setCurPos(position);
    return 0;
}

oeResult CMemoryStream_Win32::getPos(oeUInt* pPos)
{
    CScopedLock lock(GetFileSystemLock());
    if (pPos)
        *pPos = m_Buffer.getCurPos();
    return 0;
}

oeResult CMemoryStream_Win32::getSize(oeUInt* pSize)
{
    CScopedLock lock(GetFileSystemLock());
    if (pSize)
        *pSize = m_Buffer.getEndPos();
    return 0;
}

void CMemoryStream_Win32::close()
{
    CScopedLock lock(GetFileSystemLock());
    delete this;
}

void* CMemoryStream_Win32::getData(oeUInt offset)
{
    uint8_t* const pBegin = const_cast<uint8_t*>(m_Buffer.getBegin());
    return pBegin ? pBegin + offset : nullptr;
}
}

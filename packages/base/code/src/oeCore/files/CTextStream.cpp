#include "oeCore/files/CTextStream.h"

#include "oeCore/files/FileMessages.h"

#include <cstring>
#include <new>

namespace OE
{
CTextStream* CTextStream::create(IFile* pFile, bool bUnicode)
{
    char* const pBuffer = new (std::nothrow) char[BUFFER_CAPACITY];
    if (!pBuffer)
        return nullptr;
    CTextStream* const pStream = new (std::nothrow) CTextStream(pFile, bUnicode, pBuffer);
    if (!pStream)
        delete[] pBuffer;
    return pStream;
}

CTextStream::CTextStream(IFile* pFile, bool bUnicode, char* pBuffer)
    : m_pFile(pFile), m_bCloseFile(1), m_BufferCapacity(BUFFER_CAPACITY), m_pBuffer(pBuffer),
      m_bUnicode(bUnicode ? 1 : 0), m_pReadPos(pBuffer), m_pBufferEnd(pBuffer), m_Count(0)
{
    m_pBuffer[0] = 0;
}

CTextStream::~CTextStream()
{
    delete[] m_pBuffer;
}

void CTextStream::emptyBuffer()
{
    m_pBuffer[0] = 0;
    m_pReadPos = m_pBuffer;
    m_pBufferEnd = m_pBuffer;
}

oeResult CTextStream::updateBuffer()
{
    if (m_bUnicode)
    {
        LogFileFailure(__FILE__, __LINE__, {"CTextStream::updateBuffer()", "Unable to process UNICODE stream."});
        return OE_F_FAIL;
    }
    oeUInt count = 0;
    const oeResult result = m_pFile->read(m_pBuffer, static_cast<oeUInt>(m_BufferCapacity - 1), &count);
    if (OE_FAILED(result))
        return result;
    if (count > static_cast<oeUInt>(m_BufferCapacity - 1))
        count = 0;
    m_pReadPos = m_pBuffer;
    m_pBufferEnd = m_pBuffer + count;
    m_pBuffer[count] = 0;
    return count ? 0 : OE_S_EOS;
}

oeResult CTextStream::setPos(oeInt offset, oeUInt origin)
{
    if (!m_pFile)
        return OE_F_FAIL;
    if (origin != FILE_POS_START)
        return OE_F_NOT_IMPLEMENTED;
    emptyBuffer();
    m_Count = 0;
    const oeResult result = m_pFile->setPos(offset, FILE_POS_START);
    if (OE_FAILED(result))
        return result;
    return m_pFile->getPos(&m_Count);
}

oeResult CTextStream::getPos(oeUInt* pPos)
{
    if (!m_pFile)
        return OE_F_FAIL;
    if (pPos)
        *pPos = m_Count;
    return OE_F_NOT_IMPLEMENTED;
}

oeResult CTextStream::getSize(oeUInt* pSize)
{
    if (!m_pFile)
        return OE_F_FAIL;
    const oeResult result = m_pFile->getSize(pSize);
    return OE_FAILED(result) ? result : OE_S_SIZE_MAY_BE_SMALLER;
}

void CTextStream::close()
{
    // Closing the file detaches it from us first.
    if (m_pFile && m_bCloseFile)
        m_pFile->close();
    m_pFile = nullptr;
    delete this;
}

// The start of read and readLine: the arguments checked, the text emptied and
// a first block read when none is left. Not 0: the call's answer at once.
inline oeResult CTextStream::beginRead(char* szDestination, oeUInt* pCount)
{
    if (!m_pFile)
        return OE_F_FAIL;
    if (!szDestination || !pCount)
        return OE_F_INVALID_ARG;
    *pCount = 0;
    szDestination[0] = 0;
    if (m_pReadPos == m_pBufferEnd)
        return updateBuffer();
    return 0;
}

// The next block once the text has begun; false when there is none, with
// result the call's answer: the end in the middle ends the text, not the
// call's success.
inline bool CTextStream::refill(oeResult& result)
{
    result = updateBuffer();
    if (result == 0)
        return true;
    if (result == OE_S_EOS)
        result = 0;
    return false;
}

oeResult CTextStream::read(char* szDestination, oeUInt maxCount, oeUInt* pCount)
{
    oeResult result = beginRead(szDestination, pCount);
    if (result != 0)
        return result;
    oeUInt count = 0;
    while (count < maxCount)
    {
        if (m_pReadPos == m_pBufferEnd && !refill(result))
            break;
        oeUInt n = static_cast<oeUInt>(m_pBufferEnd - m_pReadPos);
        if (n > maxCount - count)
            n = maxCount - count;
        std::memcpy(szDestination + count, m_pReadPos, n);
        m_pReadPos += n;
        m_Count += n;
        count += n;
    }
    szDestination[count] = 0;
    *pCount = count;
    return result;
}

oeResult CTextStream::readLine(char* szDestination, oeUInt maxCount, oeUInt* pCount)
{
    oeResult result = beginRead(szDestination, pCount);
    if (result != 0)
        return result;
    oeUInt count = 0;
    for (;;)
    {
        if (m_pReadPos == m_pBufferEnd && !refill(result))
            break;
        // The run up to the line end or the block's end is copied whole, then
        // any '\r' in it is squeezed out.
        const size_t available = static_cast<size_t>(m_pBufferEnd - m_pReadPos);
        const char* const pLineEnd = static_cast<const char*>(std::memchr(m_pReadPos, '\n', available));
        const char* const pRunEnd = pLineEnd ? pLineEnd : m_pBufferEnd;
        const size_t room = maxCount - count;
        size_t run = static_cast<size_t>(pRunEnd - m_pReadPos);
        if (run > room)
            run = room;
        char* const pOut = szDestination + count;
        std::memcpy(pOut, m_pReadPos, run);
        oeUInt kept = static_cast<oeUInt>(run);
        if (std::memchr(pOut, '\r', run))
        {
            kept = 0;
            for (size_t i = 0; i < run; ++i)
                if (pOut[i] != '\r')
                    pOut[kept++] = pOut[i];
        }
        m_pReadPos += run;
        m_Count += static_cast<oeUInt>(run);
        count += kept;
        if (m_pReadPos == pLineEnd)
        {
            ++m_pReadPos;
            ++m_Count;
            break;
        }
        if (m_pReadPos == m_pBufferEnd)
            continue;
        // The line is full: a '\r' still goes, whatever follows is the next call's.
        if (count == maxCount)
        {
            if (*m_pReadPos == '\r')
            {
                ++m_pReadPos;
                ++m_Count;
                continue;
            }
            break;
        }
    }
    szDestination[count] = 0;
    *pCount = count;
    return result;
}

oeResult CTextStream::writeString(oeConstStr szText)
{
    if (!m_pFile)
        return OE_F_FAIL;
    if (!szText)
        return 0;
    // The text goes out in runs, each line end as "\r\n": the same bytes as one
    // write per character, in a fraction of the calls.
    oeResult result = 0;
    const char* p = szText;
    while (*p)
    {
        const char* const pLineEnd = std::strchr(p, '\n');
        const size_t run = pLineEnd ? static_cast<size_t>(pLineEnd - p) : std::strlen(p);
        if (run)
        {
            result = m_pFile->write(p, static_cast<oeUInt>(run));
            if (OE_FAILED(result))
                return result;
        }
        if (!pLineEnd)
            break;
        result = m_pFile->write("\r\n", 2);
        if (OE_FAILED(result))
            return result;
        p = pLineEnd + 1;
    }
    return result;
}
}

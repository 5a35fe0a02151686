// A text stream over an OE::IFile: reads it in blocks of 2048 bytes and
// scans them in place.
#pragma once

#include "oeCore/oeFile.h"

#include <cstdint>

namespace OE
{
class CTextStream final : public ITextStream
{
public:
    // The buffer's size: a block and the NUL behind it.
    static constexpr uint16_t BUFFER_CAPACITY = 2049;

    // A stream that closes the file when it is closed, with an empty buffer;
    // null when there is no memory for it.
    static CTextStream* create(IFile* pFile, bool bUnicode);

    oeResult setPos(oeInt offset, oeUInt origin) override;
    oeResult getPos(oeUInt* pPos) override;
    oeResult getSize(oeUInt* pSize) override;
    void close() override;
    oeResult read(char* szDestination, oeUInt maxCount, oeUInt* pCount) override;
    oeResult readLine(char* szDestination, oeUInt maxCount, oeUInt* pCount) override;
    oeResult writeString(oeConstStr szText) override;

    // The file was closed underneath the stream: from now on every
    // operation fails instead of reaching whatever reuses the file object.
    void detachFile() { m_pFile = nullptr; }

private:
    CTextStream(IFile* pFile, bool bUnicode, char* pBuffer);
    ~CTextStream();
    CTextStream(const CTextStream&) = delete;
    CTextStream& operator=(const CTextStream&) = delete;

    // The next block into the buffer: OE_S_EOS when nothing was left.
    oeResult updateBuffer();
    oeResult beginRead(char* szDestination, oeUInt* pCount);
    bool refill(oeResult& result);
    void emptyBuffer();

    IFile* m_pFile;
    uint8_t m_bCloseFile;
    uint16_t m_BufferCapacity;
    char* m_pBuffer;
    uint8_t m_bUnicode;
    // The valid characters are [m_pReadPos, m_pBufferEnd); a NUL follows them.
    const char* m_pReadPos;
    const char* m_pBufferEnd;
    oeUInt m_Count;
};
}

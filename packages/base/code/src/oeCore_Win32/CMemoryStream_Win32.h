// A byte stream in memory behind OE::IFile, on a managed serialize buffer.
// Its maker closes it, which deletes it.
#pragma once

#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/oeFile.h"

namespace OE
{
class CMemoryStream_Win32 final : public IFile
{
public:
    // Empty; null when there is no memory for it.
    static CMemoryStream_Win32* create();

    // Reads at the end answer 0 with a count of 0.
    oeResult read(void* pDestination, oeUInt size, oeUInt* pRead) override;
    // OE_F_FAIL when the buffer cannot take the bytes.
    oeResult write(const void* pSource, oeUInt size) override;
    // Any origin but FILE_POS_CURRENT and FILE_POS_END counts from the start.
    oeResult setPos(oeInt offset, oeUInt origin) override;
    oeResult getPos(oeUInt* pPos) override;
    oeResult getSize(oeUInt* pSize) override;
    void close() override;

    // The byte at the offset of the buffer, without a check; null while the
    // buffer has no storage.
    virtual void* getData(oeUInt offset);

private:
    CMemoryStream_Win32() = default;
    ~CMemoryStream_Win32() = default;
    CMemoryStream_Win32(const CMemoryStream_Win32&) = delete;
    CMemoryStream_Win32& operator=(const CMemoryStream_Win32&) = delete;

    CSerializeBuffer m_Buffer;
};
}

// A disk file behind OE::IFile. The file manager owns these objects and
// reuses a closed one for the next open.
#pragma once

#include "oeCore/oeFile.h"
#include "oePlatform/FileHandle.h"

namespace OE
{
class CTextStream;

class CFile_Win32 final : public IFile
{
public:
    enum STATE : oeUInt
    {
        STATE_OPEN = 0,
        STATE_CLOSED = 1,
        STATE_AT_END = 2,
        STATE_FAILED = 4,
    };

    CFile_Win32() = default;
    ~CFile_Win32() { close(); }
    CFile_Win32(const CFile_Win32&) = delete;
    CFile_Win32& operator=(const CFile_Win32&) = delete;

    // Closes what was open, then opens the resolved name. Nothing is logged
    // on failure: the state becomes STATE_FAILED.
    oeResult open(oeConstStr szName, oeUInt mode, IFile** ppFile);
    // open, then a text stream over the file that closes it when it closes.
    oeResult openText(oeConstStr szName, oeUInt mode, ITextStream** ppStream);

    oeResult setPos(oeInt offset, oeUInt origin) override;
    oeResult getPos(oeUInt* pPos) override;
    oeResult getSize(oeUInt* pSize) override;
    void close() override;
    oeResult read(void* pDestination, oeUInt size, oeUInt* pRead) override;
    oeResult write(const void* pSource, oeUInt size) override;

    STATE getState() const { return m_State; }

private:
    Platform::CFileHandle m_File;
    STATE m_State = STATE_CLOSED;
    CTextStream* m_pTextStream = nullptr;
};
}

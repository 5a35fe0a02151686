// A whole file mapped read-only behind OE::IMemoryFile. The file manager owns
// these objects and reuses a closed one.
#pragma once

#include "oeCore/oeFile.h"
#include "oePlatform/FileMapping.h"

namespace OE
{
class CMemoryFile_Win32 final : public IMemoryFile
{
public:
    enum STATE : oeUInt
    {
        STATE_OPEN = 0,
        STATE_CLOSED = 1,
    };

    CMemoryFile_Win32() = default;
    ~CMemoryFile_Win32() { close(); }
    CMemoryFile_Win32(const CMemoryFile_Win32&) = delete;
    CMemoryFile_Win32& operator=(const CMemoryFile_Win32&) = delete;

    // The name as given: no package folder, no separator normalising. The
    // file stays open, shared with nobody, while it is mapped.
    oeResult open(oeConstStr szName);

    const void* getData(oeUInt offset) override;
    oeUInt getSize() override;
    void close() override;

    STATE getState() const { return m_State; }

private:
    STATE m_State = STATE_CLOSED;
    oeUInt m_Size = 0;
    Platform::CFileMapping m_Mapping;
};
}

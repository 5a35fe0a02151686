// The harnesses' input after its first byte (which picks their options) as a
// file's text reaches the readers: a text stream over a memory stream.
#pragma once

#include "oeCore/files/CTextStream.h"
#include "oeCore_Win32/CMemoryStream_Win32.h"

#include <cstddef>
#include <cstdint>

namespace OEFuzz
{
// Null when a stream cannot be made; closing the text stream closes the file.
inline OE::CTextStream* OpenTextAfterFirstByte(const uint8_t* data, size_t size)
{
    OE::CMemoryStream_Win32* const pFile = OE::CMemoryStream_Win32::create();
    if (!pFile)
        return nullptr;
    if (size > 1)
        pFile->write(data + 1, static_cast<oeUInt>(size - 1));
    pFile->setPos(0, OE::FILE_POS_START);
    OE::CTextStream* const pStream = OE::CTextStream::create(pFile, false);
    if (!pStream)
        pFile->close();
    return pStream;
}
}

/*
 * Passes public reads and writes on to readBytes and writeBytes; assignment copies nothing, so the
 * target keeps its own state.
 */
#include "oeCore/Utils/CSerializeBuffer.h"

namespace OE
{
oeUInt ISerializeBuffer::state() const
{
    return static_cast<oeUInt>(m_State);
}

void ISerializeBuffer::read(void* pDest, oeUInt size)
{
    readBytes(pDest, size);
}

void ISerializeBuffer::write(const void* pSrc, oeUInt size)
{
    writeBytes(pSrc, size);
}

ISerializeBuffer& ISerializeBuffer::operator=(const ISerializeBuffer&)
{
    return *this;
}
}

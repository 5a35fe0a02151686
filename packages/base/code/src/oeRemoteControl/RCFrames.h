// Reading remote-control messages out of a byte stream: TCP keeps no message
// boundaries, so a message may come in pieces or share a read with others.
#pragma once

#include "oeCore/oeRemoteControl.h"

#include <cstddef>
#include <cstdint>

namespace OE
{
enum RC_FRAME_STATUS
{
    // The message is whole.
    RC_FRAME_COMPLETE,
    // A read failed before the message was whole; the bytes so far stay counted.
    RC_FRAME_SHORT,
    // The peer closed the stream.
    RC_FRAME_CLOSED,
    // The header's size is outside 9 to 1264: nothing after it can be trusted.
    RC_FRAME_BAD_SIZE,
};

// The little-endian size field of a header's bytes.
inline uint32_t ReadRCSize(const uint8_t* pHeader)
{
    return uint32_t(pHeader[1]) | uint32_t(pHeader[2]) << 8 | uint32_t(pHeader[3]) << 16 | uint32_t(pHeader[4]) << 24;
}

inline bool IsRCSizeValid(uint32_t size) { return size >= RC_HEADER_SIZE && size <= RC_MAX_MESSAGE_SIZE; }

// Completes the message in pMessage (RC_MAX_MESSAGE_SIZE bytes), whose first
// `have` bytes were read before: the header first, its size checked, then
// exactly the rest, so that no byte of the next message is taken.
// read(pTo, count) answers the bytes read (at most count), 0 when the peer has
// closed, or a negative number when the read failed.
template<class READ>
RC_FRAME_STATUS ReadRCFrame(uint8_t* pMessage, uint32_t& have, READ&& read)
{
    for (;;)
    {
        uint32_t need = RC_HEADER_SIZE;
        if (have >= RC_HEADER_SIZE)
        {
            need = ReadRCSize(pMessage);
            if (!IsRCSizeValid(need))
                return RC_FRAME_BAD_SIZE;
            if (have >= need)
                return RC_FRAME_COMPLETE;
        }
        const long count = read(pMessage + have, static_cast<size_t>(need - have));
        if (count == 0)
            return RC_FRAME_CLOSED;
        if (count < 0)
            return RC_FRAME_SHORT;
        have += static_cast<unsigned long>(count) < need - have ? static_cast<uint32_t>(count) : need - have;
    }
}
}

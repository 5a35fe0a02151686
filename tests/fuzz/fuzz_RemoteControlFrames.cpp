// Remote-control frames as a peer could send them, read the way a connection
// reads its socket: in pieces of any size, with moments of nothing to read.
// The first byte picks the piece sizes; the rest is the stream.
#include "oeRemoteControl/RCFrames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void Require(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

template<size_t N>
void ReadText(const char (&field)[N])
{
    char szText[N + 1];
    Require(std::strlen(OE::CopyRCText(szText, field)) <= N);
}

// What a receiver reads of a whole message, each field within its bounds.
unsigned ReadFields(const OE::RC_MESSAGE& message)
{
    const uint32_t size = message.header.size;
    if (size < OE::GetRCMessageSize(message.header.type))
        return 0;
    unsigned sum = 0;
    switch (message.header.type)
    {
    case OE::RC_MESSAGE_SET_PROPERTY:
    case OE::RC_MESSAGE_CAMERA_POSITION:
    case OE::RC_MESSAGE_LOOK_DIRECTION:
        ReadText(message.setProperty.szEntityName);
        ReadText(message.setProperty.szComponentName);
        ReadText(message.setProperty.szPropertyName);
        ReadText(message.setProperty.szValue);
        break;
    case OE::RC_MESSAGE_CREATE_ENTITY:
        ReadText(message.createEntity.szEntityName);
        ReadText(message.createEntity.szTemplateName);
        sum += message.createEntity.priority + message.createEntity.flags;
        break;
    case OE::RC_MESSAGE_DESTROY_ENTITY:
        ReadText(message.destroyEntity.szEntityName);
        break;
    case OE::RC_MESSAGE_CLONE_ENTITY:
        ReadText(message.cloneEntity.szSourceName);
        ReadText(message.cloneEntity.szNewName);
        break;
    case OE::RC_MESSAGE_RENAME_ENTITY:
        ReadText(message.renameEntity.szOldName);
        ReadText(message.renameEntity.szNewName);
        break;
    case OE::RC_MESSAGE_FILE_HEADER:
        ReadText(message.fileHeader.szFileName);
        sum += message.fileHeader.fileSize;
        break;
    case OE::RC_MESSAGE_FILE_FRAGMENT:
    {
        ReadText(message.fileFragment.szFileName);
        // The data length is the peer's word: checked before the data is read.
        const uint32_t length = message.fileFragment.dataLength;
        if (length <= OE::RC_FILE_FRAGMENT_DATA_SIZE)
            for (uint32_t i = 0; i < length; ++i)
                sum += message.fileFragment.data[i];
        break;
    }
    default:
        break;
    }
    return sum;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned pattern = data[0];
    const uint8_t* const pStream = data + 1;
    const size_t length = size - 1;
    size_t offset = 0;
    unsigned step = 0;
    // Pieces of base + step * stride bytes (mod 41); a piece of 0 is, every
    // other time, a moment with nothing to read. The end of the data is the
    // peer closing.
    const unsigned base = pattern & 31;
    const unsigned stride = pattern >> 5;
    auto read = [&](void* pTo, size_t count) -> long {
        Require(count > 0 && count <= OE::RC_MAX_MESSAGE_SIZE);
        if (offset == length)
            return 0;
        size_t piece = (base + step * stride) % 41;
        ++step;
        if (piece == 0)
        {
            if (step % 2)
                return -1;
            piece = 1;
        }
        if (piece > count)
            piece = count;
        if (piece > length - offset)
            piece = length - offset;
        std::memcpy(pTo, pStream + offset, piece);
        offset += piece;
        return long(piece);
    };

    OE::RC_MESSAGE message;
    std::memset(&message, 0, sizeof message);
    size_t start = 0;
    uint32_t have = 0;
    volatile unsigned sum = 0;
    for (;;)
    {
        const OE::RC_FRAME_STATUS status = OE::ReadRCFrame(message.bytes, have, read);
        // Never a byte beyond the message being read.
        Require(start + have == offset && have <= OE::RC_MAX_MESSAGE_SIZE);
        if (status == OE::RC_FRAME_SHORT)
            continue;
        if (status == OE::RC_FRAME_COMPLETE)
        {
            Require(OE::IsRCSizeValid(have) && have == message.header.size);
            Require(std::memcmp(message.bytes, pStream + start, have) == 0);
            sum = sum + ReadFields(message);
            start += have;
            have = 0;
            continue;
        }
        if (status == OE::RC_FRAME_BAD_SIZE)
            Require(have >= OE::RC_HEADER_SIZE && !OE::IsRCSizeValid(OE::ReadRCSize(message.bytes)));
        else
            Require(offset == length);
        break;
    }
    return 0;
}

// The remote-control link between a studio and a running game: the
// connection over one TCP socket, the messages it carries and their ids.
#pragma once

#include "oeCore/oeObject.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Results of the remote-control module (module 30).
// Nothing to read now, or the peer reset or is not connected.
constexpr oeResult OE_F_TIMEOUT = static_cast<oeResult>(0x801E0000u);
// The peer closed the connection, or sent a message size out of range (the
// stream cannot be followed any further), or a send stopped part-way through a
// message: the socket is done with.
constexpr oeResult OE_F_CONNECTION_CLOSED = static_cast<oeResult>(0x801E0001u);

namespace OE
{
constexpr uint16_t REMOTE_CONTROL_MODULE_ID = 30;

// A socket handle; RC_NO_SOCKET for none (0 is a valid handle on some systems).
typedef uintptr_t RC_SOCKET;
constexpr RC_SOCKET RC_NO_SOCKET = ~RC_SOCKET(0);

// An IPv4 socket address, 16 bytes in the system's own layout; port and
// address are in network byte order.
constexpr uint16_t RC_ADDRESS_FAMILY_INET = 2;
struct RC_SOCKET_ADDRESS
{
    uint16_t family;
    uint8_t port[2];
    uint8_t address[4];
    uint8_t zero[8];
};
static_assert(sizeof(RC_SOCKET_ADDRESS) == 16, "the IPv4 socket address is 16 bytes");

// Modes of resolveAddress and open.
constexpr oeUInt RC_MODE_CLIENT = 0;
constexpr oeUInt RC_MODE_SERVER = 1;

enum RC_MESSAGE_TYPE : uint8_t
{
    RC_MESSAGE_RECEIPT = 1,
    RC_MESSAGE_RECEIVER_LEAVING = 2,
    RC_MESSAGE_SET_PROPERTY = 3,
    RC_MESSAGE_CREATE_ENTITY = 4,
    RC_MESSAGE_DESTROY_ENTITY = 5,
    RC_MESSAGE_CLONE_ENTITY = 6,
    RC_MESSAGE_RENAME_ENTITY = 7,
    RC_MESSAGE_FILE_HEADER = 8,
    RC_MESSAGE_FILE_FRAGMENT = 9,
    // From a receiver that has had nothing to acknowledge for a minute; both
    // sides pass it over.
    RC_MESSAGE_KEEP_ALIVE = 10,
    RC_MESSAGE_TRANSMITTER_LEAVING = 11,
    RC_MESSAGE_CAMERA_POSITION = 12,
    RC_MESSAGE_LOOK_DIRECTION = 13,
    RC_MESSAGE_GRAPHICS_REFRESH = 14,
};

// The wire format: little-endian, no padding. Text fields hold a terminated
// text cut to the field less one (SetRCText); a peer's field may lack the
// terminator, so read it with GetRCTextLength or CopyRCText.
#pragma pack(push, 1)
struct RC_MESSAGE_HEADER
{
    uint8_t type;
    // The whole message in bytes, header included.
    uint32_t size;
    uint32_t id;
};

// Types 3, 12 and 13; the camera messages read the value only.
struct RC_SET_PROPERTY_MESSAGE
{
    RC_MESSAGE_HEADER header;
    char szEntityName[128];
    char szComponentName[128];
    char szPropertyName[128];
    char szValue[128];
};
typedef RC_SET_PROPERTY_MESSAGE RC_CAMERA_MESSAGE;

struct RC_CREATE_ENTITY_MESSAGE
{
    RC_MESSAGE_HEADER header;
    char szEntityName[256];
    char szTemplateName[256];
    uint16_t priority;
    uint8_t flags;
};

struct RC_DESTROY_ENTITY_MESSAGE
{
    RC_MESSAGE_HEADER header;
    char szEntityName[256];
    uint8_t deferred;
};

struct RC_CLONE_ENTITY_MESSAGE
{
    RC_MESSAGE_HEADER header;
    char szSourceName[256];
    char szNewName[256];
    uint8_t flag;
};

struct RC_RENAME_ENTITY_MESSAGE
{
    RC_MESSAGE_HEADER header;
    char szOldName[256];
    char szNewName[256];
};

struct RC_FILE_HEADER_MESSAGE
{
    RC_MESSAGE_HEADER header;
    char szFileName[256];
    uint8_t unused;
    // Filled in by the transmitter.
    uint32_t fileSize;
};

constexpr size_t RC_FILE_FRAGMENT_DATA_SIZE = 993;
struct RC_FILE_FRAGMENT_MESSAGE
{
    RC_MESSAGE_HEADER header;
    // Up to 256 characters: the terminator of a name that long is the 257th byte.
    char szFileName[257];
    uint8_t lastFragment;
    uint32_t dataLength;
    uint8_t data[RC_FILE_FRAGMENT_DATA_SIZE];
};
#pragma pack(pop)

constexpr uint32_t RC_HEADER_SIZE = sizeof(RC_MESSAGE_HEADER);
// The largest message sent or read.
constexpr uint32_t RC_MAX_MESSAGE_SIZE = sizeof(RC_FILE_FRAGMENT_MESSAGE);

// Room for any message as received; read it by its header's type.
union RC_MESSAGE
{
    RC_MESSAGE_HEADER header;
    RC_SET_PROPERTY_MESSAGE setProperty;
    RC_CREATE_ENTITY_MESSAGE createEntity;
    RC_DESTROY_ENTITY_MESSAGE destroyEntity;
    RC_CLONE_ENTITY_MESSAGE cloneEntity;
    RC_RENAME_ENTITY_MESSAGE renameEntity;
    RC_FILE_HEADER_MESSAGE fileHeader;
    RC_FILE_FRAGMENT_MESSAGE fileFragment;
    uint8_t bytes[RC_MAX_MESSAGE_SIZE];
};

static_assert(RC_HEADER_SIZE == 9, "header");
static_assert(sizeof(RC_SET_PROPERTY_MESSAGE) == 521 && offsetof(RC_SET_PROPERTY_MESSAGE, szComponentName) == 137 &&
                  offsetof(RC_SET_PROPERTY_MESSAGE, szPropertyName) == 265 &&
                  offsetof(RC_SET_PROPERTY_MESSAGE, szValue) == 393,
              "set property, camera position, look direction");
static_assert(sizeof(RC_CREATE_ENTITY_MESSAGE) == 524 && offsetof(RC_CREATE_ENTITY_MESSAGE, szTemplateName) == 265 &&
                  offsetof(RC_CREATE_ENTITY_MESSAGE, priority) == 521 && offsetof(RC_CREATE_ENTITY_MESSAGE, flags) == 523,
              "create entity");
static_assert(sizeof(RC_DESTROY_ENTITY_MESSAGE) == 266 && offsetof(RC_DESTROY_ENTITY_MESSAGE, deferred) == 265,
              "destroy entity");
static_assert(sizeof(RC_CLONE_ENTITY_MESSAGE) == 522 && offsetof(RC_CLONE_ENTITY_MESSAGE, szNewName) == 265 &&
                  offsetof(RC_CLONE_ENTITY_MESSAGE, flag) == 521,
              "clone entity");
static_assert(sizeof(RC_RENAME_ENTITY_MESSAGE) == 521 && offsetof(RC_RENAME_ENTITY_MESSAGE, szNewName) == 265,
              "rename entity");
static_assert(sizeof(RC_FILE_HEADER_MESSAGE) == 270 && offsetof(RC_FILE_HEADER_MESSAGE, unused) == 265 &&
                  offsetof(RC_FILE_HEADER_MESSAGE, fileSize) == 266,
              "file header");
static_assert(sizeof(RC_FILE_FRAGMENT_MESSAGE) == 1264 && offsetof(RC_FILE_FRAGMENT_MESSAGE, lastFragment) == 266 &&
                  offsetof(RC_FILE_FRAGMENT_MESSAGE, dataLength) == 267 && offsetof(RC_FILE_FRAGMENT_MESSAGE, data) == 271,
              "file fragment");
static_assert(sizeof(RC_MESSAGE) == RC_MAX_MESSAGE_SIZE, "the receive buffer is the largest message");

// The size of a message of the type, 0 for a type that has none. A received
// message is read as its type only when its size is at least this.
inline uint32_t GetRCMessageSize(uint8_t type)
{
    switch (type)
    {
    case RC_MESSAGE_RECEIPT:
    case RC_MESSAGE_RECEIVER_LEAVING:
    case RC_MESSAGE_TRANSMITTER_LEAVING:
    case RC_MESSAGE_GRAPHICS_REFRESH:
        return RC_HEADER_SIZE;
    case RC_MESSAGE_SET_PROPERTY:
    case RC_MESSAGE_CAMERA_POSITION:
    case RC_MESSAGE_LOOK_DIRECTION:
        return sizeof(RC_SET_PROPERTY_MESSAGE);
    case RC_MESSAGE_CREATE_ENTITY: return sizeof(RC_CREATE_ENTITY_MESSAGE);
    case RC_MESSAGE_DESTROY_ENTITY: return sizeof(RC_DESTROY_ENTITY_MESSAGE);
    case RC_MESSAGE_CLONE_ENTITY: return sizeof(RC_CLONE_ENTITY_MESSAGE);
    case RC_MESSAGE_RENAME_ENTITY: return sizeof(RC_RENAME_ENTITY_MESSAGE);
    case RC_MESSAGE_FILE_HEADER: return sizeof(RC_FILE_HEADER_MESSAGE);
    case RC_MESSAGE_FILE_FRAGMENT: return sizeof(RC_FILE_FRAGMENT_MESSAGE);
    default: return 0;
    }
}

// Writes the text into the field, cut to the field less one and terminated;
// the rest of the field is zeroed, so no stale bytes leave the process.
template<size_t N>
inline void SetRCText(char (&field)[N], oeConstStr szText)
{
    size_t length = 0;
    if (szText)
        while (length < N - 1 && szText[length])
            ++length;
    if (length)
        std::memcpy(field, szText, length);
    std::memset(field + length, 0, N - length);
}

// The length of a field's text: up to its terminator, or the whole field
// when a peer left the terminator out.
template<size_t N>
inline size_t GetRCTextLength(const char (&field)[N])
{
    size_t length = 0;
    while (length < N && field[length])
        ++length;
    return length;
}

// The field's text as a terminated text in szOut, cut to fit it.
template<size_t M, size_t N>
inline char* CopyRCText(char (&szOut)[M], const char (&field)[N])
{
    static_assert(M > 0, "no room for the terminator");
    size_t length = GetRCTextLength(field);
    if (length > M - 1)
        length = M - 1;
    std::memcpy(szOut, field, length);
    szOut[length] = 0;
    return szOut;
}

// One TCP socket, as a client (mode 0) or a listening server (mode 1), and the
// messages sent and received on it or on the sockets it accepted.
class IRemoteControlConnection : public IObject
{
public:
    virtual RC_SOCKET getSocket() = 0;
    // No system call when the flag is the one kept; a failed switch keeps the
    // new flag all the same.
    virtual oeResult setBlocking(bool bBlocking) = 0;
    virtual bool isBlocking() = 0;
    // Mode 0: the host's address (a text starting with a character up to '9'
    // must be a dotted address); mode 1: the address of the setting
    // "RemoteControl.ListenAddress" (default 127.0.0.1); other modes: a zeroed
    // address and 0.
    virtual oeResult resolveAddress(oeConstStr szHost, uint16_t port, oeUInt mode, RC_SOCKET_ADDRESS* pAddress) = 0;
    // A new socket each time: mode 0 connects to the address, mode 1 binds
    // and listens; the socket is non-blocking afterwards.
    virtual oeResult open(const RC_SOCKET_ADDRESS& address, oeUInt mode) = 0;
    // The next waiting connection, in the listening socket's mode.
    virtual oeResult accept(RC_SOCKET_ADDRESS* pAddress, RC_SOCKET* phConnection) = 0;
    // Every byte of the message (its header's size, 9 to 1264) or a failure:
    // OE_F_TIMEOUT when the socket would block, was reset or is not connected
    // and nothing went out, OE_F_CONNECTION_CLOSED when part of it went out,
    // OE_F_FAIL otherwise, OE_F_INVALID_ARG for a size out of range.
    virtual oeResult send(const RC_MESSAGE_HEADER* pMsg, RC_SOCKET hSocket) = 0;
    // One whole message into the buffer, read as a stream: the header, then
    // exactly the rest. OE_F_TIMEOUT when the socket has nothing more now
    // (a part read so far is kept for the next receive on that socket) or was
    // reset or is not connected, OE_F_FAIL when a blocking receive's time-out
    // expired, OE_F_CONNECTION_CLOSED when the peer closed or sent a size
    // outside 9 to 1264.
    virtual oeResult receive(RC_MESSAGE* pBuffer, RC_SOCKET hSocket) = 0;

protected:
    ~IRemoteControlConnection() = default;
};

// The studio's side of the link: a server that hands each message to every
// connected receiver (running games), one after the other, waiting for each
// one's receipt.
class IRemoteControlTransmitter : public IObject
{
public:
    virtual uint8_t getNumReceivers() = 0;
    // The address of the receiver in a slot below 8 that is in use; null otherwise.
    virtual const RC_SOCKET_ADDRESS* getReceiverAddress(oeUInt index) = 0;
    // A file-header message gets its file size filled in and is followed by
    // the file's fragments.
    virtual oeResult send(RC_MESSAGE_HEADER* pMsg) = 0;
    // Accepts a waiting receiver and reads what the receivers sent; always 0.
    virtual oeResult update() = 0;

protected:
    // Through release only.
    virtual ~IRemoteControlTransmitter() = default;
};

// The game's side of the link: a client of a studio's transmitter that
// applies each message to the active scene or through the command language,
// and acknowledges it with a receipt.
class IRemoteControlReceiver : public IObject
{
public:
    // The host and port of the last successful connect ("localhost" and 5000
    // before one).
    virtual oeConstStr getHost() = 0;
    virtual uint16_t getPort() = 0;
    // Null before connect and after the transmitter has gone.
    virtual IRemoteControlConnection* getConnection() = 0;
    // A new connection to the transmitter; an earlier one is let go first.
    virtual oeResult connect(oeConstStr szHost, uint16_t port) = 0;
    // Once a frame: reads and applies every waiting message (during a file
    // transfer, up to its last fragment). OE_F_TIMEOUT when all waiting
    // messages were read, else the failure that stopped the reading.
    virtual oeResult update() = 0;

protected:
    // Through release only: tells the transmitter the receiver leaves.
    virtual ~IRemoteControlReceiver() = default;
};
}

// A process-wide counter from 0: the value, then one more.
OE_C_API uint32_t GetNextRCMessageID();

namespace OE
{
// Starts a message of a type and size with the next id.
inline void SetRCHeader(RC_MESSAGE_HEADER& header, uint8_t type, uint32_t size)
{
    header.type = type;
    header.size = size;
    header.id = GetNextRCMessageID();
}
}

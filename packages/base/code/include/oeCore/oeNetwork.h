// The "Network" component (OE_IID_NETWORK) as the core uses it, and the
// system messages the core sends through it. A network plug-in registers the
// instance; the core sends through it and keeps no address. The transport
// hands every system message it receives to HandleSystemNetworkMessage.
#pragma once

#include "oeCore/oeObject.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OE
{
struct ISerializeBuffer;

class INetworkAddress
{
public:
    virtual bool equals(const INetworkAddress* pOther) const = 0;

protected:
    ~INetworkAddress() = default;
};

class INetwork : public IObject
{
public:
    // The server's address, or null.
    virtual INetworkAddress* getServerAddress() = 0;
    // The data belongs to the caller and is freed once the call returns: the
    // transport copies what it keeps. Both send parameters are the
    // transport's own and are passed through unchanged.
    virtual oeResult sendTo(const void* pData, oeUInt size, oeUInt sendParam1, oeUInt sendParam2,
                            INetworkAddress* pTo) = 0;
    // The number of connected peers.
    virtual oeUInt getNumPeers() = 0;
    // Null past the end.
    virtual INetworkAddress* getPeer(oeUInt index) = 0;
    // To every peer.
    virtual oeResult broadcast(const void* pData, oeUInt size, oeUInt sendParam1, oeUInt sendParam2) = 0;

protected:
    ~INetwork() = default;
};

// The addresses and send parameters of an event sent over the network.
// Without options an event goes with the send parameters 2 and 1.
struct NETWORK_EVENT_OPTIONS
{
    // The listed peers: the ones sent to, or with EVENT_EXCLUDE_LISTED the ones left out.
    INetworkAddress** addresses;
    uint16_t numAddresses;
    oeUInt sendParam1;
    oeUInt sendParam2;
};

// The system message types the core handles; the second byte of a message.
constexpr uint8_t NMTYPE_EVENT = 200;
constexpr uint8_t NMTYPE_NETWORK_STRING_IDS = 201;

// The head of every system message. All numbers are little-endian.
struct NETWORK_MESSAGE_HEADER
{
    uint8_t zero;
    uint8_t msgType;
    uint16_t reserved;
};
static_assert(sizeof(NETWORK_MESSAGE_HEADER) == 4, "the head of a system message is 4 bytes");

// Message flags of an event message.
constexpr oeUInt EVENT_MESSAGE_RAISE = 0x01;  // on receipt raise it; clear: straight to the target's components
constexpr oeUInt EVENT_MESSAGE_SYSTEM = 0x02; // a system event: its data is that of the simple event

// The head of an event message (NMTYPE_EVENT). The event's data follows as
// its serialize writes it; then, for the entity and component scopes, the
// entity's name, and for the component scope the component's name, each as a
// 32-bit length and its characters.
struct NETWORK_EVENT_MESSAGE
{
    NETWORK_MESSAGE_HEADER header;
    oeUInt eventTypeId;
    oeUInt flags;
    // An EVENT_SOURCE_TYPE: application, scene, entity or entity component.
    oeUInt scope;
};
static_assert(sizeof(NETWORK_EVENT_MESSAGE) == 16, "the head of an event message is 16 bytes");

// No network string identifier: the text travels as itself.
constexpr oeUInt INVALID_NETWORK_STRING_ID = 0xFFFFFFFFu;

// A string-identifier message (NMTYPE_NETWORK_STRING_IDS): the 4-byte head,
// the number of entries (2 bytes), the mode (1 byte: 0 the whole table, 1 one
// new entry), then each entry: its identifier (4 bytes), the length n of its
// text (2 bytes), the n characters and a 0 byte.
constexpr oeUInt NETWORK_STRING_IDS_HEAD_SIZE = 7;
constexpr uint8_t NETWORK_STRING_IDS_WHOLE_TABLE = 0;
constexpr uint8_t NETWORK_STRING_IDS_ONE_ENTRY = 1;
}

// For the transport: every received system message. sender is the transport's
// own 32-bit name for the sending peer; the core keeps a copy of it while the
// message's event is delivered (GetEventNetworkAddress). *pbHandled tells
// whether the message was one of the core's (types 200 and 201). A received
// event whose type may not travel is refused with OE_F_EVENT_TYPE_NOT_NETWORKED.
// Messages are handled one at a time, on the thread that runs the frame.
OE_C_API oeResult HandleSystemNetworkMessage(oeUInt sender, const void* pMessage, oeUInt size, bool* pbHandled);
// Counts one event message of the type in the traffic statistics.
OE_C_API void TrackNetworkEvent(oeUInt eventTypeId, oeUInt messageSize, bool bSent);
// The statistics of every registered event type, on "_noConsole".
OE_C_API void LogSystemNetworkStatistics();
// Does nothing.
OE_C_API void LogSystemNetworkMessage();

// Network string identifiers: texts that travel often, replaced on the wire by
// identifiers every machine taking part knows. The network plug-in makes the
// table and frees it; on a server (or without a network) new identifiers are
// made and each is announced to every peer. Used on the frame's thread; no lock.
OE_C_API void InitNetworkStrings();
// Frees every text and the table; the next identifier keeps counting.
OE_C_API void ClearNetworkStrings();
// The text's identifier, made and announced when new. INVALID_NETWORK_STRING_ID
// for a null text, a text of more than 65535 characters, no table, a full table
// (65535 texts), or on a client or peer-to-peer machine that has a "Network" component.
OE_C_API oeUInt CreateNetworkStringID(oeConstStr szValue);
// Forgets the text; nothing is sent.
OE_C_API void DestroyNetworkStringID(oeConstStr szValue);
// The identifier (texts compare ignoring case), or INVALID_NETWORK_STRING_ID.
OE_C_API oeUInt GetNetworkStringID(oeConstStr szValue);
// The table's own text, or null.
OE_C_API oeConstStr GetNetworkString(oeUInt id);
// The table in text order, on "_debug".
OE_C_API void LogNetworkStringIDs();
// Appends the whole-table message's size (4 bytes) and the message.
OE_C_API oeResult SerializeNetworkStringIDs(OE::ISerializeBuffer* pBuffer);
// Reads what SerializeNetworkStringIDs wrote and merges it into the table.
OE_C_API oeResult DeserializeNetworkStringIDs(OE::ISerializeBuffer* pBuffer);
// Sends the whole table to one peer.
OE_C_API oeResult SendSyncNetworkStringIDs(OE::INetworkAddress* pTo);

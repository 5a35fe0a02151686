// The network string identifiers as the network messages reach them.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
// Merges a received string-identifier message (NMTYPE_NETWORK_STRING_IDS) of
// size bytes into the table. Every entry is checked against the size before
// anything changes: a message that does not hold its entries merges nothing.
// A message of another type answers OE_F_FAIL, one under 7 bytes
// OE_F_SERIALIZE_READ_TOO_LARGE, and one that arrives while no table exists OE_F_FAIL.
oeResult RecvSyncNetworkStringIDs(const void* pMessage, oeUInt size);

// The identifier the next new text tries first. For tests: the counter
// otherwise runs from 0 for the life of the library.
oeUInt GetNextNetworkStringID();
void SetNextNetworkStringID(oeUInt id);
}

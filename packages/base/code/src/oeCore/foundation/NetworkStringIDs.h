// The network string identifiers as the network messages reach them.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
// Merges a received string-identifier message (NMTYPE_NETWORK_STRING_IDS) of
// size bytes into the table. The table is not built yet: until it is, every
// message answers OE_F_NOT_IMPLEMENTED and changes nothing.
oeResult RecvSyncNetworkStringIDs(const void* pMessage, oeUInt size);
}

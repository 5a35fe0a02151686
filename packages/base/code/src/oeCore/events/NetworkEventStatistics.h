// The traffic of event messages per event type, kept in the entries of the
// event factory registry: the smallest and the largest message, how many
// were sent and how many received.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
struct EVENT_FACTORY_ENTRY;

// Counts one message in every registry entry whose type has the id, from
// pFirst, the first of them (FindEventFactoryEntry), on; nothing for null.
void CountNetworkEvent(EVENT_FACTORY_ENTRY* pFirst, oeUInt messageSize, bool bSent);
}

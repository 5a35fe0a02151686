// The traffic of event messages per event type, kept in the entries of the
// event factory registry: the smallest and the largest message, how many
// were sent and how many received.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
// Counts one message in every registry entry whose type has the id.
void CountNetworkEvent(oeUInt eventTypeId, oeUInt messageSize, bool bSent);
}

// The entity state payload: one entity state as the bytes an EntitySync event
// carries over the network. Texts that have a network string identifier
// travel as it. The core writes the payload; reading it is the receiving
// plug-in's business.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
struct ISerializeBuffer;
class IEntityState;

// Appends the payload at the buffer's cursor. OE_F_FAIL when a component
// state cannot give one of its values: what was written stays in the buffer
// and the caller discards it. A full fixed buffer shows in its state.
oeResult WriteEntityState(ISerializeBuffer* pBuffer, const IEntityState* pState);
}

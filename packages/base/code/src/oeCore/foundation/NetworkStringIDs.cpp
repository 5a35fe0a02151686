#include "oeCore/foundation/NetworkStringIDs.h"

#include "oeCore/oeResult.h"

namespace OE
{
oeResult RecvSyncNetworkStringIDs(const void* pMessage, oeUInt size)
{
    (void)pMessage;
    (void)size;
    return OE_F_NOT_IMPLEMENTED;
}
}

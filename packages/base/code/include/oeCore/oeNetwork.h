// The "Network" component (OE_IID_NETWORK) as the core uses it. A network
// plug-in registers the instance; the core sends through it and keeps no
// address. The transport hands every system message it receives to
// HandleSystemNetworkMessage.
#pragma once

#include "oeCore/oeObject.h"

namespace OE
{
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
}

// The per-entity network settings that the core's "NetworkPropertySet"
// entity component carries, reached from its implementation through
// getInterface(OE_IID_NETWORK_PROPERTY_SET). The network work itself belongs
// to the network plug-in.
#pragma once

#include "oeCore/oeObject.h"
#include "oeCore/oeTypes.h"

namespace OE
{
class INetworkPropertySet
{
public:
    // False: no network message is handled or sent for the entity.
    virtual oeResult setActive(bool bActive) = 0;
    virtual bool getActive() const = 0;
    // Seconds between syncs, kept as whole milliseconds (truncated); 0 syncs every update.
    virtual oeResult setSyncRate(float seconds) = 0;
    virtual float getSyncRate() const = 0;
    // Client-side smoothing.
    virtual oeResult setSmoothing(bool bSmoothing) = 0;
    virtual bool getSmoothing() const = 0;
    // False: no sync message is sent or handled on update.
    virtual oeResult setUpdateSync(bool bUpdateSync) = 0;
    virtual bool getUpdateSync() const = 0;

protected:
    ~INetworkPropertySet() = default;
};
}

// The test transport's own face, beside the "Network" component's: how its
// user sets it up and drives it. Shared by the transport and its application.
#pragma once

#include "oeCore/oeNetwork.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OETestNetwork
{
// The module number of the test network, 0x7E2; its interface ids follow it.
constexpr oeUInt IID_TEST_TRANSPORT = 0x07E20001;

class ITestTransport
{
public:
    // Listens on the loopback address; port 0 lets the system choose, and
    // *pBoundPort (when not null) receives the port it chose.
    virtual oeResult listen(uint16_t port, uint16_t* pBoundPort) = 0;
    // Connects to a listening transport; that one becomes the server and this
    // transport's only peer.
    virtual oeResult connect(const char* szHost, uint16_t port) = 0;
    // Takes in new peers and whatever arrived, and hands each whole message to
    // HandleSystemNetworkMessage with its peer's number as the sender. When
    // nothing arrived it waits up to idleMilliseconds. Answers how many
    // messages it handed over.
    virtual oeUInt pump(uint32_t idleMilliseconds) = 0;
    // The peer of that number, or null (for answering the sender of an event).
    virtual OE::INetworkAddress* findPeer(oeUInt number) = 0;
    // How many peers have left since the start.
    virtual oeUInt getNumPeersLeft() = 0;

protected:
    ~ITestTransport() = default;
};
}

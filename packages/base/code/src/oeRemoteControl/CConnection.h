// The "RemoteControlConnection" component: one TCP socket of the remote-control
// link, and the messages read from it or from the sockets it accepted.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/oeRemoteControl.h"

namespace OE
{
class CConnection final : public IRemoteControlConnection
{
public:
    typedef CPooledComponentFactory<CConnection, 3> FACTORY;
    static const COMPONENT_FACTORY_INFO FACTORY_INFO;
    static constexpr oeConstStr SOURCE_FILE = __FILE__;

    // The send and receive time-outs of every socket after open.
    static constexpr uint32_t OPEN_TIMEOUT_MILLISECONDS = 60;
    // How long a send that stalled part-way through a message waits for room
    // (the time-out of an open connection's blocking sends).
    static constexpr uint32_t SEND_STALL_MILLISECONDS = OPEN_TIMEOUT_MILLISECONDS;

    explicit CConnection(FACTORY& factory);
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;
    // Starts the sockets library; a failure gives the connection back.
    oeResult setUp();

    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;
    RC_SOCKET getSocket() override;
    oeResult setBlocking(bool bBlocking) override;
    bool isBlocking() override;
    oeResult resolveAddress(oeConstStr szHost, uint16_t port, oeUInt mode, RC_SOCKET_ADDRESS* pAddress) override;
    oeResult open(const RC_SOCKET_ADDRESS& address, oeUInt mode) override;
    oeResult accept(RC_SOCKET_ADDRESS* pAddress, RC_SOCKET* phConnection) override;
    oeResult send(const RC_MESSAGE_HEADER* pMsg, RC_SOCKET hSocket) override;
    oeResult receive(RC_MESSAGE* pBuffer, RC_SOCKET hSocket) override;
    virtual ~CConnection();

private:
    // The start of a message that one socket has not finished sending yet.
    struct PENDING_BYTES
    {
        RC_SOCKET socket;
        uint32_t count;
        uint8_t bytes[RC_MAX_MESSAGE_SIZE];
    };

    void closeSocket();
    oeInt findPending(RC_SOCKET hSocket) const;
    void forgetPending(RC_SOCKET hSocket);
    bool keepPending(RC_SOCKET hSocket, const uint8_t* pBytes, uint32_t count);

    FACTORY& m_Factory;
    RC_SOCKET m_Socket = RC_NO_SOCKET;
    uint8_t m_Blocking = 1;
    bool m_bSocketsStarted = false;
    CArray<PENDING_BYTES> m_Pending;
};
}

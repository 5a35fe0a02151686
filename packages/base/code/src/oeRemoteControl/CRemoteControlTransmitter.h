// The "RemoteControlTransmitter" component: the studio's side of the
// remote-control link. A server that accepts up to eight receivers (running
// games) and hands each message to every one of them in turn, waiting for each
// one's receipt; a file-header message is followed by the file in fragments.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/oeRemoteControl.h"

namespace OE
{
class IFileManager;

class CRemoteControlTransmitter final : public IRemoteControlTransmitter
{
public:
    typedef CSingletonComponentFactory<CRemoteControlTransmitter> FACTORY;
    static const COMPONENT_FACTORY_INFO FACTORY_INFO;
    static constexpr oeConstStr SOURCE_FILE = __FILE__;

    static constexpr oeUInt MAX_RECEIVERS = 8;
    // "RemoteControl.ListenPort"; 0 lets the system pick one.
    static constexpr uint16_t DEFAULT_PORT = 5000;
    // "RemoteControl.AllowedPeers": the receivers kept, dotted addresses
    // separated by commas, semicolons or blanks.
    static constexpr oeConstStr DEFAULT_ALLOWED_PEERS = "127.0.0.1";

    explicit CRemoteControlTransmitter(FACTORY& factory);
    CRemoteControlTransmitter(const CRemoteControlTransmitter&) = delete;
    CRemoteControlTransmitter& operator=(const CRemoteControlTransmitter&) = delete;
    // The listening connection, the file manager and the instance
    // "RemoteControlTransmitter"; a failure is answered and the factory
    // releases the object.
    oeResult setUp();

    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;
    uint8_t getNumReceivers() override;
    const RC_SOCKET_ADDRESS* getReceiverAddress(oeUInt index) override;
    oeResult send(RC_MESSAGE_HEADER* pMsg) override;
    oeResult update() override;
    // Tells every receiver that the transmitter leaves.
    ~CRemoteControlTransmitter() override;

    // The listening connection; null until set up.
    IRemoteControlConnection* getConnection() const { return m_pConnection; }

private:
    struct RECEIVER
    {
        uint8_t inUse;
        RC_SOCKET socket;
        RC_SOCKET_ADDRESS address;
        // Run time in milliseconds.
        oeUInt connectTime;
    };

    // How a wait for a receipt ended.
    enum WAIT_END
    {
        WAIT_RECEIPT,
        // The receiver said it leaves, and is disconnected.
        WAIT_RECEIVER_LEFT,
        // The receive answered OE_F_CONNECTION_CLOSED.
        WAIT_CLOSED,
        // The receive answered OE_F_TIMEOUT: reset or not connected.
        WAIT_TIMEOUT,
        // Any other failed receive, e.g. the socket's time-out expiring.
        WAIT_FAILED,
    };

    oeResult readSettings();
    void acceptReceiver();
    bool isAllowed(const RC_SOCKET_ADDRESS& address) const;
    void readFromReceiver(oeUInt slot);
    oeResult disconnect(oeUInt slot);
    WAIT_END awaitReceipt(oeUInt slot, uint32_t id);
    // The transfer's own waits: any end but the receipt drops the receiver.
    bool awaitTransferReceipt(oeUInt slot, uint32_t id, oeConstStr szTimedOut);
    oeResult sendFile(oeUInt slot, RC_FILE_HEADER_MESSAGE& header);

    FACTORY& m_Factory;
    RECEIVER m_Receivers[MAX_RECEIVERS];
    uint8_t m_ReceiverCount = 0;
    uint16_t m_Port = DEFAULT_PORT;
    IRemoteControlConnection* m_pConnection = nullptr;
    RC_SOCKET_ADDRESS m_ServerAddress;
    // Messages read from receivers.
    RC_MESSAGE m_Buffer;
    IFileManager* m_pFileManager = nullptr;
    // How long a blocking receive waits for a receipt.
    uint32_t m_ReceiptTimeout = 0;
    // Host byte order.
    CArray<uint32_t> m_AllowedPeers;
    bool m_bPublished = false;
};
}

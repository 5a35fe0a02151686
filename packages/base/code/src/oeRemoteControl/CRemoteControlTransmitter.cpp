/*
 * Runs the listening end of the remote-control link over a table of eight slots. setUp reads the
 * settings, opens the listening connection and publishes the instance. After that, update takes in
 * peers from the allowed list and drains what they send, while send pushes one message, or a whole
 * file, to the connected receivers one after another. Both paths read into the single m_Buffer, so
 * its content holds only until the next receive. Slots are freed through disconnect alone, which
 * keeps inUse, the socket and m_ReceiverCount in step.
 */
#include "oeRemoteControl/CRemoteControlTransmitter.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeTime.h"
#include "oeCore/system/Components.h"
#include "oeCore/system/Config.h"
#include "oePlatform/Socket.h"
#include "oeRemoteControl/RCSettings.h"

#include <cstring>
#include <new>

namespace OE
{
const COMPONENT_FACTORY_INFO CRemoteControlTransmitter::FACTORY_INFO = {
    "RemoteControlTransmitter", "RemoteControlTransmitter", SOURCE_FILE, nullptr};

namespace
{
constexpr oeConstStr INSTANCE_NAME = "RemoteControlTransmitter";

// "%d.%d.%d.%d" of the address's bytes.
struct ADDRESS_TEXT
{
    explicit ADDRESS_TEXT(const RC_SOCKET_ADDRESS& address)
    {
        FormatString(sz, "%d.%d.%d.%d", address.address[0], address.address[1], address.address[2],
                     address.address[3]);
    }
    char sz[16];
};

uint32_t HostOrder(const RC_SOCKET_ADDRESS& address)
{
    return uint32_t(address.address[0]) << 24 | uint32_t(address.address[1]) << 16 |
           uint32_t(address.address[2]) << 8 | uint32_t(address.address[3]);
}

// Closes the file once, on every path out of a transfer.
class CFileCloser
{
public:
    explicit CFileCloser(IFile* pFile) : m_pFile(pFile) {}
    ~CFileCloser() { close(); }
    CFileCloser(const CFileCloser&) = delete;
    CFileCloser& operator=(const CFileCloser&) = delete;
    void close()
    {
        if (m_pFile)
            m_pFile->close();
        // Forgetting the pointer lets the destructor run after an explicit close without closing
        // the file again.
        m_pFile = nullptr;
    }

private:
    IFile* m_pFile;
};
}

CRemoteControlTransmitter::CRemoteControlTransmitter(FACTORY& factory) : m_Factory(factory)
{
    std::memset(m_Receivers, 0, sizeof m_Receivers);
    // The zero left by memset need not be the value that means no socket, so that value is set
    // separately.
    for (RECEIVER& receiver : m_Receivers)
        receiver.socket = RC_NO_SOCKET;
    std::memset(&m_ServerAddress, 0, sizeof m_ServerAddress);
    std::memset(&m_Buffer, 0, sizeof m_Buffer);
}

// Each step rests on an earlier one: the port comes from the settings, and open needs the resolved
// address. A failure returns without cleaning up here, because the destructor goes by what was
// reached: a null m_pConnection or a false m_bPublished is passed over.
oeResult CRemoteControlTransmitter::setUp()
{
    oeResult result = readSettings();
    if (OE_FAILED(result))
        return result;
    result = CreateComponentAs("RemoteControlConnection", OE_IID_REMOTE_CONTROL_CONNECTION, &m_pConnection);
    if (OE_FAILED(result))
        return result;
    result = m_pConnection->resolveAddress(nullptr, m_Port, RC_MODE_SERVER, &m_ServerAddress);
    if (OE_FAILED(result))
        return result;
    // A port already taken must not pass for a server that works; open has
    // logged why.
    result = m_pConnection->open(m_ServerAddress, RC_MODE_SERVER);
    if (OE_FAILED(result))
        return result;
    void* pInterface = nullptr;
    result = GetComponentInstance("FileManager", OE_IID_FILE_MANAGER, &pInterface);
    if (OE_FAILED(result))
        return result;
    m_pFileManager = static_cast<IFileManager*>(pInterface);
    result = AddComponentInstance(INSTANCE_NAME, this);
    m_bPublished = OE_SUCCEEDED(result);
    return result;
}

oeResult CRemoteControlTransmitter::readSettings()
{
    const oeInt port = GetSystemConfigInt("RemoteControl.ListenPort", DEFAULT_PORT);
    // Tested before the cast to 16 bits, which would turn 65536 into 0, the value that lets the
    // system pick a port.
    if (port < 0 || port > 0xFFFF)
    {
        char szPort[16];
        FormatString(szPort, "%d", port);
        LogLine(LOG_CHANNEL_WARNING, {"RemoteControl.ListenPort is not a port: ", szPort});
        return OE_F_INVALID_ARG;
    }
    m_Port = static_cast<uint16_t>(port);
    m_ReceiptTimeout = GetRCWaitMilliseconds();

    const oeConstStr szPeers = GetSystemConfigString("RemoteControl.AllowedPeers", DEFAULT_ALLOWED_PEERS);
    // Answering true moves on to the next item, false ends the list. An address that can't be
    // resolved therefore costs only itself, while a lack of memory fails setUp. If no item yields
    // an address, every connection is refused later.
    const bool bRead = ForEachSettingItem(szPeers, [this](oeConstStr pPeer, size_t length) {
        char szPeer[64];
        // Leaves room for the terminator: an item of 70 characters is parsed as its first 63.
        if (length > sizeof szPeer - 1)
            length = sizeof szPeer - 1;
        std::memcpy(szPeer, pPeer, length);
        szPeer[length] = 0;
        uint32_t address = 0;
        if (!Platform::ParseAddress(szPeer, &address))
        {
            LogLine(LOG_CHANNEL_WARNING, {"Can't resolve network address: ", szPeer});
            return true;
        }
        try
        {
            m_AllowedPeers.pushBack(address);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        return true;
    });
    return bRead ? 0 : OE_F_OUT_OF_MEMORY;
}

// Receivers exist only after an accept on m_pConnection, so a non-zero count also means the
// connection is there. Each receiver is sent the leaving message before its socket is closed, no
// receipt is awaited, and the connection is released after the last send.
CRemoteControlTransmitter::~CRemoteControlTransmitter()
{
    if (m_ReceiverCount)
    {
        RC_MESSAGE_HEADER leaving;
        SetRCHeader(leaving, RC_MESSAGE_TRANSMITTER_LEAVING, RC_HEADER_SIZE);
        for (oeUInt slot = 0; slot < MAX_RECEIVERS; ++slot)
            if (m_Receivers[slot].inUse)
            {
                m_pConnection->send(&leaving, m_Receivers[slot].socket);
                disconnect(slot);
            }
    }
    if (m_pConnection)
        m_pConnection->release();
    if (m_bPublished)
        RemoveComponentInstanceOf(INSTANCE_NAME, this);
}

oeResult CRemoteControlTransmitter::getInterface(oeUInt id, void** ppInterface)
{
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    if (id != OE_IID_REMOTE_CONTROL_TRANSMITTER && id != OE_IID_OBJECT)
        return OE_F_NO_INTERFACE;
    *ppInterface = static_cast<IRemoteControlTransmitter*>(this);
    return 0;
}

void CRemoteControlTransmitter::release() { m_Factory.releaseInstance(this); }

uint8_t CRemoteControlTransmitter::getNumReceivers() { return m_ReceiverCount; }

// The index is a slot, not a position among the connected. With slots 0 and 2 in use
// getNumReceivers answers 2, yet index 1 gives null, so a caller has to try all MAX_RECEIVERS. The
// pointer leads into the slot table, where a later receiver in that slot overwrites the address.
const RC_SOCKET_ADDRESS* CRemoteControlTransmitter::getReceiverAddress(oeUInt index)
{
    if (index >= MAX_RECEIVERS || !m_Receivers[index].inUse)
        return nullptr;
    return &m_Receivers[index].address;
}

oeResult CRemoteControlTransmitter::update()
{
    // With every slot taken no accept is tried, because acceptReceiver's search for a free slot
    // has no bound of its own. One call takes in at most one receiver; others waiting get their
    // turn in later calls.
    if (m_ReceiverCount < MAX_RECEIVERS)
        acceptReceiver();
    for (oeUInt slot = 0; slot < MAX_RECEIVERS && m_ReceiverCount; ++slot)
        if (m_Receivers[slot].inUse)
            readFromReceiver(slot);
    return 0;
}

void CRemoteControlTransmitter::acceptReceiver()
{
    oeUInt slot = 0;
    while (m_Receivers[slot].inUse)
        ++slot;
    RC_SOCKET_ADDRESS address;
    RC_SOCKET hSocket = RC_NO_SOCKET;
    // Nothing waiting: the listening socket is non-blocking.
    if (OE_FAILED(m_pConnection->accept(&address, &hSocket)))
        return;
    const ADDRESS_TEXT text(address);
    if (!isAllowed(address))
    {
        // The refused socket has no slot yet, so disconnect can't close it.
        Platform::CloseSocket(hSocket);
        LogLine(LOG_CHANNEL_WARNING, {"Receiver not allowed, closed: ", text.sz});
        return;
    }
    // Non-blocking between sends, whatever mode the system handed it out in;
    // the time-outs bound a send's blocking waits for room and for receipts.
    Platform::SetSocketBlocking(hSocket, false);
    Platform::SetSocketTimeouts(hSocket, m_ReceiptTimeout, m_ReceiptTimeout);
    RECEIVER& receiver = m_Receivers[slot];
    receiver.inUse = 1;
    receiver.socket = hSocket;
    receiver.address = address;
    receiver.connectTime = GetRunTime();
    ++m_ReceiverCount;
    LogLine(LOG_CHANNEL_INFO, {"Receiver connected: ", text.sz});
}

bool CRemoteControlTransmitter::isAllowed(const RC_SOCKET_ADDRESS& address) const
{
    // Only the address is compared; the port the peer connects from plays no part.
    return m_AllowedPeers.contains(HostOrder(address));
}

// Reads until a receive fails, so several waiting messages are handled in one call. Apart from the
// leaving message, what arrives here is dropped. This relies on the socket being non-blocking,
// otherwise the last receive would hold up update.
void CRemoteControlTransmitter::readFromReceiver(oeUInt slot)
{
    for (;;)
    {
        // Cleared so that the type tested below can't be one left over from an earlier message.
        std::memset(&m_Buffer.header, 0, sizeof m_Buffer.header);
        const oeResult result = m_pConnection->receive(&m_Buffer, m_Receivers[slot].socket);
        // A closed stream, or one that cannot be followed, is finished.
        if (result == OE_F_CONNECTION_CLOSED || (result == 0 && m_Buffer.header.type == RC_MESSAGE_RECEIVER_LEAVING))
        {
            disconnect(slot);
            return;
        }
        if (OE_FAILED(result))
            return;
    }
}

// A second call for the same slot finds inUse cleared and fails without touching the count or the
// socket. The address stays in the slot, which the log line below still needs.
oeResult CRemoteControlTransmitter::disconnect(oeUInt slot)
{
    RECEIVER& receiver = m_Receivers[slot];
    if (!receiver.inUse)
        return OE_F_FAIL;
    receiver.inUse = 0;
    --m_ReceiverCount;
    Platform::CloseSocket(receiver.socket);
    receiver.socket = RC_NO_SOCKET;
    LogLine(LOG_CHANNEL_INFO, {"Receiver disconnected: ", ADDRESS_TEXT(receiver.address).sz});
    return 0;
}

// Messages that are neither the awaited receipt nor a leaving notice are read and dropped. When
// waiting for id 7, a late receipt for id 6 is skipped and the wait goes on. On WAIT_CLOSED,
// WAIT_TIMEOUT and WAIT_FAILED the slot is still in use, and the caller decides what becomes of
// it.
CRemoteControlTransmitter::WAIT_END CRemoteControlTransmitter::awaitReceipt(oeUInt slot, uint32_t id)
{
    for (;;)
    {
        const oeResult result = m_pConnection->receive(&m_Buffer, m_Receivers[slot].socket);
        if (result == OE_F_CONNECTION_CLOSED)
            return WAIT_CLOSED;
        if (result == OE_F_TIMEOUT)
            return WAIT_TIMEOUT;
        if (OE_FAILED(result))
            return WAIT_FAILED;
        if (m_Buffer.header.type == RC_MESSAGE_RECEIPT && m_Buffer.header.id == id)
            return WAIT_RECEIPT;
        // Its socket is closed with it: waiting on would read a handle the
        // system may hand out again.
        if (m_Buffer.header.type == RC_MESSAGE_RECEIVER_LEAVING)
        {
            disconnect(slot);
            return WAIT_RECEIVER_LEFT;
        }
    }
}

bool CRemoteControlTransmitter::awaitTransferReceipt(oeUInt slot, uint32_t id, oeConstStr szTimedOut)
{
    const WAIT_END end = awaitReceipt(slot, id);
    if (end == WAIT_RECEIPT)
        return true;
    // awaitReceipt has already disconnected a receiver that left; the other ends are logged with
    // the caller's text and dropped here.
    if (end != WAIT_RECEIVER_LEFT)
    {
        LogString(LOG_CHANNEL_DEBUG, szTimedOut);
        disconnect(slot);
    }
    return false;
}

// Serves the slots in order, each receiver finishing before the next begins. The result 0 says
// that the walk reached the end, not that each receiver has the message: failed sends, failed
// transfers and closed streams drop or pass over a receiver and the walk goes on.
oeResult CRemoteControlTransmitter::send(RC_MESSAGE_HEADER* pMsg)
{
    if (!OE_VERIFY_TEXT(pMsg, "pMsg"))
        return OE_F_INVALID_ARG;
    if (!m_ReceiverCount)
        return OE_F_FAIL;
    const uint32_t size = pMsg->size;
    if (size == 0)
        return OE_F_FAIL;
    // A file header skips the range check because sendFile writes the proper size itself; a size
    // of 0 is refused for it as well.
    const bool bFile = pMsg->type == RC_MESSAGE_FILE_HEADER;
    // Below a header no receiver could follow the stream.
    if (!bFile && (size > RC_MAX_MESSAGE_SIZE || size < RC_HEADER_SIZE))
    {
        char szSize[16];
        FormatString(szSize, "%u", size);
        LogLine(LOG_CHANNEL_WARNING, {"Unable to send message due to it's size: ", szSize});
        return OE_F_FAIL;
    }
    const uint32_t id = pMsg->id;
    for (oeUInt slot = 0; slot < MAX_RECEIVERS; ++slot)
    {
        RECEIVER& receiver = m_Receivers[slot];
        if (!receiver.inUse)
            continue;
        // Connection and socket both block while this receiver is served, so that a receive waits
        // for the receipt. The connection's earlier mode is put back on every way out of the turn.
        const bool bWasBlocking = m_pConnection->isBlocking();
        m_pConnection->setBlocking(true);
        Platform::SetSocketBlocking(receiver.socket, true);
        // The cast relies on the caller: a message of this type must be a whole
        // RC_FILE_HEADER_MESSAGE, whose size fields sendFile overwrites.
        if (bFile)
            sendFile(slot, *reinterpret_cast<RC_FILE_HEADER_MESSAGE*>(pMsg));
        else if (OE_FAILED(m_pConnection->send(pMsg, receiver.socket)))
            disconnect(slot);
        else
        {
            switch (awaitReceipt(slot, id))
            {
            case WAIT_TIMEOUT:
                // The receivers after this one do not get the message.
                LogString(LOG_CHANNEL_DEBUG, "Receipt from client timed out");
                disconnect(slot);
                m_pConnection->setBlocking(bWasBlocking);
                return OE_F_FAIL;
            case WAIT_CLOSED:
                disconnect(slot);
                break;
            default:
                // The receipt, a receiver that left, or a receive that failed
                // otherwise: the next receiver's turn.
                break;
            }
        }
        // A receiver dropped during its turn has no socket left. One that stays must be
        // non-blocking again before update reads from it.
        if (receiver.inUse)
            Platform::SetSocketBlocking(receiver.socket, false);
        m_pConnection->setBlocking(bWasBlocking);
    }
    return 0;
}

// Sends the header, then the fragments, each only after the receipt for the one before. The file
// is opened and measured anew for each receiver. Success answers what openFile answered.
oeResult CRemoteControlTransmitter::sendFile(oeUInt slot, RC_FILE_HEADER_MESSAGE& header)
{
    // Zeroed once, so that no stale bytes leave the process.
    RC_FILE_FRAGMENT_MESSAGE fragment;
    std::memset(&fragment, 0, sizeof fragment);
    CopyRCText(fragment.szFileName, header.szFileName);
    IFile* pFile = nullptr;
    const oeResult opened = m_pFileManager->openFile(fragment.szFileName, FILE_OPEN_READ, &pFile);
    // An open that reports success but gives no file counts as a failure too.
    if (OE_FAILED(opened) || !pFile)
        return OE_FAILED(opened) ? opened : OE_F_FAIL;
    CFileCloser closer(pFile);
    oeUInt fileSize = 0;
    if (OE_FAILED(pFile->getSize(&fileSize)))
        return OE_F_FAIL;

    // Always the message's own size: the size field is the caller's.
    header.header.size = sizeof(RC_FILE_HEADER_MESSAGE);
    header.fileSize = fileSize;
    // This copy outlives the slot's own value, which disconnect resets, so each path that drops
    // the receiver must return without using it again.
    const RC_SOCKET hSocket = m_Receivers[slot].socket;
    if (OE_FAILED(m_pConnection->send(&header.header, hSocket)))
    {
        disconnect(slot);
        return OE_F_FAIL;
    }
    LogString(LOG_CHANNEL_DEBUG, "Sent file header");
    if (!awaitTransferReceipt(slot, header.header.id, "Receipt from client timed out (file header)"))
        return OE_F_FAIL;

    // The fragments' ids follow one taken from the counter; the counter is
    // not advanced for them.
    uint32_t id = GetNextRCMessageID();
    fragment.header.type = RC_MESSAGE_FILE_FRAGMENT;
    fragment.header.size = sizeof(RC_FILE_FRAGMENT_MESSAGE);
    oeUInt sent = 0;
    for (;;)
    {
        const oeUInt remaining = fileSize - sent;
        // If a fragment held 1000 bytes, a file of 2500 would go out as 1000, 1000 and 500. For an
        // empty file wanted is 0, the read is skipped, and a single fragment with no data goes
        // out, marked as the last.
        const oeUInt wanted = remaining < RC_FILE_FRAGMENT_DATA_SIZE ? remaining : oeUInt(RC_FILE_FRAGMENT_DATA_SIZE);
        oeUInt count = 0;
        // A failed read, or none before the size is reached (the file shrank),
        // ends the transfer without a last fragment.
        if (wanted && (OE_FAILED(pFile->read(fragment.data, wanted, &count)) || count == 0 || count > wanted))
            return OE_F_FAIL;
        sent += count;
        // The same fragment is reused, so after a short read the tail would still hold bytes of
        // the previous one.
        if (count < RC_FILE_FRAGMENT_DATA_SIZE)
            std::memset(fragment.data + count, 0, RC_FILE_FRAGMENT_DATA_SIZE - count);
        // Decided by the bytes sent, not by a short fragment: a file that fills its final fragment
        // exactly needs no empty one after it.
        fragment.lastFragment = sent == fileSize ? 1 : 0;
        fragment.dataLength = count;
        fragment.header.id = ++id;
        if (OE_FAILED(m_pConnection->send(&fragment.header, hSocket)))
        {
            disconnect(slot);
            return OE_F_FAIL;
        }
        if (!awaitTransferReceipt(slot, id, "Receipt from client timed out (file fragment)"))
            return OE_F_FAIL;
        char szProgress[80];
        // 500 of 2000 bytes shows as 25%. An empty file is given as 100, which avoids dividing by
        // zero.
        FormatString(szProgress, "Sent: %u of: %u (%g%%)", sent, fileSize,
                     fileSize ? 100.0 * double(sent) / double(fileSize) : 100.0);
        LogString(LOG_CHANNEL_DEBUG, szProgress);
        if (fragment.lastFragment)
            break;
    }
    closer.close();
    LogString(LOG_CHANNEL_DEBUG, "Sent file fragments");
    return opened;
}
}

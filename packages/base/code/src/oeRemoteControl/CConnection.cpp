/*
 * Runs one TCP socket as a client or a listening server and moves whole remote-control messages
 * over it or over sockets it accepted. The usual path is setUp, resolveAddress, open, then send
 * and receive, with accept in between on a server. After open the socket does not block, so a
 * message can arrive in pieces: receive keeps an unfinished start in m_Pending under its socket
 * and resumes from it on the next call. A part that can no longer be completed ends in
 * OE_F_CONNECTION_CLOSED, because message boundaries in the stream would be lost.
 */
#include "oeRemoteControl/CConnection.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeLog.h"
#include "oeCore/system/Config.h"
#include "oePlatform/Socket.h"
#include "oeRemoteControl/RCFrames.h"

#include <cstring>
#include <new>

namespace OE
{
// Handles go to the platform calls and back unconverted, so both types need the same size and the
// same empty value.
static_assert(RC_NO_SOCKET == Platform::NO_SOCKET, "one handle for no socket");
static_assert(sizeof(RC_SOCKET) == sizeof(Platform::SOCKET_HANDLE), "socket handles");

const COMPONENT_FACTORY_INFO CConnection::FACTORY_INFO = {"RemoteControlConnection", "Connection", SOURCE_FILE, nullptr};

namespace
{
constexpr int LISTEN_BACKLOG = 4;
// What a connect sees of the time-outs before it.
constexpr uint32_t CONNECT_TIMEOUT_MILLISECONDS = 0;
constexpr int SOCKET_ERROR_INTERRUPTED = 10004;
// Used when open refuses the address family itself, so that no system call has left an error to
// read.
constexpr int SOCKET_ERROR_ADDRESS_FAMILY = 10047;

void LogTexts(oeConstStr szChannel, oeConstStr szFirst, oeConstStr szSecond)
{
    LOG_ARG args[2];
    args[0].type = LOG_ARG_TEXT;
    args[0].value.sz = szFirst;
    args[1].type = LOG_ARG_TEXT;
    args[1].value.sz = szSecond;
    Log(szChannel, 2, args);
}

// The texts logged after a failed connect; other codes log nothing.
oeConstStr SocketErrorText(int code)
{
    switch (code)
    {
    case 10004: return "Error: WSAEINTR";
    case 10013: return "Error: WSAEACCES";
    case 10014: return "Error: WSAEFAULT";
    case 10022: return "Error: WSAEINVAL";
    case 10035: return "Error: WSAEWOULDBLOCK";
    case 10036: return "Error: WSAEINPROGRESS";
    case 10038: return "Error: WSAENOTSOCK";
    case 10040: return "Error: WSAEMSGSIZE";
    case 10045: return "Error: WSAEOPNOTSUPP";
    case 10047: return "Error: WSAEAFNOSUPPORT";
    case 10049: return "Error: WSAEADDRNOTAVAIL";
    case 10050: return "Error: WSAENETDOWN";
    case 10052: return "Error: WSAENETRESET";
    case 10054: return "Error: WSAECONNRESET";
    case 10055: return "Error: WSAENOBUFS";
    case 10056: return "Error: WSAEISCONN";
    case 10057: return "Error: WSAENOTCONN";
    case 10058: return "Error: WSAESHUTDOWN";
    case 10060: return "Error: WSAETIMEDOUT";
    case 10065: return "Error: WSAEHOSTUNREACH";
    case 10093: return "Error: WSANOTINITIALISED";
    default: return nullptr;
    }
}

// A socket that would block, was reset or is not connected answers the time-out.
oeResult ClassifySocketError(int code)
{
    // An error of 0, where no call failed, falls to the default and gives OE_F_FAIL.
    switch (code)
    {
    case Platform::SOCKET_ERROR_WOULD_BLOCK:
    case Platform::SOCKET_ERROR_CONNECTION_RESET:
    case Platform::SOCKET_ERROR_NOT_CONNECTED:
        return OE_F_TIMEOUT;
    default:
        return OE_F_FAIL;
    }
}

// After these the stream goes on, so a part of a message read so far is kept.
bool StreamGoesOn(int code)
{
    // A reset is not among these: no later bytes could complete the message.
    return code == Platform::SOCKET_ERROR_WOULD_BLOCK || code == Platform::SOCKET_ERROR_TIMED_OUT ||
           code == SOCKET_ERROR_INTERRUPTED;
}

void FillAddress(RC_SOCKET_ADDRESS& target, uint32_t address, uint16_t port)
{
    // Port and address are stored high byte first, whatever the machine's order: port 8080
    // (0x1F90) becomes 0x1F, 0x90, and 0x7F000001 becomes 127, 0, 0, 1.
    target.family = RC_ADDRESS_FAMILY_INET;
    target.port[0] = static_cast<uint8_t>(port >> 8);
    target.port[1] = static_cast<uint8_t>(port);
    target.address[0] = static_cast<uint8_t>(address >> 24);
    target.address[1] = static_cast<uint8_t>(address >> 16);
    target.address[2] = static_cast<uint8_t>(address >> 8);
    target.address[3] = static_cast<uint8_t>(address);
}

Platform::SOCKET_ADDRESS ToPlatform(const RC_SOCKET_ADDRESS& address)
{
    // The reverse of FillAddress. The family is dropped here, so callers check it beforehand.
    Platform::SOCKET_ADDRESS result;
    result.address = uint32_t(address.address[0]) << 24 | uint32_t(address.address[1]) << 16 |
                     uint32_t(address.address[2]) << 8 | uint32_t(address.address[3]);
    result.port = static_cast<uint16_t>(address.port[0] << 8 | address.port[1]);
    return result;
}
}

CConnection::CConnection(FACTORY& factory) : m_Factory(factory) {}

oeResult CConnection::setUp()
{
    switch (Platform::StartSockets())
    {
    case Platform::SOCKETS_STARTED:
        // Set only after a successful start, so that the destructor never stops a library this
        // object did not start.
        m_bSocketsStarted = true;
        return 0;
    case Platform::SOCKETS_WRONG_VERSION:
        LogString(LOG_CHANNEL_WARNING, "Wrong WinSock version");
        return OE_F_FAIL;
    default:
        LogString(LOG_CHANNEL_WARNING, "Unable to initiate WinSock");
        return OE_F_FAIL;
    }
}

CConnection::~CConnection()
{
    // The socket has to be closed while the library is still running.
    closeSocket();
    // One stop for the one start.
    if (m_bSocketsStarted)
        Platform::StopSockets();
}

oeResult CConnection::getInterface(oeUInt id, void** ppInterface)
{
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    // The general object id is answered with the same pointer as the connection's own id.
    if (id != OE_IID_REMOTE_CONTROL_CONNECTION && id != OE_IID_OBJECT)
        return OE_F_NO_INTERFACE;
    *ppInterface = static_cast<IRemoteControlConnection*>(this);
    return 0;
}

void CConnection::release() { m_Factory.releaseObject(this); }

RC_SOCKET CConnection::getSocket() { return m_Socket; }

oeResult CConnection::setBlocking(bool bBlocking)
{
    // The remembered mode saves a system call when nothing changes. It has to match the socket,
    // which is why open sets it back to 1 for a new one: otherwise its later setBlocking(false)
    // could be skipped here.
    if (uint8_t(bBlocking) == m_Blocking)
        return 0;
    m_Blocking = bBlocking;
    if (!Platform::SetSocketBlocking(m_Socket, bBlocking))
    {
        LogString(LOG_CHANNEL_WARNING, "ioctlsocket failed");
        return OE_F_FAIL;
    }
    return 0;
}

bool CConnection::isBlocking() { return m_Blocking != 0; }

oeResult CConnection::resolveAddress(oeConstStr szHost, uint16_t port, oeUInt mode, RC_SOCKET_ADDRESS* pAddress)
{
    if (!OE_VERIFY_TEXT(pAddress, "pAddress"))
        return OE_F_INVALID_ARG;
    // Cleared first, so a failure, or a mode that is neither server nor client, leaves an all-zero
    // address; the latter still returns 0.
    std::memset(pAddress, 0, sizeof(*pAddress));
    uint32_t address = 0;
    if (mode == RC_MODE_SERVER)
    {
        // Listening on every interface must be asked for by the setting.
        const oeConstStr szListen = GetSystemConfigString("RemoteControl.ListenAddress", "127.0.0.1");
        if (!Platform::ParseAddress(szListen, &address))
        {
            LogTexts(LOG_CHANNEL_WARNING, "Can't resolve network address: ", szListen ? szListen : "");
            return OE_F_FAIL;
        }
    }
    else if (mode == RC_MODE_CLIENT)
    {
        char szCopy[256];
        CopyString(szCopy, szHost ? szHost : "");
        // A digit or punctuation first: a dotted address, never looked up.
        const bool bFound = static_cast<unsigned char>(szCopy[0]) <= '9'
                                ? Platform::ParseAddress(szCopy, &address)
                                : Platform::ResolveHostName(szCopy, &address);
        if (!bFound)
        {
            LogTexts(LOG_CHANNEL_WARNING, "Can't resolve network address: ", szCopy);
            return OE_F_FAIL;
        }
    }
    else
        return 0;
    FillAddress(*pAddress, address, port);
    return 0;
}

oeResult CConnection::open(const RC_SOCKET_ADDRESS& address, oeUInt mode)
{
    // Each open starts from a socket of its own, in the blocking mode every new
    // socket has.
    closeSocket();
    m_Blocking = 1;
    bool bOk = true;
    m_Socket = Platform::OpenTcpSocket();
    if (m_Socket == RC_NO_SOCKET)
    {
        LogString(LOG_CHANNEL_WARNING, "Unable to create a socket");
        bOk = false;
    }
    if (bOk && mode == RC_MODE_CLIENT)
    {
        // Set before the connect, which still runs in blocking mode; the short time-outs follow
        // once it has succeeded.
        Platform::SetSocketTimeouts(m_Socket, CONNECT_TIMEOUT_MILLISECONDS, CONNECT_TIMEOUT_MILLISECONDS);
        const bool bFamily = address.family == RC_ADDRESS_FAMILY_INET;
        if (!bFamily || !Platform::ConnectSocket(m_Socket, ToPlatform(address)))
        {
            // The error is read before anything is logged, since a call made by the logging could
            // replace it.
            const oeConstStr szError =
                SocketErrorText(bFamily ? Platform::GetLastSocketError() : SOCKET_ERROR_ADDRESS_FAMILY);
            if (szError)
                LogString(LOG_CHANNEL_WARNING, szError);
            LogString(LOG_CHANNEL_WARNING, "Unable to connect");
            bOk = false;
        }
        else
            LogString(LOG_CHANNEL_INFO, "Client connection successful");
    }
    if (bOk)
    {
        // Only now, after the connect: a non-blocking connect normally returns at once with "would
        // block", which the test above would take for a failure. For a server it means that accept
        // does not wait for a peer.
        setBlocking(false);
        Platform::SetSocketTimeouts(m_Socket, OPEN_TIMEOUT_MILLISECONDS, OPEN_TIMEOUT_MILLISECONDS);
    }
    if (bOk && mode == RC_MODE_SERVER)
    {
        if (address.family != RC_ADDRESS_FAMILY_INET || !Platform::BindSocket(m_Socket, ToPlatform(address)))
        {
            LogString(LOG_CHANNEL_WARNING, "Unable to bind socket");
            bOk = false;
        }
        else if (!Platform::ListenOnSocket(m_Socket, LISTEN_BACKLOG))
        {
            LogString(LOG_CHANNEL_WARNING, "Unable to listen");
            bOk = false;
        }
        else
            LogString(LOG_CHANNEL_INFO, "Server connection successful");
    }
    // Every failure ends here, so that no half-opened socket stays in m_Socket.
    if (!bOk)
    {
        LogString(LOG_CHANNEL_INFO, "Connection failed");
        closeSocket();
        return OE_F_FAIL;
    }
    return 0;
}

oeResult CConnection::accept(RC_SOCKET_ADDRESS* pAddress, RC_SOCKET* phConnection)
{
    // Both arguments are checked before either can end the call, so one null pointer does not hide
    // the other.
    const bool bAddress = OE_VERIFY_TEXT(pAddress, "pAddress");
    const bool bConnection = OE_VERIFY_TEXT(phConnection, "phConnection");
    if (!bAddress || !bConnection)
        return OE_F_INVALID_ARG;
    Platform::SOCKET_ADDRESS peer;
    // The new socket is the caller's to close; closeSocket handles only m_Socket. With no peer
    // waiting, the call ends in OE_F_FAIL.
    const RC_SOCKET hAccepted = Platform::AcceptSocket(m_Socket, &peer);
    if (hAccepted == RC_NO_SOCKET)
        return OE_F_FAIL;
    // A handle the system hands out again belongs to a new stream.
    forgetPending(hAccepted);
    std::memset(pAddress, 0, sizeof(*pAddress));
    FillAddress(*pAddress, peer.address, peer.port);
    *phConnection = hAccepted;
    return 0;
}

oeResult CConnection::send(const RC_MESSAGE_HEADER* pMsg, RC_SOCKET hSocket)
{
    if (!OE_VERIFY_TEXT(pMsg, "pMsg"))
        return OE_F_INVALID_ARG;
    // The size counts the header too, as the bytes are sent from the start of pMsg.
    const uint32_t size = pMsg->size;
    // The peer would drop a stream with such a size.
    if (!IsRCSizeValid(size))
        return OE_F_INVALID_ARG;
    const uint8_t* const pBytes = reinterpret_cast<const uint8_t*>(pMsg);
    uint32_t sent = 0;
    // TCP may take a message in parts. Of 100 bytes the first call may take 60; if the next would
    // block, the loop waits up to 60 ms for room and then offers the other 40. If no room comes,
    // the result is OE_F_CONNECTION_CLOSED. When nothing was sent yet, "would block" gives
    // OE_F_TIMEOUT at once, and the whole message can be sent again later.
    while (sent < size)
    {
        const long count = Platform::SendOnSocket(hSocket, pBytes + sent, size - sent);
        if (count > 0)
        {
            sent += static_cast<uint32_t>(count);
            continue;
        }
        const int error = count < 0 ? Platform::GetLastSocketError() : 0;
        if (sent > 0 && error == Platform::SOCKET_ERROR_WOULD_BLOCK &&
            Platform::WaitUntilWritable(hSocket, SEND_STALL_MILLISECONDS) == 1)
            continue;
        // Half a message would leave the peer reading the rest as headers.
        return sent ? OE_F_CONNECTION_CLOSED : ClassifySocketError(error);
    }
    return 0;
}

oeResult CConnection::receive(RC_MESSAGE* pBuffer, RC_SOCKET hSocket)
{
    if (!OE_VERIFY_TEXT(pBuffer, "pMsg"))
        return OE_F_INVALID_ARG;
    uint8_t* const pBytes = pBuffer->bytes;
    uint32_t have = 0;
    // If an earlier call kept 25 bytes for this socket, they go back to the front of the buffer
    // and reading continues behind them. The entry is removed right away; a message that is still
    // short is stored anew below.
    const oeInt index = findPending(hSocket);
    if (index >= 0)
    {
        have = m_Pending[index].count;
        std::memcpy(pBytes, m_Pending[index].bytes, have);
        m_Pending.eraseAt(index);
    }
    int error = 0;
    const RC_FRAME_STATUS status = ReadRCFrame(pBytes, have, [&](void* pTo, size_t count) {
        // The error is saved directly after the failed call, before other calls can change it. An
        // orderly close returns 0 and leaves the error at 0.
        const long received = Platform::ReceiveOnSocket(hSocket, pTo, count);
        if (received < 0)
            error = Platform::GetLastSocketError();
        return received;
    });
    switch (status)
    {
    case RC_FRAME_COMPLETE:
        return 0;
    case RC_FRAME_SHORT:
        // If the part can't be stored, its bytes are gone from the stream and the next read would
        // start in mid-message, so the stream is given up.
        if (have && StreamGoesOn(error) && !keepPending(hSocket, pBytes, have))
            return OE_F_CONNECTION_CLOSED;
        return ClassifySocketError(error);
    default:
        return OE_F_CONNECTION_CLOSED;
    }
}

void CConnection::closeSocket()
{
    if (m_Socket == RC_NO_SOCKET)
        return;
    // Has to go with the handle, or a later socket with the same number would inherit these bytes.
    forgetPending(m_Socket);
    Platform::CloseSocket(m_Socket);
    m_Socket = RC_NO_SOCKET;
}

// A socket has at most one entry, because receive removes the old one before it can add another;
// the first match is enough.
oeInt CConnection::findPending(RC_SOCKET hSocket) const
{
    for (oeUInt i = 0; i < m_Pending.size(); ++i)
        if (m_Pending[static_cast<oeInt>(i)].socket == hSocket)
            return static_cast<oeInt>(i);
    return -1;
}

void CConnection::forgetPending(RC_SOCKET hSocket)
{
    const oeInt index = findPending(hSocket);
    if (index >= 0)
        m_Pending.eraseAt(index);
}

bool CConnection::keepPending(RC_SOCKET hSocket, const uint8_t* pBytes, uint32_t count)
{
    // Running out of memory becomes false, so that receive can answer with a result code instead
    // of an exception. The count must not exceed RC_MAX_MESSAGE_SIZE, the room in an entry.
    try
    {
        PENDING_BYTES* const pEntry = m_Pending.pushBack(PENDING_BYTES());
        pEntry->socket = hSocket;
        pEntry->count = count;
        std::memcpy(pEntry->bytes, pBytes, count);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
}

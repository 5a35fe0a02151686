// "oeTestNetwork.dll": a "Network" transport of TCP connections on the
// loopback address, published as the component instance "Network" when the
// library is initialised. A listening transport is a server with one peer per
// accepted connection; a connected one has the server as its only peer. Each
// message travels as its 32-bit length and its bytes. Nothing runs on a
// thread of its own: whoever runs the frame pumps it, so every received
// message reaches the core on that thread.
//
// As the network plug-in it makes the network string table and frees it. It
// reads the entity state of every EntitySync message it receives before the
// core does, as a receiving game would (the core writes that payload but has
// no reader), resolving string identifiers through its own table, and logs
// what it read; string-identifier messages are logged by their count and mode.
#include "TestNetwork.h"

#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeEntityComponentFactory.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/oeSystem.h"

#include "oePlatform/Socket.h"
#include "oePlatform/Thread.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using OE::Platform::NO_SOCKET;
using OE::Platform::SOCKET_HANDLE;

// Larger messages are not what the core sends: the peer is dropped.
constexpr oeUInt MAX_MESSAGE_SIZE = 64 * 1024;
// How long a send waits for room before the peer counts as gone.
constexpr uint32_t SEND_WAIT_MILLISECONDS = 2000;

void Say(const char* szFormat, unsigned a, unsigned b = 0)
{
    char szLine[160];
    std::snprintf(szLine, sizeof szLine, szFormat, a, b);
    LogString(OE::LOG_CHANNEL_INFO, szLine);
}

// A text as its 32-bit length and characters.
std::string ReadText(OE::CSerializeBuffer& payload)
{
    OE::CString text;
    OE::ReadSerializedString(payload, text);
    return text.c_str();
}

// A text that travels as a string identifier, or as itself when it has none;
// false for an identifier the table does not know.
bool ReadNameOrID(OE::CSerializeBuffer& payload, std::string& name, std::string& how)
{
    const oeUInt id = payload.readUInt32();
    if (id == OE::INVALID_NETWORK_STRING_ID)
    {
        name = ReadText(payload);
        how = " (named)";
        return true;
    }
    const oeConstStr szName = GetNetworkString(id);
    name = szName ? szName : "";
    how = " (id " + std::to_string(id) + ")";
    return szName != nullptr;
}

// One component record: its type, priority and flags, then each value read
// by its type as the property of that index.
bool ReadComponentState(OE::CSerializeBuffer& payload, std::string& text)
{
    std::string type, how;
    if (!ReadNameOrID(payload, type, how))
        return false;
    int8_t priority = 0;
    uint8_t flags = 0;
    uint16_t count = 0;
    payload.read(&priority, 1);
    payload.read(&flags, 1);
    payload.read(&count, 2);
    char szHead[64];
    std::snprintf(szHead, sizeof szHead, ", priority %d, flags 0x%x,", priority, flags);
    text += type + how + szHead;
    const OE::ENTITY_COMPONENT_INFO* const pInfo = GetEntityComponentInfo(type.c_str());
    const OE::SCRIPTING_INFO* const pScripting = pInfo ? pInfo->pScriptingInfo : nullptr;
    for (uint16_t i = 0; i < count && !payload.state(); ++i)
    {
        uint16_t index = 0;
        payload.read(&index, 2);
        if (!pScripting || index >= pScripting->numProperties)
            return false;
        const OE::PROPERTY_INFO& property = pScripting->properties[index];
        OE::IScriptValueType* const pType = GetScriptValueType(property.szType);
        OE::SCRIPT_VALUE value = {};
        if (!pType || OE_FAILED(pType->deserialize(&value, &payload)))
            return false;
        oeConstStr szValue = nullptr;
        pType->toString(&szValue, &value);
        text += std::string(" ") + property.szName + "=" + (szValue ? szValue : "");
        pType->freeValue(&value);
    }
    return !payload.state();
}

// The entity state an EntitySync message carries after its 16-byte head.
bool ReadEntityState(const std::vector<uint8_t>& message, std::string& text)
{
    OE::CSerializeBuffer payload;
    payload.attach(const_cast<uint8_t*>(message.data()) + sizeof(OE::NETWORK_EVENT_MESSAGE),
                   static_cast<oeUInt>(message.size() - sizeof(OE::NETWORK_EVENT_MESSAGE)));
    const std::string name = ReadText(payload);
    const oeUInt networkID = payload.readUInt32();
    std::string templateName, how;
    if (!ReadNameOrID(payload, templateName, how))
        return false;
    int16_t priority = 0;
    uint8_t flags = 0;
    uint16_t count = 0;
    payload.read(&priority, 2);
    payload.read(&flags, 1);
    payload.read(&count, 2);
    char szHead[96];
    std::snprintf(szHead, sizeof szHead, ", priority %d, flags 0x%x, %u component%s", priority, flags, count,
                  count == 1 ? "" : "s");
    text = name + " #" + std::to_string(networkID) + " of " + templateName + how + szHead;
    for (uint16_t i = 0; i < count && !payload.state(); ++i)
    {
        text += i ? "; " : ": ";
        if (!ReadComponentState(payload, text))
            return false;
    }
    // Sent to the application, the payload ends the message: no names follow it.
    return !payload.state() && payload.getBytesLeft() == 0;
}

// What the transport logs of a message before the core has it.
void Inspect(const std::vector<uint8_t>& message, oeUInt sender)
{
    if (message.size() >= OE::NETWORK_STRING_IDS_HEAD_SIZE && message[1] == OE::NMTYPE_NETWORK_STRING_IDS)
    {
        const unsigned count = message[4] | (message[5] << 8);
        Say(message[6] == OE::NETWORK_STRING_IDS_WHOLE_TABLE ? "TestNetwork: string ids from peer %u: a table of %u"
                                                             : "TestNetwork: string ids from peer %u: %u new",
            sender, count);
        return;
    }
    OE::NETWORK_EVENT_MESSAGE head;
    if (message.size() < sizeof head || message[1] != OE::NMTYPE_EVENT)
        return;
    std::memcpy(&head, message.data(), sizeof head);
    if (head.eventTypeId != OE::EVENT_TYPE_ENTITY_SYNC)
        return;
    std::string text;
    const bool bRead = ReadEntityState(message, text);
    const std::string line = "TestNetwork: entity state from peer " + std::to_string(sender) +
                             (bRead ? ": " : " does not read, after: ") + text;
    LogString(OE::LOG_CHANNEL_INFO, line.c_str());
}

// One connection: its number is the sender value the core gets with each of its messages.
class CPeer final : public OE::INetworkAddress
{
public:
    CPeer(oeUInt number, SOCKET_HANDLE hSocket) : m_Number(number), m_hSocket(hSocket) {}
    virtual ~CPeer() { OE::Platform::CloseSocket(m_hSocket); }
    CPeer(const CPeer&) = delete;
    CPeer& operator=(const CPeer&) = delete;

    // Only this transport's addresses are ever handed to it.
    bool equals(const OE::INetworkAddress* pOther) const override
    {
        return pOther && static_cast<const CPeer*>(pOther)->m_Number == m_Number;
    }

    oeUInt number() const { return m_Number; }
    bool isGone() const { return m_bGone; }

    // The length, then the bytes; a peer that takes nothing for a while is gone.
    void send(const void* pData, oeUInt size)
    {
        if (m_bGone)
            return;
        uint8_t length[4];
        for (int i = 0; i < 4; ++i)
            length[i] = static_cast<uint8_t>(size >> (8 * i));
        m_bGone = !sendAll(length, 4) || !sendAll(pData, size);
    }

    // Reads what is there and appends each whole message to the list.
    void receive(std::vector<std::vector<uint8_t>>& messages)
    {
        uint8_t buffer[4096];
        while (!m_bGone)
        {
            const long count = OE::Platform::ReceiveOnSocket(m_hSocket, buffer, sizeof buffer);
            if (count > 0)
            {
                m_Pending.insert(m_Pending.end(), buffer, buffer + count);
                continue;
            }
            if (count < 0 && OE::Platform::GetLastSocketError() == OE::Platform::SOCKET_ERROR_WOULD_BLOCK)
                break;
            // Closed by the peer, or broken.
            m_bGone = true;
        }
        size_t at = 0;
        while (m_Pending.size() - at >= 4)
        {
            oeUInt size = 0;
            for (int i = 0; i < 4; ++i)
                size |= static_cast<oeUInt>(m_Pending[at + i]) << (8 * i);
            if (size > MAX_MESSAGE_SIZE)
            {
                Say("TestNetwork: peer %u sent a message of %u bytes; dropped", m_Number, size);
                m_bGone = true;
                break;
            }
            if (m_Pending.size() - at - 4 < size)
                break;
            messages.emplace_back(m_Pending.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                  m_Pending.begin() + static_cast<std::ptrdiff_t>(at + 4 + size));
            at += 4 + size;
        }
        m_Pending.erase(m_Pending.begin(), m_Pending.begin() + static_cast<std::ptrdiff_t>(at));
    }

private:
    bool sendAll(const void* pData, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(pData);
        while (size)
        {
            const long count = OE::Platform::SendOnSocket(m_hSocket, p, size);
            if (count > 0)
            {
                p += count;
                size -= static_cast<size_t>(count);
                continue;
            }
            if (count < 0 && OE::Platform::GetLastSocketError() == OE::Platform::SOCKET_ERROR_WOULD_BLOCK &&
                OE::Platform::WaitUntilWritable(m_hSocket, SEND_WAIT_MILLISECONDS) == 1)
                continue;
            return false;
        }
        return true;
    }

    oeUInt m_Number;
    SOCKET_HANDLE m_hSocket;
    bool m_bGone = false;
    std::vector<uint8_t> m_Pending;
};

class CTestNetwork final : public OE::INetwork, public OETestNetwork::ITestTransport
{
public:
    CTestNetwork() : m_bSocketsStarted(OE::Platform::StartSockets() == OE::Platform::SOCKETS_STARTED) {}
    virtual ~CTestNetwork()
    {
        m_Peers.clear();
        if (m_hListener != NO_SOCKET)
            OE::Platform::CloseSocket(m_hListener);
        if (m_bSocketsStarted)
            OE::Platform::StopSockets();
    }
    CTestNetwork(const CTestNetwork&) = delete;
    CTestNetwork& operator=(const CTestNetwork&) = delete;

    bool isReady() const { return m_bSocketsStarted; }

    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (!ppInterface)
            return OE_F_INVALID_ARG;
        if (id == OE_IID_NETWORK)
            *ppInterface = static_cast<OE::INetwork*>(this);
        else if (id == OE_IID_OBJECT)
            *ppInterface = static_cast<OE::IObject*>(this);
        else if (id == OETestNetwork::IID_TEST_TRANSPORT)
            *ppInterface = static_cast<OETestNetwork::ITestTransport*>(this);
        else
            return OE_F_NO_INTERFACE;
        return 0;
    }
    // The library owns the one instance.
    void release() override {}

    OE::INetworkAddress* getServerAddress() override
    {
        return m_bClient && !m_Peers.empty() ? m_Peers.front().get() : nullptr;
    }
    oeResult sendTo(const void* pData, oeUInt size, oeUInt, oeUInt, OE::INetworkAddress* pTo) override
    {
        for (const std::unique_ptr<CPeer>& pPeer : m_Peers)
            if (pTo && pPeer->equals(pTo))
            {
                pPeer->send(pData, size);
                return 0;
            }
        return OE_F_FAIL;
    }
    oeUInt getNumPeers() override { return static_cast<oeUInt>(m_Peers.size()); }
    OE::INetworkAddress* getPeer(oeUInt index) override
    {
        return index < m_Peers.size() ? m_Peers[index].get() : nullptr;
    }
    oeResult broadcast(const void* pData, oeUInt size, oeUInt, oeUInt) override
    {
        for (const std::unique_ptr<CPeer>& pPeer : m_Peers)
            pPeer->send(pData, size);
        return 0;
    }

    oeResult listen(uint16_t port, uint16_t* pBoundPort) override
    {
        if (m_hListener != NO_SOCKET || m_bClient)
            return OE_F_FAIL;
        m_hListener = OE::Platform::OpenTcpSocket();
        OE::Platform::SOCKET_ADDRESS address;
        address.port = port;
        OE::Platform::SOCKET_ADDRESS bound;
        if (m_hListener == NO_SOCKET || !OE::Platform::BindSocket(m_hListener, address) ||
            !OE::Platform::ListenOnSocket(m_hListener, 4) || !OE::Platform::SetSocketBlocking(m_hListener, false) ||
            !OE::Platform::GetSocketAddress(m_hListener, &bound))
        {
            if (m_hListener != NO_SOCKET)
                OE::Platform::CloseSocket(m_hListener);
            m_hListener = NO_SOCKET;
            return OE_F_FAIL;
        }
        if (pBoundPort)
            *pBoundPort = bound.port;
        return 0;
    }

    oeResult connect(const char* szHost, uint16_t port) override
    {
        OE::Platform::SOCKET_ADDRESS address;
        address.port = port;
        if (m_hListener != NO_SOCKET || !m_Peers.empty() || !szHost ||
            !OE::Platform::ResolveHostName(szHost, &address.address))
            return OE_F_FAIL;
        const SOCKET_HANDLE hSocket = OE::Platform::OpenTcpSocket();
        if (hSocket == NO_SOCKET)
            return OE_F_FAIL;
        if (!OE::Platform::ConnectSocket(hSocket, address) || !OE::Platform::SetSocketBlocking(hSocket, false))
        {
            OE::Platform::CloseSocket(hSocket);
            return OE_F_FAIL;
        }
        m_bClient = true;
        m_Peers.emplace_back(new CPeer(++m_LastNumber, hSocket));
        return 0;
    }

    oeUInt pump(uint32_t idleMilliseconds) override
    {
        acceptWaiting();
        struct MESSAGES
        {
            oeUInt sender;
            std::vector<std::vector<uint8_t>> list;
        };
        std::vector<MESSAGES> arrived;
        for (const std::unique_ptr<CPeer>& pPeer : m_Peers)
        {
            arrived.push_back({pPeer->number(), {}});
            pPeer->receive(arrived.back().list);
        }
        // Gone peers leave before the messages are handed over, so that what a
        // handler sends meets only the peers that are there.
        for (size_t i = m_Peers.size(); i-- > 0;)
            if (m_Peers[i]->isGone())
            {
                Say("TestNetwork: peer %u left", m_Peers[i]->number());
                m_Peers.erase(m_Peers.begin() + static_cast<std::ptrdiff_t>(i));
                ++m_NumPeersLeft;
            }
        oeUInt count = 0;
        for (const MESSAGES& messages : arrived)
            for (const std::vector<uint8_t>& message : messages.list)
            {
                Inspect(message, messages.sender);
                bool bHandled = false;
                HandleSystemNetworkMessage(messages.sender, message.data(), static_cast<oeUInt>(message.size()),
                                           &bHandled);
                if (!bHandled)
                    Say("TestNetwork: a message of type %u from peer %u is not the core's",
                        message.size() > 1 ? message[1] : 0u, messages.sender);
                ++count;
            }
        if (!count && idleMilliseconds)
            OE::Platform::SleepFor(idleMilliseconds);
        return count;
    }

    OE::INetworkAddress* findPeer(oeUInt number) override
    {
        for (const std::unique_ptr<CPeer>& pPeer : m_Peers)
            if (pPeer->number() == number)
                return pPeer.get();
        return nullptr;
    }
    oeUInt getNumPeersLeft() override { return m_NumPeersLeft; }

private:
    void acceptWaiting()
    {
        if (m_hListener == NO_SOCKET)
            return;
        for (;;)
        {
            // The accepted socket takes the listener's non-blocking mode.
            const SOCKET_HANDLE hSocket = OE::Platform::AcceptSocket(m_hListener, nullptr);
            if (hSocket == NO_SOCKET)
                return;
            m_Peers.emplace_back(new CPeer(++m_LastNumber, hSocket));
            Say("TestNetwork: peer %u joined", m_LastNumber);
        }
    }

    bool m_bSocketsStarted;
    bool m_bClient = false;
    SOCKET_HANDLE m_hListener = NO_SOCKET;
    std::vector<std::unique_ptr<CPeer>> m_Peers;
    oeUInt m_LastNumber = 0;
    oeUInt m_NumPeersLeft = 0;
};

CTestNetwork* g_pNetwork = nullptr;
// Only the instance this library published is taken out again.
bool g_bPublished = false;
}

OE_PLUGIN_EXPORT const char* OrielDLL_GetOrielBuildType()
{
    return GetOrielBuildType();
}

OE_PLUGIN_EXPORT int OrielDLL_GetOrielVersion()
{
    return GetOrielVersion();
}

OE_PLUGIN_EXPORT oeResult OrielDLL_Init()
{
    InitNetworkStrings();
    g_pNetwork = new CTestNetwork();
    const oeResult result = g_pNetwork->isReady() ? AddComponentInstance("Network", g_pNetwork) : OE_F_FAIL;
    g_bPublished = OE_SUCCEEDED(result);
    LogString(OE::LOG_CHANNEL_INFO, OE_SUCCEEDED(result) ? "TestNetwork: init" : "TestNetwork: init failed");
    return result;
}

// Also after a failed init.
OE_PLUGIN_EXPORT void OrielDLL_Shutdown()
{
    if (g_bPublished)
        RemoveComponentInstance("Network");
    g_bPublished = false;
    delete g_pNetwork;
    g_pNetwork = nullptr;
    ClearNetworkStrings();
    LogString(OE::LOG_CHANNEL_INFO, "TestNetwork: shutdown");
}

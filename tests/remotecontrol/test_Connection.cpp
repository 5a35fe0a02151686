/*
 * Tests a remote-control connection over real loopback sockets, and the helpers that write and
 * read the text fields of its messages. The fixture makes connections from its own factory, lets
 * one listen as the server and connects clients to it; it owns these connections and the accepted
 * sockets until teardown. Tests that exchange data call listen or connectPair first, because
 * connect needs the server's socket and port. They then put messages or raw bytes in at one end
 * and compare what receive gives at the other. The rest check address resolution, log lines,
 * blocking mode, null arguments and pooling.
 */
#include "oeRemoteControl/CConnection.h"

#include "oeCore/oeConfig.h"
#include "oeCore/system/Config.h"
#include "oePlatform/Socket.h"
#include "oePlatform/Thread.h"

#include "AssertCapture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace OE;
namespace Platform = OE::Platform;

namespace
{
// Connections from a factory of the test's own; every blocking wait is bounded.
class Connection : public ::testing::Test
{
protected:
    // Closes what is still listed, so a test that closes a socket or releases a connection itself
    // must take it off its list first. The live count then shows any connection a test has leaked.
    // Freeing the configuration keeps a setting such as RemoteControl.ListenAddress from reaching
    // the next test.
    void TearDown() override
    {
        for (RC_SOCKET hSocket : m_Accepted)
            Platform::CloseSocket(hSocket);
        for (IRemoteControlConnection* pConnection : m_Connections)
            pConnection->release();
        EXPECT_EQ(m_Factory.getLiveCount(), 0u);
        FreeSystemConfig();
    }

    // Keeps the connection's interface for one release in TearDown or drop; the live count of 0
    // rests on that. The checks are EXPECT ones because gtest's ASSERT macros need a function that
    // returns void.
    IRemoteControlConnection* make()
    {
        IObject* pObject = nullptr;
        EXPECT_EQ(m_Factory.createInstance(&pObject), 0);
        void* pFace = nullptr;
        EXPECT_EQ(pObject->getInterface(OE_IID_REMOTE_CONTROL_CONNECTION, &pFace), 0);
        m_Connections.push_back(static_cast<IRemoteControlConnection*>(pFace));
        return m_Connections.back();
    }

    // Gives one connection back before the end of the test.
    void drop(IRemoteControlConnection* pConnection)
    {
        // Taken off the list before the release, or TearDown would release it a second time.
        for (size_t i = 0; i < m_Connections.size(); ++i)
            if (m_Connections[i] == pConnection)
                m_Connections.erase(m_Connections.begin() + static_cast<std::ptrdiff_t>(i));
        pConnection->release();
    }

    // A server listening on loopback at a port the system picks.
    void listen()
    {
        m_pServer = make();
        RC_SOCKET_ADDRESS address;
        // Port 0 leaves the choice to the system, so tests never compete for a fixed port. The
        // number is known only after the bind, hence the question to the socket below.
        ASSERT_EQ(m_pServer->resolveAddress(nullptr, 0, RC_MODE_SERVER, &address), 0);
        ASSERT_EQ(m_pServer->open(address, RC_MODE_SERVER), 0);
        Platform::SOCKET_ADDRESS bound;
        ASSERT_TRUE(Platform::GetSocketAddress(m_pServer->getSocket(), &bound));
        m_Port = bound.port;
    }

    // A client connected to the server, and the server's side of it.
    IRemoteControlConnection* connect(RC_SOCKET* phAccepted)
    {
        // One thread can play both sides, because the system completes a connection to a listening
        // socket before accept is called. The server's socket does not block by default, so the
        // wait for it to become readable must come before accept.
        IRemoteControlConnection* const pClient = make();
        RC_SOCKET_ADDRESS address;
        EXPECT_EQ(pClient->resolveAddress("127.0.0.1", m_Port, RC_MODE_CLIENT, &address), 0);
        EXPECT_EQ(pClient->open(address, RC_MODE_CLIENT), 0);
        EXPECT_EQ(Platform::WaitUntilReadable(m_pServer->getSocket(), 2000), 1);
        RC_SOCKET_ADDRESS peer;
        *phAccepted = RC_NO_SOCKET;
        EXPECT_EQ(m_pServer->accept(&peer, phAccepted), 0);
        EXPECT_EQ(peer.family, RC_ADDRESS_FAMILY_INET);
        EXPECT_EQ(peer.address[0], 127);
        // From here the fixture owns the socket; the caller just uses it.
        m_Accepted.push_back(*phAccepted);
        return pClient;
    }

    void connectPair()
    {
        listen();
        m_pClient = connect(&m_hAccepted);
    }

    // Waits for bytes while the socket has nothing more.
    static oeResult receiveWithin(IRemoteControlConnection* pConnection, RC_MESSAGE& message, RC_SOCKET hSocket)
    {
        // Receives before it waits, because the connection may already hold a complete message
        // while the socket itself has nothing more. Any result but OE_F_TIMEOUT is returned at
        // once. With 50 tries of at most 100 ms each, a message that never comes costs about 5
        // seconds.
        oeResult result = OE_F_TIMEOUT;
        for (int tries = 0; tries < 50 && result == OE_F_TIMEOUT; ++tries)
        {
            result = pConnection->receive(&message, hSocket);
            if (result == OE_F_TIMEOUT)
                Platform::WaitUntilReadable(hSocket, 100);
        }
        return result;
    }

    // Goes round the connection's own send, which takes whole messages and refuses a bad size, so
    // a test can cut the stream at any byte or send a malformed header.
    static void sendRaw(RC_SOCKET hSocket, const void* pBytes, size_t count)
    {
        ASSERT_EQ(Platform::SendOnSocket(hSocket, pBytes, count), long(count));
        // Loopback delivers at once; this only rules out scheduling luck.
        Platform::SleepFor(10);
    }

    CConnection::FACTORY m_Factory{CConnection::FACTORY_INFO};
    std::vector<IRemoteControlConnection*> m_Connections;
    std::vector<RC_SOCKET> m_Accepted;
    IRemoteControlConnection* m_pServer = nullptr;
    IRemoteControlConnection* m_pClient = nullptr;
    // The same handle is also in m_Accepted, and it is closed through that list.
    RC_SOCKET m_hAccepted = RC_NO_SOCKET;
    uint16_t m_Port = 0;
};

// One message of every type, with its fields filled.
std::vector<RC_MESSAGE> EveryMessage()
{
    // Tests pick messages by position: 0 is a receipt, 2 sets a property and 3 is a camera
    // position. A new type inserted before these would change what those tests send.
    std::vector<RC_MESSAGE> messages;
    // The reference points into the vector, and the next add may move its elements, so each
    // message must be filled before another is added. Zeroing gives unused bytes a known value,
    // which the byte-wise comparison needs.
    auto add = [&](uint8_t type, uint32_t size) -> RC_MESSAGE& {
        messages.emplace_back();
        RC_MESSAGE& message = messages.back();
        std::memset(&message, 0, sizeof message);
        SetRCHeader(message.header, type, size);
        return message;
    };
    add(RC_MESSAGE_RECEIPT, 9);
    add(RC_MESSAGE_RECEIVER_LEAVING, 9);
    // These three types share one layout and differ only in the type byte.
    for (uint8_t type : {RC_MESSAGE_SET_PROPERTY, RC_MESSAGE_CAMERA_POSITION, RC_MESSAGE_LOOK_DIRECTION})
    {
        RC_SET_PROPERTY_MESSAGE& m = add(type, sizeof(RC_SET_PROPERTY_MESSAGE)).setProperty;
        SetRCText(m.szEntityName, "Ship");
        SetRCText(m.szComponentName, "Engine");
        SetRCText(m.szPropertyName, "thrust");
        SetRCText(m.szValue, "1.5 2.5 3.5");
    }
    RC_CREATE_ENTITY_MESSAGE& create = add(RC_MESSAGE_CREATE_ENTITY, sizeof(RC_CREATE_ENTITY_MESSAGE)).createEntity;
    SetRCText(create.szEntityName, "Ship");
    SetRCText(create.szTemplateName, "templates\\ship");
    create.priority = 0x8000;
    create.flags = 3;
    RC_DESTROY_ENTITY_MESSAGE& destroy = add(RC_MESSAGE_DESTROY_ENTITY, sizeof(RC_DESTROY_ENTITY_MESSAGE)).destroyEntity;
    SetRCText(destroy.szEntityName, "Ship");
    destroy.deferred = 1;
    RC_CLONE_ENTITY_MESSAGE& clone = add(RC_MESSAGE_CLONE_ENTITY, sizeof(RC_CLONE_ENTITY_MESSAGE)).cloneEntity;
    SetRCText(clone.szSourceName, "Ship");
    SetRCText(clone.szNewName, "Ship2");
    clone.flag = 1;
    RC_RENAME_ENTITY_MESSAGE& rename = add(RC_MESSAGE_RENAME_ENTITY, sizeof(RC_RENAME_ENTITY_MESSAGE)).renameEntity;
    SetRCText(rename.szOldName, "Ship2");
    SetRCText(rename.szNewName, "Boat");
    RC_FILE_HEADER_MESSAGE& file = add(RC_MESSAGE_FILE_HEADER, sizeof(RC_FILE_HEADER_MESSAGE)).fileHeader;
    SetRCText(file.szFileName, "levels\\a.scene");
    file.fileSize = 2000;
    RC_FILE_FRAGMENT_MESSAGE& fragment = add(RC_MESSAGE_FILE_FRAGMENT, sizeof(RC_FILE_FRAGMENT_MESSAGE)).fileFragment;
    // Longer than the field, so this name travels cut to its full 256 characters.
    SetRCText(fragment.szFileName, std::string(300, 'n').c_str());
    fragment.lastFragment = 1;
    fragment.dataLength = RC_FILE_FRAGMENT_DATA_SIZE;
    // The factor 7 is odd, so the bytes run through all 256 values before they repeat (byte 37 is
    // 259 - 256 = 3). Data moved by a few bytes would therefore not compare equal.
    for (size_t i = 0; i < RC_FILE_FRAGMENT_DATA_SIZE; ++i)
        fragment.data[i] = static_cast<uint8_t>(i * 7);
    add(RC_MESSAGE_TRANSMITTER_LEAVING, 9);
    add(RC_MESSAGE_GRAPHICS_REFRESH, 9);
    return messages;
}

// Compares just the bytes the header counts; what lies behind them in the larger buffer may be
// left over from an earlier message. The sizes are compared first, so the length holds for both.
bool SameMessage(const RC_MESSAGE& a, const RC_MESSAGE& b)
{
    return a.header.size == b.header.size && std::memcmp(a.bytes, b.bytes, a.header.size) == 0;
}
}

TEST(RemoteControlMessages, TextFieldsStayInsideTheirFields)
{
    RC_FILE_FRAGMENT_MESSAGE fragment;
    // The fill makes any write past the name visible in the fields behind it.
    std::memset(&fragment, 0xAA, sizeof fragment);
    // A name may fill all 256 characters, its terminator on byte 265.
    SetRCText(fragment.szFileName, std::string(300, 'x').c_str());
    EXPECT_EQ(GetRCTextLength(fragment.szFileName), 256u);
    // The header takes bytes 0 to 8 and the 256 characters bytes 9 to 264, which puts the
    // terminator at 265.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&fragment)[265], 0);
    EXPECT_EQ(fragment.lastFragment, 0xAA) << "nothing written past the field";

    // A peer's field without its terminator is read up to the field's end.
    RC_SET_PROPERTY_MESSAGE message;
    // No byte is zero now, so a reader that looked for a terminator would run on into the next
    // field.
    std::memset(&message, 'v', sizeof message);
    char szValue[256];
    EXPECT_EQ(GetRCTextLength(message.szValue), 128u);
    EXPECT_EQ(std::strlen(CopyRCText(szValue, message.szValue)), 128u);
    char szShort[8];
    // The copy is also cut to its target: 7 characters and the terminator fill the 8 bytes.
    EXPECT_STREQ(CopyRCText(szShort, message.szEntityName), "vvvvvvv");
    SetRCText(message.szEntityName, nullptr);
    EXPECT_EQ(GetRCTextLength(message.szEntityName), 0u);
}

TEST_F(Connection, TwoConnectionsExchangeEveryMessageTypeBothWays)
{
    connectPair();
    const std::vector<RC_MESSAGE> messages = EveryMessage();
    // All sent before any is read: they share the stream.
    for (const RC_MESSAGE& message : messages)
    {
        EXPECT_EQ(uint32_t(message.header.size), GetRCMessageSize(message.header.type));
        // Nobody reads yet, so the messages pile up in the sockets' buffers. The server must then
        // find each boundary from the sizes in the headers.
        ASSERT_EQ(m_pClient->send(&message.header, m_pClient->getSocket()), 0);
    }
    EXPECT_EQ(GetRCMessageSize(10), 0u) << "no type 10";
    RC_MESSAGE received;
    for (const RC_MESSAGE& message : messages)
    {
        SCOPED_TRACE(int(message.header.type));
        ASSERT_EQ(receiveWithin(m_pServer, received, m_hAccepted), 0);
        EXPECT_TRUE(SameMessage(received, message));
    }
    // Shows that the sizes added up: a byte too many or too few would have left something over or
    // spoiled a later message.
    EXPECT_EQ(m_pServer->receive(&received, m_hAccepted), OE_F_TIMEOUT) << "nothing more to read";

    for (const RC_MESSAGE& message : messages)
    {
        SCOPED_TRACE(int(message.header.type));
        // The server's own socket only listens, so the accepted socket names the client to send
        // to.
        ASSERT_EQ(m_pServer->send(&message.header, m_hAccepted), 0);
        ASSERT_EQ(receiveWithin(m_pClient, received, m_pClient->getSocket()), 0);
        EXPECT_TRUE(SameMessage(received, message));
    }
}

TEST_F(Connection, ReadsTheStreamAsAStream)
{
    connectPair();
    RC_MESSAGE received;
    const RC_SOCKET hClient = m_pClient->getSocket();

    // Two receipts in one segment are two messages.
    uint8_t two[18] = {RC_MESSAGE_RECEIPT, 9, 0, 0, 0, 7, 0, 0, 0, RC_MESSAGE_RECEIPT, 9, 0, 0, 0, 8, 0, 0, 0};
    // Each receipt is a type byte, then size and id as four bytes each, lowest first: 9,0,0,0 is
    // size 9 and 7,0,0,0 is id 7.
    sendRaw(hClient, two, sizeof two);
    ASSERT_EQ(receiveWithin(m_pServer, received, m_hAccepted), 0);
    EXPECT_EQ(uint32_t(received.header.id), 7u);
    // A single receive with no retry: both receipts came together, so reading the first must not
    // lose the second.
    ASSERT_EQ(m_pServer->receive(&received, m_hAccepted), 0);
    EXPECT_EQ(uint32_t(received.header.id), 8u);

    // One message over three segments: what came so far waits for the rest.
    const RC_MESSAGE message = EveryMessage()[2];
    const uint8_t* const pBytes = message.bytes;
    // The first cut falls inside the 9-byte header, so not even the size is complete. The second,
    // at byte 305, falls inside the body.
    sendRaw(hClient, pBytes, 5);
    EXPECT_EQ(m_pServer->receive(&received, m_hAccepted), OE_F_TIMEOUT);
    sendRaw(hClient, pBytes + 5, 300);
    EXPECT_EQ(m_pServer->receive(&received, m_hAccepted), OE_F_TIMEOUT);

    // Another socket's stream is its own meanwhile.
    RC_SOCKET hOther = RC_NO_SOCKET;
    IRemoteControlConnection* const pOther = connect(&hOther);
    RC_MESSAGE receipt;
    std::memset(&receipt, 0, sizeof receipt);
    SetRCHeader(receipt.header, RC_MESSAGE_RECEIPT, 9);
    // The server still holds 305 bytes of the first client's message. If it kept one buffer for
    // all sockets, this receipt would be added to them.
    ASSERT_EQ(pOther->send(&receipt.header, pOther->getSocket()), 0);
    ASSERT_EQ(receiveWithin(m_pServer, received, hOther), 0);
    EXPECT_TRUE(SameMessage(received, receipt));

    sendRaw(hClient, pBytes + 305, message.header.size - 305);
    ASSERT_EQ(receiveWithin(m_pServer, received, m_hAccepted), 0);
    EXPECT_TRUE(SameMessage(received, message));
}

TEST_F(Connection, APeerThatClosesMidMessageEndsTheStream)
{
    connectPair();
    const RC_MESSAGE message = EveryMessage()[3];
    sendRaw(m_pClient->getSocket(), message.bytes, 100);
    RC_MESSAGE received;
    // Takes the 100 bytes off the socket, so that the wait below answers to the close and not to
    // them.
    EXPECT_EQ(m_pServer->receive(&received, m_hAccepted), OE_F_TIMEOUT);
    // Releasing the client closes its socket, which the server's side sees as the end of the
    // stream.
    drop(m_pClient);
    ASSERT_EQ(Platform::WaitUntilReadable(m_hAccepted, 2000), 1);
    // The unfinished message is not delivered, and the result differs from OE_F_TIMEOUT, which
    // would ask the caller to try again.
    EXPECT_EQ(m_pServer->receive(&received, m_hAccepted), OE_F_CONNECTION_CLOSED);
}

TEST_F(Connection, ASizeOutOfRangeEndsTheStream)
{
    listen();
    // 0 and 8 are smaller than the 9-byte header itself; the other two are too large, and
    // 0xFFFFFFFF would be -1 if it were read as signed.
    for (uint32_t size : {0u, 8u, 1265u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(size);
        RC_SOCKET hAccepted = RC_NO_SOCKET;
        IRemoteControlConnection* const pClient = connect(&hAccepted);
        // The size is laid out lowest byte first: 1265 is 0x04F1 and becomes F1 04 00 00.
        uint8_t header[9] = {RC_MESSAGE_SET_PROPERTY, uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16),
                             uint8_t(size >> 24), 1, 0, 0, 0};
        // The part before the header's end is kept; the size then ends it.
        sendRaw(pClient->getSocket(), header, 4);
        RC_MESSAGE received;
        EXPECT_EQ(m_pServer->receive(&received, hAccepted), OE_F_TIMEOUT);
        sendRaw(pClient->getSocket(), header + 4, 5);
        EXPECT_EQ(receiveWithin(m_pServer, received, hAccepted), OE_F_CONNECTION_CLOSED);

        // Nothing of it is taken for the start of the next message.
        uint8_t receipt[9] = {RC_MESSAGE_RECEIPT, 9, 0, 0, 0, 5, 0, 0, 0};
        // The socket itself is still open, although receive reported the stream as closed. The
        // rejected header must be gone from the buffer, or this receipt would be read as its
        // continuation.
        sendRaw(pClient->getSocket(), receipt, sizeof receipt);
        ASSERT_EQ(receiveWithin(m_pServer, received, hAccepted), 0);
        EXPECT_EQ(uint32_t(received.header.id), 5u);

        // Nor is such a message sent.
        RC_MESSAGE_HEADER bad = {RC_MESSAGE_RECEIPT, size, 0};
        // Refused before anything is written: the server finds nothing to read afterwards.
        EXPECT_EQ(pClient->send(&bad, pClient->getSocket()), OE_F_INVALID_ARG);
        EXPECT_EQ(m_pServer->receive(&received, hAccepted), OE_F_TIMEOUT);
    }
}

// Windows hands out an accepted socket in the listener's mode; so do we.
TEST_F(Connection, AnAcceptedSocketTakesTheListenersMode)
{
    connectPair();
    RC_MESSAGE received;
    EXPECT_FALSE(m_pServer->isBlocking());
    EXPECT_EQ(m_pServer->receive(&received, m_hAccepted), OE_F_TIMEOUT) << "non-blocking: nothing to read";

    // Changes the listener before the next client is accepted. Linux does not pass the
    // non-blocking mode on to accepted sockets, so there the connection has to carry it over
    // itself.
    ASSERT_EQ(m_pServer->setBlocking(true), 0);
    RC_SOCKET hBlocking = RC_NO_SOCKET;
    connect(&hBlocking);
    // Without time-outs the blocking receive below would wait for ever, since the client sends
    // nothing.
    ASSERT_TRUE(Platform::SetSocketTimeouts(hBlocking, 50, 50));
    // Mind the two codes: a non-blocking socket with no data gives OE_F_TIMEOUT, while a time-out
    // that expires on a blocking one gives OE_F_FAIL.
    EXPECT_EQ(m_pServer->receive(&received, hBlocking), OE_F_FAIL) << "blocking: the receive time-out expires";
}

TEST_F(Connection, ResetsAndTimeOuts)
{
    connectPair();
    RC_MESSAGE received;
    // The client's socket is non-blocking after open, with 60 ms time-outs.
    EXPECT_FALSE(m_pClient->isBlocking());
    EXPECT_EQ(m_pClient->receive(&received, m_pClient->getSocket()), OE_F_TIMEOUT);
    ASSERT_EQ(m_pClient->setBlocking(true), 0);
    EXPECT_EQ(m_pClient->receive(&received, m_pClient->getSocket()), OE_F_FAIL);
    ASSERT_EQ(m_pClient->setBlocking(false), 0);

    // Unread bytes at close make the server's side reset the connection.
    const RC_MESSAGE message = EveryMessage()[0];
    ASSERT_EQ(m_pClient->send(&message.header, m_pClient->getSocket()), 0);
    // The message must have arrived before the close; with nothing unread, the server's side would
    // close normally instead of resetting.
    ASSERT_EQ(Platform::WaitUntilReadable(m_hAccepted, 2000), 1);
    Platform::CloseSocket(m_hAccepted);
    // The handle is already closed and its number may be used again, so TearDown must not close it
    // once more.
    m_Accepted.clear();
    ASSERT_EQ(Platform::WaitUntilReadable(m_pClient->getSocket(), 2000), 1);
    const oeResult result = m_pClient->receive(&received, m_pClient->getSocket());
#if defined(_WIN32)
    // Wine's sockets may end with a close rather than a reset.
    EXPECT_TRUE(result == OE_F_TIMEOUT || result == OE_F_CONNECTION_CLOSED) << std::hex << result;
#else
    // A reset is reported as OE_F_TIMEOUT, unlike an orderly close, which gives
    // OE_F_CONNECTION_CLOSED.
    EXPECT_EQ(result, OE_F_TIMEOUT);
#endif
    oeResult sent = 0;
    // The system may still accept a send before it notices the broken connection, so this repeats
    // until one fails, 20 times at most.
    for (int i = 0; i < 20 && sent == 0; ++i)
        sent = m_pClient->send(&message.header, m_pClient->getSocket());
    EXPECT_EQ(sent, OE_F_TIMEOUT);
}

TEST_F(Connection, ResolvesAddressesByMode)
{
    IRemoteControlConnection* const pConnection = make();
    RC_SOCKET_ADDRESS address;
    auto expectAddress = [&](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        EXPECT_EQ(address.family, RC_ADDRESS_FAMILY_INET);
        EXPECT_EQ(address.port[0], 0x13);  // 5000 in network byte order
        EXPECT_EQ(address.port[1], 0x88);
        EXPECT_EQ(address.address[0], a);
        EXPECT_EQ(address.address[1], b);
        EXPECT_EQ(address.address[2], c);
        EXPECT_EQ(address.address[3], d);
        for (uint8_t zero : address.zero)
            EXPECT_EQ(zero, 0);
    };

    // Mode 1 ignores the host: loopback unless the setting names another.
    std::memset(&address, 0xFF, sizeof address);
    // The address was filled with 0xFF, so the zeros that expectAddress finds were written by this
    // call.
    ASSERT_EQ(pConnection->resolveAddress("ignored.example", 5000, RC_MODE_SERVER, &address), 0);
    expectAddress(127, 0, 0, 1);
    SetSystemConfigVal("RemoteControl.ListenAddress", "0.0.0.0");
    ASSERT_EQ(pConnection->resolveAddress(nullptr, 5000, RC_MODE_SERVER, &address), 0);
    expectAddress(0, 0, 0, 0);

    // Mode 0: dotted text is parsed, never looked up; names are looked up.
    ASSERT_EQ(pConnection->resolveAddress("10.1.2.3", 5000, RC_MODE_CLIENT, &address), 0);
    expectAddress(10, 1, 2, 3);
    // Only the first byte is checked, since every address that starts with 127 is loopback.
    ASSERT_EQ(pConnection->resolveAddress("localhost", 5000, RC_MODE_CLIENT, &address), 0);
    EXPECT_EQ(address.address[0], 127);

    struct
    {
        const char* szSetting;
        const char* szHost;
        oeUInt mode;
        const char* szLogged;
    } failures[] = {{"not an address", "", RC_MODE_SERVER, "not an address"},
                    {"127.0.0.1", "3com.invalid", RC_MODE_CLIENT, "3com.invalid"},
                    {"127.0.0.1", "", RC_MODE_CLIENT, ""},
                    {"127.0.0.1", nullptr, RC_MODE_CLIENT, ""}};
    for (const auto& failure : failures)
    {
        SCOPED_TRACE(failure.szLogged);
        SetSystemConfigVal("RemoteControl.ListenAddress", failure.szSetting);
        // Made anew for each row, so exactly one warning is expected.
        OETest::CLogCapture log;
        EXPECT_EQ(pConnection->resolveAddress(failure.szHost, 5000, failure.mode, &address), OE_F_FAIL);
        EXPECT_EQ(log.on("_warning"), std::vector<std::string>{std::string("Can't resolve network address: ") +
                                                               failure.szLogged});
    }

    // Another mode: a zeroed address, no port.
    std::memset(&address, 0xFF, sizeof address);
    // Succeeds without looking at the host or the port.
    EXPECT_EQ(pConnection->resolveAddress("10.1.2.3", 5000, 2, &address), 0);
    const RC_SOCKET_ADDRESS zero = {};
    EXPECT_EQ(std::memcmp(&address, &zero, sizeof zero), 0);
}

TEST_F(Connection, ARefusedConnectLogsOnlyItsTwoLines)
{
    IRemoteControlConnection* const pClient = make();
    // A port that was just free.
    Platform::SOCKET_HANDLE hProbe = Platform::OpenTcpSocket();
    Platform::SOCKET_ADDRESS free;
    // The system picks a port, which is read back and released. Nothing listens there now, so the
    // connect below is refused.
    ASSERT_TRUE(Platform::BindSocket(hProbe, free));
    ASSERT_TRUE(Platform::GetSocketAddress(hProbe, &free));
    Platform::CloseSocket(hProbe);

    RC_SOCKET_ADDRESS address;
    ASSERT_EQ(pClient->resolveAddress("127.0.0.1", free.port, RC_MODE_CLIENT, &address), 0);
    {
        OETest::CLogCapture log;
        EXPECT_EQ(pClient->open(address, RC_MODE_CLIENT), OE_F_FAIL);
        EXPECT_EQ(log.on("_warning"), std::vector<std::string>{"Unable to connect"});
        EXPECT_EQ(log.on("_info"), std::vector<std::string>{"Connection failed"});
    }
    // The failed open has given its socket back, so the connection can be opened again.
    EXPECT_EQ(pClient->getSocket(), RC_NO_SOCKET);

    // A code of the table is logged first.
    const RC_SOCKET_ADDRESS none = {};
    OETest::CLogCapture log;
    // The zeroed address has no valid family, so the connect fails with a code that is logged
    // under its Winsock name.
    EXPECT_EQ(pClient->open(none, RC_MODE_CLIENT), OE_F_FAIL);
    EXPECT_EQ(log.on("_warning"), (std::vector<std::string>{"Error: WSAEAFNOSUPPORT", "Unable to connect"}));
}

TEST_F(Connection, AServerLogsItsSuccessAndAPortInUse)
{
    listen();
    RC_SOCKET_ADDRESS address;
    ASSERT_EQ(m_pServer->resolveAddress(nullptr, m_Port, RC_MODE_SERVER, &address), 0);
    IRemoteControlConnection* const pSecond = make();
    OETest::CLogCapture log;
    // The fixture's server is still listening on this port, so the second bind fails.
    EXPECT_EQ(pSecond->open(address, RC_MODE_SERVER), OE_F_FAIL);
    EXPECT_EQ(log.on("_warning"), std::vector<std::string>{"Unable to bind socket"});
    EXPECT_EQ(log.on("_info"), std::vector<std::string>{"Connection failed"});

    ASSERT_EQ(m_pServer->resolveAddress(nullptr, 0, RC_MODE_SERVER, &address), 0);
    EXPECT_EQ(pSecond->open(address, RC_MODE_SERVER), 0);
    // The capture still holds the "Connection failed" line from above, so only the newest line is
    // checked.
    EXPECT_EQ(log.on("_info").back(), "Server connection successful");
    EXPECT_FALSE(pSecond->isBlocking());
}

TEST_F(Connection, BlockingIsSwitchedOnlyWhenItChanges)
{
    IRemoteControlConnection* const pConnection = make();
    // A new connection counts as blocking until open makes its socket non-blocking.
    EXPECT_TRUE(pConnection->isBlocking());
    OETest::CLogCapture log;
    // No socket yet: a system call would fail and say so.
    EXPECT_EQ(pConnection->setBlocking(true), 0);
    EXPECT_EQ(log.count(), 0u);
    EXPECT_EQ(pConnection->setBlocking(false), OE_F_FAIL);
    EXPECT_EQ(log.on("_warning"), std::vector<std::string>{"ioctlsocket failed"});
    EXPECT_FALSE(pConnection->isBlocking()) << "the new flag is kept";
}

TEST_F(Connection, NullArgumentsAreRefusedWithTheirAssertions)
{
    IRemoteControlConnection* const pConnection = make();
    RC_SOCKET_ADDRESS address;
    // An arbitrary value that must survive: accept may not touch the handle when it refuses the
    // address.
    RC_SOCKET hSocket = 12345;
    OETest::CAssertCapture asserts;
    EXPECT_EQ(pConnection->resolveAddress("127.0.0.1", 1, RC_MODE_CLIENT, nullptr), OE_F_INVALID_ARG);
    EXPECT_EQ(pConnection->accept(nullptr, &hSocket), OE_F_INVALID_ARG);
    EXPECT_EQ(pConnection->accept(&address, nullptr), OE_F_INVALID_ARG);
    EXPECT_EQ(pConnection->send(nullptr, pConnection->getSocket()), OE_F_INVALID_ARG);
    EXPECT_EQ(pConnection->receive(nullptr, pConnection->getSocket()), OE_F_INVALID_ARG);
    std::vector<std::string> texts;
    for (const OETest::ASSERT_REPORT& report : asserts.reports())
        texts.push_back(report.expression);
    // The texts are the failed expressions in the order of the calls, so they also show which
    // argument each call refused.
    EXPECT_EQ(texts, (std::vector<std::string>{"pAddress", "pAddress", "phConnection", "pMsg", "pMsg"}));
    EXPECT_EQ(hSocket, 12345u);
}

TEST_F(Connection, IsAPooledComponentInBlocksOfThree)
{
    IRemoteControlConnection* const pConnection = make();
    void* pFace = nullptr;
    EXPECT_EQ(pConnection->getInterface(OE_IID_OBJECT, &pFace), 0);
    EXPECT_EQ(pFace, static_cast<void*>(pConnection));
    EXPECT_EQ(pConnection->getInterface(OE_IID_REMOTE_CONTROL_TRANSMITTER, &pFace), OE_F_NO_INTERFACE);
    EXPECT_EQ(pConnection->getSocket(), RC_NO_SOCKET);
    // With the first connection these make three, which fill one block; the fourth needs a second
    // block.
    make();
    make();
    EXPECT_EQ(m_Factory.getBlockCount(), 1u);
    make();
    EXPECT_EQ(m_Factory.getBlockCount(), 2u);
    EXPECT_STREQ(m_Factory.getInfo()->szType, "RemoteControlConnection");
    EXPECT_STREQ(m_Factory.getInfo()->szDescription, "Connection");
}

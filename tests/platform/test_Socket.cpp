/*
 * Runs the socket calls over real loopback connections, with both ends in one process and on one
 * thread. The fixture starts the sockets, sets up a listener, connects a client and accepts it as
 * the server end; its tests then work on those three handles. Tests without the fixture start and
 * stop the sockets themselves where they need them. Failures are told by a return value first and
 * GetLastSocketError second, and the expected codes are the same on every platform.
 */
#include "oePlatform/Socket.h"
#include "oePlatform/Thread.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace OE::Platform;

namespace
{
// A listener on 127.0.0.1 at a port the system picks, and one connection
// to it. Every blocking call has a time-out, so no test can hang.
class PlatformSocket : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartSockets(), SOCKETS_STARTED);
        m_hListener = OpenTcpSocket();
        ASSERT_NE(m_hListener, NO_SOCKET);
        ASSERT_TRUE(BindSocket(m_hListener, SOCKET_ADDRESS()));
        ASSERT_TRUE(ListenOnSocket(m_hListener, 4));
        // The port is known only after the bind, so it is read back here for the client to connect
        // to.
        ASSERT_TRUE(GetSocketAddress(m_hListener, &m_Address));

        m_hClient = OpenTcpSocket();
        ASSERT_NE(m_hClient, NO_SOCKET);
        ASSERT_TRUE(SetSocketTimeouts(m_hClient, 2000, 2000));
        // This succeeds before anyone accepts, since the system completes connections for a
        // listening socket and queues them. That is why no second thread is needed.
        ASSERT_TRUE(ConnectSocket(m_hClient, m_Address)) << GetLastSocketError();
        ASSERT_EQ(WaitUntilReadable(m_hListener, 2000), 1);
        SOCKET_ADDRESS peer;
        // A default address already means loopback, so it is cleared to prove that AcceptSocket
        // filled it in.
        peer.address = 0;
        m_hServer = AcceptSocket(m_hListener, &peer);
        ASSERT_NE(m_hServer, NO_SOCKET);
        EXPECT_EQ(peer.address, LOOPBACK_ADDRESS);
        ASSERT_TRUE(SetSocketTimeouts(m_hServer, 2000, 2000));
    }

    // Also runs when an ASSERT in SetUp gave up half way, so any of the handles may still be
    // NO_SOCKET here.
    void TearDown() override
    {
        CloseSocket(m_hServer);
        CloseSocket(m_hClient);
        CloseSocket(m_hListener);
        StopSockets();
    }

    SOCKET_HANDLE m_hListener = NO_SOCKET;
    SOCKET_HANDLE m_hClient = NO_SOCKET;
    SOCKET_HANDLE m_hServer = NO_SOCKET;
    SOCKET_ADDRESS m_Address;
};
}

TEST_F(PlatformSocket, ListensOnLoopbackByDefaultAndOwnsItsPort)
{
    EXPECT_EQ(m_Address.address, LOOPBACK_ADDRESS);
    EXPECT_NE(m_Address.port, 0);
    SOCKET_HANDLE hSecond = OpenTcpSocket();
    // The fixture's listener still holds this very port, so the bind has to fail.
    EXPECT_FALSE(BindSocket(hSecond, m_Address));
    EXPECT_EQ(GetLastSocketError(), 10048);
    CloseSocket(hSecond);
}

TEST_F(PlatformSocket, ExchangesBothWays)
{
    // Nothing has been sent yet: a wait that runs out gives 0, one that finds data gives 1.
    EXPECT_EQ(WaitUntilReadable(m_hServer, 10), 0);
    EXPECT_EQ(SendOnSocket(m_hClient, "ping", 4), 4);
    ASSERT_EQ(WaitUntilReadable(m_hServer, 2000), 1);
    char buffer[16] = {};
    ASSERT_EQ(ReceiveOnSocket(m_hServer, buffer, sizeof(buffer)), 4);
    EXPECT_EQ(std::memcmp(buffer, "ping", 4), 0);

    EXPECT_EQ(SendOnSocket(m_hServer, "pong!", 5), 5);
    EXPECT_EQ(ReceiveOnSocket(m_hClient, buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::memcmp(buffer, "pong!", 5), 0);
}

// Windows gives an accepted socket the listener's mode; every target does.
TEST_F(PlatformSocket, AnAcceptedSocketTakesTheListenersMode)
{
    ASSERT_TRUE(SetSocketBlocking(m_hListener, false));
    SOCKET_HANDLE hClient = OpenTcpSocket();
    ASSERT_TRUE(ConnectSocket(hClient, m_Address));
    // The listener no longer blocks, so an accept made before the connection is queued would fail
    // instead of waiting.
    ASSERT_EQ(WaitUntilReadable(m_hListener, 2000), 1);
    SOCKET_HANDLE hAccepted = AcceptSocket(m_hListener, nullptr);
    ASSERT_NE(hAccepted, NO_SOCKET);
    char buffer[4];
    // Nothing was sent and hAccepted had no mode set on it, so failing with "would block" shows
    // that the mode came from the listener.
    EXPECT_EQ(ReceiveOnSocket(hAccepted, buffer, sizeof(buffer)), -1);
    EXPECT_EQ(GetLastSocketError(), SOCKET_ERROR_WOULD_BLOCK);
    EXPECT_EQ(WaitUntilWritable(hAccepted, 2000), 1);
    CloseSocket(hAccepted);
    CloseSocket(hClient);
}

TEST_F(PlatformSocket, EmptyReceiveTellsWouldBlockFromTimeOut)
{
    char buffer[16];
    ASSERT_TRUE(SetSocketBlocking(m_hServer, false));
    EXPECT_EQ(ReceiveOnSocket(m_hServer, buffer, sizeof(buffer)), -1);
    EXPECT_EQ(GetLastSocketError(), SOCKET_ERROR_WOULD_BLOCK);

    // Time-outs only matter to blocking calls, so the mode goes back first. Both receives return
    // -1, and only the error code tells them apart.
    ASSERT_TRUE(SetSocketBlocking(m_hServer, true));
    ASSERT_TRUE(SetSocketTimeouts(m_hServer, 50, 50));
    EXPECT_EQ(ReceiveOnSocket(m_hServer, buffer, sizeof(buffer)), -1);
    EXPECT_EQ(GetLastSocketError(), SOCKET_ERROR_TIMED_OUT);
}

TEST_F(PlatformSocket, PeerThatLeftEndsReceivesAndSends)
{
    CloseSocket(m_hClient);
    // Keeps TearDown from closing the same handle a second time.
    m_hClient = NO_SOCKET;
    char buffer[16];
    // A closed peer makes the socket readable, and the receive then gives 0, which means the end
    // of the stream and not an error.
    ASSERT_EQ(WaitUntilReadable(m_hServer, 2000), 1);
    EXPECT_EQ(ReceiveOnSocket(m_hServer, buffer, sizeof(buffer)), 0);

    // The first send may still be taken; a later one fails once the peer has
    // answered with a reset, and must not end the process.
    long sent = 0;
    // Stops at the first failed send, or after 100 tries of 5 ms each, about half a second.
    for (int i = 0; i < 100 && sent >= 0; ++i)
    {
        sent = SendOnSocket(m_hServer, "late", 4);
        SleepFor(5);
    }
    EXPECT_EQ(sent, -1);
    // Read before anything else can replace the error of the last send.
    const int error = GetLastSocketError();
    EXPECT_TRUE(error == SOCKET_ERROR_CONNECTION_RESET || error == 10053) << error;
}

TEST(PlatformSocketConnect, RefusedWithoutListener)
{
    ASSERT_EQ(StartSockets(), SOCKETS_STARTED);
    // A port that was just free: bound, read and released.
    SOCKET_HANDLE hProbe = OpenTcpSocket();
    SOCKET_ADDRESS address;
    ASSERT_TRUE(BindSocket(hProbe, address));
    // Overwrites the address with the port the system chose, which nobody listens on once hProbe
    // is closed.
    ASSERT_TRUE(GetSocketAddress(hProbe, &address));
    CloseSocket(hProbe);

    SOCKET_HANDLE hClient = OpenTcpSocket();
    ASSERT_TRUE(SetSocketTimeouts(hClient, 2000, 2000));
    EXPECT_FALSE(ConnectSocket(hClient, address));
    EXPECT_EQ(GetLastSocketError(), 10061);
    EXPECT_FALSE(GetSocketErrorText(10061).empty());
    EXPECT_EQ(AcceptSocket(hClient, nullptr), NO_SOCKET);
    CloseSocket(hClient);
    StopSockets();
}

TEST(PlatformSocketAddress, ParsesDottedAddressesOnly)
{
    // The first number goes into the highest byte: 10, 1, 2 and 254 are 0A, 01, 02 and FE, giving
    // 0x0A0102FE. A number above 255, a missing part or a name does not parse.
    struct
    {
        const char* szText;
        bool parses;
        uint32_t address;
    } cases[] = {{"127.0.0.1", true, LOOPBACK_ADDRESS}, {"10.1.2.254", true, 0x0A0102FE},
                 {"0.0.0.0", true, ANY_ADDRESS},        {"256.1.1.1", false, 0},
                 {"1.2.3", false, 0},                   {"localhost", false, 0},
                 {"", false, 0},                        {nullptr, false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szText ? c.szText : "null");
        uint32_t address = 0;
        EXPECT_EQ(ParseAddress(c.szText, &address), c.parses);
        if (c.parses)
        {
            EXPECT_EQ(address, c.address);
        }
    }
}

TEST(PlatformSocketAddress, ResolvesLocalNames)
{
    ASSERT_EQ(StartSockets(), SOCKETS_STARTED);
    uint32_t address = 0;
    EXPECT_TRUE(ResolveHostName("127.0.0.1", &address));
    EXPECT_EQ(address, LOOPBACK_ADDRESS);
    // Cleared so that the result of the call before cannot pass for this one.
    address = 0;
    EXPECT_TRUE(ResolveHostName("localhost", &address));
    // Only the top byte is compared, since all of 127.x.x.x is loopback and a system may map the
    // name to another address in it.
    EXPECT_EQ(address >> 24, 127u);
    EXPECT_FALSE(ResolveHostName(nullptr, &address));
    StopSockets();
}

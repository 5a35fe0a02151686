// Remote-control messages over loopback: the connection beside a plain
// blocking socket pair that sends and reads the same bytes.
#include "oeRemoteControl/CConnection.h"
#include "oePlatform/Socket.h"

#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
namespace Platform = OE::Platform;

OE::RC_MESSAGE Message(uint32_t size)
{
    OE::RC_MESSAGE message;
    std::memset(&message, 0x5A, sizeof message);
    message.header.type = size == 9 ? OE::RC_MESSAGE_RECEIPT : OE::RC_MESSAGE_FILE_FRAGMENT;
    message.header.size = size;
    message.header.id = 1;
    return message;
}

// A listening connection, a client connection and the accepted socket, all
// blocking as a transfer sets them.
class CConnectionPair
{
public:
    CConnectionPair()
    {
        OE::IObject* pObject = nullptr;
        m_Factory.createInstance(&pObject);
        m_pServer = static_cast<OE::CConnection*>(pObject);
        m_Factory.createInstance(&pObject);
        m_pClient = static_cast<OE::CConnection*>(pObject);
        OE::RC_SOCKET_ADDRESS address;
        m_pServer->resolveAddress(nullptr, 0, OE::RC_MODE_SERVER, &address);
        m_bOk = m_pServer->open(address, OE::RC_MODE_SERVER) == 0;
        Platform::SOCKET_ADDRESS bound;
        m_bOk = m_bOk && Platform::GetSocketAddress(m_pServer->getSocket(), &bound);
        m_bOk = m_bOk && m_pClient->resolveAddress("127.0.0.1", bound.port, OE::RC_MODE_CLIENT, &address) == 0;
        m_bOk = m_bOk && m_pClient->open(address, OE::RC_MODE_CLIENT) == 0;
        m_bOk = m_bOk && Platform::WaitUntilReadable(m_pServer->getSocket(), 2000) == 1;
        m_bOk = m_bOk && m_pServer->accept(&address, &m_hAccepted) == 0;
        m_bOk = m_bOk && m_pClient->setBlocking(true) == 0 && Platform::SetSocketBlocking(m_hAccepted, true) &&
                Platform::SetSocketTimeouts(m_hAccepted, 2000, 2000) &&
                Platform::SetSocketTimeouts(m_pClient->getSocket(), 2000, 2000);
    }
    ~CConnectionPair()
    {
        Platform::CloseSocket(m_hAccepted);
        m_pClient->release();
        m_pServer->release();
    }

    OE::CConnection::FACTORY m_Factory{OE::CConnection::FACTORY_INFO};
    OE::CConnection* m_pServer = nullptr;
    OE::CConnection* m_pClient = nullptr;
    OE::RC_SOCKET m_hAccepted = OE::RC_NO_SOCKET;
    bool m_bOk = false;
};

// Two blocking sockets straight from the platform layer.
class CPlainPair
{
public:
    CPlainPair()
    {
        Platform::StartSockets();
        m_hListener = Platform::OpenTcpSocket();
        Platform::SOCKET_ADDRESS address;
        m_bOk = Platform::BindSocket(m_hListener, address) && Platform::ListenOnSocket(m_hListener, 4) &&
                Platform::GetSocketAddress(m_hListener, &address);
        m_hClient = Platform::OpenTcpSocket();
        m_bOk = m_bOk && Platform::ConnectSocket(m_hClient, address);
        m_hServer = Platform::AcceptSocket(m_hListener, nullptr);
        m_bOk = m_bOk && m_hServer != Platform::NO_SOCKET && Platform::SetSocketTimeouts(m_hServer, 2000, 2000) &&
                Platform::SetSocketTimeouts(m_hClient, 2000, 2000);
    }
    ~CPlainPair()
    {
        Platform::CloseSocket(m_hServer);
        Platform::CloseSocket(m_hClient);
        Platform::CloseSocket(m_hListener);
        Platform::StopSockets();
    }

    static bool sendAll(Platform::SOCKET_HANDLE hSocket, const uint8_t* pBytes, size_t size)
    {
        for (size_t sent = 0; sent < size;)
        {
            const long count = Platform::SendOnSocket(hSocket, pBytes + sent, size - sent);
            if (count <= 0)
                return false;
            sent += size_t(count);
        }
        return true;
    }
    static bool receiveAll(Platform::SOCKET_HANDLE hSocket, uint8_t* pBytes, size_t size)
    {
        for (size_t received = 0; received < size;)
        {
            const long count = Platform::ReceiveOnSocket(hSocket, pBytes + received, size - received);
            if (count <= 0)
                return false;
            received += size_t(count);
        }
        return true;
    }

    Platform::SOCKET_HANDLE m_hListener = Platform::NO_SOCKET;
    Platform::SOCKET_HANDLE m_hClient = Platform::NO_SOCKET;
    Platform::SOCKET_HANDLE m_hServer = Platform::NO_SOCKET;
    bool m_bOk = false;
};

void RunConnection(benchmark::State& state, uint32_t size)
{
    CConnectionPair pair;
    if (!pair.m_bOk)
    {
        state.SkipWithError("no loopback connection");
        return;
    }
    const OE::RC_MESSAGE message = Message(size);
    OE::RC_MESSAGE received;
    for (auto _ : state)
    {
        if (pair.m_pClient->send(&message.header, pair.m_pClient->getSocket()) != 0 ||
            pair.m_pServer->receive(&received, pair.m_hAccepted) != 0)
        {
            state.SkipWithError("the exchange failed");
            break;
        }
        benchmark::DoNotOptimize(received.bytes[size - 1]);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * size);
}

void RunPlain(benchmark::State& state, uint32_t size)
{
    CPlainPair pair;
    if (!pair.m_bOk)
    {
        state.SkipWithError("no loopback connection");
        return;
    }
    const OE::RC_MESSAGE message = Message(size);
    OE::RC_MESSAGE received;
    for (auto _ : state)
    {
        if (!CPlainPair::sendAll(pair.m_hClient, message.bytes, size) ||
            !CPlainPair::receiveAll(pair.m_hServer, received.bytes, size))
        {
            state.SkipWithError("the exchange failed");
            break;
        }
        benchmark::DoNotOptimize(received.bytes[size - 1]);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_RemoteControl_Messages9_Connection(benchmark::State& state) { RunConnection(state, 9); }
BENCHMARK(BM_RemoteControl_Messages9_Connection);
void BM_RemoteControl_Messages9_PlainSocketPair(benchmark::State& state) { RunPlain(state, 9); }
BENCHMARK(BM_RemoteControl_Messages9_PlainSocketPair);
// At least half the messages per second of the plain pair: at most twice its time.
OE_BENCH_SUMMARY("remote control: 9-byte messages", "BM_RemoteControl_Messages9_Connection",
                 "BM_RemoteControl_Messages9_PlainSocketPair", 2.0);
void BM_RemoteControl_Messages1264_Connection(benchmark::State& state) { RunConnection(state, 1264); }
BENCHMARK(BM_RemoteControl_Messages1264_Connection);
void BM_RemoteControl_Messages1264_PlainSocketPair(benchmark::State& state) { RunPlain(state, 1264); }
BENCHMARK(BM_RemoteControl_Messages1264_PlainSocketPair);
OE_BENCH_SUMMARY("remote control: 1264-byte messages", "BM_RemoteControl_Messages1264_Connection",
                 "BM_RemoteControl_Messages1264_PlainSocketPair", 2.0);
}

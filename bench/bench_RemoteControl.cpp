// Remote-control messages over loopback: the connection and the transmitter
// beside plain blocking sockets that send and read the same bytes.
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore_Win32/RunTimeClock.h"
#include "oePlatform/Socket.h"
#include "oeRemoteControl/CConnection.h"
#include "oeRemoteControl/CRemoteControlModule.h"
#include "oeRemoteControl/CRemoteControlTransmitter.h"
#include "oeRemoteControl/RCFrames.h"

#include "BenchSummary.h"
#include "CoreRegistries.h"
#include "MemoryFileManager.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <thread>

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

// A receiver that answers every message with its receipt until the stream
// ends or the transmitter leaves, on a plain blocking socket of its own.
void AnswerReceipts(Platform::SOCKET_HANDLE hSocket)
{
    uint8_t message[OE::RC_MAX_MESSAGE_SIZE];
    for (;;)
    {
        if (!CPlainPair::receiveAll(hSocket, message, OE::RC_HEADER_SIZE))
            return;
        const uint32_t size = OE::ReadRCSize(message);
        if (!OE::IsRCSizeValid(size) || !CPlainPair::receiveAll(hSocket, message + 9, size - 9) ||
            message[0] == OE::RC_MESSAGE_TRANSMITTER_LEAVING)
            return;
        uint8_t receipt[9] = {OE::RC_MESSAGE_RECEIPT, 9, 0, 0, 0, message[5], message[6], message[7], message[8]};
        if (!CPlainPair::sendAll(hSocket, receipt, sizeof receipt))
            return;
    }
}

// The transmitter with one receiver that answers from its own thread; its
// files come from memory.
class CTransmitterWithReceiver
{
public:
    CTransmitterWithReceiver()
    {
        OETest::StartCoreRegistries();
        OE::InitRunTime();
        OE::RegisterRemoteControlModule();
        AddComponentInstance("FileManager", &files);
        SetSystemConfigVal("RemoteControl.ListenPort", "0");
        void* pFace = nullptr;
        if (CreateComponent("RemoteControlTransmitter", OE_IID_REMOTE_CONTROL_TRANSMITTER, &pFace) != 0)
            return;
        m_pTransmitter = static_cast<OE::CRemoteControlTransmitter*>(static_cast<OE::IRemoteControlTransmitter*>(pFace));
        Platform::SOCKET_ADDRESS address;
        if (!Platform::GetSocketAddress(m_pTransmitter->getConnection()->getSocket(), &address))
            return;
        m_hReceiver = Platform::OpenTcpSocket();
        if (!Platform::ConnectSocket(m_hReceiver, address) || !Platform::SetSocketTimeouts(m_hReceiver, 2000, 2000))
            return;
        for (int i = 0; i < 100 && !m_pTransmitter->getNumReceivers(); ++i)
        {
            Platform::WaitUntilReadable(m_pTransmitter->getConnection()->getSocket(), 20);
            m_pTransmitter->update();
        }
        m_Answering = std::thread(AnswerReceipts, m_hReceiver);
    }
    ~CTransmitterWithReceiver()
    {
        // Its leaving message ends the answering thread.
        if (m_pTransmitter)
            m_pTransmitter->release();
        if (m_Answering.joinable())
            m_Answering.join();
        Platform::CloseSocket(m_hReceiver);
        RemoveComponentInstance("FileManager");
        OE::UnregisterRemoteControlModule();
        OE::ShutdownRunTime();
        OETest::StopCoreRegistries();
    }
    bool ok() const { return m_pTransmitter && m_pTransmitter->getNumReceivers() == 1; }

    OE::CRemoteControlTransmitter* m_pTransmitter = nullptr;
    OETest::CMemoryFileManager files;

private:
    Platform::SOCKET_HANDLE m_hReceiver = Platform::NO_SOCKET;
    std::thread m_Answering;
};

// A plain pair whose server side answers receipts from its own thread.
class CPlainPairWithReceiver : public CPlainPair
{
public:
    CPlainPairWithReceiver() : m_Answering(AnswerReceipts, m_hServer) {}
    ~CPlainPairWithReceiver()
    {
        const uint8_t leaving[9] = {OE::RC_MESSAGE_TRANSMITTER_LEAVING, 9, 0, 0, 0, 0, 0, 0, 0};
        sendAll(m_hClient, leaving, sizeof leaving);
        m_Answering.join();
    }

    // The frame out, its 9-byte receipt back.
    bool exchange(const uint8_t* pFrame, size_t size)
    {
        uint8_t receipt[9];
        return sendAll(m_hClient, pFrame, size) && receiveAll(m_hClient, receipt, sizeof receipt);
    }

private:
    std::thread m_Answering;
};

void BM_RemoteControl_SetPropertyWithReceipt_Transmitter(benchmark::State& state)
{
    CTransmitterWithReceiver link;
    if (!link.ok())
    {
        state.SkipWithError("no receiver");
        return;
    }
    OE::RC_SET_PROPERTY_MESSAGE message;
    std::memset(&message, 0, sizeof message);
    OE::SetRCText(message.szEntityName, "Ship");
    OE::SetRCText(message.szComponentName, "Engine");
    OE::SetRCText(message.szPropertyName, "thrust");
    OE::SetRCText(message.szValue, "1.5");
    for (auto _ : state)
    {
        OE::SetRCHeader(message.header, OE::RC_MESSAGE_SET_PROPERTY, sizeof message);
        if (link.m_pTransmitter->send(&message.header) != 0 || link.m_pTransmitter->getNumReceivers() != 1)
        {
            state.SkipWithError("the send failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RemoteControl_SetPropertyWithReceipt_Transmitter)->UseRealTime();

void BM_RemoteControl_SetPropertyWithReceipt_PlainSocketLoop(benchmark::State& state)
{
    CPlainPairWithReceiver pair;
    if (!pair.m_bOk)
    {
        state.SkipWithError("no loopback connection");
        return;
    }
    OE::RC_MESSAGE message = Message(521);
    message.header.type = OE::RC_MESSAGE_SET_PROPERTY;
    for (auto _ : state)
        if (!pair.exchange(message.bytes, 521))
        {
            state.SkipWithError("the exchange failed");
            break;
        }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RemoteControl_SetPropertyWithReceipt_PlainSocketLoop)->UseRealTime();
OE_BENCH_SUMMARY("remote control: type-3 message with its receipt", "BM_RemoteControl_SetPropertyWithReceipt_Transmitter/real_time",
                 "BM_RemoteControl_SetPropertyWithReceipt_PlainSocketLoop/real_time", 1.5);

constexpr size_t FILE_SIZE = 1 << 20;

void BM_RemoteControl_File1MB_Transmitter(benchmark::State& state)
{
    CTransmitterWithReceiver link;
    if (!link.ok())
    {
        state.SkipWithError("no receiver");
        return;
    }
    link.files.files["levels\\big.bin"].bytes = std::string(FILE_SIZE, 'x');
    OE::RC_FILE_HEADER_MESSAGE header;
    std::memset(&header, 0, sizeof header);
    OE::SetRCText(header.szFileName, "levels\\big.bin");
    for (auto _ : state)
    {
        OE::SetRCHeader(header.header, OE::RC_MESSAGE_FILE_HEADER, sizeof header);
        if (link.m_pTransmitter->send(&header.header) != 0 || link.m_pTransmitter->getNumReceivers() != 1)
        {
            state.SkipWithError("the transfer failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(FILE_SIZE));
}
BENCHMARK(BM_RemoteControl_File1MB_Transmitter)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same frames: the header, then 1264-byte fragments of up to 993 bytes.
void BM_RemoteControl_File1MB_PlainSocketLoop(benchmark::State& state)
{
    CPlainPairWithReceiver pair;
    if (!pair.m_bOk)
    {
        state.SkipWithError("no loopback connection");
        return;
    }
    OE::RC_MESSAGE header = Message(sizeof(OE::RC_FILE_HEADER_MESSAGE));
    header.header.type = OE::RC_MESSAGE_FILE_HEADER;
    OE::RC_MESSAGE fragment = Message(1264);
    const std::string bytes(FILE_SIZE, 'x');
    for (auto _ : state)
    {
        bool bOk = pair.exchange(header.bytes, sizeof(OE::RC_FILE_HEADER_MESSAGE));
        for (size_t sent = 0; bOk && sent < FILE_SIZE;)
        {
            const size_t count = FILE_SIZE - sent < 993 ? FILE_SIZE - sent : 993;
            std::memcpy(fragment.fileFragment.data, bytes.data() + sent, count);
            sent += count;
            bOk = pair.exchange(fragment.bytes, 1264);
        }
        if (!bOk)
        {
            state.SkipWithError("the exchange failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(FILE_SIZE));
}
BENCHMARK(BM_RemoteControl_File1MB_PlainSocketLoop)->UseRealTime()->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("remote control: 1 MB file in acknowledged fragments", "BM_RemoteControl_File1MB_Transmitter/real_time",
                 "BM_RemoteControl_File1MB_PlainSocketLoop/real_time", 1.5);
}

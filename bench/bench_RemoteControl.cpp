// Remote-control messages over loopback: the connection and the transmitter
// beside plain blocking sockets that send and read the same bytes; and the
// receiver applying a message from a connection in memory, beside the
// command it runs.
#include "oeCore/commands/CCommandParser.h"
#include "oeCore/foundation/PackageDirForPaths.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeDirectories.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeGraphics.h"
#include "oeCore/oeScene.h"
#include "oeCore/system/Directories.h"
#include "oeCore_Win32/CFileManager_Win32.h"
#include "oeCore_Win32/RunTimeClock.h"
#include "oePlatform/Socket.h"
#include "oeRemoteControl/CConnection.h"
#include "oeRemoteControl/CRemoteControlModule.h"
#include "oeRemoteControl/CRemoteControlTransmitter.h"
#include "oeRemoteControl/RCFrames.h"

#include "BenchParts.h"
#include "BenchSummary.h"
#include "CoreRegistries.h"
#include "GraphicsStub.h"
#include "MemoryFileManager.h"
#include "SceneSystem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace
{
namespace Platform = OE::Platform;

// Times remote-control traffic as single messages, as messages answered by 9-byte receipts and as
// 1 MB files in fragments, mostly beside plain sockets or the bare command. Each fixture makes its
// endpoints in its constructor and notes whether that worked; the benchmarks that depend on a link
// check this first and leave their loop at the first failed exchange. Where two ends must run at
// once, one has a thread of its own, joined before its socket is closed. A receiver can also be
// fed from memory, which takes the socket calls out of the time.
OE::RC_MESSAGE Message(uint32_t size)
{
    OE::RC_MESSAGE message;
    // The fill comes first, because it also covers the header fields that are set next.
    std::memset(&message, 0x5A, sizeof message);
    // Nine bytes are a bare header and go out as a receipt; a longer message is typed as a file
    // fragment unless the caller changes the type afterwards.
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
        // The factory hands out an IObject; the downcast holds because this factory makes
        // CConnection objects.
        m_Factory.createInstance(&pObject);
        m_pServer = static_cast<OE::CConnection*>(pObject);
        m_Factory.createInstance(&pObject);
        m_pClient = static_cast<OE::CConnection*>(pObject);
        OE::RC_SOCKET_ADDRESS address;
        // Port 0 lets the system choose a free port. GetSocketAddress reads the choice back below,
        // and the client connects to it.
        m_pServer->resolveAddress(nullptr, 0, OE::RC_MODE_SERVER, &address);
        m_bOk = m_pServer->open(address, OE::RC_MODE_SERVER) == 0;
        Platform::SOCKET_ADDRESS bound;
        m_bOk = m_bOk && Platform::GetSocketAddress(m_pServer->getSocket(), &bound);
        m_bOk = m_bOk && m_pClient->resolveAddress("127.0.0.1", bound.port, OE::RC_MODE_CLIENT, &address) == 0;
        m_bOk = m_bOk && m_pClient->open(address, OE::RC_MODE_CLIENT) == 0;
        // The accept must find a connection waiting, so the listening socket is watched first.
        // Each step runs only if those before it worked.
        m_bOk = m_bOk && Platform::WaitUntilReadable(m_pServer->getSocket(), 2000) == 1;
        m_bOk = m_bOk && m_pServer->accept(&address, &m_hAccepted) == 0;
        // With timeouts on both blocking ends, a lost message ends in an error instead of a hang.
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

    // Has to outlive both connections: the destructor's body releases them before this member is
    // destroyed.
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
        // A TCP connect completes against the listener's backlog, so one thread can connect first
        // and accept afterwards.
        m_bOk = m_bOk && Platform::ConnectSocket(m_hClient, address);
        m_hServer = Platform::AcceptSocket(m_hListener, nullptr);
        m_bOk = m_bOk && m_hServer != Platform::NO_SOCKET && Platform::SetSocketTimeouts(m_hServer, 2000, 2000) &&
                Platform::SetSocketTimeouts(m_hClient, 2000, 2000);
    }
    ~CPlainPair()
    {
        // The three sockets are closed before StopSockets ends what StartSockets began.
        Platform::CloseSocket(m_hServer);
        Platform::CloseSocket(m_hClient);
        Platform::CloseSocket(m_hListener);
        Platform::StopSockets();
    }

    // A send may take fewer bytes than offered, so the loop goes on from where it stopped: 1264
    // bytes may go as 1000 and then 264. A count of zero or less fails, and a size of 0 succeeds
    // without a call.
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
    // TCP keeps no message boundaries, so this reads until exactly size bytes have come. A closed
    // stream, an error or a timeout gives false, possibly with part of the buffer filled.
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
        // One thread plays both ends, so the message must fit in the socket buffers; a blocking
        // send of more would wait for a reader that can't run.
        if (pair.m_pClient->send(&message.header, pair.m_pClient->getSocket()) != 0 ||
            pair.m_pServer->receive(&received, pair.m_hAccepted) != 0)
        {
            state.SkipWithError("the exchange failed");
            break;
        }
        benchmark::DoNotOptimize(received.bytes[size - 1]);
    }
    state.SetItemsProcessed(state.iterations());
    // Bytes are counted in one direction: a message sent and received counts once.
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
        // The same exchange with the same sizes on one thread, but with the message's raw bytes
        // and no connection object between.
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
// The size of the file fragments further down.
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
    // Has to hold the largest message, because the body is read in behind the header.
    uint8_t message[OE::RC_MAX_MESSAGE_SIZE];
    for (;;)
    {
        // The header is read alone, because it holds the size that tells how much follows.
        if (!CPlainPair::receiveAll(hSocket, message, OE::RC_HEADER_SIZE))
            return;
        const uint32_t size = OE::ReadRCSize(message);
        // The size is tested before it is used: below 9, size - 9 would wrap to a huge count, and
        // too large a size would run past the buffer. A bare 9-byte message reads no body. The
        // leaving message ends the loop without a receipt.
        if (!OE::IsRCSizeValid(size) || !CPlainPair::receiveAll(hSocket, message + 9, size - 9) ||
            message[0] == OE::RC_MESSAGE_TRANSMITTER_LEAVING)
            return;
        // The size is four bytes, lowest first, so 9 is 9, 0, 0, 0. Bytes 5 to 8 are the message's
        // id, sent back so that the receipt names what it answers.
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
        // The registry gets the address of a member, so the destructor takes the entry out before
        // that member is gone.
        AddComponentInstance("FileManager", &files);
        // Port 0 again: the port the system chose is read from the transmitter's socket below.
        SetSystemConfigVal("RemoteControl.ListenPort", "0");
        void* pFace = nullptr;
        if (CreateComponent("RemoteControlTransmitter", OE_IID_REMOTE_CONTROL_TRANSMITTER, &pFace) != 0)
            return;
        // The void pointer was asked for as an interface, so it is first cast back to that
        // interface and then down to the class. Going straight to the class could give a wrong
        // address.
        m_pTransmitter = static_cast<OE::CRemoteControlTransmitter*>(static_cast<OE::IRemoteControlTransmitter*>(pFace));
        Platform::SOCKET_ADDRESS address;
        if (!Platform::GetSocketAddress(m_pTransmitter->getConnection()->getSocket(), &address))
            return;
        m_hReceiver = Platform::OpenTcpSocket();
        if (!Platform::ConnectSocket(m_hReceiver, address) || !Platform::SetSocketTimeouts(m_hReceiver, 2000, 2000))
            return;
        // The receiver's connect is only pending until an update takes it up, so this waits and
        // updates until one receiver is counted. After 100 rounds it gives up, and ok() then
        // returns false.
        for (int i = 0; i < 100 && !m_pTransmitter->getNumReceivers(); ++i)
        {
            Platform::WaitUntilReadable(m_pTransmitter->getConnection()->getSocket(), 20);
            m_pTransmitter->update();
        }
        // Started last, so the early returns above leave no thread to join.
        m_Answering = std::thread(AnswerReceipts, m_hReceiver);
    }
    ~CTransmitterWithReceiver()
    {
        // Its leaving message ends the answering thread.
        if (m_pTransmitter)
            m_pTransmitter->release();
        // Not joinable after an early return. The join comes before the close because the thread
        // still reads from that socket.
        if (m_Answering.joinable())
            m_Answering.join();
        Platform::CloseSocket(m_hReceiver);
        // Undoes the constructor's steps in reverse order, with the registries stopped last, as
        // they were started first.
        RemoveComponentInstance("FileManager");
        OE::UnregisterRemoteControlModule();
        OE::ShutdownRunTime();
        OETest::StopCoreRegistries();
    }
    // Covers the constructor's early returns as well: they leave either no transmitter or one that
    // has counted no receiver.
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
    // The base class is constructed first, so m_hServer is set by the time the thread gets it.
    CPlainPairWithReceiver() : m_Answering(AnswerReceipts, m_hServer) {}
    ~CPlainPairWithReceiver()
    {
        // Ends the answering thread, which would otherwise wait for more until its read timed out.
        // The base destructor closes the sockets after the join.
        const uint8_t leaving[9] = {OE::RC_MESSAGE_TRANSMITTER_LEAVING, 9, 0, 0, 0, 0, 0, 0, 0};
        sendAll(m_hClient, leaving, sizeof leaving);
        m_Answering.join();
    }

    // The frame out, its 9-byte receipt back.
    bool exchange(const uint8_t* pFrame, size_t size)
    {
        uint8_t receipt[9];
        // A receipt is told by its length alone; its type and id aren't compared.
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
        // Written on each pass, so that each send starts from the same header, whatever the one
        // before did to it.
        OE::SetRCHeader(message.header, OE::RC_MESSAGE_SET_PROPERTY, sizeof message);
        // A result of 0 isn't enough: if the receiver had been dropped, the loop would go on
        // timing sends that reach nobody.
        if (link.m_pTransmitter->send(&message.header) != 0 || link.m_pTransmitter->getNumReceivers() != 1)
        {
            state.SkipWithError("the send failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
// Wall-clock time, because the main thread's CPU time would leave out its wait for the answering
// thread. It also adds /real_time to the benchmark's name, which the summary line has to repeat.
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
    // Message gave it the fragment type, as it does for sizes other than 9, so the type is set
    // afterwards.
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

// 1,048,576 bytes.
constexpr size_t FILE_SIZE = 1 << 20;

void BM_RemoteControl_File1MB_Transmitter(benchmark::State& state)
{
    CTransmitterWithReceiver link;
    if (!link.ok())
    {
        state.SkipWithError("no receiver");
        return;
    }
    // Stored under the same name that goes into the header below; that name is what ties the
    // message to the data.
    link.files.files["levels\\big.bin"].bytes = std::string(FILE_SIZE, 'x');
    OE::RC_FILE_HEADER_MESSAGE header;
    std::memset(&header, 0, sizeof header);
    OE::SetRCText(header.szFileName, "levels\\big.bin");
    for (auto _ : state)
    {
        OE::SetRCHeader(header.header, OE::RC_MESSAGE_FILE_HEADER, sizeof header);
        // One send stands for the whole file, and the byte count after the loop relies on that.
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
            // 1,048,576 bytes make 1055 full fragments and a last one of 961, so a file takes 1056
            // fragments and 1057 exchanges with its header. The last frame is still sent at its
            // full 1264 bytes.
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
    // Counts the file's own bytes; the rest of the frames and the receipts are left out.
    state.SetBytesProcessed(state.iterations() * int64_t(FILE_SIZE));
}
BENCHMARK(BM_RemoteControl_File1MB_PlainSocketLoop)->UseRealTime()->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("remote control: 1 MB file in acknowledged fragments", "BM_RemoteControl_File1MB_Transmitter/real_time",
                 "BM_RemoteControl_File1MB_PlainSocketLoop/real_time", 1.5);

// The receiver's connection fed from memory: the configuration alias of its
// type names this one. A receive hands over the message waiting, once; a send
// keeps the last header sent.
class CMemoryConnection final : public OE::IRemoteControlConnection
{
public:
    typedef OE::CPooledComponentFactory<CMemoryConnection, 1> FACTORY;
    // Names the type for the factory as well as for the configuration alias, so the two agree.
    static constexpr oeConstStr TYPE = "BenchMemoryConnection";

    explicit CMemoryConnection(FACTORY& factory) : m_Factory(factory) {}

    // Both ids give the same interface pointer. For an unknown id *ppInterface is left as it was.
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_REMOTE_CONTROL_CONNECTION && id != OE_IID_OBJECT)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IRemoteControlConnection*>(this);
        return 0;
    }
    // Hands the object back to its factory; the caller must not use it afterwards.
    void release() override { m_Factory.releaseObject(this); }
    OE::RC_SOCKET getSocket() override { return OE::RC_NO_SOCKET; }
    oeResult setBlocking(bool bBlocking) override
    {
        m_bBlocking = bBlocking;
        return 0;
    }
    bool isBlocking() override { return m_bBlocking; }
    // Succeeds for any host and port with a zeroed address, so what the receiver connects to
    // doesn't matter here.
    oeResult resolveAddress(oeConstStr, uint16_t, oeUInt, OE::RC_SOCKET_ADDRESS* pAddress) override
    {
        std::memset(pAddress, 0, sizeof *pAddress);
        return 0;
    }
    oeResult open(const OE::RC_SOCKET_ADDRESS&, oeUInt) override
    {
        // Opening leaves the connection non-blocking, though the flag starts out true.
        m_bBlocking = false;
        return 0;
    }
    oeResult accept(OE::RC_SOCKET_ADDRESS*, OE::RC_SOCKET*) override { return OE_F_FAIL; }
    oeResult send(const OE::RC_MESSAGE_HEADER* pMsg, OE::RC_SOCKET) override
    {
        // Accepts bare headers, which is what a receipt is, and refuses messages with a body.
        if (pMsg->size != OE::RC_HEADER_SIZE)
            return OE_F_INVALID_ARG;
        // Copied, because the caller's message need not outlive the call.
        sent = *pMsg;
        return 0;
    }
    oeResult receive(OE::RC_MESSAGE* pBuffer, OE::RC_SOCKET) override
    {
        // An empty connection reports a timeout, and that is how the receiver's update learns that
        // nothing more is waiting.
        if (!pWaiting)
            return OE_F_TIMEOUT;
        std::memcpy(pBuffer, pWaiting, pWaiting->size);
        // Cleared so that the same message isn't read a second time within one update.
        pWaiting = nullptr;
        return 0;
    }

    // Read by the next receive; its size is the bytes copied.
    const OE::RC_MESSAGE_HEADER* pWaiting = nullptr;
    // The benchmark compares this id with its message's to see that the receipt was handed over.
    OE::RC_MESSAGE_HEADER sent = {};

private:
    FACTORY& m_Factory;
    bool m_bBlocking = true;
};

class CMemoryConnectionModule final : public OE::CModule
{
public:
    CMemoryConnectionModule()
    {
        m_Info.id = 66;
        m_Info.szName = "ReceiverBenchConnections";
        // The module keeps the factory as a member, so the factory lives as long as the module.
        addComponentFactory(&m_Connections);
    }

private:
    CMemoryConnection::FACTORY m_Connections{
        OE::COMPONENT_FACTORY_INFO{CMemoryConnection::TYPE, "In memory.", __FILE__, nullptr}};
};

// The game's side: a receiver of a scene system with the entity Ship and its
// Engine, files on disk under a package folder of its own, and a studio: a
// plain blocking socket that the benchmark writes to, or a connection in
// memory.
typedef OEBench::CThrustPart CEngine;

enum class STUDIO
{
    LOOPBACK,
    IN_MEMORY,
};

class CReceiverWithStudio
{
public:
    // A failed step returns early and leaves m_bOk false. The destructor still runs then, which is
    // why it tests the pointers that may be unset.
    explicit CReceiverWithStudio(STUDIO studio) : m_Studio(studio)
    {
        namespace fs = std::filesystem;
        // The clock reading gives each instance a folder name of its own.
        const auto clock = std::chrono::steady_clock::now().time_since_epoch().count();
        root = fs::temp_directory_path() / ("oeBenchReceiver_" + std::to_string(clock));
        fs::create_directories(root / "packages" / "levels");
        // Each link a root of its own: folders already set are kept.
        SetSystemConfigVal("Core.RootDir", root.string().c_str());
        SetSystemConfigVal("Core.PackageDir", (root / "packages").string().c_str());
        SetupDefaultDirs();
        OE::CopyDirectoriesFromConfig();
        // Read after the directories were copied from the configuration, so that it gives this
        // instance's folder.
        OE::SetPackageDirForPaths(GetPackageDir());
        OE::CCommandParser::init();
        OE::CreateCommandParserPool();
        OE::InitRunTime();
        OE::RegisterRemoteControlModule();
        // A private manager: the scene system has no "FileManager" of its own.
        OE::CFileManager_Win32* const pFiles = new OE::CFileManager_Win32();
        // Kept before setUp is tried, so that the destructor releases the manager even if that
        // fails.
        m_pFiles = pFiles;
        if (pFiles->setUp() != 0)
            return;
        AddComponentInstance("FileManager", m_pFiles);
        void* pFace = nullptr;
        AddComponentInstance("Graphics", &m_Graphics);
        // The template comes before the entity made from it. Together they give the property
        // Ship.Engine.thrust that the messages set.
        OETest::MakeTemplate("Ship", {"Engine"}, "Engine");
        GetActiveScene()->createEntity("Ship", "Ship", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr);
        if (CreateComponent("RemoteControlReceiver", OE_IID_REMOTE_CONTROL_RECEIVER, &pFace) != 0)
            return;
        m_pReceiver = static_cast<OE::IRemoteControlReceiver*>(pFace);
        if (studio == STUDIO::IN_MEMORY)
        {
            // The alias and the module have to be in place before connect, so that the receiver's
            // connection comes from this factory. The cast to CMemoryConnection rests on that.
            SetSystemConfigVal(CONNECTION_ALIAS, CMemoryConnection::TYPE);
            m_bOk = RegisterModule(&m_Connections) == 0 && m_pReceiver->connect("127.0.0.1", 5000) == 0;
            pConnection = static_cast<CMemoryConnection*>(m_pReceiver->getConnection());
            return;
        }
        m_hListener = Platform::OpenTcpSocket();
        Platform::SOCKET_ADDRESS address;
        // The receiver is the side that connects, so the studio must already be listening, and the
        // port the system chose is passed to connect.
        if (!Platform::BindSocket(m_hListener, address) || !Platform::ListenOnSocket(m_hListener, 4) ||
            !Platform::GetSocketAddress(m_hListener, &address) ||
            m_pReceiver->connect("127.0.0.1", address.port) != 0)
            return;
        hStudio = Platform::AcceptSocket(m_hListener, nullptr);
        m_bOk = hStudio != Platform::NO_SOCKET && Platform::SetSocketTimeouts(hStudio, 2000, 2000);
    }
    ~CReceiverWithStudio()
    {
        // The receiver goes first, while the module that supplied its connection is still
        // registered.
        if (m_pReceiver)
            m_pReceiver->release();
        if (m_Studio == STUDIO::IN_MEMORY)
        {
            UnregisterModule(&m_Connections);
            // Puts the usual type name back, so that receivers made later in the same process get
            // socket connections again.
            SetSystemConfigVal(CONNECTION_ALIAS, "RemoteControlConnection");
        }
        Platform::CloseSocket(hStudio);
        Platform::CloseSocket(m_hListener);
        RemoveComponentInstance("Graphics");
        RemoveComponentInstance("FileManager");
        // Released after its registry entry is gone, so nothing can look up a manager that no
        // longer exists.
        if (m_pFiles)
            m_pFiles->release();
        OE::UnregisterRemoteControlModule();
        OE::ShutdownRunTime();
        // The pool is freed before the parser shuts down, the reverse of the order in which they
        // were set up.
        OE::FreeCommandParserPool();
        OE::CCommandParser::shutdown();
        // With an error code, remove_all reports a file it can't delete there instead of throwing
        // out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    bool ok() const { return m_bOk; }

    OE::IRemoteControlReceiver* m_pReceiver = nullptr;
    Platform::SOCKET_HANDLE hStudio = Platform::NO_SOCKET;
    // Stays null over loopback; in memory it points to the connection the receiver holds and isn't
    // owned here.
    CMemoryConnection* pConnection = nullptr;
    std::filesystem::path root;

private:
    static constexpr oeConstStr CONNECTION_ALIAS = "Alias.RemoteControlConnection";

    const STUDIO m_Studio;
    // Declared before m_System, which takes its address: members are built in this order and
    // destroyed in reverse, so the module outlives the scene system.
    OEBench::CPartModule<CEngine> m_Module{
        65, "ReceiverBench", {"Engine", "Pushes.", __FILE__, CEngine::scriptingTable().getInfo(), 0, 0}};
    CMemoryConnectionModule m_Connections;
    OETest::CSceneSystem m_System{&m_Module};
    OETest::CGraphicsStub m_Graphics;
    OE::IFileManager* m_pFiles = nullptr;
    Platform::SOCKET_HANDLE m_hListener = Platform::NO_SOCKET;
    bool m_bOk = false;
};

OE::RC_SET_PROPERTY_MESSAGE ThrustMessage()
{
    OE::RC_SET_PROPERTY_MESSAGE message;
    // Zeroes the whole message before the header and texts go in, so no undefined bytes are sent
    // behind the short strings.
    std::memset(&message, 0, sizeof message);
    OE::SetRCHeader(message.header, OE::RC_MESSAGE_SET_PROPERTY, sizeof message);
    OE::SetRCText(message.szEntityName, "Ship");
    OE::SetRCText(message.szComponentName, "Engine");
    OE::SetRCText(message.szPropertyName, "thrust");
    OE::SetRCText(message.szValue, "5");
    return message;
}

bool ThrustIsFive()
{
    char szThrust[16] = {};
    // One byte less than the buffer is offered, so the zeroed last byte stays as the terminator.
    // The comparison is of text, so 5.0 would not pass.
    ExecuteCommand("Ship.Engine.thrust", sizeof szThrust - 1, nullptr, szThrust);
    return std::string(szThrust) == "5";
}

// The message waits in the receiver's connection; its update reads it, copies
// and checks the names, builds the command, runs it and hands the receipt to
// the connection, then finds nothing more waiting.
void BM_RemoteControl_ReceivedSetProperty_Receiver(benchmark::State& state)
{
    CReceiverWithStudio link(STUDIO::IN_MEMORY);
    if (!link.ok() || !link.pConnection)
    {
        state.SkipWithError("no link");
        return;
    }
    const OE::RC_SET_PROPERTY_MESSAGE message = ThrustMessage();
    for (auto _ : state)
    {
        // Set on each pass, because a receive clears it. The message must stay alive until the
        // update has copied it.
        link.pConnection->pWaiting = &message.header;
        // A timeout is the good outcome here: the update has read the message and then found the
        // connection empty. Another result means that it stopped for a different reason.
        if (link.m_pReceiver->update() != OE_F_TIMEOUT || link.pConnection->sent.id != message.header.id)
        {
            state.SkipWithError("the message was not applied");
            break;
        }
    }
    // Checked once after the loop, so the reading command isn't part of the time.
    if (!ThrustIsFive())
        state.SkipWithError("the thrust is not 5");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RemoteControl_ReceivedSetProperty_Receiver);

// The same over loopback: the message is in the receiver's socket before its
// update reads it, applies it and acknowledges it; the receipt is read back.
void BM_RemoteControl_ReceivedSetProperty_ReceiverOverLoopback(benchmark::State& state)
{
    CReceiverWithStudio link(STUDIO::LOOPBACK);
    if (!link.ok())
    {
        state.SkipWithError("no link");
        return;
    }
    const OE::RC_SET_PROPERTY_MESSAGE message = ThrustMessage();
    uint8_t receipt[9];
    for (auto _ : state)
    {
        // One thread plays both sides in turn. Reading the receipt on each pass also keeps
        // receipts from piling up in the studio's socket.
        if (!CPlainPair::sendAll(link.hStudio, reinterpret_cast<const uint8_t*>(&message), sizeof message) ||
            link.m_pReceiver->update() != OE_F_TIMEOUT || !CPlainPair::receiveAll(link.hStudio, receipt, sizeof receipt))
        {
            state.SkipWithError("the exchange failed");
            break;
        }
    }
    if (!ThrustIsFive())
        state.SkipWithError("the thrust is not 5");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RemoteControl_ReceivedSetProperty_ReceiverOverLoopback);

void BM_RemoteControl_ReceivedSetProperty_ExecuteCommand(benchmark::State& state)
{
    // The same entity and component as in the two receiver benchmarks, so the command meets the
    // same scene; the connection itself isn't used.
    CReceiverWithStudio link(STUDIO::IN_MEMORY);
    // The quoted 5 is the value that ThrustMessage carries, so both ways set the property to the
    // same thing.
    for (auto _ : state)
        if (ExecuteCommand("/Ship.Engine.thrust \"5\"", 0, nullptr, nullptr) != 0)
        {
            state.SkipWithError("the command failed");
            break;
        }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RemoteControl_ReceivedSetProperty_ExecuteCommand);
OE_BENCH_SUMMARY("remote control: received type-3 message applied", "BM_RemoteControl_ReceivedSetProperty_Receiver",
                 "BM_RemoteControl_ReceivedSetProperty_ExecuteCommand", 1.3);
// The socket calls of the round trip dwarf the command: shown, not held to a target.
OE_BENCH_SUMMARY_SHOWN("remote control: type-3 message from studio socket to receipt",
                       "BM_RemoteControl_ReceivedSetProperty_ReceiverOverLoopback",
                       "BM_RemoteControl_ReceivedSetProperty_ExecuteCommand");

// The studio's side of a file transfer on a thread of its own: the header and
// the 1264-byte fragments, each sent after the receipt of the one before.
bool SendFileFrames(Platform::SOCKET_HANDLE hSocket, const std::string& bytes, oeConstStr szName)
{
    OE::RC_MESSAGE header;
    std::memset(&header, 0, sizeof header);
    // The header message has id 1, and the fragments count on from 2.
    header.fileHeader.header = {OE::RC_MESSAGE_FILE_HEADER, sizeof(OE::RC_FILE_HEADER_MESSAGE), 1};
    OE::SetRCText(header.fileHeader.szFileName, szName);
    header.fileHeader.fileSize = static_cast<uint32_t>(bytes.size());
    uint8_t receipt[9];
    if (!CPlainPair::sendAll(hSocket, header.bytes, sizeof(OE::RC_FILE_HEADER_MESSAGE)) ||
        !CPlainPair::receiveAll(hSocket, receipt, sizeof receipt))
        return false;
    OE::RC_MESSAGE fragment;
    // Zeroed and named once; the loop rewrites the header, the data, the length and the last mark.
    std::memset(&fragment, 0, sizeof fragment);
    OE::SetRCText(fragment.fileFragment.szFileName, szName);
    // An empty file would send its header and no fragment, so no last mark either.
    for (size_t sent = 0; sent < bytes.size();)
    {
        const size_t count = bytes.size() - sent < 993 ? bytes.size() - sent : 993;
        // sent hasn't moved yet, so the first fragment gets id 2, the one at byte 993 gets 3, and
        // the last of a 1 MB file gets 1057.
        fragment.fileFragment.header = {OE::RC_MESSAGE_FILE_FRAGMENT, 1264, static_cast<uint32_t>(2 + sent / 993)};
        std::memcpy(fragment.fileFragment.data, bytes.data() + sent, count);
        // The last fragment of a 1 MB file holds 961 bytes. Behind them lies data left from the
        // fragment before, and this length tells the reader where to stop.
        fragment.fileFragment.dataLength = static_cast<uint32_t>(count);
        sent += count;
        // Tested after sent has moved on, so the mark goes on the fragment that reaches the end of
        // the file.
        fragment.fileFragment.lastFragment = sent == bytes.size() ? 1 : 0;
        if (!CPlainPair::sendAll(hSocket, fragment.bytes, 1264) || !CPlainPair::receiveAll(hSocket, receipt, 9))
            return false;
    }
    return true;
}

void BM_RemoteControl_FileInstalled1MB_Receiver(benchmark::State& state)
{
    CReceiverWithStudio link(STUDIO::LOOPBACK);
    if (!link.ok())
    {
        state.SkipWithError("no link");
        return;
    }
    const std::string bytes(FILE_SIZE, 'f');
    for (auto _ : state)
    {
        // Tells the main thread when to stop updating, so it is read while the studio thread runs
        // and has to be atomic. bSent can be a plain bool because it is read after the join.
        std::atomic<int> done{0};
        bool bSent = false;
        std::thread studio([&] {
            bSent = SendFileFrames(link.hStudio, bytes, "levels\\big.csv");
            done = 1;
        });
        // Each update reads blocking from the header to the last fragment.
        while (!done)
            link.m_pReceiver->update();
        studio.join();
        if (!bSent)
        {
            state.SkipWithError("the transfer failed");
            break;
        }
    }
    std::error_code error;
    // If the file is missing, file_size gives its error value, which isn't FILE_SIZE either, so
    // one comparison covers a missing file and a short one.
    if (std::filesystem::file_size(link.root / "packages" / "levels" / "big.csv", error) != FILE_SIZE)
        state.SkipWithError("the file was not installed");
    state.SetBytesProcessed(state.iterations() * int64_t(FILE_SIZE));
}
BENCHMARK(BM_RemoteControl_FileInstalled1MB_Receiver)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same frames read from a plain socket, their data written to a file.
void BM_RemoteControl_FileInstalled1MB_PlainSocketLoop(benchmark::State& state)
{
    CPlainPair pair;
    if (!pair.m_bOk)
    {
        state.SkipWithError("no loopback connection");
        return;
    }
    const std::string bytes(FILE_SIZE, 'f');
    const std::string path = (std::filesystem::temp_directory_path() / "oeBenchPlainFile.bin").string();
    OE::RC_MESSAGE message;
    for (auto _ : state)
    {
        bool bSent = false;
        // The sender needs a thread of its own, because it waits for a receipt after each frame
        // and the main thread is the one that answers.
        std::thread studio([&] { bSent = SendFileFrames(pair.m_hClient, bytes, "levels\\big.csv"); });
        // Opening with wb empties the file left by the pass before. If it can't be opened, the
        // loop below is skipped, and the sender's wait for a receipt ends at its socket timeout,
        // so the join still returns.
        std::FILE* const pFile = std::fopen(path.c_str(), "wb");
        bool bOk = pFile != nullptr;
        for (bool bLast = false; bOk && !bLast;)
        {
            // First the nine header bytes, then the rest by the size they give. Both parts land in
            // one message, so its fields can be read in place.
            bOk = CPlainPair::receiveAll(pair.m_hServer, message.bytes, 9) &&
                  CPlainPair::receiveAll(pair.m_hServer, message.bytes + 9, OE::ReadRCSize(message.bytes) - 9);
            // The file header is acknowledged like the fragments, but it has no data to write.
            if (bOk && message.header.type == OE::RC_MESSAGE_FILE_FRAGMENT)
            {
                // Writes dataLength bytes and not the whole data field, so the file ends up at
                // exactly its own size.
                bOk = std::fwrite(message.fileFragment.data, 1, message.fileFragment.dataLength, pFile) ==
                      message.fileFragment.dataLength;
                bLast = message.fileFragment.lastFragment != 0;
            }
            // The id is left at 0, which will do because SendFileFrames doesn't look inside a
            // receipt.
            const uint8_t receipt[9] = {OE::RC_MESSAGE_RECEIPT, 9, 0, 0, 0, 0, 0, 0, 0};
            bOk = bOk && CPlainPair::sendAll(pair.m_hServer, receipt, sizeof receipt);
        }
        if (pFile)
            std::fclose(pFile);
        // bSent is written by that thread, so it can be read only after the join.
        studio.join();
        if (!bOk || !bSent)
        {
            state.SkipWithError("the transfer failed");
            break;
        }
    }
    // The path is the same for each pass, so one removal after the loop is enough.
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * int64_t(FILE_SIZE));
}
BENCHMARK(BM_RemoteControl_FileInstalled1MB_PlainSocketLoop)->UseRealTime()->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("remote control: 1 MB file received and installed", "BM_RemoteControl_FileInstalled1MB_Receiver/real_time",
                 "BM_RemoteControl_FileInstalled1MB_PlainSocketLoop/real_time", 2.0);
}

/*
 * Runs a real transmitter against scripted clients over loopback TCP and checks which bytes go
 * out, how long a send waits and which receivers are dropped. A client that has connected counts
 * as a receiver only once update() has accepted it. send() holds up the test's thread while it
 * waits for receipts, so a peer either queues its receipt beforehand or answers from a thread of
 * its own, and join() then hands what it received back to the test. Message IDs come from one
 * counter for the whole process, so the expected ones are worked out from an ID drawn in the test.
 */
#include "oeRemoteControl/CRemoteControlTransmitter.h"

#include "oeCore/Utils/CModule.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeSystem.h"
#include "oePlatform/Socket.h"
#include "oePlatform/Thread.h"

#include "AssertCapture.h"
#include "LogCapture.h"
#include "MemoryFileManager.h"
#include "SystemRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace OE;
namespace Platform = OE::Platform;

namespace
{
using OETest::CLogCapture;

// A receiver as a test scripts it: a plain client connection to the
// transmitter, driven from the test's thread or from one thread of its own.
class CPeer
{
public:
    // Returns with the TCP connection made, though the transmitter has not accepted it: the system
    // completes it in the listener's backlog. That lets one thread play both sides. The checks are
    // EXPECT because an ASSERT returns a value-less return, which a constructor does not allow in
    // gtest.
    explicit CPeer(uint16_t port)
    {
        void* pFace = nullptr;
        EXPECT_EQ(CreateComponent("RemoteControlConnection", OE_IID_REMOTE_CONTROL_CONNECTION, &pFace), 0);
        m_pConnection = static_cast<IRemoteControlConnection*>(pFace);
        RC_SOCKET_ADDRESS address;
        EXPECT_EQ(m_pConnection->resolveAddress("127.0.0.1", port, RC_MODE_CLIENT, &address), 0);
        EXPECT_EQ(m_pConnection->open(address, RC_MODE_CLIENT), 0);
    }
    ~CPeer()
    {
        // The script uses m_pConnection, so its thread has to end before the connection is
        // released. Destroying a std::thread that is still joinable would also end the process.
        join();
        close();
    }
    CPeer(const CPeer&) = delete;
    CPeer& operator=(const CPeer&) = delete;

    // Closes the socket: the transmitter reads the end of the stream.
    void close()
    {
        if (m_pConnection)
            m_pConnection->release();
        // Null from here on, so the destructor may call close() again after a test or a script
        // already did.
        m_pConnection = nullptr;
    }

    // The caller chooses the ID, so unlike SetProperty() and FileHeader() this draws nothing from
    // the counter. All bytes outside the three header fields are zero.
    oeResult send(uint8_t type, uint32_t size, uint32_t id)
    {
        RC_MESSAGE message;
        std::memset(&message, 0, sizeof message);
        message.header.type = type;
        message.header.size = size;
        message.header.id = id;
        return m_pConnection->send(&message.header, m_pConnection->getSocket());
    }
    oeResult sendReceipt(uint32_t id) { return send(RC_MESSAGE_RECEIPT, RC_HEADER_SIZE, id); }

    // The next message, waiting up to three seconds; OE_F_TIMEOUT when none came.
    oeResult receive(RC_MESSAGE& message)
    {
        // OE_F_TIMEOUT from the connection means that no message is there yet, so the loop waits
        // up to 50 ms for data and asks again. Any other result, a message or a closed stream, is
        // returned at once. The deadline is looked at after the attempt, so at least one is made.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (;;)
        {
            const oeResult result = m_pConnection->receive(&message, m_pConnection->getSocket());
            if (result != OE_F_TIMEOUT || std::chrono::steady_clock::now() > end)
                return result;
            Platform::WaitUntilReadable(m_pConnection->getSocket(), 50);
        }
    }

    RC_SOCKET socket() { return m_pConnection->getSocket(); }

    // Whether the socket holds nothing now.
    bool nothingWaiting() { return Platform::WaitUntilReadable(m_pConnection->getSocket(), 0) == 0; }

    // Runs the script in a thread of the peer's own.
    void script(std::function<void(CPeer&)> run)
    {
        // One script at a time: assigning to a thread that is still joinable ends the process, so
        // join() has to come between two scripts. The thread holds this, and whatever the script
        // captures by reference must also live until join().
        m_Thread = std::thread([this, run] { run(*this); });
    }

    // Answers each of the next count messages with its receipt, keeping them.
    void answer(size_t count)
    {
        // count is captured by value because answer() returns while the thread still runs. A
        // failed receive ends the script early, which leaves received short and shows in the
        // test's check of its size. A count of 0 ends at once.
        script([count](CPeer& peer) {
            for (size_t i = 0; i < count; ++i)
            {
                RC_MESSAGE message;
                if (peer.receive(message) != 0)
                    return;
                peer.received.push_back(message);
                peer.sendReceipt(message.header.id);
            }
        });
    }

    void join()
    {
        if (m_Thread.joinable())
            m_Thread.join();
    }

    // Filled by the script's thread without a lock, so it may be read or cleared only after
    // join().
    std::vector<RC_MESSAGE> received;

private:
    IRemoteControlConnection* m_pConnection = nullptr;
    std::thread m_Thread;
};

// Each call draws a new message ID through SetRCHeader(). Zeroing first gives the bytes behind
// each text a known value, which matters because a test compares whole messages with memcmp.
RC_SET_PROPERTY_MESSAGE SetProperty(oeConstStr szValue)
{
    RC_SET_PROPERTY_MESSAGE message;
    std::memset(&message, 0, sizeof message);
    SetRCHeader(message.header, RC_MESSAGE_SET_PROPERTY, sizeof message);
    SetRCText(message.szEntityName, "Ship");
    SetRCText(message.szComponentName, "Engine");
    SetRCText(message.szPropertyName, "thrust");
    SetRCText(message.szValue, szValue);
    return message;
}

// size goes into the header's field and changes nothing else. fileSize stays 0 here; send() writes
// the file's real size into it.
RC_FILE_HEADER_MESSAGE FileHeader(oeConstStr szName, uint32_t size = sizeof(RC_FILE_HEADER_MESSAGE))
{
    RC_FILE_HEADER_MESSAGE message;
    std::memset(&message, 0, sizeof message);
    SetRCHeader(message.header, RC_MESSAGE_FILE_HEADER, size);
    SetRCText(message.szFileName, szName);
    return message;
}

// Byte i is (i * 31 + 7) modulo 256: 7, 38, 69 and so on. As 31 is odd, the pattern repeats only
// after 256 bytes, and 993, the data in a full fragment, is no multiple of 256. Fragments that
// were swapped or sent twice would therefore show in a comparison.
std::string Bytes(size_t count)
{
    std::string bytes(count, 0);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(i * 31 + 7);
    return bytes;
}

// A whole system in a root of the test's own; the transmitter listens on a
// port the system picks and waits half a second for a receipt.
class Transmitter : public ::testing::Test, protected OETest::CSystemRoot
{
protected:
    void SetUp() override
    {
        enterRoot("oeTransmitter_", {"log", "packages/levels"}, false);
        pointSystemAtRoot();
        ASSERT_EQ(CreateSystem(false), 0);
        // Set before create(), because the transmitter binds its port while it is being created. A
        // test that needs another port overwrites this value first.
        SetSystemConfigVal("RemoteControl.ListenPort", "0");
        SetSystemConfigVal("RemoteControl.ReceiptTimeout", "500");
    }

    void TearDown() override
    {
        // The order matters. Clearing the peers joins their threads and releases their connections
        // while the system still exists. The transmitter goes next, before the file manager it was
        // created with is taken away, and the real manager is back in place before the system is
        // destroyed.
        m_Peers.clear();
        if (m_pTransmitter)
            m_pTransmitter->release();
        if (m_pFakeFiles)
        {
            RemoveComponentInstance("FileManager");
            AddComponentInstance("FileManager", m_pRealFiles);
        }
        EXPECT_EQ(PreDestroySystem(), 0);
        EXPECT_EQ(DestroySystem(), 0);
        leaveRoot();
    }

    void create()
    {
        void* pFace = nullptr;
        ASSERT_EQ(CreateComponent("RemoteControlTransmitter", OE_IID_REMOTE_CONTROL_TRANSMITTER, &pFace), 0);
        m_pTransmitter = static_cast<IRemoteControlTransmitter*>(pFace);
        // The listening socket is reached through the class, hence the cast. With port 0 in the
        // configuration the real port is known only after binding, so it is read back from the
        // socket for the peers to connect to.
        m_hListener = static_cast<CRemoteControlTransmitter*>(m_pTransmitter)->getConnection()->getSocket();
        Platform::SOCKET_ADDRESS bound;
        ASSERT_TRUE(Platform::GetSocketAddress(m_hListener, &bound));
        m_Port = bound.port;
    }

    // A transmitter that reads its files from memory.
    void createWithMemoryFiles()
    {
        // The exchange has to come before create(), because the transmitter looks for a file
        // manager while it is being created and fails without one. The real one is remembered so
        // that TearDown() can put it back.
        void* pFace = nullptr;
        ASSERT_EQ(GetComponentInstance("FileManager", OE_IID_OBJECT, &pFace), 0);
        m_pRealFiles = static_cast<IObject*>(pFace);
        m_pFakeFiles.reset(new OETest::CMemoryFileManager);
        ASSERT_EQ(RemoveComponentInstance("FileManager"), 0);
        ASSERT_EQ(AddComponentInstance("FileManager", m_pFakeFiles.get()), 0);
        create();
    }

    // Updates until the receivers are accepted, one each update.
    void acceptUntil(uint8_t count)
    {
        // At most 200 rounds of up to 10 ms each, so about two seconds before the check below
        // fails. Waiting on the listener avoids spinning until a client is there. When the count
        // is already reached, update() is not called at all.
        for (int i = 0; i < 200 && m_pTransmitter->getNumReceivers() < count; ++i)
        {
            Platform::WaitUntilReadable(m_hListener, 10);
            m_pTransmitter->update();
        }
        ASSERT_EQ(m_pTransmitter->getNumReceivers(), count);
    }

    // The vector holds pointers, so a CPeer keeps its address when the vector grows. References
    // returned earlier, and the this held by a running script, stay valid until m_Peers is
    // cleared.
    CPeer& connect()
    {
        m_Peers.emplace_back(new CPeer(m_Port));
        return *m_Peers.back();
    }

    // Connected and accepted.
    CPeer& addReceiver()
    {
        // Read before connecting, so that the wait is for exactly one more. Accepting each peer
        // before the next connects also fixes the slots: in a new transmitter the first call fills
        // slot 0 and the second slot 1.
        const uint8_t count = m_pTransmitter->getNumReceivers();
        CPeer& peer = connect();
        acceptUntil(static_cast<uint8_t>(count + 1));
        return peer;
    }

    void writeFile(oeConstStr szName, const std::string& bytes)
    {
        void* pFace = nullptr;
        ASSERT_EQ(GetComponentInstance("FileManager", OE_IID_FILE_MANAGER, &pFace), 0);
        IFile* pFile = nullptr;
        ASSERT_EQ(static_cast<IFileManager*>(pFace)->openFile(szName, FILE_OPEN_WRITE, &pFile), 0);
        // Opening for writing already makes the empty file that the 0-byte transfer needs, so an
        // empty write is skipped.
        if (!bytes.empty())
        {
            EXPECT_EQ(pFile->write(bytes.data(), static_cast<oeUInt>(bytes.size())), 0);
        }
        pFile->close();
    }

    IRemoteControlTransmitter* m_pTransmitter = nullptr;
    // Belongs to the transmitter's connection; the tests wait on it and never close it.
    RC_SOCKET m_hListener = RC_NO_SOCKET;
    uint16_t m_Port = 0;
    std::vector<std::unique_ptr<CPeer>> m_Peers;
    // Set only by createWithMemoryFiles(). TearDown() takes it as the sign that the real manager
    // has to be put back, and it is destroyed with the fixture, after the system.
    std::unique_ptr<OETest::CMemoryFileManager> m_pFakeFiles;
    IObject* m_pRealFiles = nullptr;
};
}

TEST_F(Transmitter, IsASingletonPublishedUnderItsTypeName)
{
    OE::CModule* const pModule = GetModuleFromId(REMOTE_CONTROL_MODULE_ID);
    ASSERT_NE(pModule, nullptr);
    ASSERT_EQ(pModule->getInfo()->numComponentFactories, 3u);
    const COMPONENT_FACTORY_INFO* const pInfo = pModule->getComponentFactory(1)->getInfo();
    EXPECT_STREQ(pInfo->szType, "RemoteControlTransmitter");
    EXPECT_STREQ(pInfo->szDescription, "RemoteControlTransmitter");

    create();
    void* pFace = nullptr;
    ASSERT_EQ(GetComponentInstance("RemoteControlTransmitter", OE_IID_REMOTE_CONTROL_TRANSMITTER, &pFace), 0);
    EXPECT_EQ(pFace, static_cast<void*>(m_pTransmitter));
    EXPECT_EQ(m_pTransmitter->getInterface(OE_IID_OBJECT, &pFace), 0);
    EXPECT_EQ(pFace, static_cast<void*>(m_pTransmitter));
    EXPECT_EQ(m_pTransmitter->getInterface(OE_IID_REMOTE_CONTROL_RECEIVER, &pFace), OE_F_NO_INTERFACE);
    EXPECT_EQ(m_pTransmitter->getNumReceivers(), 0u);
    // 0 and 7 are the first and last of the eight slots, 8 and 1000 lie beyond them. An empty slot
    // and an index out of range both give null.
    for (oeUInt index : {0u, 7u, 8u, 1000u})
        EXPECT_EQ(m_pTransmitter->getReceiverAddress(index), nullptr);

    // A second creation is a reference to the first.
    ASSERT_EQ(CreateComponent("RemoteControlTransmitter", OE_IID_REMOTE_CONTROL_TRANSMITTER, &pFace), 0);
    EXPECT_EQ(pFace, static_cast<void*>(m_pTransmitter));
    // Two creations made two references, so the object is still published after this release and
    // gone after the next. The lookups take no reference of their own; if they did, the second
    // release would not be the last.
    m_pTransmitter->release();
    EXPECT_EQ(GetComponentInstance("RemoteControlTransmitter", OE_IID_OBJECT, &pFace), 0);
    m_pTransmitter->release();
    // Keeps TearDown() from releasing it once more.
    m_pTransmitter = nullptr;
    EXPECT_EQ(GetComponentInstance("RemoteControlTransmitter", OE_IID_OBJECT, &pFace), OE_F_UNKNOWN_COMPONENT_INSTANCE);
}

TEST_F(Transmitter, CreationFailsWhenItCannotListen)
{
    // A port that another socket holds.
    ASSERT_EQ(Platform::StartSockets(), Platform::SOCKETS_STARTED);
    Platform::SOCKET_HANDLE hTaken = Platform::OpenTcpSocket();
    Platform::SOCKET_ADDRESS taken;
    ASSERT_TRUE(Platform::BindSocket(hTaken, taken));
    ASSERT_TRUE(Platform::ListenOnSocket(hTaken, 1));
    // Overwrites the address used for binding with the one the system assigned, whose port is then
    // given to the transmitter.
    ASSERT_TRUE(Platform::GetSocketAddress(hTaken, &taken));
    SetSystemConfigVal("RemoteControl.ListenPort", std::to_string(taken.port).c_str());
    void* pFace = nullptr;
    {
        CLogCapture log;
        EXPECT_EQ(CreateComponent("RemoteControlTransmitter", OE_IID_REMOTE_CONTROL_TRANSMITTER, &pFace), OE_F_FAIL);
        EXPECT_EQ(log.on("_warning"), std::vector<std::string>{"Unable to bind socket"});
    }
    Platform::CloseSocket(hTaken);
    Platform::StopSockets();
    EXPECT_EQ(pFace, nullptr);
    // A failed creation must leave nothing published, or the next creation would be handed a
    // reference to a transmitter that cannot listen.
    EXPECT_EQ(GetComponentInstance("RemoteControlTransmitter", OE_IID_OBJECT, &pFace), OE_F_UNKNOWN_COMPONENT_INSTANCE);

    // Neither a port out of range nor a missing file manager makes one.
    SetSystemConfigVal("RemoteControl.ListenPort", "65536");
    // 65535 is the highest TCP port, so 65536 is the first value refused. Cut to 16 bits it would
    // become 0 and quietly mean any free port.
    EXPECT_EQ(CreateComponent("RemoteControlTransmitter", OE_IID_REMOTE_CONTROL_TRANSMITTER, &pFace), OE_F_INVALID_ARG);
    SetSystemConfigVal("RemoteControl.ListenPort", "0");
    ASSERT_EQ(GetComponentInstance("FileManager", OE_IID_OBJECT, &pFace), 0);
    IObject* const pFiles = static_cast<IObject*>(pFace);
    ASSERT_EQ(RemoveComponentInstance("FileManager"), 0);
    EXPECT_EQ(CreateComponent("RemoteControlTransmitter", OE_IID_REMOTE_CONTROL_TRANSMITTER, &pFace),
              OE_F_UNKNOWN_COMPONENT_INSTANCE);
    // Put back by hand, since TearDown() restores the manager only when m_pFakeFiles is set.
    ASSERT_EQ(AddComponentInstance("FileManager", pFiles), 0);
    EXPECT_EQ(GetComponentInstance("RemoteControlTransmitter", OE_IID_OBJECT, &pFace), OE_F_UNKNOWN_COMPONENT_INSTANCE);
}

TEST_F(Transmitter, RefusesWhatNoReceiverCouldRead)
{
    create();
    RC_SET_PROPERTY_MESSAGE message = SetProperty("1");
    EXPECT_EQ(m_pTransmitter->send(&message.header), OE_F_FAIL) << "no receiver";
    CPeer& peer = addReceiver();

    // The sizes sit at the edges: 8 is one less than the 9 bytes of a bare header, 1265 one more
    // than the 1264 of a file fragment, and 0xFFFFFFFF is the largest the field can hold. A size
    // of 0 is refused as well, but without a warning, hence the null text.
    struct
    {
        uint8_t type;
        uint32_t size;
        const char* szWarning;
    } refused[] = {{RC_MESSAGE_SET_PROPERTY, 0, nullptr},
                   {RC_MESSAGE_SET_PROPERTY, 8, "Unable to send message due to it's size: 8"},
                   {RC_MESSAGE_SET_PROPERTY, 1265, "Unable to send message due to it's size: 1265"},
                   {RC_MESSAGE_GRAPHICS_REFRESH, 0xFFFFFFFF, "Unable to send message due to it's size: 4294967295"}};
    for (const auto& refusal : refused)
    {
        SCOPED_TRACE(refusal.size);
        CLogCapture log;
        // The buffer is one RC_MESSAGE whatever size its header claims, so the refusal has to come
        // before that many bytes are read from it.
        RC_MESSAGE big;
        std::memset(&big, 0, sizeof big);
        SetRCHeader(big.header, refusal.type, refusal.size);
        EXPECT_EQ(m_pTransmitter->send(&big.header), OE_F_FAIL);
        EXPECT_EQ(log.on("_warning"),
                  refusal.szWarning ? std::vector<std::string>{refusal.szWarning} : std::vector<std::string>{});
    }
    EXPECT_TRUE(peer.nothingWaiting()) << "nothing was sent";
    EXPECT_EQ(m_pTransmitter->getNumReceivers(), 1u);

    // A file header whatever its size says, and always as its own 270 bytes.
    writeFile("levels\\tiny.txt", "abc");
    RC_FILE_HEADER_MESSAGE header = FileHeader("levels\\tiny.txt", 5000);
    // Two receipts: one for the header and one for the single fragment that carries the 3 bytes.
    peer.answer(2);
    EXPECT_EQ(m_pTransmitter->send(&header.header), 0);
    peer.join();
    ASSERT_EQ(peer.received.size(), 2u);
    EXPECT_EQ(uint32_t(peer.received[0].header.size), 270u);
    EXPECT_EQ(uint32_t(peer.received[0].fileHeader.fileSize), 3u);
    EXPECT_EQ(peer.received[1].header.type, RC_MESSAGE_FILE_FRAGMENT);
}

TEST_F(Transmitter, HandsAMessageToEachReceiverAfterTheOthersReceipt)
{
    create();
    CPeer& first = addReceiver();
    CPeer& second = addReceiver();
    const RC_SOCKET_ADDRESS* const pAddress = m_pTransmitter->getReceiverAddress(1);
    ASSERT_NE(pAddress, nullptr);
    EXPECT_EQ(pAddress->address[0], 127);
    EXPECT_EQ(pAddress->address[3], 1);

    // The ID is fixed when the message is built, so a receipt for it can be sent before the
    // message itself.
    RC_SET_PROPERTY_MESSAGE message = SetProperty("c:\\textures\\hull.png");
    // The second has its receipt ready; the first answers from its own thread.
    ASSERT_EQ(second.sendReceipt(message.header.id), 0);
    first.answer(1);
    CLogCapture log;
    EXPECT_EQ(m_pTransmitter->send(&message.header), 0);
    first.join();
    ASSERT_EQ(first.received.size(), 1u);
    EXPECT_EQ(std::memcmp(&first.received[0], &message, sizeof message), 0);
    RC_MESSAGE got;
    ASSERT_EQ(second.receive(got), 0);
    EXPECT_EQ(std::memcmp(&got, &message, sizeof message), 0);
    EXPECT_EQ(m_pTransmitter->getNumReceivers(), 2u);
    EXPECT_EQ(log.count(), 0u);

    // Between sends the receivers' sockets do not block: an update with
    // nothing to read comes back at once.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_pTransmitter->update(), 0);
    // 400 ms lies below the receipt time-out of 500 ms, so an update that waited that long for a
    // receiver would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
}

TEST_F(Transmitter, WaitsForTheReceiptThatCarriesTheMessagesID)
{
    create();
    CPeer& peer = addReceiver();
    RC_SET_PROPERTY_MESSAGE message = SetProperty("2");
    // Atomic because the script's thread writes it while the test's thread reads it before join().
    std::atomic<bool> bRightSent{false};
    peer.script([&](CPeer& self) {
        RC_MESSAGE got;
        if (self.receive(got) != 0)
            return;
        // Two near misses: a receipt with another ID, then the right ID on a message of another
        // type. Both have to be read and passed over. If either ended the wait, send() would
        // return during the 100 ms pause and the flag would still be false.
        self.sendReceipt(got.header.id + 7);
        self.send(10, RC_HEADER_SIZE, got.header.id);
        Platform::SleepFor(100);
        // Set before the receipt goes out, so it is sure to be true once send() returns because of
        // that receipt.
        bRightSent = true;
        self.sendReceipt(got.header.id);
    });
    EXPECT_EQ(m_pTransmitter->send(&message.header), 0);
    EXPECT_TRUE(bRightSent) << "the wait ended before the right receipt";
    peer.join();
    EXPECT_EQ(m_pTransmitter->getNumReceivers(), 1u);
}

TEST_F(Transmitter, AWaitEndsWithTheReceiversFate)
{
    create();
    // Leaving during the wait: dropped, and the next receiver is served.
    {
        CPeer& leaving = addReceiver();
        CPeer& next = addReceiver();
        RC_SET_PROPERTY_MESSAGE message = SetProperty("3");
        leaving.script([](CPeer& self) {
            RC_MESSAGE got;
            if (self.receive(got) == 0)
                self.send(RC_MESSAGE_RECEIVER_LEAVING, RC_HEADER_SIZE, 0);
        });
        next.sendReceipt(message.header.id);
        CLogCapture log;
        EXPECT_EQ(m_pTransmitter->send(&message.header), 0);
        leaving.join();
        EXPECT_EQ(m_pTransmitter->getNumReceivers(), 1u);
        // Slot 0 is empty while the other receiver keeps slot 1: receivers are not moved up when
        // one leaves.
        EXPECT_EQ(m_pTransmitter->getReceiverAddress(0), nullptr);
        EXPECT_EQ(log.on("_info"), std::vector<std::string>{"Receiver disconnected: 127.0.0.1"});
        RC_MESSAGE got;
        EXPECT_EQ(next.receive(got), 0);
    }
    // Destroys both peers, which closes their sockets. The update then reads the end of the
    // remaining stream and drops that receiver, so the next case starts from none. The references
    // to the peers are out of scope by now.
    m_Peers.clear();
    m_pTransmitter->update();
    ASSERT_EQ(m_pTransmitter->getNumReceivers(), 0u) << "both closed";

    // Closing during the wait: dropped, and the next receiver is served.
    {
        CPeer& closing = addReceiver();
        CPeer& next = addReceiver();
        RC_SET_PROPERTY_MESSAGE message = SetProperty("4");
        closing.script([](CPeer& self) {
            RC_MESSAGE got;
            // The message has to be read before closing. Left unread, it would turn the close into
            // a reset, which ends the send differently and has a test of its own.
            self.receive(got);
            self.close();
        });
        next.sendReceipt(message.header.id);
        EXPECT_EQ(m_pTransmitter->send(&message.header), 0);
        closing.join();
        EXPECT_EQ(m_pTransmitter->getNumReceivers(), 1u);
        RC_MESSAGE got;
        EXPECT_EQ(next.receive(got), 0);
    }
    m_Peers.clear();
    m_pTransmitter->update();
    ASSERT_EQ(m_pTransmitter->getNumReceivers(), 0u);

    // No receipt: the wait ends at the time-out, and the receiver stays.
    {
        CPeer& silent = addReceiver();
        RC_SET_PROPERTY_MESSAGE message = SetProperty("5");
        CLogCapture log;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(m_pTransmitter->send(&message.header), 0);
        // The floor of 400 ms leaves slack below the 500 ms of the configuration for coarse
        // timers. A receipt that never comes is no failure: send() has returned 0 and logs
        // nothing.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
        EXPECT_EQ(m_pTransmitter->getNumReceivers(), 1u);
        EXPECT_EQ(log.count(), 0u);
        RC_MESSAGE got;
        EXPECT_EQ(silent.receive(got), 0);
    }
}

// A reset during the wait is the receipt timing out: the receiver is dropped
// and the ones after it do not get the message.
TEST_F(Transmitter, AResetDuringTheWaitStopsTheSend)
{
    create();
    CPeer& resetting = addReceiver();
    CPeer& next = addReceiver();
    RC_SET_PROPERTY_MESSAGE message = SetProperty("6");
    resetting.script([](CPeer& self) {
        // Closing with the message unread resets the connection.
        Platform::WaitUntilReadable(self.socket(), 3000);
        self.close();
    });
    // With its receipt queued, a send that went on to this receiver would finish without waiting,
    // and the last check would find the message in its socket.
    next.sendReceipt(message.header.id);
    CLogCapture log;
    // Kept for later because the script has to be joined first and what is expected depends on the
    // platform. That the receiver is dropped is checked on all of them.
    const oeResult result = m_pTransmitter->send(&message.header);
    resetting.join();
    EXPECT_EQ(m_pTransmitter->getNumReceivers(), 1u);
#if defined(_WIN32)
    // Wine's sockets may end with a close rather than a reset.
    if (result == 0)
        return;
#endif
    EXPECT_EQ(result, OE_F_FAIL);
    EXPECT_EQ(log.on("_debug"), std::vector<std::string>{"Receipt from client timed out"});
    EXPECT_TRUE(next.nothingWaiting()) << "the next receiver is not sent the message";
}

TEST_F(Transmitter, SendsAFileInFragmentsEachAcknowledged)
{
    create();
    CPeer& peer = addReceiver();
    // A fragment holds up to 993 bytes of data. 993 fits one exactly and is not followed by an
    // empty one; 994 needs a second for its last byte; an empty file still sends one fragment, of
    // length 0, to carry the last mark; 2500 is 993 + 993 + 514.
    struct
    {
        size_t size;
        std::vector<uint32_t> lengths;
    } cases[] = {{993, {993}}, {994, {993, 1}}, {0, {0}}, {2500, {993, 993, 514}}};
    for (const auto& transfer : cases)
    {
        SCOPED_TRACE(transfer.size);
        const std::string bytes = Bytes(transfer.size);
        const std::string name = "levels\\file" + std::to_string(transfer.size) + ".bin";
        writeFile(name.c_str(), bytes);
        RC_FILE_HEADER_MESSAGE header = FileHeader(name.c_str());
        const uint32_t headerID = header.header.id;
        // One receipt for the header and one for each fragment, so 4 for the file of 2500 bytes.
        peer.answer(1 + transfer.lengths.size());
        CLogCapture log;
        EXPECT_EQ(m_pTransmitter->send(&header.header), 0);
        peer.join();
        ASSERT_EQ(peer.received.size(), 1 + transfer.lengths.size());

        const RC_MESSAGE& first = peer.received[0];
        EXPECT_EQ(first.header.type, RC_MESSAGE_FILE_HEADER);
        EXPECT_EQ(uint32_t(first.header.id), headerID);
        EXPECT_EQ(uint32_t(first.fileHeader.fileSize), transfer.size);
        EXPECT_EQ(uint32_t(header.fileSize), transfer.size) << "written into the caller's header";
        // n is taken from the counter after the header's receipt: n + 1, n + 2, ...
        const uint32_t n = headerID + 1;
        std::string data;
        for (size_t i = 0; i < transfer.lengths.size(); ++i)
        {
            const RC_FILE_FRAGMENT_MESSAGE& fragment = peer.received[1 + i].fileFragment;
            EXPECT_EQ(fragment.header.type, RC_MESSAGE_FILE_FRAGMENT);
            // The message has its full size even when it carries 0 or 1 bytes of the file, so
            // dataLength alone tells how much of data counts.
            EXPECT_EQ(uint32_t(fragment.header.size), 1264u);
            // With a header ID of 20, n is 21 and three fragments carry 22, 23 and 24. They are
            // counted up from n and not drawn, so the next draw below gives 22 however many
            // fragments went out.
            EXPECT_EQ(uint32_t(fragment.header.id), n + 1 + i);
            EXPECT_STREQ(fragment.szFileName, name.c_str());
            EXPECT_EQ(uint32_t(fragment.dataLength), transfer.lengths[i]);
            EXPECT_EQ(fragment.lastFragment, i + 1 == transfer.lengths.size() ? 1 : 0);
            data.append(reinterpret_cast<const char*>(fragment.data), fragment.dataLength);
        }
        EXPECT_EQ(data, bytes);
        EXPECT_EQ(GetNextRCMessageID(), n + 1) << "the fragments did not advance the counter";

        std::vector<std::string> expected{"Sent file header"};
        uint32_t sent = 0;
        for (uint32_t length : transfer.lengths)
        {
            sent += length;
            char szPercent[32];
            // %g keeps six significant digits and drops trailing zeros: 993 of 2500 gives 39.72,
            // and 993 of 994 gives 99.8994. An empty file counts as 100, which avoids dividing 0
            // by 0.
            std::snprintf(szPercent, sizeof szPercent, "%g",
                          transfer.size ? 100.0 * double(sent) / double(transfer.size) : 100.0);
            expected.push_back("Sent: " + std::to_string(sent) + " of: " + std::to_string(transfer.size) + " (" +
                               szPercent + "%)");
        }
        expected.push_back("Sent file fragments");
        EXPECT_EQ(log.on("_debug"), expected);
        // The peer serves the next case too, so its list starts empty again; the thread was joined
        // above.
        peer.received.clear();
    }
    EXPECT_EQ(m_pTransmitter->getNumReceivers(), 1u);
}

// The file is closed once on every path, and a transfer that cannot finish
// sends no last fragment.
TEST_F(Transmitter, ATransferThatCannotFinishEndsWithoutALastFragment)
{
    createWithMemoryFiles();
    CPeer& peer = addReceiver();
    OETest::CMemoryFileManager::FILE_ENTRY entry;
    // 3000 bytes would take four fragments, 993 * 3 + 21, so every failure below strikes before
    // the last one.
    entry.bytes = Bytes(3000);
    // NEVER switches a failure off. A read failing at 1986 comes after two full fragments of 993.
    // A file that ends at 1000 although its size was given as 3000 also gives two, the end falling
    // inside the second, and neither may be marked as last. For the missing file no entry is made,
    // so its numbers go unused.
    struct
    {
        const char* szWhat;
        bool bFailSize;
        size_t failReadAt;
        size_t endAt;
        size_t fragments;
    } cases[] = {{"missing", false, 0, 0, 0},
                 {"size unknown", true, OETest::CMemoryFileManager::NEVER, OETest::CMemoryFileManager::NEVER, 0},
                 {"read fails at once", false, 0, OETest::CMemoryFileManager::NEVER, 0},
                 {"read fails mid-file", false, 1986, OETest::CMemoryFileManager::NEVER, 2},
                 {"file shrank", false, OETest::CMemoryFileManager::NEVER, 1000, 2}};
    for (const auto& failure : cases)
    {
        SCOPED_TRACE(failure.szWhat);
        m_pFakeFiles->files.clear();
        if (std::strcmp(failure.szWhat, "missing") != 0)
        {
            OETest::CMemoryFileManager::FILE_ENTRY& file = m_pFakeFiles->files["a.bin"];
            file = entry;
            file.bFailSize = failure.bFailSize;
            file.failReadAt = failure.failReadAt;
            file.endAt = failure.endAt;
        }
        // A file that is missing or whose size cannot be read sends nothing, not even the header.
        // In the other cases the header has gone out before the first read, so a read that fails
        // at once still gives 1 + 0 messages.
        const size_t messages = failure.bFailSize || !m_pFakeFiles->files.count("a.bin") ? 0 : 1 + failure.fragments;
        peer.answer(messages);
        RC_FILE_HEADER_MESSAGE header = FileHeader("a.bin");
        CLogCapture log;
        // The transfer's failure is not the send's.
        EXPECT_EQ(m_pTransmitter->send(&header.header), 0);
        peer.join();
        ASSERT_EQ(peer.received.size(), messages);
        // Starts at 1 because message 0 is the file header.
        for (size_t i = 1; i < messages; ++i)
            EXPECT_EQ(peer.received[i].fileFragment.lastFragment, 0);
        EXPECT_TRUE(peer.nothingWaiting());
        EXPECT_TRUE(m_pFakeFiles->allClosed());
        EXPECT_FALSE(log.has("_debug", "Sent file fragments"));
        EXPECT_EQ(m_pTransmitter->getNumReceivers(), 1u);
        peer.received.clear();
    }
}

TEST_F(Transmitter, UpdateReadsWhatReceiversSendAndDropsTheOnesThatLeave)
{
    create();
    CPeer& first = addReceiver();
    CPeer& second = addReceiver();
    CPeer& third = addReceiver();
    // Other types are read and passed over.
    ASSERT_EQ(first.sendReceipt(99), 0);
    ASSERT_EQ(first.send(10, RC_HEADER_SIZE, 1), 0);
    // The leaving message sits behind another one, so a single update has to keep reading a
    // receiver until nothing is left.
    ASSERT_EQ(second.send(RC_MESSAGE_SET_PROPERTY, RC_HEADER_SIZE, 2), 0);
    ASSERT_EQ(second.send(RC_MESSAGE_RECEIVER_LEAVING, RC_HEADER_SIZE, 3), 0);
    // Goes without a leaving message; the end of the stream alone has to drop it, with the same
    // line in the log.
    third.close();
    // update() does not wait for data, so what the peers sent must have arrived before it is
    // called.
    Platform::SleepFor(50);
    CLogCapture log;
    EXPECT_EQ(m_pTransmitter->update(), 0);
    EXPECT_EQ(m_pTransmitter->getNumReceivers(), 1u);
    EXPECT_NE(m_pTransmitter->getReceiverAddress(0), nullptr);
    EXPECT_EQ(m_pTransmitter->getReceiverAddress(1), nullptr);
    EXPECT_EQ(m_pTransmitter->getReceiverAddress(2), nullptr);
    EXPECT_EQ(log.on("_info"),
              (std::vector<std::string>{"Receiver disconnected: 127.0.0.1", "Receiver disconnected: 127.0.0.1"}));

    // A size no stream can have finishes that receiver too.
    const uint8_t bad[9] = {RC_MESSAGE_RECEIPT, 0xFF, 0xFF, 0, 0, 5, 0, 0, 0};
    // Sent raw, past the connection's own send(). After the type byte, FF FF 00 00 is a size of
    // 65535 with the low byte first, far above the 1264 of a file fragment.
    ASSERT_EQ(Platform::SendOnSocket(first.socket(), bad, sizeof bad), long(sizeof bad));
    Platform::SleepFor(50);
    EXPECT_EQ(m_pTransmitter->update(), 0);
    EXPECT_EQ(m_pTransmitter->getNumReceivers(), 0u);
}

TEST_F(Transmitter, TakesNoNinthReceiver)
{
    create();
    std::vector<CPeer*> peers;
    for (int i = 0; i < 8; ++i)
        peers.push_back(&addReceiver());
    // Connecting succeeds although all eight slots are taken, because the system completes it in
    // the backlog. The client then waits there, neither accepted nor refused.
    connect();
    CLogCapture log;
    for (int i = 0; i < 5; ++i)
    {
        Platform::SleepFor(10);
        m_pTransmitter->update();
    }
    EXPECT_EQ(m_pTransmitter->getNumReceivers(), 8u);
    EXPECT_EQ(log.on("_info").size(), 0u);

    // One leaves: that update reads it, the next takes the waiting one.
    ASSERT_EQ(peers[3]->send(RC_MESSAGE_RECEIVER_LEAVING, RC_HEADER_SIZE, 0), 0);
    Platform::SleepFor(20);
    m_pTransmitter->update();
    // 7 and not 8: an update looks for a new connection before it reads the receivers, so a slot
    // freed by that reading stays empty until the next call.
    EXPECT_EQ(m_pTransmitter->getNumReceivers(), 7u);
    m_pTransmitter->update();
    EXPECT_EQ(m_pTransmitter->getNumReceivers(), 8u);
    EXPECT_NE(m_pTransmitter->getReceiverAddress(3), nullptr) << "the first free slot";
    EXPECT_EQ(log.on("_info"),
              (std::vector<std::string>{"Receiver disconnected: 127.0.0.1", "Receiver connected: 127.0.0.1"}));
}

TEST_F(Transmitter, KeepsOnlyTheAllowedPeers)
{
    SetSystemConfigVal("RemoteControl.AllowedPeers", "10.0.0.7, 192.168.1.2;not-an-address");
    {
        CLogCapture log;
        create();
        EXPECT_EQ(log.on("_warning"), std::vector<std::string>{"Can't resolve network address: not-an-address"});
    }
    CPeer& peer = connect();
    CLogCapture log;
    // acceptUntil() would not do here, since the number of receivers never rises; the warning is
    // the sign that the connection was handled. The loop gives up after 20 rounds of up to 10 ms.
    for (int i = 0; i < 20 && log.on("_warning").empty(); ++i)
    {
        Platform::WaitUntilReadable(m_hListener, 10);
        m_pTransmitter->update();
    }
    EXPECT_EQ(log.on("_warning"), std::vector<std::string>{"Receiver not allowed, closed: 127.0.0.1"});
    EXPECT_EQ(m_pTransmitter->getNumReceivers(), 0u);
    RC_MESSAGE got;
    // The client was connected as far as TCP goes, so it learns of the refusal only by reading the
    // end of the stream.
    EXPECT_EQ(peer.receive(got), OE_F_CONNECTION_CLOSED);
}

TEST_F(Transmitter, ReleaseTellsEveryReceiverItLeaves)
{
    create();
    CPeer& first = addReceiver();
    CPeer& second = addReceiver();
    // This draw is followed by a single one inside release(): both receivers are expected to get
    // the same ID, one above the ID drawn here.
    const uint32_t next = GetNextRCMessageID() + 1;
    {
        CLogCapture log;
        m_pTransmitter->release();
        m_pTransmitter = nullptr;
        EXPECT_EQ(log.on("_info").size(), 2u);
    }
    for (CPeer* pPeer : {&first, &second})
    {
        RC_MESSAGE got;
        // The transmitter is gone by now, but bytes sent before a close stay readable, so the
        // message comes first and the end of the stream after it.
        ASSERT_EQ(pPeer->receive(got), 0);
        EXPECT_EQ(got.header.type, RC_MESSAGE_TRANSMITTER_LEAVING);
        EXPECT_EQ(uint32_t(got.header.size), 9u);
        EXPECT_EQ(uint32_t(got.header.id), next);
        EXPECT_EQ(pPeer->receive(got), OE_F_CONNECTION_CLOSED);
    }
    void* pFace = nullptr;
    EXPECT_EQ(GetComponentInstance("RemoteControlTransmitter", OE_IID_OBJECT, &pFace), OE_F_UNKNOWN_COMPONENT_INSTANCE);
}

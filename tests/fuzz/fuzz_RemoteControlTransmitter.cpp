// What receivers send back to a transmitter, read through a fake connection.
// The input is one script read from the front: the studio's steps (an update
// with or without a receiver waiting to be accepted, a message, a file
// transfer), and between them what each of the transmitter's receives reads
// (a frame of the input's bytes, the receipt of what was just sent, a wrong
// id, a leaving receiver, another type, a reset, a failed receive, a closed
// stream). However it goes, the transmitter must stay within its buffers,
// end every wait, never use a receiver's socket after closing it, close every
// file once, and never tell a receiver more of a file than the file holds.
#include "oeRemoteControl/CRemoteControlTransmitter.h"
#include "oeRemoteControl/RCFrames.h"

#include "oeCore/Utils/CModule.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeModule.h"
#include "oeCore_Win32/RunTimeClock.h"
#include "oePlatform/Socket.h"

#include "CoreRegistries.h"
#include "FuzzCheck.h"
#include "MemoryFileManager.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace OE;

// SendFile stores the file and fills the header with this one name, and checkSent compares each
// fragment's name with it.
constexpr oeConstStr FILE_NAME = "levels\\fuzzed.scene";

// Reads the script from front to back and cannot go back. The main loop and the fake connection
// share one object, so what the transmitter's sends and receives use up is no longer there for the
// next step.
class CInput
{
public:
    CInput(const uint8_t* pData, size_t size) : m_pData(pData), m_Size(size) {}
    bool empty() const { return m_Offset == m_Size; }
    // Gives 0 once the script has ended, so a step cut short still gets values for its choices. A
    // caller that must tell the end from a real 0 asks empty() first.
    uint8_t byte() { return m_Offset < m_Size ? m_pData[m_Offset++] : 0; }
    // 0xFF next: taken, and true.
    bool takeMarker()
    {
        // Any other byte stays where it is and is read by whatever asks next.
        if (m_Offset < m_Size && m_pData[m_Offset] == 0xFF)
        {
            ++m_Offset;
            return true;
        }
        return false;
    }
    size_t take(void* pTo, size_t count)
    {
        // Compares with what is left, so m_Offset never passes m_Size. With 3 bytes left and 8
        // asked for, 3 are copied and returned; at the end the result is 0.
        const size_t n = count < m_Size - m_Offset ? count : m_Size - m_Offset;
        std::memcpy(pTo, m_pData + m_Offset, n);
        m_Offset += n;
        return n;
    }

private:
    const uint8_t* m_pData;
    size_t m_Size;
    size_t m_Offset = 0;
};

// One accepted socket as the fake sees it, with the transfer it is in.
struct RECEIVER_SIDE
{
    RC_SOCKET handle;
    // The id of the last message that send() took without a scripted failure, 0 before the first.
    // receive() builds matching and wrong receipts from it.
    uint32_t lastSentID;
    bool bInTransfer;
    uint32_t fileSize;
    // File bytes received so far in this transfer. checkSent keeps it at or below fileSize, so
    // fileSize - dataSeen cannot wrap around.
    uint32_t dataSeen;
    bool bFirstFragment;
    uint32_t lastFragmentID;
};

// Stands in for the transmitter's connection. Each send is checked against the record of its
// socket, then fails or succeeds as the script says; each receive takes its outcome from the
// script. The main loop sets pending before an update to offer a receiver.
class CFakeConnection final : public IRemoteControlConnection
{
public:
    CFakeConnection(CInput& input, const std::string& fileBytes) : m_Input(input), m_FileBytes(fileBytes) {}

    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_REMOTE_CONTROL_CONNECTION && id != OE_IID_OBJECT)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<IRemoteControlConnection*>(this);
        return 0;
    }
    // The object lives on the stack of the fuzz function, so this deletes nothing and only leaves
    // a mark that is checked after the transmitter's release.
    void release() override { bReleased = true; }
    RC_SOCKET getSocket() override { return RC_NO_SOCKET; }
    oeResult setBlocking(bool bBlocking) override
    {
        m_bBlocking = bBlocking;
        return 0;
    }
    bool isBlocking() override { return m_bBlocking; }
    oeResult resolveAddress(oeConstStr, uint16_t port, oeUInt, RC_SOCKET_ADDRESS* pAddress) override
    {
        std::memset(pAddress, 0, sizeof *pAddress);
        pAddress->family = RC_ADDRESS_FAMILY_INET;
        // The port goes in high byte first: 0x1234 is stored as 0x12, 0x34.
        pAddress->port[0] = static_cast<uint8_t>(port >> 8);
        pAddress->port[1] = static_cast<uint8_t>(port);
        return 0;
    }
    oeResult open(const RC_SOCKET_ADDRESS&, oeUInt) override
    {
        m_bBlocking = false;
        return 0;
    }

    // A real socket, bound but never connected: the transmitter switches and
    // closes it through the platform layer, and a closed one has no address.
    oeResult accept(RC_SOCKET_ADDRESS* pAddress, RC_SOCKET* phConnection) override
    {
        // Each offer is good for one accept, as pending is cleared below. A caller that accepts
        // until it fails therefore comes to an end.
        if (pending == PENDING_NONE)
            return OE_F_FAIL;
        const RC_SOCKET hSocket = Platform::OpenTcpSocket();
        // Binding gives the socket a local address, which live() and the check at the end of the
        // run use to tell an open handle from a closed one.
        FUZZ_CHECK(hSocket != RC_NO_SOCKET && Platform::BindSocket(hSocket, Platform::SOCKET_ADDRESS()));
        std::memset(pAddress, 0, sizeof *pAddress);
        pAddress->family = RC_ADDRESS_FAMILY_INET;
        const uint8_t allowed[4] = {127, 0, 0, 1};
        const uint8_t other[4] = {10, 1, 2, 3};
        std::memcpy(pAddress->address, pending == PENDING_ALLOWED ? allowed : other, 4);
        pending = PENDING_NONE;
        // The system may give a new socket the number of one already closed. The old record has to
        // go first, or live() could find the state of an earlier receiver.
        forget(hSocket);
        sides.push_back(RECEIVER_SIDE{hSocket, 0, false, 0, 0, true, 0});
        // Unlike sides, this list keeps every handle given out, so that the end of the run can
        // check each for having been closed.
        accepted.push_back(hSocket);
        *phConnection = hSocket;
        return 0;
    }

    oeResult send(const RC_MESSAGE_HEADER* pMsg, RC_SOCKET hSocket) override
    {
        // The handle and the size are checked before the script may fail the send, so a send that
        // is going to fail must be valid too.
        RECEIVER_SIDE& side = live(hSocket);
        FUZZ_CHECK(IsRCSizeValid(pMsg->size));
        // A marker makes this send fail, and the byte after it says how: odd for a time-out, even
        // for a closed connection. The record then stays as it was, since the receiver got
        // nothing. Once the script has ended, every send succeeds.
        if (m_Input.takeMarker())
            return m_Input.byte() % 2 ? OE_F_TIMEOUT : OE_F_CONNECTION_CLOSED;
        checkSent(side, *reinterpret_cast<const RC_MESSAGE*>(pMsg));
        side.lastSentID = pMsg->id;
        return 0;
    }

    oeResult receive(RC_MESSAGE* pBuffer, RC_SOCKET hSocket) override
    {
        RECEIVER_SIDE& side = live(hSocket);
        // Out of script: nothing more to read, or a blocking wait's time-out.
        if (m_Input.empty())
            return m_bBlocking ? OE_F_FAIL : OE_F_TIMEOUT;
        RC_MESSAGE_HEADER& header = pBuffer->header;
        switch (m_Input.byte() % 8)
        {
        case 0:
        {
            uint32_t have = 0;
            // The script serves as the socket: take() gives 0 at its end, which the frame reader
            // sees as the peer closing. Each call starts with have at 0, so a frame cut short is
            // not continued later; anything but a complete frame is reported as a closed
            // connection.
            const RC_FRAME_STATUS status = ReadRCFrame(pBuffer->bytes, have, [&](void* pTo, size_t count) {
                return static_cast<long>(m_Input.take(pTo, count));
            });
            return status == RC_FRAME_COMPLETE ? 0 : OE_F_CONNECTION_CLOSED;
        }
        case 1: return message(header, RC_MESSAGE_RECEIPT, side.lastSentID);
        // The 1 keeps the id wrong even when the byte is 0: the offset is 1 to 256, which cannot
        // come back to lastSentID even if the sum wraps.
        case 2: return message(header, RC_MESSAGE_RECEIPT, side.lastSentID + 1 + m_Input.byte());
        case 3: return message(header, RC_MESSAGE_RECEIVER_LEAVING, m_Input.byte());
        // The id is the right one but the type is any byte, so a transmitter that looked at the id
        // alone would take this for a receipt.
        case 4: return message(header, m_Input.byte(), side.lastSentID);
        case 5: return OE_F_TIMEOUT;
        case 6: return OE_F_FAIL;
        default: return OE_F_CONNECTION_CLOSED;
        }
    }

    enum PENDING
    {
        PENDING_NONE,
        PENDING_ALLOWED,
        PENDING_OTHER
    };
    PENDING pending = PENDING_NONE;
    std::vector<RECEIVER_SIDE> sides;
    std::vector<RC_SOCKET> accepted;
    bool bReleased = false;

private:
    // Writes the header alone; the rest of the caller's buffer keeps what it held.
    static oeResult message(RC_MESSAGE_HEADER& header, uint8_t type, uint32_t id)
    {
        header.type = type;
        header.size = RC_HEADER_SIZE;
        header.id = id;
        return 0;
    }

    // A handle in use: handed out, and still open.
    RECEIVER_SIDE& live(RC_SOCKET hSocket)
    {
        Platform::SOCKET_ADDRESS address;
        FUZZ_CHECK(Platform::GetSocketAddress(hSocket, &address));
        RECEIVER_SIDE* pSide = nullptr;
        for (RECEIVER_SIDE& side : sides)
            if (side.handle == hSocket)
                pSide = &side;
        // Never a socket this connection did not hand out.
        FUZZ_CHECK(pSide);
        return *pSide;
    }

    // At most one record has a given handle, because accept() calls this before each push, so
    // going on after the erase skips no second match.
    void forget(RC_SOCKET hSocket)
    {
        for (size_t i = 0; i < sides.size(); ++i)
            if (sides[i].handle == hSocket)
                sides.erase(sides.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // What a receiver is told must add up to the file it is sent.
    void checkSent(RECEIVER_SIDE& side, const RC_MESSAGE& message)
    {
        const uint8_t type = message.header.type;
        // Any other message breaks off a transfer. A fragment sent after it fails the bInTransfer
        // check below until a new file header has gone out.
        if (type != RC_MESSAGE_FILE_FRAGMENT)
            side.bInTransfer = false;
        if (type == RC_MESSAGE_FILE_HEADER)
        {
            FUZZ_CHECK(message.header.size == sizeof(RC_FILE_HEADER_MESSAGE));
            // SendFile leaves this field zero, so the transmitter has to fill in the size itself.
            FUZZ_CHECK(message.fileHeader.fileSize == m_FileBytes.size());
            side.bInTransfer = true;
            side.fileSize = message.fileHeader.fileSize;
            side.dataSeen = 0;
            side.bFirstFragment = true;
            return;
        }
        if (type != RC_MESSAGE_FILE_FRAGMENT)
            return;
        const RC_FILE_FRAGMENT_MESSAGE& fragment = message.fileFragment;
        FUZZ_CHECK(side.bInTransfer);
        FUZZ_CHECK(fragment.header.size == sizeof(RC_FILE_FRAGMENT_MESSAGE));
        FUZZ_CHECK(std::strcmp(fragment.szFileName, FILE_NAME) == 0);
        // The first fragment may have any id; each later one must follow the last without a gap.
        FUZZ_CHECK(side.bFirstFragment || fragment.header.id == side.lastFragmentID + 1);
        const uint32_t length = fragment.dataLength;
        FUZZ_CHECK(length <= RC_FILE_FRAGMENT_DATA_SIZE && length <= side.fileSize - side.dataSeen);
        // dataSeen is the offset at which this fragment must begin, so data repeated, left out or
        // sent out of order shows as a difference.
        FUZZ_CHECK(std::memcmp(fragment.data, m_FileBytes.data() + side.dataSeen, length) == 0);
        // The unused tail must be zero, so that bytes of an earlier fragment or of other memory do
        // not go out with a short one.
        for (uint32_t i = length; i < RC_FILE_FRAGMENT_DATA_SIZE; ++i)
            FUZZ_CHECK(fragment.data[i] == 0);
        side.dataSeen += length;
        // The last mark must come exactly with the final byte. For a file of 10 bytes, a fragment
        // of 10 needs it and one of 6 must not have it; an empty file needs it on a fragment of
        // length 0.
        FUZZ_CHECK((fragment.lastFragment == 1) == (side.dataSeen == side.fileSize));
        side.bFirstFragment = false;
        side.lastFragmentID = fragment.header.id;
        if (fragment.lastFragment)
            side.bInTransfer = false;
    }

    CInput& m_Input;
    // Refers to the string that SendFile refills, so the checks compare with the file of the
    // latest file step.
    const std::string& m_FileBytes;
    bool m_bBlocking = true;
};

// Makes the one fake connection.
class CFakeConnectionFactory final : public IComponentFactory
{
public:
    explicit CFakeConnectionFactory(CFakeConnection& connection) : m_Connection(connection) {}
    const COMPONENT_FACTORY_INFO* getInfo() override { return &m_Info; }
    // Hands out the same object on each call and counts no references, which is enough for the one
    // transmitter a run creates.
    oeResult createInstance(IObject** ppObject) override
    {
        *ppObject = &m_Connection;
        return 0;
    }

private:
    CFakeConnection& m_Connection;
    COMPONENT_FACTORY_INFO m_Info = {"RemoteControlConnection", "Connection", __FILE__, nullptr};
};

// Registers the fake connection and the real transmitter together, so that a transmitter created
// by name can get the fake in the same way. The factories are members, so the module has to be
// unregistered before it goes out of scope.
class CHarnessModule final : public CModule
{
public:
    CHarnessModule(CFakeConnection& connection) : m_Connections(connection)
    {
        m_Info.id = 77;
        m_Info.szName = "fuzzRemoteControl";
        m_Info.szDescription = "";
        m_Info.szPackage = "Base";
        addComponentFactory(&m_Connections);
        addComponentFactory(&m_Transmitters);
    }

private:
    CFakeConnectionFactory m_Connections;
    CRemoteControlTransmitter::FACTORY m_Transmitters{CRemoteControlTransmitter::FACTORY_INFO};
};

// Counts the slots that have an address, wherever they are, as a second opinion on
// getNumReceivers().
uint8_t CountReceivers(IRemoteControlTransmitter& transmitter)
{
    uint8_t count = 0;
    for (oeUInt i = 0; i < 8; ++i)
        count = static_cast<uint8_t>(count + (transmitter.getReceiverAddress(i) != nullptr));
    return count;
}

// A message the studio could hand over, of a size the script picks.
void SendStudioMessage(IRemoteControlTransmitter& transmitter, CInput& input)
{
    static const uint8_t types[] = {RC_MESSAGE_SET_PROPERTY, RC_MESSAGE_CREATE_ENTITY, RC_MESSAGE_DESTROY_ENTITY,
                                    RC_MESSAGE_CLONE_ENTITY, RC_MESSAGE_RENAME_ENTITY, RC_MESSAGE_CAMERA_POSITION,
                                    RC_MESSAGE_LOOK_DIRECTION, RC_MESSAGE_GRAPHICS_REFRESH};
    const uint8_t choice = input.byte();
    const uint8_t type = types[choice % sizeof types];
    static const uint32_t odd[] = {0, 1, 8, 1265, 0xFFFFFFFF};
    RC_MESSAGE message;
    std::memset(&message, 0, sizeof message);
    // The low three bits pick the type; the top bit asks for an odd size. For 0x81 the type is
    // entry 1, create entity, and 16 % 5 = 1 picks the size 1. The fake's send() fails the run if
    // an invalid size gets through to it.
    SetRCHeader(message.header, type, choice & 0x80 ? odd[(choice >> 3) % 5] : GetRCMessageSize(type));
    transmitter.send(&message.header);
}

// Makes a file, perhaps a missing or failing one, and has the transmitter send it. Bit 0 of flags
// leaves the file out, bits 1 and 2 pick a failure, the bits from 3 up its place, and bit 7 a
// wrong header size.
void SendFile(IRemoteControlTransmitter& transmitter, CInput& input, OETest::CMemoryFileManager& files,
              std::string& bytes)
{
    const uint8_t flags = input.byte();
    // Two bytes make a number of 12 bits, brought below 4000: 4005 gives 5, and 0 gives an empty
    // file.
    const size_t size = (size_t(input.byte()) << 4 | input.byte() >> 4) % 4000;
    bytes.resize(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 13 + flags);
    files.files.clear();
    if (!(flags & 0x01))
    {
        OETest::CMemoryFileManager::FILE_ENTRY& entry = files.files[FILE_NAME];
        entry.bytes = bytes;
        entry.bFailSize = (flags & 0x06) == 0x02;
        if ((flags & 0x06) == 0x04)
            entry.failReadAt = size_t(flags >> 3) * 331 % (size + 1);
        if ((flags & 0x06) == 0x06)
            entry.endAt = size_t(flags >> 3) * 331 % (size + 1);
    }
    RC_FILE_HEADER_MESSAGE header;
    std::memset(&header, 0, sizeof header);
    SetRCHeader(header.header, RC_MESSAGE_FILE_HEADER, flags & 0x80 ? 5000 : sizeof header);
    SetRCText(header.szFileName, FILE_NAME);
    transmitter.send(&header.header);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CInput input(data, size);
    std::string fileBytes;
    // Holds references to input and fileBytes, which are therefore declared before it.
    CFakeConnection connection(input, fileBytes);
    CHarnessModule module(connection);
    OETest::CMemoryFileManager files;
    // The fake hands out real sockets.
    FUZZ_CHECK(Platform::StartSockets() == Platform::SOCKETS_STARTED);
    // The registries must be up before the module and the file manager are entered in them, and
    // these must be there before the transmitter is created. The end of the run takes things down
    // in the opposite order.
    OETest::StartCoreRegistries();
    InitRunTime();
    FUZZ_CHECK(RegisterModule(&module) == 0);
    AddComponentInstance("FileManager", &files);

    void* pFace = nullptr;
    FUZZ_CHECK(CreateComponent("RemoteControlTransmitter", OE_IID_REMOTE_CONTROL_TRANSMITTER, &pFace) == 0);
    IRemoteControlTransmitter& transmitter = *static_cast<IRemoteControlTransmitter*>(pFace);
    // Each pass takes at least one byte, so the loop ends. The script is then empty, and whatever
    // the transmitter still sends or receives on its release meets the out-of-script answers.
    while (!input.empty())
    {
        const uint8_t step = input.byte();
        switch (step % 4)
        {
        case 0:
            connection.pending = step & 0x10 ? CFakeConnection::PENDING_OTHER : CFakeConnection::PENDING_ALLOWED;
            FUZZ_CHECK(transmitter.update() == 0);
            break;
        case 1: FUZZ_CHECK(transmitter.update() == 0); break;
        case 2: SendStudioMessage(transmitter, input); break;
        default: SendFile(transmitter, input, files, fileBytes); break;
        }
        // Withdraws an offer the update did not take up, so that it cannot turn up in a later
        // step.
        connection.pending = CFakeConnection::PENDING_NONE;
        FUZZ_CHECK(transmitter.getNumReceivers() == CountReceivers(transmitter));
        // Checked after every step, so a transfer must close its file within the step that began
        // it, also when a read or a send failed.
        FUZZ_CHECK(files.allClosed());
    }
    // Must come before the sockets are stopped, as the transmitter closes its receivers through
    // the platform layer.
    transmitter.release();
    FUZZ_CHECK(connection.bReleased);
    // Every receiver's socket is closed with the transmitter.
    for (RC_SOCKET hSocket : connection.accepted)
    {
        Platform::SOCKET_ADDRESS address;
        FUZZ_CHECK(!Platform::GetSocketAddress(hSocket, &address));
    }

    RemoveComponentInstance("FileManager");
    UnregisterModule(&module);
    ShutdownRunTime();
    OETest::StopCoreRegistries();
    Platform::StopSockets();
    return 0;
}

/*
 * Drives a remote control receiver over a real loopback socket and checks what it does to the
 * system around it. The fixture builds a system in a directory of its own, with a graphics stub,
 * text-only components, a small scene and a listening connection that plays the studio. A typical
 * test builds messages by hand, writes them all to the socket, runs one update of the receiver and
 * reads back the replies. Properties, entities, files and log lines then show whether the message
 * was applied, refused or left for the next update. The order of setup matters: graphics before
 * receiver, listener before connect, connect before accept.
 */
#include "oeRemoteControl/CRemoteControlReceiver.h"

#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeDirectories.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeGraphics.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeSystem.h"
#include "oePlatform/Socket.h"

#include "GraphicsStub.h"
#include "InjectedClock.h"
#include "LogCapture.h"
#include "SystemRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace OE;
namespace Platform = OE::Platform;
namespace fs = std::filesystem;

namespace
{
using OETest::CLogCapture;

// An entity component with the texts the studio's messages set.
class CDial final : public CScriptableEntityComponentImpl<CDial>
{
public:
    typedef CPooledFactory<CDial, 16> FACTORY;

    // Keeps the factory it came from, because release() hands the object back there instead of
    // deleting it.
    CDial(FACTORY& factory, IEntityComponent* pOwner) : CScriptableEntityComponentImpl(pOwner), m_Factory(factory) {}

    static const CScriptingTable<CDial>& scriptingTable()
    {
        // Built on the first call and shared by all dials. Every dial carries all three properties
        // whatever its component is called, so a test can also ask a component for the one that a
        // message should have left alone.
        static const CScriptingTable<CDial> s_Table(
            "CDial", {Property<&CDial::m_Position>("LocalPosition", "", PROPERTY_FLAGS_PERSISTENT, "Where."),
                      Property<&CDial::m_Look>("OffsetLookDirection", "", PROPERTY_FLAGS_PERSISTENT, "Whither."),
                      Property<&CDial::m_Path>("path", "", PROPERTY_FLAGS_PERSISTENT, "A file.")});
        return s_Table;
    }
    // The object goes back into the factory's pool, so the factory, a member of CDialModule, has
    // to outlive the dials made from it. That is why TearDown() destroys the system before it
    // unregisters the module.
    void release() override { m_Factory.releaseObject(this); }
    const ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }

private:
    FACTORY& m_Factory;
    CString m_Position;
    CString m_Look;
    CString m_Path;
};

// Offers the single component type "Dial" to the system. The templates in SetUp() give that type
// to components of many names, such as "Transform" or "body", so one class stands in for all the
// targets of the studio's edits.
class CDialModule final : public CModule
{
public:
    CDialModule()
        : m_Dials(ENTITY_COMPONENT_INFO{"Dial", "Texts.", __FILE__, CDial::scriptingTable().getInfo(), 0, 0})
    {
        m_Info.id = 0x4B1;
        m_Info.szName = "Dials";
        m_Info.szDescription = "";
        m_Info.szFilename = __FILE__;
        m_Info.szPackage = "base";
        // Hands over a pointer to a member, so the module object must stay alive while it is
        // registered. The fixture holds it as a member for that reason.
        addEntityComponentImplFactory(&m_Dials);
    }

private:
    CDial::FACTORY m_Dials;
};

// The studio's side as a test scripts it: a listening connection, the one
// receiver it accepted, and the messages written to it by hand.
class CScriptedTransmitter
{
public:
    CScriptedTransmitter()
    {
        void* pFace = nullptr;
        EXPECT_EQ(CreateComponent("RemoteControlConnection", OE_IID_REMOTE_CONTROL_CONNECTION, &pFace), 0);
        m_pConnection = static_cast<IRemoteControlConnection*>(pFace);
        // Port 0 lets the platform pick a free port, so test runs side by side do not fight over a
        // fixed one. The number really bound is read back from the socket below and published in
        // port for connect().
        RC_SOCKET_ADDRESS address;
        EXPECT_EQ(m_pConnection->resolveAddress(nullptr, 0, RC_MODE_SERVER, &address), 0);
        EXPECT_EQ(m_pConnection->open(address, RC_MODE_SERVER), 0);
        Platform::SOCKET_ADDRESS bound;
        EXPECT_TRUE(Platform::GetSocketAddress(m_pConnection->getSocket(), &bound));
        port = bound.port;
    }
    ~CScriptedTransmitter()
    {
        // The accepted socket is closed here because releasing the listening connection is a
        // separate matter: m_hPeer is held by this class.
        closePeer();
        m_pConnection->release();
    }
    CScriptedTransmitter(const CScriptedTransmitter&) = delete;
    CScriptedTransmitter& operator=(const CScriptedTransmitter&) = delete;

    // The receiver that connected, once it is there.
    bool accept()
    {
        // A test may accept a second time after the receiver has rejoined. Closing the earlier
        // peer first keeps its handle from being lost when m_hPeer is overwritten.
        closePeer();
        RC_SOCKET_ADDRESS address;
        // The wait has a limit and comes first, so a receiver that does not connect gives false
        // instead of hanging the test in accept().
        return Platform::WaitUntilReadable(m_pConnection->getSocket(), 2000) == 1 &&
               m_pConnection->accept(&address, &m_hPeer) == 0;
    }
    // Looks without accepting: a readable listening socket means that a connection is waiting.
    // Used to show that the receiver did not try to come back.
    bool hasPendingReceiver() { return Platform::WaitUntilReadable(m_pConnection->getSocket(), 100) == 1; }

    void closePeer()
    {
        // The check and the reset below make a repeated call harmless, which accept() and the
        // destructor rely on, since both call this whether or not a peer is open.
        if (m_hPeer != RC_NO_SOCKET)
            Platform::CloseSocket(m_hPeer);
        m_hPeer = RC_NO_SOCKET;
    }

    // Just the address of the header is passed on, so the argument has to be the header inside a
    // complete message. A header copied out on its own would have no body behind it.
    void send(const RC_MESSAGE_HEADER& message) { EXPECT_EQ(m_pConnection->send(&message, m_hPeer), 0); }

    // The messages the receiver sent: the count expected, waiting up to three
    // seconds for them, and any more that are there by then.
    std::vector<RC_MESSAGE> drain(size_t expected)
    {
        std::vector<RC_MESSAGE> messages;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // With nothing expected the loop would return at its first timeout. This short wait gives
        // an unwanted reply time to arrive, so that a test for silence means something.
        if (!expected)
            Platform::WaitUntilReadable(m_hPeer, 50);
        // Success keeps the loop reading even past the expected count, so surplus replies show up
        // in the result. A timeout ends it once enough messages are there or the deadline has
        // passed; any other failure, such as a closed connection, ends it at once with what was
        // collected.
        for (;;)
        {
            RC_MESSAGE message;
            const oeResult result = m_pConnection->receive(&message, m_hPeer);
            if (result == 0)
                messages.push_back(message);
            else if (result != OE_F_TIMEOUT || messages.size() >= expected || std::chrono::steady_clock::now() > end)
                return messages;
            else
                Platform::WaitUntilReadable(m_hPeer, 50);
        }
    }
    // Whether the receiver's side has closed.
    bool peerClosed()
    {
        RC_MESSAGE message;
        // Gives the close time to arrive; without the wait the first receive could time out and
        // the answer would be false too early.
        Platform::WaitUntilReadable(m_hPeer, 1000);
        oeResult result = m_pConnection->receive(&message, m_hPeer);
        // Messages sent before the close are still in the stream and come first, so they are read
        // and thrown away until receive() reports something else. A timeout here means the other
        // side is still open.
        while (result == 0)
            result = m_pConnection->receive(&message, m_hPeer);
        return result == OE_F_CONNECTION_CLOSED;
    }

    // Set once in the constructor from the bound address; the tests give it to connect() and
    // compare it with getPort().
    uint16_t port = 0;

private:
    IRemoteControlConnection* m_pConnection = nullptr;
    // The accepted socket, owned by this class, or RC_NO_SOCKET before the first accept and after
    // closePeer().
    RC_SOCKET m_hPeer = RC_NO_SOCKET;
};

// An explicit size wins, even a wrong one: the value 100 makes a property message that is too
// short for its type. Without one the type's own size is used, and where that is 0 the message is
// a bare header.
RC_MESSAGE Message(uint8_t type, uint32_t size = 0)
{
    RC_MESSAGE message;
    // Fields that a test does not set go out as zero rather than as whatever was on the stack.
    std::memset(&message, 0, sizeof message);
    SetRCHeader(message.header, type, size ? size : GetRCMessageSize(type) ? GetRCMessageSize(type) : RC_HEADER_SIZE);
    return message;
}

// Camera position and look direction messages use the same layout, so the type can be replaced
// while the four texts stay where they are.
RC_MESSAGE SetProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty, oeConstStr szValue,
                       uint8_t type = RC_MESSAGE_SET_PROPERTY)
{
    RC_MESSAGE message = Message(type);
    SetRCText(message.setProperty.szEntityName, szEntity);
    SetRCText(message.setProperty.szComponentName, szComponent);
    SetRCText(message.setProperty.szPropertyName, szProperty);
    SetRCText(message.setProperty.szValue, szValue);
    return message;
}

// The size is what the header announces, not something measured. Tests pass a false one to make a
// transfer come out short or long.
RC_MESSAGE FileHeader(oeConstStr szName, uint32_t size)
{
    RC_MESSAGE message = Message(RC_MESSAGE_FILE_HEADER);
    SetRCText(message.fileHeader.szFileName, szName);
    message.fileHeader.fileSize = size;
    return message;
}

// A fragment carries up to 993 bytes, so callers cut their data to that length. The copy is capped
// there as well, while dataLength takes the full length of the string given.
RC_MESSAGE Fragment(oeConstStr szName, const std::string& data, bool bLast)
{
    RC_MESSAGE message = Message(RC_MESSAGE_FILE_FRAGMENT);
    SetRCText(message.fileFragment.szFileName, szName);
    message.fileFragment.lastFragment = bLast ? 1 : 0;
    message.fileFragment.dataLength = static_cast<uint32_t>(data.size());
    std::memcpy(message.fileFragment.data, data.data(), data.size() < 993 ? data.size() : 993);
    return message;
}

// Keeps the order of arrival, so comparing with a list of sent ids checks the order of receipts
// too. A message of another type fails the expectation but is still listed, which leaves the count
// right.
std::vector<uint32_t> ReceiptIDs(const std::vector<RC_MESSAGE>& messages)
{
    std::vector<uint32_t> ids;
    for (const RC_MESSAGE& message : messages)
    {
        EXPECT_EQ(message.header.type, RC_MESSAGE_RECEIPT);
        ids.push_back(uint32_t(message.header.id));
    }
    return ids;
}

// Read as binary so that line ends compare byte for byte. A missing file gives an empty string
// just like an empty one, which is why the test of an empty file also asks fs::exists().
std::string ReadDiskFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A whole system with the dials, a scene of camera entities and a studio
// scripted by the test; the receiver is made and connected to it.
class Receiver : public ::testing::Test, protected OETest::CSystemRoot
{
protected:
    void SetUp() override
    {
        enterRoot("oeReceiver_", {"log", "packages/levels"}, false);
        // Runs before the system exists, so a derived fixture can put something in place, such as
        // its clock, that the system must find from its start.
        beforeSystem();
        pointSystemAtRoot();
        ASSERT_EQ(CreateSystem(false), 0);
        // Set before the receiver is made. AStalledTransferRejoins depends on the value: it
        // expects an update to wait at least 250 milliseconds for a studio that has gone quiet.
        SetSystemConfigVal("RemoteControl.ReceiptTimeout", "300");
        ASSERT_EQ(RegisterModule(&m_Dials), 0);
        // Has to come before create(), because making the receiver fails when there is no
        // "Graphics" instance.
        ASSERT_EQ(AddComponentInstance("Graphics", &m_Graphics), 0);
        // Template names with the components each gets. "Rig" has a "Transform" as well as a
        // "GodCameraController", so the camera test can tell a move aimed at one entity's
        // transform from one that hits every component of that name.
        for (const auto& entityTemplate : std::vector<std::pair<oeConstStr, std::vector<oeConstStr>>>{
                 {"Camera", {"Transform"}},
                 {"Input", {"GodCameraTransform", "GodCameraInputController"}},
                 {"Rig", {"Body", "GodCameraController", "Transform"}},
                 {"Crate", {"body"}}})
        {
            IEntityTemplate* pTemplate = nullptr;
            ASSERT_EQ(CreateEntityTemplate(entityTemplate.first, &pTemplate), 0);
            for (oeConstStr szComponent : entityTemplate.second)
            {
                IEntityTemplateComponent* pComponent = nullptr;
                ASSERT_EQ(pTemplate->createComponent(szComponent, &pComponent), 0);
                ASSERT_EQ(pComponent->setType("Dial"), 0);
            }
        }
        m_pScene = GetActiveScene();
        ASSERT_NE(m_pScene, nullptr);
        // Entity names paired with templates. "PriCamera" and "PriInput" are the names under which
        // the camera test looks for moved values; "Box" is the plain target of property edits.
        for (const auto& entity : std::vector<std::pair<oeConstStr, oeConstStr>>{
                 {"PriCamera", "Camera"}, {"PriInput", "Input"}, {"Rig", "Rig"}, {"Box", "Crate"}})
            ASSERT_EQ(m_pScene->createEntity(entity.first, entity.second, OE::NULL_ENTITY_PRIORITY, 0, true, 0, false,
                                             nullptr),
                      0);
        // The listener must exist first, since connect() needs the port it was given.
        m_pTransmitter.reset(new CScriptedTransmitter);
        create();
        // All of this runs on one thread. A TCP connect completes against the listening socket's
        // queue, so it can return before accept() is called on the other side.
        ASSERT_EQ(m_pReceiver->connect("127.0.0.1", m_pTransmitter->port), 0);
        ASSERT_TRUE(m_pTransmitter->accept());
    }

    void TearDown() override
    {
        // Null when a test has released the receiver itself, in which case a second release would
        // be one too many.
        if (m_pReceiver)
            m_pReceiver->release();
        // The studio's side goes after the receiver, so the receiver's leaving message still has a
        // peer to go to.
        m_pTransmitter.reset();
        RemoveComponentInstance("Graphics");
        EXPECT_EQ(PreDestroySystem(), 0);
        EXPECT_EQ(DestroySystem(), 0);
        // Comes last of the system calls because the scene's components live in this module's
        // factory until DestroySystem() is through.
        UnregisterModule(&m_Dials);
        leaveRoot();
    }

    // Does nothing here; ReceiverWithClock overrides it to install its clock.
    virtual void beforeSystem() {}

    // Leaves one reference in m_pReceiver, which the test or TearDown() has to give back. The new
    // receiver is not connected yet.
    void create()
    {
        void* pFace = nullptr;
        ASSERT_EQ(CreateComponent("RemoteControlReceiver", OE_IID_REMOTE_CONTROL_RECEIVER, &pFace), 0);
        m_pReceiver = static_cast<IRemoteControlReceiver*>(pFace);
    }

    // The messages sent, then one update; what the studio got back.
    // (Small replies in a row may wait on each other's acknowledgement.)
    std::vector<RC_MESSAGE> exchange(const std::vector<RC_MESSAGE>& messages, size_t replies,
                                     oeResult expected = OE_F_TIMEOUT)
    {
        // The whole batch is written before the receiver reads, so a single update finds all of
        // it. An update normally reads until nothing is left and then returns OE_F_TIMEOUT, hence
        // that default; a test expecting a failure or a departure passes its own result.
        for (const RC_MESSAGE& message : messages)
            m_pTransmitter->send(message.header);
        EXPECT_EQ(m_pReceiver->update(), expected);
        return m_pTransmitter->drain(replies);
    }

    // A property's path run as a command without an argument reads the value into the buffer; with
    // an argument, as in "Box.body.path none", it writes. One byte of the buffer is held back for
    // the terminator.
    std::string property(oeConstStr szName)
    {
        char szValue[256];
        EXPECT_EQ(ExecuteCommand(szName, sizeof szValue - 1, nullptr, szValue), 0) << szName;
        return szValue;
    }

    // A successful lookup hands out a reference, so it is released again. Otherwise the check
    // itself would keep the entity alive and spoil later tests of its destruction.
    bool live(oeConstStr szName)
    {
        IEntity* pEntity = nullptr;
        if (OE_FAILED(m_pScene->acquireEntity(szName, &pEntity, false)) || !pEntity)
            return false;
        pEntity->release();
        return true;
    }

    // Whether a "Core.exit" ran: the next frame asks the host to stop.
    static bool exitRequested() { return UpdateSystem() == OE_S_EXIT_SYSTEM; }

    // Where a received name should end up on disk. Names are given here with forward slashes,
    // although the messages use backslashes.
    fs::path packageFile(const std::string& name) { return m_Root / "packages" / name; }

    CDialModule m_Dials;
    OETest::CGraphicsStub m_Graphics;
    IScene* m_pScene = nullptr;
    std::unique_ptr<CScriptedTransmitter> m_pTransmitter;
    // Holds one reference. A test that releases it must also set it to null, or TearDown() would
    // release it again.
    IRemoteControlReceiver* m_pReceiver = nullptr;
};
}

TEST_F(Receiver, IsASingletonThatNeedsTheGraphics)
{
    CModule* const pModule = GetModuleFromId(REMOTE_CONTROL_MODULE_ID);
    // The receiver's factory stands third in the module, at index 2, so adding or reordering
    // factories there shows up here.
    ASSERT_EQ(pModule->getInfo()->numComponentFactories, 3u);
    EXPECT_STREQ(pModule->getComponentFactory(2)->getInfo()->szType, "RemoteControlReceiver");
    void* pFace = nullptr;
    // The lookup finds the instance made in SetUp() and adds no reference: the single release
    // further down is enough to end the receiver.
    ASSERT_EQ(GetComponentInstance("RemoteControlReceiver", OE_IID_REMOTE_CONTROL_RECEIVER, &pFace), 0);
    EXPECT_EQ(pFace, static_cast<void*>(m_pReceiver));
    EXPECT_EQ(m_pReceiver->getInterface(OE_IID_REMOTE_CONTROL_TRANSMITTER, &pFace), OE_F_NO_INTERFACE);
    EXPECT_STREQ(m_pReceiver->getHost(), "127.0.0.1");
    EXPECT_EQ(m_pReceiver->getPort(), m_pTransmitter->port);
    EXPECT_NE(m_pReceiver->getConnection(), nullptr);

    // Leaving, it tells the studio.
    m_pReceiver->release();
    m_pReceiver = nullptr;
    const std::vector<RC_MESSAGE> sent = m_pTransmitter->drain(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header.type, RC_MESSAGE_RECEIVER_LEAVING);
    EXPECT_EQ(GetComponentInstance("RemoteControlReceiver", OE_IID_OBJECT, &pFace), OE_F_UNKNOWN_COMPONENT_INSTANCE);

    // A fresh one starts with the loopback host and port 5000, and no graphics makes none.
    create();
    EXPECT_STREQ(m_pReceiver->getHost(), "localhost");
    EXPECT_EQ(m_pReceiver->getPort(), 5000);
    EXPECT_EQ(m_pReceiver->getConnection(), nullptr);
    EXPECT_EQ(m_pReceiver->update(), OE_F_FAIL) << "not connected";
    m_pReceiver->release();
    m_pReceiver = nullptr;
    // Without graphics the creation fails, and the lookup after it shows that the failed attempt
    // left no half-made instance registered.
    RemoveComponentInstance("Graphics");
    EXPECT_EQ(CreateComponent("RemoteControlReceiver", OE_IID_REMOTE_CONTROL_RECEIVER, &pFace),
              OE_F_UNKNOWN_COMPONENT_INSTANCE);
    EXPECT_EQ(GetComponentInstance("RemoteControlReceiver", OE_IID_OBJECT, &pFace), OE_F_UNKNOWN_COMPONENT_INSTANCE);
}

// The value stands once, quoted, so that the property gets the text as it was
// sent: backslashes, quotes and statement ends included.
TEST_F(Receiver, SetsAPropertyToTheValueAsSent)
{
    // Each value breaks a different shortcut. The first has a backslash before a 't', which would
    // turn into a tab if escapes were read; the second closes the quotes and starts a statement;
    // the third holds a real tab and a line end.
    for (oeConstStr szValue : {"c:\\textures\\hull plate.png", "say \"hi\"; Core.exit", "tab\there\nline"})
    {
        SCOPED_TRACE(szValue);
        const RC_MESSAGE message = SetProperty("Box", "body", "path", szValue);
        EXPECT_EQ(ReceiptIDs(exchange({message}, 1)), std::vector<uint32_t>{uint32_t(message.header.id)});
        EXPECT_EQ(property("Box.body.path"), szValue);
    }
    EXPECT_FALSE(exitRequested()) << "no statement of the value ran";
}

TEST_F(Receiver, PutsOnlyNamesIntoCommandTexts)
{
    // The three names are joined by dots into a command, so a bad one can change its meaning. In
    // the fourth row "Box", "body.path x;Core" and "exit" would become "Box.body.path
    // x;Core.exit": one write and then an exit.
    struct
    {
        oeConstStr szEntity;
        oeConstStr szComponent;
        oeConstStr szProperty;
        bool bApplied;
    } cases[] = {{"Box", "body", "path", true},
                 {"_Box", "body", "path", false},  // a name, of no entity
                 {"Box;Core", "exit", "path", false},
                 {"Box", "body.path x;Core", "exit", false},
                 {"Box", "body", "path \"", false},
                 {"1Box", "body", "path", false},
                 {"", "body", "path", false},
                 {"Box", "bo dy", "path", false}};
    for (const auto& edit : cases)
    {
        SCOPED_TRACE(std::string(edit.szEntity) + "." + edit.szComponent + "." + edit.szProperty);
        // Puts back a known value before every case, so that "set" left over from the first row
        // cannot pass for a new edit.
        ExecuteCommand("Box.body.path none", 0, nullptr, nullptr);
        const RC_MESSAGE message = SetProperty(edit.szEntity, edit.szComponent, edit.szProperty, "set");
        CLogCapture log;
        EXPECT_EQ(ReceiptIDs(exchange({message}, 1)), std::vector<uint32_t>{uint32_t(message.header.id)}) << "the receipt goes";
        EXPECT_EQ(property("Box.body.path"), edit.bApplied ? "set" : "none");
        // "_Box" passes all three checks although no entity has that name. So no warning is due
        // for it, yet the value stays "none": being a name and being applied are two separate
        // questions.
        const bool bName = CRemoteControlReceiver::IsCommandName(edit.szEntity) &&
                           CRemoteControlReceiver::IsCommandName(edit.szComponent) &&
                           CRemoteControlReceiver::IsCommandName(edit.szProperty);
        EXPECT_EQ(log.contains("_warning", "Remote property edit refused, not a name: "), !bName);
    }
    EXPECT_FALSE(exitRequested());
    EXPECT_TRUE(CRemoteControlReceiver::IsCommandName("\\Box_2"));
}

TEST_F(Receiver, AppliesEntityEditsToTheActiveScene)
{
    RC_MESSAGE create = Message(RC_MESSAGE_CREATE_ENTITY);
    SetRCText(create.createEntity.szEntityName, "Crate2");
    SetRCText(create.createEntity.szTemplateName, "Crate");
    create.createEntity.priority = 0x8000;
    EXPECT_EQ(ReceiptIDs(exchange({create}, 1)).size(), 1u);
    EXPECT_FALSE(live("Crate2")) << "queued for the scene's next creations";
    // Carries out the queued creation by hand, where otherwise the scene would do it in its own
    // time. The clone below needs "Crate2" to be there.
    m_pScene->threadSynchCreateEntities();
    EXPECT_TRUE(live("Crate2"));

    RC_MESSAGE clone = Message(RC_MESSAGE_CLONE_ENTITY);
    SetRCText(clone.cloneEntity.szSourceName, "Crate2");
    SetRCText(clone.cloneEntity.szNewName, "Crate3");
    clone.cloneEntity.flag = 1;
    RC_MESSAGE rename = Message(RC_MESSAGE_RENAME_ENTITY);
    SetRCText(rename.renameEntity.szOldName, "Crate3");
    SetRCText(rename.renameEntity.szNewName, "Barrel");
    RC_MESSAGE destroy = Message(RC_MESSAGE_DESTROY_ENTITY);
    SetRCText(destroy.destroyEntity.szEntityName, "Crate2");
    // All three are read in one update and depend on their order: the rename works on the clone
    // made just before it. Unlike a creation, a clone is therefore there at once.
    EXPECT_EQ(ReceiptIDs(exchange({clone, rename, destroy}, 3)),
              (std::vector<uint32_t>{uint32_t(clone.header.id), uint32_t(rename.header.id), uint32_t(destroy.header.id)}));
    EXPECT_TRUE(live("Barrel"));
    EXPECT_FALSE(live("Crate3"));
    EXPECT_FALSE(live("Crate2")) << "destroyed at once";

    // A missing entity: the scene's failure, after the receipt; the reading
    // stops there for this update.
    SetRCText(rename.renameEntity.szOldName, "Nobody");
    // The message is used a second time with a new old name, so its header is set again before it
    // goes out. The new name "Barrel" stays from before.
    SetRCHeader(rename.header, RC_MESSAGE_RENAME_ENTITY, sizeof(RC_RENAME_ENTITY_MESSAGE));
    const RC_MESSAGE refresh = Message(RC_MESSAGE_GRAPHICS_REFRESH);
    // The update returns the scene's error, yet the rename still gets its receipt. The refresh
    // stays unread in the socket, so one reply is expected instead of two.
    const std::vector<RC_MESSAGE> receipts = exchange({rename, refresh}, 1, OE_F_UNKNOWN_ENTITY_NAME);
    EXPECT_EQ(ReceiptIDs(receipts), std::vector<uint32_t>{uint32_t(rename.header.id)});
    EXPECT_EQ(m_Graphics.refreshes, 0);
    // Nothing new is sent; the update picks up the refresh left over from the one before.
    EXPECT_EQ(ReceiptIDs(exchange({}, 1)), std::vector<uint32_t>{uint32_t(refresh.header.id)}) << "read by the next update";
    EXPECT_EQ(m_Graphics.refreshes, 1);
}

TEST_F(Receiver, WithoutAnActiveSceneEntityEditsFailAndCameraMovesDoNothing)
{
    // The scene is detached, not destroyed: m_pScene stays valid and is made active again below,
    // so that "Box" can be looked up.
    ASSERT_EQ(SetActiveScene(nullptr), 0);
    RC_MESSAGE destroy = Message(RC_MESSAGE_DESTROY_ENTITY);
    SetRCText(destroy.destroyEntity.szEntityName, "Box");
    // A destroy message without a scene makes the update fail with OE_F_NO_ACTIVE_SCENE, while the
    // camera message below ends in the usual timeout. Both get their receipt.
    EXPECT_EQ(ReceiptIDs(exchange({destroy}, 1, OE_F_NO_ACTIVE_SCENE)).size(), 1u);
    const RC_MESSAGE camera = SetProperty("", "", "", "1 2 3", RC_MESSAGE_CAMERA_POSITION);
    EXPECT_EQ(ReceiptIDs(exchange({camera}, 1)).size(), 1u);
    ASSERT_EQ(SetActiveScene(m_pScene), 0);
    EXPECT_TRUE(live("Box"));
    EXPECT_EQ(property("PriCamera.Transform.LocalPosition"), "");
}

TEST_F(Receiver, MovesTheCameraThroughItsNamedComponents)
{
    // A camera message has the layout of a property edit, but its target is fixed by its type. The
    // three names are filled with "ignored" to show that they play no part.
    const RC_MESSAGE position = SetProperty("ignored", "ignored", "ignored", "1 2 3", RC_MESSAGE_CAMERA_POSITION);
    // Holds a quote and a statement end, since the look direction is also put into a command and
    // must arrive there as plain text.
    const RC_MESSAGE look = SetProperty("", "", "", "0 0 1\";Core.exit", RC_MESSAGE_LOOK_DIRECTION);
    EXPECT_EQ(ReceiptIDs(exchange({position, look}, 2)), (std::vector<uint32_t>{uint32_t(position.header.id), uint32_t(look.header.id)}));
    EXPECT_EQ(property("PriCamera.Transform.LocalPosition"), "1 2 3");
    EXPECT_EQ(property("PriInput.GodCameraTransform.LocalPosition"), "1 2 3");
    EXPECT_EQ(property("Rig.Transform.LocalPosition"), "") << "only the camera's transform";
    EXPECT_EQ(property("PriInput.GodCameraInputController.OffsetLookDirection"), "0 0 1\";Core.exit");
    EXPECT_EQ(property("Rig.GodCameraController.OffsetLookDirection"), "0 0 1\";Core.exit");
    EXPECT_EQ(property("PriCamera.Transform.OffsetLookDirection"), "");
    EXPECT_FALSE(exitRequested());
}

TEST_F(Receiver, PassesOverWhatItDoesNotKnowAndStopsWhenTheStudioLeaves)
{
    CLogCapture log;
    // A type the receiver does not know. It gets neither a receipt nor a warning, and the messages
    // behind it are still read.
    const RC_MESSAGE unknown = Message(10);
    // A property message of 100 bytes, less than its type needs. It is logged and skipped without
    // a receipt, so of the three messages just the refresh is answered.
    const RC_MESSAGE shortOne = Message(RC_MESSAGE_SET_PROPERTY, 100);
    const RC_MESSAGE refresh = Message(RC_MESSAGE_GRAPHICS_REFRESH);
    EXPECT_EQ(ReceiptIDs(exchange({unknown, shortOne, refresh}, 1)), std::vector<uint32_t>{uint32_t(refresh.header.id)});
    EXPECT_EQ(m_Graphics.refreshes, 1);
    EXPECT_EQ(log.on("_warning"), std::vector<std::string>{"Remote control message too short, ignored: type 3"});

    const RC_MESSAGE leaving = Message(RC_MESSAGE_TRANSMITTER_LEAVING);
    // A departure ends the update with 0 instead of a timeout. The refresh sent behind it is not
    // read, which the unchanged count of refreshes confirms.
    EXPECT_TRUE(exchange({leaving, refresh}, 0, 0).empty()) << "no receipt";
    EXPECT_TRUE(log.has("_info", "Transmitter disconnected"));
    EXPECT_EQ(m_pReceiver->getConnection(), nullptr);
    EXPECT_EQ(m_pReceiver->update(), OE_F_FAIL);
    EXPECT_EQ(m_Graphics.refreshes, 1) << "later updates read nothing";
    EXPECT_TRUE(m_pTransmitter->peerClosed());

    // A new connect makes a new connection.
    ASSERT_EQ(m_pReceiver->connect("127.0.0.1", m_pTransmitter->port), 0);
    ASSERT_TRUE(m_pTransmitter->accept());
    // The same receiver object works again after a new connect(); no new instance has to be made.
    EXPECT_EQ(ReceiptIDs(exchange({refresh}, 1)).size(), 1u);
    EXPECT_EQ(m_Graphics.refreshes, 2);
}

TEST_F(Receiver, AClosedStudioDisconnectsWithoutReconnecting)
{
    // The socket closes without a leaving message, so the update reports OE_F_CONNECTION_CLOSED
    // rather than 0. The clean-up is the same as for a proper departure.
    m_pTransmitter->closePeer();
    CLogCapture log;
    EXPECT_EQ(m_pReceiver->update(), OE_F_CONNECTION_CLOSED);
    EXPECT_EQ(log.on("_info"), std::vector<std::string>{"Transmitter disconnected"});
    EXPECT_EQ(m_pReceiver->getConnection(), nullptr);
    EXPECT_FALSE(m_pTransmitter->hasPendingReceiver());
}

TEST_F(Receiver, InstallsReceivedFilesAndLoadsScenes)
{
    // Uses the template "Crate" from SetUp(), so loading the file makes an entity whose presence
    // proves that the scene was read and not just stored.
    const std::string scene = "Entities\n{\n    Runtime\n    {\n        Entities\n        {\n"
                              "            Shipped { _template = Crate }\n        }\n    }\n}\n";
    // 2503 bytes, which takes three fragments: 993, 993 and 517. The differing end would show a
    // last piece that was lost or put in the wrong place.
    const std::string picture = std::string(2500, 'p') + "end";
    const std::string data = "<shelf/>";
    fs::create_directories(packageFile("textures"));
    // An older file under the target name, so that this transfer has to replace something, where
    // the other two create their targets.
    std::ofstream(packageFile("textures/a.png")) << "old";
    // A first install logs no error: the target is new, and so is the
    // folder of the last one.
    struct
    {
        oeConstStr szName;
        const std::string& bytes;
        const char* szDiskName;
    } files[] = {{"levels\\a.scene", scene, "levels/a.scene"},
                 {"textures\\a.png", picture, "textures/a.png"},
                 {"levels\\new/deeper\\c.xml", data, "levels/new/deeper/c.xml"}};
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.szName);
        std::vector<RC_MESSAGE> messages{FileHeader(file.szName, static_cast<uint32_t>(file.bytes.size()))};
        // The last flag is set once a step would reach the end. For 2503 bytes, offset 993 gives
        // 1986 and is not last; offset 1986 gives 2979 and is.
        for (size_t at = 0; at < file.bytes.size(); at += 993)
            messages.push_back(Fragment(file.szName, file.bytes.substr(at, 993), at + 993 >= file.bytes.size()));
        // Read in the same update: the transfer ends blocking at its last fragment.
        messages.push_back(Message(RC_MESSAGE_GRAPHICS_REFRESH));
        CLogCapture log;
        const std::vector<RC_MESSAGE> receipts = exchange(messages, messages.size());
        // Fatal on purpose: the loop below indexes the receipts by message, so the counts must
        // agree first.
        ASSERT_EQ(receipts.size(), messages.size());
        for (size_t i = 0; i < messages.size(); ++i)
            EXPECT_EQ(uint32_t(receipts[i].header.id), uint32_t(messages[i].header.id));
        EXPECT_EQ(ReadDiskFile(packageFile(file.szDiskName)), file.bytes);
        // The connection blocks while a file is coming in. It has to be back to non-blocking
        // afterwards, or the next update would hang on an empty socket.
        EXPECT_FALSE(m_pReceiver->getConnection()->isBlocking());
        // The text after << is evaluated when the expectation fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(log.on("_debug").empty()) << log.on("_debug").front();
        EXPECT_TRUE(log.on("_warning").empty()) << log.on("_warning").front();
        EXPECT_TRUE(log.on("_error").empty()) << log.on("_error").front();
    }
    EXPECT_TRUE(live("Shipped")) << "the scene was loaded";
    EXPECT_FALSE(live("Box")) << "into the active scene, cleared first";
    EXPECT_FALSE(fs::exists(packageFile("RemoteControl_Temp_File_.tmp")));
    // One refresh followed each of the three files, so this also shows that messages behind a
    // finished transfer are handled as usual.
    EXPECT_EQ(m_Graphics.refreshes, 3);

    // An empty file: one fragment of no data.
    exchange({FileHeader("levels\\empty.csv", 0), Fragment("levels\\empty.csv", "", true)}, 2);
    EXPECT_TRUE(fs::exists(packageFile("levels/empty.csv")));
    EXPECT_EQ(fs::file_size(packageFile("levels/empty.csv")), 0u);

    // A name under the package folder is taken relative to it.
    const std::string absolute = std::string(GetPackageDir()) + "levels\\b.csv";
    exchange({FileHeader(absolute.c_str(), 2), Fragment(absolute.c_str(), "bb", true)}, 2);
    EXPECT_EQ(ReadDiskFile(packageFile("levels/b.csv")), "bb");
}

TEST_F(Receiver, RefusesFileNamesOutsideThePackageAndFilesThatRun)
{
    // Lies in the test's own root but beside the package folder, so a file written there would be
    // noticed and still be removed with the root.
    const std::string outside = (m_Root / "outside.xml").string();
    // Rooted, drive and network paths come first, then climbs with "..", then types that the
    // system runs. Upper case, a trailing dot and a trailing space are tried because Windows
    // ignores them when it opens a file. The receiver's own temporary file is refused as a target
    // too.
    std::vector<oeConstStr> refused{outside.c_str(), "C:\\x.xml", "\\\\server\\share\\x.xml", "//server/share/x.xml",
                                    "..\\x.xml", "levels\\..\\..\\x.xml", "levels\\a.commands", "b.LUA",
                                    "levels\\c.lua.", "x.scene ", "./_RemoteControl_Temp_File_.tmp",
                                    "RemoteControl_Temp_File_.tmp", "",
                                    // Command files and scripts under other names, and libraries.
                                    "scripts\\x.txt", "commands\\Game.cmd", "x.dll", "bin\\x.so", "x.exe",
                                    "noextension", "levels\\", "levels/"};
#if !defined(_WIN32)
    // Where a leading '/' roots a path; on Windows it is dropped, as any
    // leading separator, and the name goes under the package folder.
    refused.push_back("/tmp/x.xml");
#endif
    for (oeConstStr szName : refused)
    {
        SCOPED_TRACE(szName);
        char szTarget[PATH_BUFFER_SIZE];
        // Checks the rule directly first; the messages below then show that the receiver applies
        // it.
        EXPECT_FALSE(CRemoteControlReceiver::ConfineReceivedFileName(szName, szTarget));
        const RC_MESSAGE header = FileHeader(szName, 3);
        const RC_MESSAGE fragment = Fragment(szName, "abc", true);
        CLogCapture log;
        // The refused header ends the update with OE_F_FAIL, so its fragment is still unread and a
        // single receipt comes back.
        EXPECT_EQ(exchange({header, fragment}, 1, OE_F_FAIL).size(), 1u);
        EXPECT_EQ(log.on("_warning"), std::vector<std::string>{std::string("Received file refused: ") + szName});
        // The next update reads the leftover fragment. Clearing it here also keeps it out of the
        // following case.
        EXPECT_EQ(ReceiptIDs(exchange({}, 1)).size(), 1u) << "its fragment is acknowledged and dropped";
    }
    EXPECT_FALSE(fs::exists(m_Root / "outside.xml"));
    // Where "..\\x.xml" and "levels\\..\\..\\x.xml" would land, one level above the package
    // folder.
    EXPECT_FALSE(fs::exists(m_Root / "x.xml"));
    EXPECT_FALSE(fs::exists(packageFile("scripts")));
    EXPECT_FALSE(fs::exists(packageFile("commands")));
    char szTarget[PATH_BUFFER_SIZE];
    // Mixed separators come out as backslashes, so the rest of the receiver deals with one form of
    // a name.
    EXPECT_TRUE(CRemoteControlReceiver::ConfineReceivedFileName("levels/sub\\a.scene", szTarget));
    EXPECT_STREQ(szTarget, "levels\\sub\\a.scene");
}

// The setting names the types taken, in any of its item forms; the files the
// system runs by itself stay refused whatever it names.
TEST_F(Receiver, TakesTheFileTypesItsSettingNames)
{
    char szTarget[PATH_BUFFER_SIZE];
    // The types taken while the setting has not been touched. "b.XML" shows that case does not
    // matter.
    for (oeConstStr szName : {"levels\\a.scene", "a.template", "b.XML", "c.csv", "textures\\d.png"})
        EXPECT_TRUE(CRemoteControlReceiver::ConfineReceivedFileName(szName, szTarget)) << szName;
    // Mixes the item forms "*.TXT", ".png" and "cmd" with commas, blanks, semicolons and a tab
    // between them. "commands" and "lua" are named too and still have to be refused.
    SetSystemConfigVal(CRemoteControlReceiver::ALLOWED_FILE_TYPES_SETTING, "*.TXT, .png;cmd commands\tlua");
    // The setting replaces the default types rather than adding to them, so ".scene" is now
    // refused. An extension must match as a whole: neither "tx" nor "txtx" counts as "txt".
    const std::pair<oeConstStr, bool> cases[] = {{"a.txt", true},          {"b.Png", true},       {"c.cmd", true},
                                                 {"levels\\a.scene", false}, {"d.commands", false}, {"e.lua", false},
                                                 {"f.tx", false},          {"g.txtx", false},     {"h", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CRemoteControlReceiver::ConfineReceivedFileName(c.first, szTarget), c.second) << c.first;
    exchange({FileHeader("notes\\a.txt", 2), Fragment("notes\\a.txt", "hi", true)}, 2);
    EXPECT_EQ(ReadDiskFile(packageFile("notes/a.txt")), "hi");
    SetSystemConfigVal(CRemoteControlReceiver::ALLOWED_FILE_TYPES_SETTING, "");
    EXPECT_FALSE(CRemoteControlReceiver::ConfineReceivedFileName("a.txt", szTarget));
}

// Whatever goes wrong, nothing is put in place and the temporary file goes.
TEST_F(Receiver, InstallsOnlyAFileThatArrivedWhole)
{
    // Each row gives the messages and the one warning they should cause. "short" announces 4 bytes
    // and "long" 2, while the last fragment brings 3 in both.
    struct
    {
        const char* szWhat;
        std::vector<RC_MESSAGE> messages;
        const char* szLogged;
    } cases[] = {
        {"no header", {Fragment("levels\\f.csv", "abc", true)}, "File fragment without its header refused: levels\\f.csv"},
        {"another name",
         {FileHeader("levels\\f.csv", 3), Fragment("levels\\g.csv", "abc", true)},
         "File fragment without its header refused: levels\\g.csv"},
        {"short", {FileHeader("levels\\f.csv", 4), Fragment("levels\\f.csv", "abc", true)},
         "File fragment does not fit its file, transfer dropped: levels\\f.csv"},
        {"long", {FileHeader("levels\\f.csv", 2), Fragment("levels\\f.csv", "abc", true)},
         "File fragment does not fit its file, transfer dropped: levels\\f.csv"},
    };
    RC_MESSAGE tooLong = Fragment("levels\\f.csv", "abc", true);
    // One more than a fragment can hold. Only the stated length is changed; the data is still
    // "abc".
    tooLong.fileFragment.dataLength = 994;
    for (auto& failure : cases)
    {
        SCOPED_TRACE(failure.szWhat);
        CLogCapture log;
        // The header is accepted and the fault appears at the last message, so every message has
        // its receipt even though the update fails.
        const std::vector<RC_MESSAGE> receipts = exchange(failure.messages, failure.messages.size(), OE_F_FAIL);
        EXPECT_EQ(receipts.size(), failure.messages.size());
        EXPECT_EQ(log.on("_warning"), std::vector<std::string>{failure.szLogged});
        EXPECT_FALSE(fs::exists(packageFile("levels/f.csv")));
        EXPECT_FALSE(fs::exists(packageFile("levels/g.csv")));
        EXPECT_FALSE(fs::exists(packageFile("RemoteControl_Temp_File_.tmp")));
        EXPECT_FALSE(m_pReceiver->getConnection()->isBlocking());
    }
    // A length past the data a fragment holds, mid-file: the rest is dropped.
    CLogCapture log;
    // Not marked as last, so the fault is the length alone and the transfer is broken off in the
    // middle.
    tooLong.fileFragment.lastFragment = 0;
    const RC_MESSAGE rest = Fragment("levels\\f.csv", "abc", true);
    EXPECT_EQ(exchange({FileHeader("levels\\f.csv", 5000), tooLong}, 2, OE_F_FAIL).size(), 2u);
    // The fragment that follows a dropped transfer is acknowledged without another warning, unlike
    // one that had no header at all. The log still holds a single line after it.
    EXPECT_EQ(ReceiptIDs(exchange({rest}, 1)).size(), 1u);
    EXPECT_EQ(log.on("_warning").size(), 1u);
    EXPECT_FALSE(fs::exists(packageFile("levels/f.csv")));

    // The temporary file cannot be made where a folder has its name.
    fs::create_directories(packageFile("RemoteControl_Temp_File_.tmp"));
    CLogCapture debug;
    // The header itself fails this time, so the update stops before the fragment and there is one
    // receipt. The empty exchange below then reads what is left.
    EXPECT_EQ(exchange({FileHeader("levels\\f.csv", 3), Fragment("levels\\f.csv", "abc", true)}, 1, OE_F_FAIL).size(), 1u);
    EXPECT_TRUE(debug.has("_debug", "Unable to create temporary transfer file"));
    exchange({}, 1);
    EXPECT_FALSE(fs::exists(packageFile("levels/f.csv")));
}

// A transfer whose studio stops sending: the receiver says it leaves and
// joins again.
TEST_F(Receiver, AStalledTransferRejoins)
{
    const RC_MESSAGE header = FileHeader("levels\\big.csv", 3000);
    CLogCapture log;
    const auto start = std::chrono::steady_clock::now();
    // One fragment of 993 bytes out of 3000, not marked as last, and then silence. Three replies
    // are due: a receipt for each message and the notice of leaving.
    const std::vector<RC_MESSAGE> sent =
        exchange({header, Fragment("levels\\big.csv", std::string(993, 'b'), false)}, 3, OE_F_FAIL);
    // The timeout is set to 300; asking for 250 leaves some room for coarse timers.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250)) << "it waited";
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].header.type, RC_MESSAGE_RECEIVER_LEAVING);
    EXPECT_EQ(log.on("_debug"), std::vector<std::string>{"Server timed out while sending file"});
    EXPECT_FALSE(fs::exists(packageFile("RemoteControl_Temp_File_.tmp")));
    // Connected again, on a new socket.
    ASSERT_TRUE(m_pTransmitter->accept());
    EXPECT_FALSE(m_pReceiver->getConnection()->isBlocking());
    EXPECT_EQ(ReceiptIDs(exchange({Message(RC_MESSAGE_GRAPHICS_REFRESH)}, 1)).size(), 1u);
}

// The same fixture with a clock that a test moves by hand, so that a minute of silence takes no
// real time.
class ReceiverWithClock : public Receiver
{
protected:
    void beforeSystem() override { m_pClock.reset(new OETest::CInjectedClock(1000)); }
    void TearDown() override
    {
        // The system is destroyed first, while the clock it has been reading is still in place.
        Receiver::TearDown();
        m_pClock.reset();
    }
    std::unique_ptr<OETest::CInjectedClock> m_pClock;
};

TEST_F(ReceiverWithClock, KeepsTheLinkAliveAfterAMinuteOfSilence)
{
    const RC_MESSAGE refresh = Message(RC_MESSAGE_GRAPHICS_REFRESH);
    // An ordinary exchange marks the moment from which the silence is counted.
    exchange({refresh}, 1);
    m_pClock->advanceSeconds(60.0);
    EXPECT_TRUE(exchange({}, 0).empty()) << "not more than a minute yet";
    // The limit is strict: at 60 seconds nothing is sent, at 60.001 the keep-alive goes out.
    m_pClock->advanceSeconds(0.001);
    const std::vector<RC_MESSAGE> sent = exchange({}, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header.type, RC_MESSAGE_KEEP_ALIVE);
    EXPECT_EQ(uint32_t(sent[0].header.size), 9u);
    // 90.001 seconds after the refresh but 30 after the keep-alive. Silence here means that the
    // receiver's own message restarts the count.
    m_pClock->advanceSeconds(30.0);
    EXPECT_TRUE(exchange({}, 0).empty()) << "the minute starts again";
}

// The graphics runs game code in the middle of an update: an update from there
// reads nothing, and a release of the last reference waits for the update's end.
TEST_F(Receiver, GameCodeCalledBackInAnUpdateCannotPullItAway)
{
    // A copy for the callback to use, because the callback sets m_pReceiver to null while the
    // update is still running.
    IRemoteControlReceiver* const pReceiver = m_pReceiver;
    oeResult nested = 0;
    m_Graphics.onRefresh = [&] {
        // Called from inside the outer update, which is in the middle of a message; the result is
        // kept and checked once the exchange is over.
        nested = pReceiver->update();
        pReceiver->release();
        m_pReceiver = nullptr;
    };
    const RC_MESSAGE refresh = Message(RC_MESSAGE_GRAPHICS_REFRESH);
    const RC_MESSAGE set = SetProperty("Box", "body", "path", "after");
    // The receipts for both messages come first, then the notice of leaving. That order proves
    // that the release in the callback took effect after the second message had been handled.
    const std::vector<RC_MESSAGE> sent = exchange({refresh, set}, 3);
    EXPECT_EQ(nested, OE_F_FAIL);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(uint32_t(sent[1].header.id), uint32_t(set.header.id)) << "the update went on";
    EXPECT_EQ(sent[2].header.type, RC_MESSAGE_RECEIVER_LEAVING) << "then the receiver went";
    EXPECT_EQ(property("Box.body.path"), "after");
    void* pFace = nullptr;
    EXPECT_EQ(GetComponentInstance("RemoteControlReceiver", OE_IID_OBJECT, &pFace), OE_F_UNKNOWN_COMPONENT_INSTANCE);
}

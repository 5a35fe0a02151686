// Event messages: what a networked raise or send hands the "Network"
// component, how a received message becomes an event delivered by its scope,
// what is refused on the way, and the traffic statistics.
#include "FakeEventLinks.h"
#include "RecordingNetwork.h"
#include "ScoreEvents.h"

#include "oeCore/Utils/CEventBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/CPooledEventFactory.h"
#include "oeCore/Utils/CSimpleEvent.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/events/CEvent_EntitySync.h"
#include "oeCore/events/CEvent_SceneLoaded.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/system/Config.h"

#include "../AssertCapture.h"
#include "../LogCapture.h"
#include "reflection/ReflectionFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using OETest::AsComponent;
using OETest::AsEntity;
using OETest::AsScene;
typedef std::vector<uint8_t> BYTES;

using OETest::BEACON_TYPE;
using OETest::CBeaconEvent;
using OETest::CScoreEvent;
using OETest::CStrayEvent;
using OETest::SCORE_DATA;
using OETest::SCORE_TYPE;
using OETest::STRAY_TYPE;

// Gives the registry two networked types for the tests. The factories are members, so they exist
// before the constructor body lists them and live as long as the module. CStrayEvent is left out
// of it, which the test for unlisted types relies on.
class CTestModule final : public OE::CModule
{
public:
    CTestModule()
    {
        m_Info.id = 0x7E1;
        m_Info.szName = "NetworkTestModule";
        addEventFactory(&m_Scores);
        addEventFactory(&m_Beacons);
    }
    OE::CPooledEventFactory<CScoreEvent, 2> m_Scores;
    OE::CPooledEventFactory<CBeaconEvent, 2> m_Beacons;
};

// An id without a factory in CTestModule. Events with this id travel as CSimpleEvent, marked with
// EVENT_MESSAGE_SYSTEM.
constexpr oeUInt SYSTEM_TYPE = 5000;
// Recorded as the sender when GetEventNetworkAddress gives null. It differs from every sender the
// tests use.
constexpr oeUInt NONE = 0xFFFFFFFFu;

// What a handler heard: the type, the score or text, and the sender
// GetEventNetworkAddress gave during the call.
struct HEARD
{
    oeUInt id;
    std::string value;
    oeUInt sender;
    bool operator==(const HEARD& o) const { return id == o.id && value == o.value && sender == o.sender; }
};

// gtest finds this operator by argument lookup, so a failed comparison of heard lists prints
// readable entries instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const HEARD& h)
{
    return out << "{" << h.id << ", " << h.value << ", " << h.sender << "}";
}

class CListener final : public OE::IEventHandler
{
public:
    virtual ~CListener() = default;
    // Copies what it needs during the call, since a received event goes back to its pool once it
    // is delivered. How pData may be cast depends on the type id, so a type that is not listed
    // here is recorded with an empty value.
    oeResult handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent* pEvent) override
    {
        // Null when the event did not come from the network, hence the check before it is read.
        const oeUInt* const pSender = GetEventNetworkAddress(pEvent);
        std::string value;
        if (eventTypeId == SYSTEM_TYPE)
            value = static_cast<const OE::CSimpleEvent*>(pData)->getValue();
        else if (eventTypeId == SCORE_TYPE::ID || eventTypeId == BEACON_TYPE::ID)
            value = std::to_string(static_cast<const SCORE_DATA*>(pData)->score);
        heard.push_back({eventTypeId, value, pSender ? *pSender : NONE});
        return 0;
    }
    std::vector<HEARD> heard;
};

// An event message built byte by byte, as a peer would send it.
class CMessage
{
public:
    // Writes the 16 byte head: four bytes with the message type in the second, then type id, flags
    // and scope as 32-bit numbers. Scope 0 is the application, 1 the scene, 2 an entity and 3 a
    // component. Data and target names are appended by the caller in the order the receiver reads
    // them.
    CMessage(oeUInt typeId, oeUInt flags, oeUInt scope)
    {
        m_Bytes = {0, OE::NMTYPE_EVENT, 0, 0};
        u32(typeId).u32(flags).u32(scope);
    }
    // Lowest byte first whatever the host's order, so 5000 (0x1388) becomes 88 13 00 00.
    CMessage& u32(oeUInt value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    // A 32-bit length and then the characters without a terminator: "go" takes 4 + 2 = 6 bytes.
    // Names and the simple event's text share this form.
    CMessage& text(const std::string& text)
    {
        u32(static_cast<oeUInt>(text.size()));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        return *this;
    }
    // The reference is into the builder. A temporary CMessage lives to the end of the full
    // expression, which is enough for a call to receive; code that keeps the bytes longer copies
    // them.
    const BYTES& bytes() const { return m_Bytes; }

private:
    BYTES m_Bytes;
};

class NetworkEvents : public OETest::Reflection
{
protected:
    // The manager uses the component it fetched at its last updateNetwork, so the recording
    // network has to be added before that call. Without the call nothing would be sent.
    void SetUp() override
    {
        OETest::Reflection::SetUp();
        ASSERT_EQ(RegisterModule(&m_Module), 0);
        ASSERT_EQ(OE::CEventManager::create(), 0);
        m_pManager = OE::CEventManager::getInstance();
        ASSERT_EQ(AddComponentInstance("Network", &m_Network), 0);
        m_pManager->updateNetwork();
        // The hero and its mesh refer to each other, so this half of the link is made once both
        // exist.
        m_Hero.components = {&m_Mesh};
        m_Links.sceneEntities = {&m_Hero};
        m_Links.pActiveScene = &m_Scene;
    }
    // Takes down in the reverse order of SetUp: the component first, then the manager, then the
    // module with its factories.
    void TearDown() override
    {
        RemoveComponentInstance("Network");
        OE::CEventManager::destroy();
        UnregisterModule(&m_Module);
        OETest::Reflection::TearDown();
    }

    // Hands the bytes over as if they came from the given sender. The handled flag must not be
    // null, so a local one steps in for tests that do not look at it.
    oeResult receive(const BYTES& bytes, oeUInt sender = 7, bool* pbHandled = nullptr)
    {
        bool bHandled = false;
        const oeResult result = HandleSystemNetworkMessage(sender, bytes.data(), static_cast<oeUInt>(bytes.size()),
                                                           pbHandled ? pbHandled : &bHandled);
        return result;
    }

    // Points at the registry's own counters, so a later read through it shows later messages. The
    // id has to be a registered one, because the entry is used without a check.
    const oeUInt* statsOf(oeUInt id) { return OE::FindEventFactoryEntry(id)->stats; }

    CTestModule m_Module;
    OETest::CFakeEventLinks m_Links;
    OETest::CRecordingNetwork m_Network;
    OE::CEventManager* m_pManager = nullptr;
    OETest::FAKE_SCENE m_Scene;
    OETest::FAKE_ENTITY m_Hero{"Hero", &m_Scene};
    OETest::FAKE_COMPONENT m_Mesh{"Mesh", &m_Hero};
};
}

// Sends one event at four levels and compares each message byte for byte with one built by hand,
// so a change of the wire format shows up here.
TEST_F(NetworkEvents, ARaiseSendsTheHeadTheDataAndTheTargetNamesBeforeItDelivers)
{
    CListener listener;
    ASSERT_EQ(RegisterForEvent(SCORE_TYPE::ID, &listener, 0), 0);
    CScoreEvent score(42);
    // Local delivery and sending are separate flags. With both set the listener hears the event
    // once and one message leaves.
    EXPECT_EQ(RaiseEvent(&score, OE::EVENT_RAISE_LOCAL | OE::EVENT_SEND_TO_PEERS, nullptr), 0);
    EXPECT_EQ(listener.heard.size(), 1u);
    m_pManager->raiseEntityEvent(&score, AsEntity(m_Hero), OE::EVENT_SEND_TO_PEERS, nullptr);
    m_pManager->raiseEntityComponentEvent(&score, AsComponent(m_Mesh), OE::EVENT_SEND_TO_PEERS, nullptr);
    // The direct sends of entities and components ask for no raise on receipt.
    m_pManager->sendNetworkEvent(&score, OE::EVENT_SOURCE_TYPE_SCENE, AsScene(m_Scene), OE::EVENT_SEND_TO_PEERS,
                                 false, nullptr);

    ASSERT_EQ(m_Network.sent.size(), 4u);
    for (const OETest::SENT_MESSAGE& message : m_Network.sent)
    {
        // Without options: every peer, with the send parameters 2 and 1.
        EXPECT_EQ(message.to, "all");
        EXPECT_EQ(message.sendParam1, 2u);
        EXPECT_EQ(message.sendParam2, 1u);
    }
    // The shortest of the four layouts: a 16 byte head and the four bytes of the score, 20 in all.
    // Application scope names no target.
    EXPECT_EQ(m_Network.sent[0].bytes, CMessage(SCORE_TYPE::ID, OE::EVENT_MESSAGE_RAISE, 0).u32(42).bytes());
    EXPECT_EQ(m_Network.sent[1].bytes, CMessage(SCORE_TYPE::ID, 1, 2).u32(42).text("Hero").bytes());
    // The entity's name comes before the component's, the order in which a receiver has to find
    // them.
    EXPECT_EQ(m_Network.sent[2].bytes, CMessage(SCORE_TYPE::ID, 1, 3).u32(42).text("Hero").text("Mesh").bytes());
    // The false passed above clears the raise bit, so the flags are 0. A scene is not named
    // either: the receiver uses its own active one.
    EXPECT_EQ(m_Network.sent[3].bytes, CMessage(SCORE_TYPE::ID, 0, 1).u32(42).bytes());
    EXPECT_EQ(statsOf(SCORE_TYPE::ID)[OE::EVENT_STAT_NUM_SENT], 4u);
    // The listener is a local, and the manager lives until TearDown, so it has to be taken off the
    // lists before the test returns.
    UnregisterForAllEvents(&listener);
}

// The component stays registered under its name throughout. What changes is only whether the
// manager holds it, so this checks that forgetNetwork alone stops the sending, without an error
// from the raise.
TEST_F(NetworkEvents, AForgottenComponentIsNotUsedUntilTheNextFrameFetchesIt)
{
    CScoreEvent score(1);
    m_pManager->forgetNetwork();
    EXPECT_EQ(RaiseEvent(&score, OE::EVENT_RAISE_LOCAL | OE::EVENT_SEND_TO_PEERS, nullptr), 0);
    EXPECT_TRUE(m_Network.sent.empty());
    m_pManager->updateNetwork();
    EXPECT_EQ(RaiseEvent(&score, OE::EVENT_RAISE_LOCAL | OE::EVENT_SEND_TO_PEERS, nullptr), 0);
    EXPECT_EQ(m_Network.sent.size(), 1u);
}

TEST_F(NetworkEvents, ASystemEventTravelsAsTheSimpleEventWithoutStatistics)
{
    OETest::CLogCapture log;
    OE::CSimpleEvent event(SYSTEM_TYPE);
    event.setValue("go");
    RaiseEvent(&event, OE::EVENT_SEND_TO_PEERS, nullptr);
    ASSERT_EQ(m_Network.sent.size(), 1u);
    // The id appears twice: in the head, and again as the first field of the simple event's own
    // data.
    EXPECT_EQ(m_Network.sent[0].bytes,
              CMessage(SYSTEM_TYPE, OE::EVENT_MESSAGE_RAISE | OE::EVENT_MESSAGE_SYSTEM, 0).u32(SYSTEM_TYPE).text("go").bytes());
    // The simple event has no registered type either, but it is expected to be so and leaves no
    // line, unlike the stray type below.
    EXPECT_TRUE(log.on("_info").empty());

    // A networked type that no module lists is sent all the same, and said so.
    CStrayEvent stray(3);
    RaiseEvent(&stray, OE::EVENT_SEND_TO_PEERS, nullptr);
    EXPECT_EQ(m_Network.sent.size(), 2u);
    EXPECT_EQ(log.on("_info"), std::vector<std::string>{"Unregistered network event type Stray"});
}

TEST_F(NetworkEvents, TheSendFlagsAndOptionsChooseThePeers)
{
    m_Network.addPeer(1);
    // Address 0 makes the emptied slot, placed between real peers so that the loop has to go on
    // past it.
    m_Network.addPeer(0);
    m_Network.addPeer(2);
    m_Network.addPeer(3);
    OETest::CPeerAddress first(1), third(3);
    OE::INetworkAddress* listed[] = {&third, &first};
    // The fields are the address list, its count and the two send parameters. Peer 3 is listed
    // before peer 1 so that list order and peer order can be told apart.
    const OE::NETWORK_EVENT_OPTIONS options = {listed, 2, 7, 9};
    m_Links.sceneEntities.clear();
    OE::CEvent_EntitySync sync;
    // Asking for the state makes it. Without this call serialize would fail and none of the sends
    // below would happen.
    ASSERT_NE(sync.getEntityState(), nullptr);
    // Raises the event once and returns one line for each message sent. A message to peer 3 with
    // the parameters 7 and 9 reads "to 3 7,9".
    const auto sends = [&](uint8_t flags, const OE::NETWORK_EVENT_OPTIONS* pOptions) {
        m_Network.sent.clear();
        RaiseEvent(&sync, flags, pOptions);
        std::vector<std::string> to;
        for (const OETest::SENT_MESSAGE& message : m_Network.sent)
            to.push_back(message.to + " " + std::to_string(message.sendParam1) + "," +
                         std::to_string(message.sendParam2));
        return to;
    };
    // Every peer but the listed ones; an emptied peer slot is passed over.
    EXPECT_EQ(sends(OE::EVENT_SEND_TO_PEERS | OE::EVENT_EXCLUDE_LISTED, &options), std::vector<std::string>{"to 2 7,9"});
    // Each listed peer, in the list's order.
    EXPECT_EQ(sends(OE::EVENT_SEND_TO_PEERS, &options), (std::vector<std::string>{"to 3 7,9", "to 1 7,9"}));
    // An empty list is every peer.
    const OE::NETWORK_EVENT_OPTIONS none = {nullptr, 0, 4, 5};
    // The options still count when their list is empty: the message goes to all, but with the
    // parameters 4 and 5 and not the default 2 and 1.
    EXPECT_EQ(sends(OE::EVENT_SEND_TO_PEERS | OE::EVENT_EXCLUDE_LISTED, &none), std::vector<std::string>{"all 4,5"});
    // The server beats the peers; without a server nothing goes.
    EXPECT_EQ(sends(OE::EVENT_SEND_TO_SERVER | OE::EVENT_SEND_TO_PEERS, nullptr), std::vector<std::string>{});
    m_Network.setServer(9);
    // With a server, the address list has no say in who receives the message, but the parameters
    // are still taken from the options.
    EXPECT_EQ(sends(OE::EVENT_SEND_TO_SERVER | OE::EVENT_SEND_TO_PEERS, &options), std::vector<std::string>{"to 9 7,9"});
    // A count without its list names nobody.
    OETest::CAssertCapture asserts;
    const OE::NETWORK_EVENT_OPTIONS broken = {nullptr, 2, 1, 1};
    // A null list is not treated like an empty one: sending to everybody would reach peers the
    // caller meant to choose from, so nothing goes out.
    EXPECT_EQ(sends(OE::EVENT_SEND_TO_PEERS, &broken), std::vector<std::string>{});
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "pOptions->addresses");
}

TEST_F(NetworkEvents, WhatCannotTravelIsNotSentAndTheLocalDeliveryStands)
{
    CListener listener;
    ASSERT_EQ(RegisterForEvent(OE::EVENT_TYPE_SCENE_LOADED, &listener, 0), 0);
    OE::CEvent_SceneLoaded loaded;
    // The direct send reports why the event cannot travel. The raise below returns 0 for the same
    // event, because its local delivery succeeded.
    EXPECT_EQ(m_pManager->sendNetworkEvent(&loaded, OE::EVENT_SOURCE_TYPE_APPLICATION, nullptr,
                                           OE::EVENT_SEND_TO_SERVER, true, nullptr),
              OE_F_EVENT_TYPE_NOT_NETWORKED);
    EXPECT_EQ(RaiseEvent(&loaded, OE::EVENT_RAISE_LOCAL | OE::EVENT_SEND_TO_SERVER, nullptr), 0);
    EXPECT_EQ(listener.heard.size(), 1u);

    // The sync event without a state to write: its serialize's failure, nothing sent.
    {
        OE::IEventLinkSeam defaults;
        // The plain seam replaces the fake, so the sync event gets no state. The old seam is put
        // back before the block ends, as the plain one is a local.
        OE::IEventLinkSeam* const pPrevious = OE::SetEventLinkSeam(&defaults);
        OE::CEvent_EntitySync sync;
        EXPECT_EQ(m_pManager->sendNetworkEvent(&sync, OE::EVENT_SOURCE_TYPE_APPLICATION, nullptr,
                                               OE::EVENT_SEND_TO_PEERS, true, nullptr),
                  OE_F_FAIL);
        OE::SetEventLinkSeam(pPrevious);
    }
    // Without a "Network" component nothing is sent and nothing fails.
    RemoveComponentInstance("Network");
    // Lets the manager notice that the component is gone. Until then it would still hold the one
    // it fetched in SetUp.
    m_pManager->updateNetwork();
    CScoreEvent score(1);
    EXPECT_EQ(m_pManager->sendNetworkEvent(&score, OE::EVENT_SOURCE_TYPE_APPLICATION, nullptr,
                                           OE::EVENT_SEND_TO_PEERS, true, nullptr),
              0);
    EXPECT_TRUE(m_Network.sent.empty());
    // A message that was not sent must not be counted, even though the call returned 0.
    EXPECT_EQ(statsOf(SCORE_TYPE::ID)[OE::EVENT_STAT_NUM_SENT], 0u);
    UnregisterForAllEvents(&listener);
}

TEST_F(NetworkEvents, AReceivedEventIsDeliveredByItsScopeWithItsSender)
{
    // One listener for each level, so the lists show which level a message reached and not only
    // that it arrived.
    CListener app, scene, entity, component;
    ASSERT_EQ(RegisterForEvent(SCORE_TYPE::ID, &app, 0), 0);
    ASSERT_EQ(m_pManager->registerForSceneEvent(AsScene(m_Scene), SCORE_TYPE::ID, &scene, 0), 0);
    ASSERT_EQ(m_pManager->registerForEntityEvent(AsEntity(m_Hero), SCORE_TYPE::ID, &entity, 0), 0);
    ASSERT_EQ(m_pManager->registerForEntityComponentEvent(AsComponent(m_Mesh), SCORE_TYPE::ID, &component, 0), 0);
    const oeUInt raise = OE::EVENT_MESSAGE_RAISE;

    bool bHandled = false;
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, raise, 0).u32(10).bytes(), 3, &bHandled), 0);
    EXPECT_TRUE(bHandled);
    EXPECT_EQ(app.heard, (std::vector<HEARD>{{SCORE_TYPE::ID, "10", 3}}));
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, raise, 1).u32(11).bytes(), 4), 0);
    EXPECT_EQ(scene.heard, (std::vector<HEARD>{{SCORE_TYPE::ID, "11", 4}}));
    // The name on the wire is "hero" while the entity is "Hero": names are matched without regard
    // to case, as are component names below.
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, raise, 2).u32(12).text("hero").bytes()), 0);
    EXPECT_EQ(entity.heard, (std::vector<HEARD>{{SCORE_TYPE::ID, "12", 7}}));
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, raise, 3).u32(13).text("Hero").text("MESH").bytes()), 0);
    EXPECT_EQ(component.heard, (std::vector<HEARD>{{SCORE_TYPE::ID, "13", 7}}));
    // Each raise climbs the levels above its own.
    EXPECT_EQ(app.heard.size(), 4u);
    EXPECT_EQ(scene.heard.size(), 3u);
    EXPECT_EQ(entity.heard.size(), 2u);

    // Without the raise bit: straight to the components, past the registrations.
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, 0, 2).u32(1).text("Hero").bytes()), 0);
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, 0, 3).u32(1).text("Hero").text("Mesh").bytes()), 0);
    ASSERT_EQ(m_Links.sends.size(), 2u);
    EXPECT_EQ(m_Links.sends[0].target, "entity Hero");
    EXPECT_EQ(m_Links.sends[1].target, "component Hero.Mesh");
    EXPECT_EQ(m_Links.sends[1].eventTypeId, SCORE_TYPE::ID);
    // The event is passed on for local delivery only. Any send flag here would put the received
    // message back on the network.
    EXPECT_EQ(m_Links.sends[1].flags, OE::EVENT_RAISE_LOCAL);
    EXPECT_EQ(app.heard.size(), 4u);

    // No such entity or component, another scope, no active scene: nothing is delivered.
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, raise, 2).u32(1).text("Villain").bytes()), 0);
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, raise, 3).u32(1).text("Hero").text("Sound").bytes()), 0);
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, raise, 3).u32(1).text("Villain").text("Mesh").bytes()), 0);
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, raise, 9).u32(1).bytes()), 0);
    m_Links.pActiveScene = nullptr;
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, raise, 1).u32(1).bytes()), 0);
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, raise, 2).u32(1).text("Hero").bytes()), 0);
    // Without an active scene the component scope fails, while the scene and entity scopes above
    // return 0.
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, raise, 3).u32(1).text("Hero").text("Mesh").bytes()), OE_F_FAIL);
    EXPECT_EQ(app.heard.size(), 4u);
    EXPECT_EQ(m_Links.sends.size(), 2u);

    // Every event went back to its pool, every reference was given back.
    EXPECT_EQ(m_Module.m_Scores.getLiveCount(), 0u);
    // Each keeps the one reference that goes with its registration. A higher count would mean that
    // a received message had looked up a target and not let it go.
    EXPECT_EQ(m_Hero.refs, 1);
    EXPECT_EQ(m_Mesh.refs, 1);
    // All 13 messages of this test are counted, those without a target included: counting follows
    // the message and not its delivery.
    EXPECT_EQ(statsOf(SCORE_TYPE::ID)[OE::EVENT_STAT_NUM_RECEIVED], 13u);
    for (CListener* p : {&app, &scene, &entity, &component})
        UnregisterForAllEvents(p);
}

// Feeds the recorded messages straight back in, so writer and reader are checked against each
// other and not against bytes built by hand.
TEST_F(NetworkEvents, WhatASenderSentArrivesAsItWas)
{
    CListener listener;
    ASSERT_EQ(RegisterForEvent(SYSTEM_TYPE, &listener, 0), 0);
    ASSERT_EQ(RegisterForEvent(SCORE_TYPE::ID, &listener, 0), 0);
    OE::CSimpleEvent system(SYSTEM_TYPE);
    system.setValue("hello there");
    CScoreEvent score(-5);
    RaiseEvent(&system, OE::EVENT_SEND_TO_PEERS, nullptr);
    RaiseEvent(&score, OE::EVENT_SEND_TO_PEERS, nullptr);
    for (const OETest::SENT_MESSAGE& message : m_Network.sent)
        EXPECT_EQ(receive(message.bytes, 0x80000001u), 0);
    EXPECT_EQ(listener.heard,
              (std::vector<HEARD>{{SYSTEM_TYPE, "hello there", 0x80000001u}, {SCORE_TYPE::ID, "-5", 0x80000001u}}));
    UnregisterForAllEvents(&listener);
}

TEST_F(NetworkEvents, WhatIsNotAnEventMessageIsLeftOrPassedOn)
{
    // Starts as true, so the false expected below proves that the call wrote the flag.
    bool bHandled = true;
    // Three bytes are less than the four that open a message, so it is left alone even though its
    // second byte names the event type.
    EXPECT_EQ(receive({0, OE::NMTYPE_EVENT, 0}, 7, &bHandled), 0);
    EXPECT_FALSE(bHandled);
    EXPECT_EQ(receive({0, 99, 0, 0}, 7, &bHandled), 0);
    EXPECT_FALSE(bHandled);
    // String identifiers go to their receiver with the message's size.
    EXPECT_EQ(receive({0, OE::NMTYPE_NETWORK_STRING_IDS, 0, 0, 0, 0}, 7, &bHandled), OE_F_SERIALIZE_READ_TOO_LARGE);
    EXPECT_TRUE(bHandled);

    OETest::CAssertCapture asserts;
    // Null data and a null handled flag are both refused with an assertion, which the count of two
    // below checks together.
    EXPECT_EQ(HandleSystemNetworkMessage(7, nullptr, 16, &bHandled), OE_F_INVALID_ARG);
    EXPECT_EQ(HandleSystemNetworkMessage(7, "\0\xC8\0\0", 4, nullptr), OE_F_INVALID_ARG);
    EXPECT_EQ(asserts.count(), 2u);
    // Without an event manager an event message fails.
    OE::CEventManager::destroy();
    const BYTES message = CMessage(SCORE_TYPE::ID, 1, 0).u32(1).bytes();
    // 16 bytes of head and 4 of score. The message still counts as handled, since its type was
    // recognised and only the delivery failed.
    EXPECT_EQ(HandleSystemNetworkMessage(7, message.data(), 20, &bHandled), OE_F_FAIL);
    EXPECT_TRUE(bHandled);
    // Puts a manager back in place, because TearDown destroys one.
    ASSERT_EQ(OE::CEventManager::create(), 0);
}

namespace
{
struct REFUSAL
{
    // Names the case in the failure trace, as the rows share the same checks.
    const char* szCase;
    BYTES message;
    oeResult result;
    // The one "_info" line, or null for none.
    const char* szText;
};
}

TEST_F(NetworkEvents, AMalformedOrRefusedMessageIsReleasedUndelivered)
{
    const oeUInt raise = OE::EVENT_MESSAGE_RAISE;
    const oeUInt system = raise | OE::EVENT_MESSAGE_SYSTEM;
    // The bare 16 byte head. Cut to 4 bytes it still passes as an event message, and cut to 15 it
    // lacks the last byte of the scope.
    const BYTES head = CMessage(SCORE_TYPE::ID, raise, 0).bytes();
    // One character more than the longest accepted name, which is 255.
    const std::string longName(256, 'n');
    // Ordered by how far reading gets: the head, making the event, its data, whether the type may
    // travel, the entity's name, the component's name. The type is judged by the data as well as
    // the head, because a simple event takes its id from its data and could otherwise arrive as a
    // registered type.
    const REFUSAL cases[] = {
        {"4 bytes", BYTES(head.begin(), head.begin() + 4), OE_F_SERIALIZE_READ_TOO_LARGE,
         "Unable to read event source type."},
        {"15 bytes", BYTES(head.begin(), head.begin() + 15), OE_F_SERIALIZE_READ_TOO_LARGE,
         "Unable to read event source type."},
        {"unknown type", CMessage(777, raise, 0).u32(1).bytes(), OE_F_UNKNOWN_EVENT_TYPE,
         "Unable to create system event for type: 777"},
        {"short data", CMessage(SCORE_TYPE::ID, raise, 0).bytes(), OE_F_SERIALIZE_READ_TOO_LARGE,
         "Unable to deserialize system event for type: 132186113"},
        {"short system data", CMessage(SYSTEM_TYPE, system, 0).u32(SYSTEM_TYPE).u32(5).bytes(),
         OE_F_SERIALIZE_READ_TOO_LARGE, "Unable to deserialize system event for type: 5000"},
        {"type that may not travel", CMessage(OE::EVENT_TYPE_SCENE_LOADED, raise, 0).u32(0).bytes(),
         OE_F_EVENT_TYPE_NOT_NETWORKED, nullptr},
        {"registered type as a system event", CMessage(OE::EVENT_TYPE_SCENE_LOADED, system, 0)
                                                  .u32(OE::EVENT_TYPE_SCENE_LOADED).text("").bytes(),
         OE_F_EVENT_TYPE_NOT_NETWORKED, nullptr},
        {"system event whose data names a registered type",
         CMessage(SYSTEM_TYPE, system, 0).u32(SCORE_TYPE::ID).text("").bytes(), OE_F_EVENT_TYPE_NOT_NETWORKED,
         nullptr},
        {"no entity name size", CMessage(SCORE_TYPE::ID, raise, 2).u32(1).bytes(), OE_F_SERIALIZE_READ_TOO_LARGE,
         "Unable to read event source entity name size."},
        {"entity name of 256", CMessage(SCORE_TYPE::ID, raise, 2).u32(1).text(longName).bytes(),
         OE_F_SERIALIZE_READ_TOO_LARGE, "Event source entity name size too large!"},
        {"entity name cut short", CMessage(SCORE_TYPE::ID, raise, 2).u32(1).u32(5).u32(0).bytes(),
         OE_F_SERIALIZE_READ_TOO_LARGE, "Error reading event source entity name."},
        {"component scope, empty entity name", CMessage(SCORE_TYPE::ID, raise, 3).u32(1).text("").text("Mesh").bytes(),
         OE_F_INVALID_ENTITY_NAME, nullptr},
        {"no component name size", CMessage(SCORE_TYPE::ID, raise, 3).u32(1).text("Hero").bytes(),
         OE_F_SERIALIZE_READ_TOO_LARGE, "Unable to read event source entity component name size."},
        {"component name of 256", CMessage(SCORE_TYPE::ID, raise, 3).u32(1).text("Hero").text(longName).bytes(),
         OE_F_SERIALIZE_READ_TOO_LARGE, "Event source entity component name size too large!"},
        {"component name cut short", CMessage(SCORE_TYPE::ID, raise, 3).u32(1).text("Hero").u32(4).bytes(),
         OE_F_SERIALIZE_READ_TOO_LARGE, "Error reading event source entity component name."},
    };
    // One listener is registered at each level and for each type a case could reach, so a single
    // empty list proves that nothing was delivered.
    CListener listener;
    for (oeUInt id : {SCORE_TYPE::ID, SYSTEM_TYPE, OE::EVENT_TYPE_SCENE_LOADED})
        RegisterForEvent(id, &listener, 0);
    m_pManager->registerForEntityEvent(AsEntity(m_Hero), SCORE_TYPE::ID, &listener, 0);
    m_pManager->registerForEntityComponentEvent(AsComponent(m_Mesh), SCORE_TYPE::ID, &listener, 0);
    for (const REFUSAL& c : cases)
    {
        SCOPED_TRACE(c.szCase);
        // Made anew for each case, so the lines of one row cannot hide or stand in for those of
        // another.
        OETest::CLogCapture log;
        bool bHandled = false;
        EXPECT_EQ(receive(c.message, 7, &bHandled), c.result);
        EXPECT_TRUE(bHandled);
        EXPECT_EQ(log.on("_info"), c.szText ? std::vector<std::string>{c.szText} : std::vector<std::string>{});
        EXPECT_TRUE(listener.heard.empty());
        EXPECT_TRUE(m_Links.sends.empty());
        // The pooled event has to be given back on each way out, also when reading stops after it
        // was made.
        EXPECT_EQ(m_Module.m_Scores.getLiveCount(), 0u);
        EXPECT_EQ(m_Hero.refs, 1);
        EXPECT_EQ(m_Mesh.refs, 1);
    }
    // 255 characters is a name.
    m_Hero.name.assign(255, 'h');
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, raise, 2).u32(8).text(m_Hero.name).bytes()), 0);
    // On the entity, and on the application above it.
    EXPECT_EQ(listener.heard, (std::vector<HEARD>{{SCORE_TYPE::ID, "8", 7}, {SCORE_TYPE::ID, "8", 7}}));
    UnregisterForAllEvents(&listener);
}

TEST_F(NetworkEvents, WhileASceneLoadsOnlyLoadSafeTypesGetThrough)
{
    CListener listener;
    // The score and the system type are expected to be held back and the beacon to pass, all
    // through the same listener.
    for (oeUInt id : {SCORE_TYPE::ID, BEACON_TYPE::ID, SYSTEM_TYPE})
        RegisterForEvent(id, &listener, 0);
    m_pManager->setSceneLoading(true);
    OETest::CLogCapture log;
    // Dropping a message while a scene loads is not a failure, so the call returns 0 like a
    // delivered one.
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, 1, 0).u32(1).bytes()), 0);
    EXPECT_EQ(receive(CMessage(SYSTEM_TYPE, 3, 0).u32(SYSTEM_TYPE).text("x").bytes()), 0);
    EXPECT_EQ(receive(CMessage(BEACON_TYPE::ID, 1, 0).u32(2).bytes()), 0);
    // A type nobody knows is not dropped: it fails to be made.
    EXPECT_EQ(receive(CMessage(777, 1, 0).u32(1).bytes()), OE_F_UNKNOWN_EVENT_TYPE);
    EXPECT_EQ(listener.heard, (std::vector<HEARD>{{BEACON_TYPE::ID, "2", 7}}));
    // A dropped message was never counted.
    EXPECT_EQ(statsOf(SCORE_TYPE::ID)[OE::EVENT_STAT_NUM_RECEIVED], 0u);
    EXPECT_EQ(statsOf(BEACON_TYPE::ID)[OE::EVENT_STAT_NUM_RECEIVED], 1u);

    m_pManager->setSceneLoading(false);
    EXPECT_EQ(receive(CMessage(SCORE_TYPE::ID, 1, 0).u32(3).bytes()), 0);
    // The beacon and the new score make two. The messages dropped earlier are not kept and
    // delivered afterwards.
    EXPECT_EQ(listener.heard.size(), 2u);
    UnregisterForAllEvents(&listener);
}

TEST_F(NetworkEvents, TheReceiveTraceNamesWhatArrives)
{
    // SetUp's manager was made before the trace setting was there, so it is replaced by one made
    // after it.
    OE::CEventManager::destroy();
    SetSystemConfigVal("DebugTrace.ReceiveEvents", "true");
    ASSERT_EQ(OE::CEventManager::create(), 0);
    // The old pointer refers to the destroyed manager and has to be fetched again.
    m_pManager = OE::CEventManager::getInstance();
    OETest::CLogCapture log;
    receive(CMessage(SCORE_TYPE::ID, 1, 0).u32(1).bytes());
    receive(CMessage(777, 1, 0).u32(1).bytes());
    receive(CMessage(SYSTEM_TYPE, 3, 0).u32(SYSTEM_TYPE).text("").bytes());
    // Three messages give two lines: the system event is received without a trace line.
    EXPECT_EQ(log.on("_noConsole"), (std::vector<std::string>{"*** Receiving Event Score", "*** Unknown EventType 777"}));
    // Drops the trace setting so that the managers of later tests start without it.
    OE::FreeSystemConfig();
}

TEST_F(NetworkEvents, StatisticsCountEachTypesMessagesAndLogAsATable)
{
    // Sizes 40 and 60, counted once in each direction, give the row "Score|40|60|1|1". The two
    // sizes share one minimum and one maximum, whichever way the message went.
    TrackNetworkEvent(SCORE_TYPE::ID, 40, true);
    TrackNetworkEvent(SCORE_TYPE::ID, 60, false);
    // No type has this id. The call must neither fail nor add a row, which the line count below
    // confirms.
    TrackNetworkEvent(999, 10, true);
    OETest::CLogCapture log;
    LogSystemNetworkStatistics();
    LogSystemNetworkMessage();
    const std::vector<std::string> lines = log.on("_noConsole");
    oeUInt numTypes = 0;
    OE::GetEventFactoryEntries(&numTypes);
    // One line for each registered type and three around them: the title, the column names and the
    // closing title.
    ASSERT_EQ(lines.size(), numTypes + 3);
    EXPECT_EQ(log.count(), lines.size());
    EXPECT_EQ(lines.front(), "---- EventFactory Statistics ----");
    EXPECT_EQ(lines[1], "Name | MinSizePacket | MaxSizePacket | NumSend | NumReceived");
    EXPECT_EQ(lines.back(), "---- EventFactory Statistics ----");
    // In the registry's order, by name: Beacon, DestroySystem, ...
    EXPECT_EQ(lines[2], "Beacon|4294967295|0|0|0");
    EXPECT_EQ(lines[3], "DestroySystem|4294967295|0|0|0");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Score|40|60|1|1"), lines.end());
}

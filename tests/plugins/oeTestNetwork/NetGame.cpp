// "oeNetGame.dll": the application of the two-process network run. Its mode
// comes from "NetGame.mode": "ListenServer" listens on "NetGame.port" (0: the
// system chooses) and logs the port; "Client" connects to
// "NetGame.serverAddress" (default 127.0.0.1) at "NetGame.serverPort". It
// loads the transport "oeTestNetwork.dll" unless the core has it already, and
// pumps it once a frame, so received events arrive on the frame thread.
//
// The client greets the server with a Greeting event (a type of this
// library's module) and a note (a simple event); the server answers the
// sender alone with the next Greeting and every peer with a note. The server
// then makes the string identifiers of "Fighter" and "NetworkPropertySet"
// (each announced to every peer), sends the sender its whole table and an
// EntitySync event carrying the state of an entity "Ship" of template
// Fighter with a network property set. The client, once it has that, logs the
// identifiers it learnt, is refused one of its own, and answers with the state
// of "Scout", written with the identifiers it learnt. Each side logs what
// arrived and from whom, stops once it has heard all three (the server also
// waits for its peer to leave), and logs its traffic statistics when
// released. A side that waits longer than "NetGame.maxFrames" frames fails.
#include "TestNetwork.h"

#include "oeCore/Utils/CEventBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/CPooledEventFactory.h"
#include "oeCore/Utils/CSimpleEvent.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/oePlugins.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The module 0x4E4 numbers its event types after itself.
constexpr uint16_t NET_GAME_MODULE_ID = 0x4E4;
constexpr oeUInt GREETING_TYPE = 0x4E40001;
// A simple event: no factory, it travels as a system event.
constexpr oeUInt NOTE_TYPE = 0x4E40100;
constexpr int DEFAULT_MAX_FRAMES = 3000;
constexpr uint32_t IDLE_MILLISECONDS = 5;

struct GREETING_DATA
{
    oeInt number;
};
}

namespace OE
{
template<>
struct EVENT_WIRE<GREETING_DATA>
{
    static constexpr oeUInt SIZE = 4;
    static void write(const GREETING_DATA& data, uint8_t* pBytes) { std::memcpy(pBytes, &data.number, 4); }
    static void read(GREETING_DATA& data, const uint8_t* pBytes) { std::memcpy(&data.number, pBytes, 4); }
};
}

namespace
{
class CGreetingEvent final : public OE::CEventBase<CGreetingEvent, GREETING_DATA>
{
public:
    static const OE::EVENT_TYPE_INFO TYPE_INFO;
    static const OE::CScriptingTable<CGreetingEvent>& scriptingTable()
    {
        static const OE::CScriptingTable<CGreetingEvent> s_Table(
            "CGreetingEvent", {OE::Property<&CGreetingEvent::getNumber, &CGreetingEvent::setNumber>(
                                  "number", "0", OE::PROPERTY_FLAGS_PERSISTENT, "How many greetings came before.")});
        return s_Table;
    }
    explicit CGreetingEvent(oeInt number = 0) { m_Data.number = number; }

private:
    oeInt getNumber() const { return m_Data.number; }
    oeResult setNumber(oeInt number)
    {
        m_Data.number = number;
        return 0;
    }
};
const OE::EVENT_TYPE_INFO CGreetingEvent::TYPE_INFO = {GREETING_TYPE, "Greeting", "One side greets the other.",
                                                       __FILE__, OE::EVENT_TYPE_FLAG_NETWORKED};

class CNetGameModule final : public OE::CModule
{
public:
    CNetGameModule()
    {
        m_Info.id = NET_GAME_MODULE_ID;
        m_Info.szName = "NetGame";
        m_Info.szDescription = "The two-process network run.";
        m_Info.szFilename = __FILE__;
        m_Info.szPackage = "test";
        addEventFactory(&m_Greetings);
    }

private:
    OE::CPooledEventFactory<CGreetingEvent, 2> m_Greetings;
};

void Say(const OE::CString& text)
{
    LogString(OE::LOG_CHANNEL_INFO, text.c_str());
}

OE::CString Number(unsigned value)
{
    char szNumber[16];
    std::snprintf(szNumber, sizeof szNumber, "%u", value);
    return OE::CString(szNumber);
}

// A copy: the text the core hands out is its own.
OE::CString Setting(const char* szName, const char* szDefault)
{
    const char* const szValue = GetSystemConfigVal(szName);
    return OE::CString(szValue && *szValue ? szValue : szDefault);
}

// A typed value of the network property set's property, stored with its text.
void StoreValue(OE::IEntityComponentState* pState, oeConstStr szName, oeConstStr szText)
{
    const OE::ENTITY_COMPONENT_INFO* const pInfo = GetEntityComponentInfo("NetworkPropertySet");
    const int16_t index = OE::FindPropertyIndex(szName, pInfo ? pInfo->pScriptingInfo : nullptr);
    if (index < 0)
        return;
    OE::PROPERTY_VALUE value = {};
    value.index = static_cast<uint16_t>(index);
    if (OE_SUCCEEDED(OE::SetScriptValueFromString(&value.value, pInfo->pScriptingInfo->properties[index].szType,
                                                  szText)))
        pState->setProperty(szName, szText, &value);
    OE::FreeScriptValue(&value.value);
}

// An EntitySync event carrying an entity of template Fighter with a network
// property set, raised for the listed peer, or for the server without one.
void SendEntityState(oeConstStr szName, oeUInt networkID, int16_t priority, OE::INetworkAddress* pTo)
{
    OE::IEvent* pEvent = nullptr;
    void* pSync = nullptr;
    if (OE_FAILED(CreateSystemEvent(OE::EVENT_TYPE_ENTITY_SYNC, &pEvent)) || !pEvent ||
        OE_FAILED(pEvent->getInterface(OE_IID_ENTITY_SYNC_EVENT, &pSync)))
    {
        Say("NetGame: no EntitySync event to send");
        return;
    }
    OE::IEntityState* const pState = static_cast<OE::IEntitySyncEvent*>(pSync)->getEntityState();
    OE::IEntityComponentState* pSettings = nullptr;
    if (pState && OE_SUCCEEDED(pState->init(szName, "Fighter", priority, OE::ENTITY_FLAG_NETWORKED)) &&
        OE_SUCCEEDED(pState->createEntityComponentState("net", "NetworkPropertySet", &pSettings)))
    {
        pState->setNetworkID(networkID);
        pSettings->setPriority(-2);
        pSettings->setFlags(0x04);
        StoreValue(pSettings, "syncRate", "0.25");
        StoreValue(pSettings, "active", "false");
        const OE::NETWORK_EVENT_OPTIONS options = {&pTo, 1, 2, 1};
        RaiseEvent(pEvent, pTo ? OE::EVENT_SEND_TO_PEERS : OE::EVENT_SEND_TO_SERVER, pTo ? &options : nullptr);
    }
    else
    {
        Say("NetGame: no entity state to send");
    }
    void* pObject = nullptr;
    if (OE_SUCCEEDED(pEvent->getInterface(OE_IID_OBJECT, &pObject)))
        static_cast<OE::IObject*>(pObject)->release();
}

class CNetGame final : public OE::IRuntimeApplication, public OE::INetworkApplication, public OE::IEventHandler
{
public:
    oeResult init() override
    {
        m_Mode = modeSetting();
        if (m_Mode != OE::NETWORK_MODE_LISTEN_SERVER && m_Mode != OE::NETWORK_MODE_CLIENT)
        {
            Say("NetGame: NetGame.mode is neither ListenServer nor Client");
            return OE_F_FAIL;
        }
        m_MaxFrames = std::atoi(Setting("NetGame.maxFrames", "0").c_str());
        if (m_MaxFrames <= 0)
            m_MaxFrames = DEFAULT_MAX_FRAMES;
        oeResult result = RegisterModule(&m_Module);
        if (OE_SUCCEEDED(result))
            result = loadTransport();
        if (OE_SUCCEEDED(result))
            result = m_Mode == OE::NETWORK_MODE_LISTEN_SERVER ? listen() : connect();
        if (OE_SUCCEEDED(result))
            result = RegisterForEvent(GREETING_TYPE, this, 0);
        if (OE_SUCCEEDED(result))
            result = RegisterForEvent(NOTE_TYPE, this, 0);
        if (OE_SUCCEEDED(result))
            result = RegisterForEvent(OE::EVENT_TYPE_ENTITY_SYNC, this, 0);
        return result;
    }
    void activate() override {}
    void deactivate() override {}

    oeResult update() override
    {
        ++m_Frame;
        m_pTransport->pump(IDLE_MILLISECONDS);
        // The core takes up the "Network" component at the end of the first frame.
        if (!isServer() && m_Frame == 2)
            greetServer();
        if (m_bHeardGreeting && m_bHeardNote && m_bHeardState && (!isServer() || m_pTransport->getNumPeersLeft() > 0))
        {
            Say(OE::CString(role()) + " done after " + Number(static_cast<unsigned>(m_Frame)) + " frames");
            return OE_S_EXIT_SYSTEM;
        }
        if (!isServer() && m_pTransport->getNumPeersLeft() > 0)
        {
            Say(OE::CString(role()) + " lost the server");
            return OE_F_FAIL;
        }
        if (m_Frame >= m_MaxFrames)
        {
            Say(OE::CString(role()) + " gave up after " + Number(static_cast<unsigned>(m_Frame)) + " frames");
            return OE_F_FAIL;
        }
        return 0;
    }

    void release() override
    {
        UnregisterForAllEvents(this);
        LogSystemNetworkStatistics();
        UnregisterModule(&m_Module);
        Say("NetGame: released");
    }
    oeUInt getNumThreads() override { return 0; }
    oeUInt getThreadID(oeUInt) override { return 0xFFFFFFFFu; }
    oeUInt getNetworkMode() override { return modeSetting(); }

    oeResult handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent* pEvent) override
    {
        const oeUInt* const pSender = GetEventNetworkAddress(pEvent);
        const OE::CString from = pSender ? " from peer " + Number(*pSender) : OE::CString(" from here");
        if (eventTypeId == GREETING_TYPE)
        {
            const oeInt number = static_cast<const GREETING_DATA*>(pData)->number;
            Say(OE::CString(role()) + " heard Greeting " + Number(static_cast<unsigned>(number)) + from);
            m_bHeardGreeting = true;
            if (isServer() && pSender)
                answer(*pSender, number);
        }
        else if (eventTypeId == OE::EVENT_TYPE_ENTITY_SYNC)
        {
            Say(OE::CString(role()) + " heard EntitySync" + from);
            m_bHeardState = true;
            if (!isServer() && pSender)
                answerState();
        }
        else if (eventTypeId == NOTE_TYPE)
        {
            Say(OE::CString(role()) + " heard note \"" + static_cast<const OE::CSimpleEvent*>(pData)->getValue() +
                "\"" + from);
            m_bHeardNote = true;
        }
        return 0;
    }

private:
    static oeUInt modeSetting()
    {
        const OE::CString mode = Setting("NetGame.mode", "");
        if (std::strcmp(mode.c_str(), "ListenServer") == 0)
            return OE::NETWORK_MODE_LISTEN_SERVER;
        if (std::strcmp(mode.c_str(), "Client") == 0)
            return OE::NETWORK_MODE_CLIENT;
        return OE::NETWORK_MODE_NONE;
    }
    bool isServer() const { return m_Mode == OE::NETWORK_MODE_LISTEN_SERVER; }
    const char* role() const { return isServer() ? "NetGame: server" : "NetGame: client"; }

    oeResult loadTransport()
    {
        const OE::CString transport = Setting("NetGame.transportFile", "oeTestNetwork.dll");
        // Listed by the environment, the core has loaded it already.
        if (!Win32_GetDLLHModule(transport.c_str()))
        {
            const oeResult result = Win32_LoadDLL(transport.c_str());
            if (OE_FAILED(result))
                return result;
        }
        void* pTransport = nullptr;
        const oeResult result = GetComponentInstance("Network", OETestNetwork::IID_TEST_TRANSPORT, &pTransport);
        m_pTransport = static_cast<OETestNetwork::ITestTransport*>(pTransport);
        return OE_SUCCEEDED(result) && !m_pTransport ? OE_F_FAIL : result;
    }

    oeResult listen()
    {
        uint16_t port = 0;
        const oeResult result =
            m_pTransport->listen(static_cast<uint16_t>(std::atoi(Setting("NetGame.port", "0").c_str())), &port);
        if (OE_SUCCEEDED(result))
            Say("NetGame: listening on port " + Number(port));
        return result;
    }

    oeResult connect()
    {
        const OE::CString host = Setting("NetGame.serverAddress", "127.0.0.1");
        const OE::CString port = Setting("NetGame.serverPort", "0");
        const oeResult result = m_pTransport->connect(host.c_str(), static_cast<uint16_t>(std::atoi(port.c_str())));
        Say(OE::CString(OE_SUCCEEDED(result) ? "NetGame: connected to " : "NetGame: cannot connect to ") + host +
            ":" + port);
        return result;
    }

    void greetServer()
    {
        CGreetingEvent greeting(1);
        RaiseEvent(&greeting, OE::EVENT_SEND_TO_SERVER, nullptr);
        OE::CSimpleEvent note(NOTE_TYPE);
        note.setValue("hello from the client");
        RaiseEvent(&note, OE::EVENT_SEND_TO_SERVER, nullptr);
    }

    // The next Greeting to the sender alone, and a note to every peer.
    void answer(oeUInt sender, oeInt number)
    {
        OE::INetworkAddress* pPeer = m_pTransport->findPeer(sender);
        if (!pPeer)
            return;
        CGreetingEvent reply(number + 1);
        const OE::NETWORK_EVENT_OPTIONS options = {&pPeer, 1, 2, 1};
        RaiseEvent(&reply, OE::EVENT_SEND_TO_PEERS, &options);
        OE::CSimpleEvent note(NOTE_TYPE);
        note.setValue(("welcome, peer " + Number(sender)).c_str());
        RaiseEvent(&note, OE::EVENT_SEND_TO_PEERS, nullptr);

        // Each new identifier is announced to every peer; the sender also gets the whole table.
        const oeUInt fighter = CreateNetworkStringID("Fighter");
        const oeUInt settings = CreateNetworkStringID("NetworkPropertySet");
        Say("NetGame: server made string ids Fighter=" + Number(fighter) + " NetworkPropertySet=" + Number(settings));
        SendSyncNetworkStringIDs(pPeer);
        SendEntityState("Ship", 42, 5, pPeer);
    }

    // What the client learnt from the server's table, and its own entity state.
    void answerState()
    {
        Say("NetGame: client knows Fighter=" + Number(GetNetworkStringID("Fighter")) +
            " NetworkPropertySet=" + Number(GetNetworkStringID("networkpropertyset")));
        if (CreateNetworkStringID("Scout") == OE::INVALID_NETWORK_STRING_ID)
            Say("NetGame: client may not make string ids");
        SendEntityState("Scout", 7, 3, nullptr);
    }

    CNetGameModule m_Module;
    OETestNetwork::ITestTransport* m_pTransport = nullptr;
    oeUInt m_Mode = OE::NETWORK_MODE_NONE;
    int m_MaxFrames = DEFAULT_MAX_FRAMES;
    int m_Frame = 0;
    bool m_bHeardGreeting = false;
    bool m_bHeardNote = false;
    bool m_bHeardState = false;
};

CNetGame g_Game;
}

OE_PLUGIN_EXPORT const char* OrielDLL_GetOrielBuildType()
{
    return GetOrielBuildType();
}

OE_PLUGIN_EXPORT int OrielDLL_GetOrielVersion()
{
    return GetOrielVersion();
}

OE_PLUGIN_EXPORT OE::IRuntimeApplication* OrielDLL_GetRuntimeApplication()
{
    return &g_Game;
}

OE_PLUGIN_EXPORT OE::INetworkApplication* OrielDLL_GetNetworkApplication()
{
    return &g_Game;
}

// Every system message a peer could send, handed to the core as the transport
// hands it, once as things stand and once while a scene loads. Handlers on
// the application, an active scene, an entity and its component check what
// reaches them: only types that may travel, never a simple event in place of
// a registered type, and the sender kept for exactly the delivery. After each
// message every event is back in its pool and every reference given back.
// String-identifier messages meet a table: a refused one leaves it as it was,
// a taken one leaves every entry's text with its identifier, and the two
// indexes of the table always hold the same records in their orders.
#include "CoreRegistries.h"
#include "FuzzCheck.h"
#include "FuzzNetworkStrings.h"
#include "events/FakeEventLinks.h"
#include "events/ScoreEvents.h"

#include "oeCore/Utils/CEventBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/CPooledEventFactory.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/system/ModuleRegistry.h"
#include "oeCore/values/ScriptTextPools.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
class CScoreModule final : public OE::CModule
{
public:
    CScoreModule()
    {
        m_Info.id = 0x7E1;
        m_Info.szName = "FuzzScores";
        addEventFactory(&m_Scores);
        addEventFactory(&m_Beacons);
    }
    // 0x7E10001 may travel, 0x7E10002 also while a scene loads.
    OE::CPooledEventFactory<OETest::CScoreEvent, 2> m_Scores;
    OE::CPooledEventFactory<OETest::CBeaconEvent, 2> m_Beacons;
};

// The types a handler listens to: every core type, the module's, and one simple event.
const oeUInt LISTENED[] = {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 0x7E10001, 0x7E10002, 5000};

class CChecker final : public OE::IEventHandler
{
public:
    virtual ~CChecker() = default;
    oeResult handleEvent(oeUInt eventTypeId, const void*, const OE::IEvent* pEvent) override
    {
        OE::IEvent* const pLent = const_cast<OE::IEvent*>(pEvent);
        const OE::EVENT_TYPE_INFO* const pInfo = pLent->getEventTypeInfo();
        FUZZ_CHECK(pInfo && pInfo->id == eventTypeId && (pInfo->flags & OE::EVENT_TYPE_FLAG_NETWORKED));
        // A registered type always arrives as itself.
        const bool bSimple = std::strcmp(pInfo->szName, "SimpleEvent") == 0;
        FUZZ_CHECK(!bSimple || !FindEventFactory(eventTypeId));
        const oeUInt* const pSender = GetEventNetworkAddress(pEvent);
        FUZZ_CHECK(pSender && *pSender == sender);
        pLast = pEvent;
        return 0;
    }
    oeUInt sender = 0;
    const OE::IEvent* pLast = nullptr;
};

struct HARNESS
{
    HARNESS()
    {
        FUZZ_CHECK(OE_SUCCEEDED(OETest::StartCoreRegistries()));
        FUZZ_CHECK(OE_SUCCEEDED(RegisterModule(&module)));
        FUZZ_CHECK(OE_SUCCEEDED(OE::CEventManager::create()));
        pManager = OE::CEventManager::getInstance();
        hero.components = {&mesh};
        links.sceneEntities = {&hero};
        links.pActiveScene = &scene;
        for (oeUInt id : LISTENED)
        {
            RegisterForEvent(id, &checker, 0);
            pManager->registerForSceneEvent(OETest::AsScene(scene), id, &checker, 1);
            pManager->registerForEntityEvent(OETest::AsEntity(hero), id, &checker, 2);
            pManager->registerForEntityComponentEvent(OETest::AsComponent(mesh), id, &checker, 3);
        }
        heroRefs = hero.refs;
        meshRefs = mesh.refs;
        InitNetworkStrings();
    }

    void run(const uint8_t* data, size_t size, bool bLoading)
    {
        pManager->setSceneLoading(bLoading);
        // A copy of exactly the size, so that any read past it is seen.
        std::vector<uint8_t> message(data, data + size);
        checker.sender = static_cast<oeUInt>(size * 2654435761u);
        checker.pLast = nullptr;
        const bool bStringIDs = size >= 4 && data[1] == OE::NMTYPE_NETWORK_STRING_IDS;
        // A table that grew large starts again, so every check stays cheap.
        if (bStringIDs && OE::g_pNetworkStrings->size() > 32)
        {
            ClearNetworkStrings();
            InitNetworkStrings();
        }
        const std::vector<OEFuzz::RECORD> before = bStringIDs ? OEFuzz::CheckedTable() : std::vector<OEFuzz::RECORD>();
        bool bHandled = true;
        const oeResult result =
            HandleSystemNetworkMessage(checker.sender, message.data(), static_cast<oeUInt>(message.size()), &bHandled);
        const bool bOurs = size >= 4 && (data[1] == OE::NMTYPE_EVENT || bStringIDs);
        FUZZ_CHECK(bHandled == bOurs);
        if (bStringIDs)
        {
            std::map<std::string, oeUInt> entries;
            const bool bSound = OEFuzz::ReadEntries(message.data(), message.size(), entries);
            FUZZ_CHECK(OE_SUCCEEDED(result) == bSound);
            const std::vector<OEFuzz::RECORD> after = OEFuzz::CheckedTable();
            if (!bSound)
                FUZZ_CHECK(after == before);
            for (const auto& entry : entries)
                if (bSound)
                    FUZZ_CHECK(GetNetworkStringID(entry.first.c_str()) == entry.second);
        }
        FUZZ_CHECK(!checker.pLast || !GetEventNetworkAddress(checker.pLast));
        // The direct sends to components went to the fake, which only lists them.
        links.sends.clear();
        FUZZ_CHECK(hero.refs == heroRefs && mesh.refs == meshRefs);
        FUZZ_CHECK(module.m_Scores.getLiveCount() == 0 && module.m_Beacons.getLiveCount() == 0);
    }

    OETest::CFakeEventLinks links;
    OETest::FAKE_SCENE scene;
    OETest::FAKE_ENTITY hero{"Hero", &scene};
    OETest::FAKE_COMPONENT mesh{"Mesh", &hero};
    CScoreModule module;
    CChecker checker;
    OE::CEventManager* pManager = nullptr;
    int heroRefs = 0;
    int meshRefs = 0;
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HARNESS* const s_pHarness = new HARNESS();
    s_pHarness->run(data, size, false);
    s_pHarness->run(data, size, true);
    return 0;
}

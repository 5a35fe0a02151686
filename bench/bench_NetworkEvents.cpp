// Event messages: one sent to a transport that keeps a copy of it, and one
// received and delivered, each beside a local raise of the same event to the
// same handler. The registry holds the core's types and one of a plug-in's.
#include "oeCore/Utils/CEventBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/CPooledEventFactory.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/system/ModuleRegistry.h"
#include "oeCore/values/ScriptTextPools.h"

#include "BenchSummary.h"
#include "CoreRegistries.h"
#include "events/ScoreEvents.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
using OETest::SCORE_DATA;

// The tests' score under a class of this file's own, as the rows were
// measured: the tests' template made the receive row slower here.
constexpr oeUInt SCORE_TYPE = OETest::SCORE_TYPE::ID;

class CScoreEvent final : public OE::CEventBase<CScoreEvent, SCORE_DATA>
{
public:
    static const OE::EVENT_TYPE_INFO TYPE_INFO;
    static const OE::CScriptingTable<CScoreEvent>& scriptingTable()
    {
        static const OE::CScriptingTable<CScoreEvent> s_Table(
            "CScoreEvent", {OE::Property<&CScoreEvent::getScore, &CScoreEvent::setScore>(
                               "score", "0", OE::PROPERTY_FLAGS_PERSISTENT, "The score.")});
        return s_Table;
    }
    explicit CScoreEvent(oeInt score = 0) { m_Data.score = score; }

private:
    oeInt getScore() const { return m_Data.score; }
    oeResult setScore(oeInt score)
    {
        m_Data.score = score;
        return 0;
    }
};
const OE::EVENT_TYPE_INFO CScoreEvent::TYPE_INFO = {SCORE_TYPE, "Score", "A score.", __FILE__,
                                                    OE::EVENT_TYPE_FLAG_NETWORKED};

class CScoreModule final : public OE::CModule
{
public:
    CScoreModule()
    {
        m_Info.id = 0x7E1;
        m_Info.szName = "BenchScores";
        addEventFactory(&m_Scores);
    }
    OE::CPooledEventFactory<CScoreEvent, 2> m_Scores;
};

// Keeps a copy of the last message, as a transport queues what it sends.
class CRecordingNetwork final : public OE::INetwork
{
public:
    virtual ~CRecordingNetwork() = default;
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_NETWORK)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::INetwork*>(this);
        return 0;
    }
    void release() override {}
    OE::INetworkAddress* getServerAddress() override { return nullptr; }
    oeResult sendTo(const void* pData, oeUInt size, oeUInt, oeUInt, OE::INetworkAddress*) override
    {
        return keep(pData, size);
    }
    oeUInt getNumPeers() override { return 0; }
    OE::INetworkAddress* getPeer(oeUInt) override { return nullptr; }
    oeResult broadcast(const void* pData, oeUInt size, oeUInt, oeUInt) override { return keep(pData, size); }

    std::vector<uint8_t> last;

private:
    oeResult keep(const void* pData, oeUInt size)
    {
        const uint8_t* const p = static_cast<const uint8_t*>(pData);
        last.assign(p, p + size);
        return 0;
    }
};

class CCounter final : public OE::IEventHandler
{
public:
    virtual ~CCounter() = default;
    oeResult handleEvent(oeUInt, const void* pData, const OE::IEvent*) override
    {
        m_Sum += static_cast<const SCORE_DATA*>(pData)->score;
        return 0;
    }
    int64_t m_Sum = 0;
};

// The system as far as events need it, with the transport published and one handler.
class CNetworkScope
{
public:
    CNetworkScope()
    {
        OETest::StartCoreRegistries();
        RegisterModule(&m_Module);
        OE::CEventManager::create();
        AddComponentInstance("Network", &network);
        OE::CEventManager::getInstance()->updateNetwork();
        RegisterForEvent(SCORE_TYPE, &handler, 0);
    }
    ~CNetworkScope()
    {
        UnregisterForAllEvents(&handler);
        RemoveComponentInstance("Network");
        OE::CEventManager::destroy();
        UnregisterModule(&m_Module);
        OETest::StopCoreRegistries();
    }

    CRecordingNetwork network;
    CCounter handler;

private:
    CScoreModule m_Module;
};

void BM_NetworkEvents_LocalRaise(benchmark::State& state)
{
    CNetworkScope scope;
    CScoreEvent event(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(RaiseEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr));
    benchmark::DoNotOptimize(scope.handler.m_Sum);
}
BENCHMARK(BM_NetworkEvents_LocalRaise);

// A raise that only sends: the message built, handed over and counted.
void BM_NetworkEvents_SendToRecordingTransport(benchmark::State& state)
{
    CNetworkScope scope;
    CScoreEvent event(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(RaiseEvent(&event, OE::EVENT_SEND_TO_PEERS, nullptr));
    if (scope.network.last.size() != 20)
        state.SkipWithError("the message is not 20 bytes");
}
BENCHMARK(BM_NetworkEvents_SendToRecordingTransport);
OE_BENCH_SUMMARY("network events: send one to a recording transport", "BM_NetworkEvents_SendToRecordingTransport",
                 "BM_NetworkEvents_LocalRaise", 3.0);

// The same message received: the event made from its pool, read, delivered
// to the handler and given back.
void BM_NetworkEvents_HandleSystemNetworkMessage(benchmark::State& state)
{
    CNetworkScope scope;
    CScoreEvent event(3);
    RaiseEvent(&event, OE::EVENT_SEND_TO_PEERS, nullptr);
    const std::vector<uint8_t> message = scope.network.last;
    bool bHandled = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            HandleSystemNetworkMessage(7, message.data(), static_cast<oeUInt>(message.size()), &bHandled));
    if (scope.handler.m_Sum != 3 * static_cast<int64_t>(state.iterations()))
        state.SkipWithError("not every message reached the handler");
}
BENCHMARK(BM_NetworkEvents_HandleSystemNetworkMessage);
OE_BENCH_SUMMARY("network events: receive and deliver one", "BM_NetworkEvents_HandleSystemNetworkMessage",
                 "BM_NetworkEvents_LocalRaise", 3.0);

// What the receive spends on the event alone: made from its pool (each event
// construction reads "Core.LoadPropertiesFailed") and given back.
void BM_NetworkEvents_PooledEventMadeAndReleased(benchmark::State& state)
{
    CNetworkScope scope;
    OE::IEventFactory* const pFactory = FindEventFactory(SCORE_TYPE);
    for (auto _ : state)
    {
        OE::IEvent* pEvent = nullptr;
        pFactory->createEvent(&pEvent);
        void* pObject = nullptr;
        pEvent->getInterface(OE_IID_OBJECT, &pObject);
        static_cast<OE::IObject*>(pObject)->release();
    }
}
BENCHMARK(BM_NetworkEvents_PooledEventMadeAndReleased);
}

// Event delivery and the balanced tree set, each beside the standard way of
// doing the same work.
#include "oeCore/Utils/CAATreeSet.h"
#include "oeCore/Utils/CSimpleEvent.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/oeEvents.h"

#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <vector>

namespace
{
constexpr oeUInt TYPE = 1000;

// Counts what it hears; the answer lets the delivery go on.
class CCounter final : public OE::IEventHandler
{
public:
    virtual ~CCounter() = default;
    oeResult handleEvent(oeUInt eventTypeId, const void*, const OE::IEvent*) override
    {
        // Adding the id makes each call leave a visible effect: one delivery of TYPE raises the
        // sum by 1000.
        m_Count += eventTypeId;
        return 0;
    }
    uint64_t m_Count = 0;
};

// A manager of its own for one benchmark.
class CManagerScope
{
public:
    // Creation and destruction are tied to scope, so a benchmark declares this before its first
    // registration and the manager is gone when the function returns.
    CManagerScope() { OE::CEventManager::create(); }
    ~CManagerScope() { OE::CEventManager::destroy(); }
};

void BM_Events_RaiseEvent(benchmark::State& state)
{
    CManagerScope manager;
    std::vector<CCounter> handlers(static_cast<size_t>(state.range(0)));
    // Priorities cycle through 0 to 6. With 10 handlers, priorities 0, 1 and 2 are held by two
    // handlers each and the other four by one.
    for (size_t i = 0; i < handlers.size(); ++i)
        RegisterForEvent(TYPE, &handlers[i], static_cast<int16_t>(i % 7));
    OE::CSimpleEvent event(TYPE);
    for (auto _ : state)
        benchmark::DoNotOptimize(RaiseEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr));
    // Items are deliveries, not raises: with the argument 100, one iteration counts as 100 items,
    // so the rates of different handler counts can be compared.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Events_RaiseEvent)->Arg(1)->Arg(10)->Arg(100);

// The same handlers called through a vector of interfaces, stopping where one consumes.
void BM_Events_StdVectorVirtualCalls(benchmark::State& state)
{
    std::vector<CCounter> handlers(static_cast<size_t>(state.range(0)));
    std::vector<OE::IEventHandler*> list;
    for (CCounter& handler : handlers)
        list.push_back(&handler);
    OE::CSimpleEvent event(TYPE);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(list.data());
        oeResult result = 0;
        for (OE::IEventHandler* pHandler : list)
        {
            // The event also stands in for the data pointer, which does no harm because CCounter
            // reads neither argument, only the type id.
            const oeResult answer = pHandler->handleEvent(TYPE, &event, &event);
            if (answer == OE_S_EVENT_CONSUMED)
            {
                result = answer;
                break;
            }
            // A failure is remembered but does not stop the loop. A later failure replaces it, and
            // so does a later consuming answer.
            if (OE_FAILED(answer))
                result = answer;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Events_StdVectorVirtualCalls)->Arg(1)->Arg(10)->Arg(100);
OE_BENCH_SUMMARY("events: raise to 10 handlers", "BM_Events_RaiseEvent/10", "BM_Events_StdVectorVirtualCalls/10", 4.0);

constexpr int HANDLERS = 10000;

void BM_Events_RegisterUnregister10k(benchmark::State& state)
{
    CManagerScope manager;
    std::vector<CCounter> handlers(HANDLERS);
    for (auto _ : state)
    {
        // The 16 types, 1000 to 1015, and the 5 priorities share no factor, so all 80 pairs occur,
        // each with 125 handlers. Handler 17, for example, gets type 1001 and priority 2.
        for (int i = 0; i < HANDLERS; ++i)
            RegisterForEvent(TYPE + static_cast<oeUInt>(i % 16), &handlers[static_cast<size_t>(i)],
                             static_cast<int16_t>(i % 5));
        // Removal names only the type and the handler, not the priority. Each registration made
        // above is taken out again, so the next iteration starts from the same state.
        for (int i = 0; i < HANDLERS; ++i)
            UnregisterForEvent(TYPE + static_cast<oeUInt>(i % 16), &handlers[static_cast<size_t>(i)]);
    }
    state.SetItemsProcessed(state.iterations() * HANDLERS);
}
BENCHMARK(BM_Events_RegisterUnregister10k)->Unit(benchmark::kMillisecond);

// The same two orders kept in two std::sets: the registrations and the index
// of pointers to them.
void BM_Events_StdSetRegisterUnregister10k(benchmark::State& state)
{
    // Turns the engine's three-way comparison into the less-than test std::set needs, so this side
    // sorts by the same rules as the engine's own registrations.
    struct BY_DELIVERY
    {
        bool operator()(const OE::EVENT_REGISTRATION& a, const OE::EVENT_REGISTRATION& b) const
        {
            return OE::OrderRegistrationForDelivery::compare(a, b) < 0;
        }
    };
    struct BY_HANDLER
    {
        bool operator()(const OE::EVENT_REGISTRATION* a, const OE::EVENT_REGISTRATION* b) const
        {
            return OE::OrderRegistrationByHandler::compare(a, b) < 0;
        }
    };
    std::vector<CCounter> handlers(HANDLERS);
    std::set<OE::EVENT_REGISTRATION, BY_DELIVERY> registrations;
    // Holds pointers into the other set. That works because std::set never moves its elements: an
    // address stays good until that element is erased.
    std::set<const OE::EVENT_REGISTRATION*, BY_HANDLER> index;
    for (auto _ : state)
    {
        for (int i = 0; i < HANDLERS; ++i)
        {
            const OE::EVENT_REGISTRATION registration = {&handlers[static_cast<size_t>(i)], nullptr,
                                                         static_cast<int16_t>(i % 5),
                                                         TYPE + static_cast<oeUInt>(i % 16),
                                                         OE::EVENT_SOURCE_TYPE_APPLICATION, 0};
            const auto inserted = registrations.insert(registration);
            // A registration equal to an existing one is not inserted, so it must not be indexed a
            // second time either.
            if (inserted.second)
                index.insert(&*inserted.first);
        }
        for (int i = 0; i < HANDLERS; ++i)
        {
            // The caller would not know the priority, so the key carries the largest int16_t
            // value, and lower_bound takes the first entry not ordered before it instead of
            // needing an exact match.
            const OE::EVENT_REGISTRATION key = {&handlers[static_cast<size_t>(i)], nullptr, INT16_MAX,
                                                TYPE + static_cast<oeUInt>(i % 16), OE::EVENT_SOURCE_TYPE_APPLICATION,
                                                0};
            const auto found = index.lower_bound(&key);
            // lower_bound can land on the end or on another handler's entry. Both mean there is
            // nothing of this handler to remove.
            if (found == index.end() || (*found)->pHandler != key.pHandler)
                continue;
            // Copied first, then erased from the index, then from the registrations. The index
            // compares through its pointers, so erasing the registration first would leave it
            // comparing through a dangling one.
            const OE::EVENT_REGISTRATION registration = **found;
            index.erase(found);
            registrations.erase(registration);
        }
    }
    state.SetItemsProcessed(state.iterations() * HANDLERS);
}
BENCHMARK(BM_Events_StdSetRegisterUnregister10k)->Unit(benchmark::kMillisecond);

constexpr int KEYS = 100000;

// Built on the first call and shared, so both set benchmarks work through the same keys in the
// same order. The values 0 to 99,999 are all distinct.
const std::vector<int>& Keys()
{
    static const std::vector<int> s_Keys = [] {
        std::vector<int> keys(KEYS);
        std::iota(keys.begin(), keys.end(), 0);
        std::shuffle(keys.begin(), keys.end(), std::mt19937(99));
        return keys;
    }();
    return s_Keys;
}

struct OrderInt
{
    // Compares instead of subtracting, so the sign is right for the whole int range, where a - b
    // could overflow.
    static int compare(int a, int b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

// 100,000 keys in a shuffled order: each inserted, found, then removed.
void BM_AATreeSet_InsertFindRemove100k(benchmark::State& state)
{
    const std::vector<int>& keys = Keys();
    typedef OE::CAATreeSet<int, OrderInt, 1024> SET;
    for (auto _ : state)
    {
        // A new set is made in each iteration, so its construction and destruction are timed along
        // with the key operations, as they are for the std::set.
        std::unique_ptr<SET> pSet(new SET());
        for (int key : keys)
            pSet->insert(key);
        // Made once after the inserts and reused by all the finds. It is not used again once the
        // removals begin.
        SET::CIterator it(*pSet);
        int found = 0;
        for (int key : keys)
            found += pSet->find(it, key) ? 1 : 0;
        benchmark::DoNotOptimize(found);
        for (int key : keys)
            pSet->remove(key);
    }
    // One item is a key, not an operation: each stands for an insert, a find and a remove.
    state.SetItemsProcessed(state.iterations() * KEYS);
}
BENCHMARK(BM_AATreeSet_InsertFindRemove100k)->Unit(benchmark::kMillisecond);

void BM_StdSet_InsertFindRemove100k(benchmark::State& state)
{
    const std::vector<int>& keys = Keys();
    for (auto _ : state)
    {
        std::set<int> set;
        for (int key : keys)
            set.insert(key);
        int found = 0;
        for (int key : keys)
            found += set.find(key) != set.end() ? 1 : 0;
        benchmark::DoNotOptimize(found);
        for (int key : keys)
            set.erase(key);
    }
    state.SetItemsProcessed(state.iterations() * KEYS);
}
BENCHMARK(BM_StdSet_InsertFindRemove100k)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("tree set: insert, find, remove 100,000 keys", "BM_AATreeSet_InsertFindRemove100k",
                 "BM_StdSet_InsertFindRemove100k", 1.0);
}

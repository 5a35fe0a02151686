// Pooled records and interned names, each beside the standard way of doing the same work.
#include "oeCore/Utils/CNameSet.h"
#include "oeCore/Utils/CObjectPool.h"

#include "BenchNames.h"

#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
using namespace OEBench;

// Times taking and giving back 64-byte records through an object pool, plain new and delete, and a
// vector free list, then interning names through name sets and through hash maps with lower-cased
// keys. The record benchmarks share one batch size and one shuffled order, so that they differ in
// the allocator alone. The interning benchmarks build their containers inside the loop, so filling
// them is part of the time. Summary lines find benchmarks by name in a string, so a renamed
// function needs its strings changed too.
struct RECORD64
{
    char bytes[64];
};
static_assert(sizeof(RECORD64) == 64, "");

// Records live a while: a batch is taken, then given back in a shuffled order,
// as entities and events are.
const int BATCH = 1024;

const std::vector<int>& FreeOrder()
{
    // Shuffled once, on the first call, with a fixed seed, so the benchmarks of one run give
    // records back in the same order.
    static const std::vector<int> s_Order = [] {
        std::vector<int> order(BATCH);
        for (int i = 0; i < BATCH; ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), std::mt19937(42));
        return order;
    }();
    return s_Order;
}

void BM_Pool_ObjectPool(benchmark::State& state)
{
    OE::CObjectPool<RECORD64, 256> pool;
    std::vector<RECORD64*> taken(BATCH);
    const std::vector<int>& order = FreeOrder();
    for (auto _ : state)
    {
        for (int i = 0; i < BATCH; ++i)
            taken[i] = pool.allocate();
        benchmark::DoNotOptimize(taken.data());
        for (int i : order)
            pool.free(taken[i]);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_Pool_ObjectPool);

void BM_Pool_NewDelete(benchmark::State& state)
{
    std::vector<RECORD64*> taken(BATCH);
    const std::vector<int>& order = FreeOrder();
    for (auto _ : state)
    {
        // The parentheses value-initialize the record, so 64 bytes are zeroed beside each
        // allocation.
        for (int i = 0; i < BATCH; ++i)
            taken[i] = new RECORD64();
        benchmark::DoNotOptimize(taken.data());
        for (int i : order)
            delete taken[i];
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_Pool_NewDelete);
OE_BENCH_SUMMARY("CObjectPool: take and give back", "BM_Pool_ObjectPool", "BM_Pool_NewDelete", 1.0);

// Freed records wait in a vector of pointers; new ones come from the heap.
class CVectorFreeList
{
public:
    // Deletes the records waiting in the list and no others, so whatever was taken must be given
    // back first.
    ~CVectorFreeList()
    {
        for (RECORD64* p : m_Free)
            delete p;
    }
    // Takes the record freed last. A reused record keeps its old bytes; a new one from the heap is
    // zeroed.
    RECORD64* allocate()
    {
        if (m_Free.empty())
            return new RECORD64();
        RECORD64* const p = m_Free.back();
        m_Free.pop_back();
        return p;
    }
    void free(RECORD64* p) { m_Free.push_back(p); }

private:
    std::vector<RECORD64*> m_Free;
};

void BM_Pool_VectorFreeList(benchmark::State& state)
{
    // The list outlives the iterations: the first takes 1024 records from the heap, and later ones
    // find those same 1024 waiting.
    CVectorFreeList list;
    std::vector<RECORD64*> taken(BATCH);
    const std::vector<int>& order = FreeOrder();
    for (auto _ : state)
    {
        for (int i = 0; i < BATCH; ++i)
            taken[i] = list.allocate();
        benchmark::DoNotOptimize(taken.data());
        for (int i : order)
            list.free(taken[i]);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_Pool_VectorFreeList);
OE_BENCH_SUMMARY("CObjectPool beside a vector free list", "BM_Pool_ObjectPool", "BM_Pool_VectorFreeList", 1.2);

template<oeUInt N>
oeConstStr Intern(OE::CNameSet<N>& set, const std::string& text)
{
    if (oeConstStr szHeld = set.find(text.c_str()))
        return szHeld;
    // copy adds no terminator, so at most N - 1 characters go into a zeroed buffer: with N = 64, a
    // 70-character name is cut to 63.
    char buffer[N] = {};
    text.copy(buffer, N - 1);
    return set[set.insert(buffer)];
}

void BM_Name_InternNameSets(benchmark::State& state)
{
    const std::vector<NAME>& names = Names();
    for (auto _ : state)
    {
        OE::CNameSet<128> tags;
        OE::CNameSet<64> components;
        OE::CNameSet<64> properties;
        for (const NAME& name : names)
        {
            oeConstStr h = name.kind == KIND_TAG         ? Intern(tags, name.text)
                           : name.kind == KIND_COMPONENT ? Intern(components, name.text)
                                                         : Intern(properties, name.text);
            benchmark::DoNotOptimize(h);
        }
    }
    state.SetItemsProcessed(state.iterations() * NAMES);
}
BENCHMARK(BM_Name_InternNameSets)->Unit(benchmark::kMillisecond);

typedef std::unordered_map<std::string, const char*> LOWER_CASE_MAP;

// The handle is the first spelling, kept beside the lower-cased key.
const char* Intern(LOWER_CASE_MAP& map, std::vector<std::string*>& spellings, const std::string& text)
{
    std::string key(text);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto found = map.find(key);
    if (found != map.end())
        return found->second;
    // The string is on the heap so that its characters stay put when the vector grows; the map
    // keeps a pointer to them.
    spellings.push_back(new std::string(text));
    return map.emplace(std::move(key), spellings.back()->c_str()).first->second;
}

void BM_Name_InternUnorderedMap(benchmark::State& state)
{
    const std::vector<NAME>& names = Names();
    for (auto _ : state)
    {
        LOWER_CASE_MAP maps[3];
        std::vector<std::string*> spellings;
        for (const NAME& name : names)
            benchmark::DoNotOptimize(Intern(maps[name.kind], spellings, name.text));
        // The maps still hold pointers into these strings, but their destructors don't read them.
        for (std::string* p : spellings)
            delete p;
    }
    state.SetItemsProcessed(state.iterations() * NAMES);
}
BENCHMARK(BM_Name_InternUnorderedMap)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("name sets: intern 100,000 names", "BM_Name_InternNameSets", "BM_Name_InternUnorderedMap", 2.0);
}

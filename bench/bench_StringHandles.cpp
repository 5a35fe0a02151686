/*
 * Times three uses of the string handle table: finding names it already holds, filling it from
 * empty, and copying a text back out by its handle. The table is shared by the whole process, so
 * each benchmark shuts it down and initialises it again before interning its names; otherwise
 * names from an earlier row would stay in it. The first two rows take their names from one
 * generator.
 */
#include "oeCore/foundation/StringHandles.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> ProfileLikeNames(int count)
{
    std::vector<std::string> names;
    // The largest number, 9999 * 7919 = 79182081, fits an int, and the names are all different.
    for (int i = 0; i < count; ++i)
        names.push_back("CComponent_update_" + std::to_string(i * 7919));
    return names;
}

// Interning a known text: one hash, one bisection, one comparison, no allocation.
void BM_GetStringHandle_Known(benchmark::State& state)
{
    OE::ShutdownStringHandles();
    InitializeStringHandles();
    const std::vector<std::string> names = ProfileLikeNames(static_cast<int>(state.range(0)));
    for (const std::string& name : names)
        GetStringHandle(name.c_str());
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(GetStringHandle(names[next].c_str()));
        // 397 shares no factor with 100 or 10000, so the walk reaches every name before repeating:
        // with 100 names it goes 0, 97, 94, 91.
        next = (next + 397) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetStringHandle_Known)->Arg(100)->Arg(10000);

// Filling an empty table: the buffer and index grow in their large steps.
void BM_GetStringHandle_New(benchmark::State& state)
{
    const std::vector<std::string> names = ProfileLikeNames(10000);
    for (auto _ : state)
    {
        OE::ShutdownStringHandles();
        InitializeStringHandles();
        for (const std::string& name : names)
            benchmark::DoNotOptimize(GetStringHandle(name.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_GetStringHandle_New);

void BM_GetStringValue(benchmark::State& state)
{
    OE::ShutdownStringHandles();
    InitializeStringHandles();
    const oeUInt hString = GetStringHandle("CComponent_update_12345");
    char szBuffer[64];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(GetStringValue(hString, szBuffer, sizeof(szBuffer), nullptr));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetStringValue);
}

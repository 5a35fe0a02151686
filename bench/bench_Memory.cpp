// The memory manager against the C library's malloc and, when it is there,
// mimalloc: the same seeded mix of sizes, each step freeing one of 256 live
// allocations and allocating the next size in its place.
#include "oeCore/oeMemory.h"
#include "oeCore/oeStringHandles.h"

#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "oePlatform/Library.h"

namespace
{
// Runs one loop, RunMix, over several allocators, each passed in as a pair of callables. An
// iteration is one free and one allocation; filling the live slots and emptying them again happen
// outside the timing. The sizes come from a table built once from a fixed seed, so the allocators
// all get the same sequence. RunMix frees its blocks before it returns, which lets the first
// benchmark destroy its memory manager straight afterwards.
constexpr size_t LIVE = 256;
constexpr size_t STEPS = 1 << 16;

// Sizes from 8 bytes to 2 KiB, small ones the most common, as a game's are.
const std::vector<size_t>& Sizes()
{
    static const std::vector<size_t> s_Sizes = [] {
        std::mt19937 random(1128);
        // An even spread of exponents makes each doubling equally likely: about an eighth of the
        // sizes fall in 8 to 15 bytes and another eighth in 1024 to 2047. An exponent of 5.5 gives
        // 45.25, cut to 45.
        std::uniform_real_distribution<double> exponent(3.0, 11.0);
        std::vector<size_t> sizes(STEPS);
        for (size_t& size : sizes)
            size = static_cast<size_t>(std::exp2(exponent(random)));
        return sizes;
    }();
    return s_Sizes;
}

template<class ALLOCATE, class FREE>
void RunMix(benchmark::State& state, ALLOCATE allocate, FREE release)
{
    const std::vector<size_t>& sizes = Sizes();
    void* live[LIVE];
    for (size_t i = 0; i < LIVE; ++i)
        live[i] = allocate(sizes[i]);
    // The fill above used sizes 0 to 255, so the loop goes on at 256: slot 0, the oldest block, is
    // freed first, and each block lives for 256 steps. At step 65536 the table starts over, again
    // at slot 0.
    size_t step = LIVE;
    for (auto _ : state)
    {
        const size_t slot = step % LIVE;
        release(live[slot]);
        live[slot] = allocate(sizes[step % STEPS]);
        // Touched, as a caller would.
        static_cast<unsigned char*>(live[slot])[0] = 1;
        benchmark::DoNotOptimize(live[slot]);
        ++step;
    }
    for (void* p : live)
        release(p);
    state.SetItemsProcessed(state.iterations());
}

void BM_Memory_AllocFreeMemory(benchmark::State& state)
{
    InitializeStringHandles();
    if (!CreateMemoryManager(false))
    {
        state.SkipWithError("no memory manager");
        return;
    }
    RunMix(state, [](size_t size) { return AllocMemory(size); }, [](void* p) { FreeMemory(p); });
    DestroyDefaultMemory();
}
BENCHMARK(BM_Memory_AllocFreeMemory);

void BM_Memory_MallocFree(benchmark::State& state)
{
    RunMix(state, [](size_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
}
BENCHMARK(BM_Memory_MallocFree);
OE_BENCH_SUMMARY("memory: alloc and free of a mix of sizes", "BM_Memory_AllocFreeMemory", "BM_Memory_MallocFree", 1.0);

#ifdef OE_BENCH_MIMALLOC_LIBRARY
typedef void* (*MI_MALLOC)(size_t);
typedef void (*MI_FREE)(void*);
MI_MALLOC g_fpMiMalloc = nullptr;
MI_FREE g_fpMiFree = nullptr;

void BM_Memory_MimallocFree(benchmark::State& state)
{
    if (!g_fpMiMalloc)
    {
        void* const hLibrary = OE::Platform::OpenLibrary(OE_BENCH_MIMALLOC_LIBRARY);
        if (hLibrary)
        {
            g_fpMiMalloc = reinterpret_cast<MI_MALLOC>(OE::Platform::FindLibrarySymbol(hLibrary, "mi_malloc"));
            g_fpMiFree = reinterpret_cast<MI_FREE>(OE::Platform::FindLibrarySymbol(hLibrary, "mi_free"));
        }
        if (!g_fpMiMalloc || !g_fpMiFree)
        {
            // Cleared even if only mi_free is lacking, because the outer check looks at this
            // pointer alone; a later call then tries again and does not run with half a pair.
            g_fpMiMalloc = nullptr;
            state.SkipWithError("mimalloc cannot be loaded");
            return;
        }
    }
    RunMix(state, [](size_t size) { return g_fpMiMalloc(size); }, [](void* p) { g_fpMiFree(p); });
}
BENCHMARK(BM_Memory_MimallocFree);
#endif
}

// Interning through the entity name manager, the entry point the entity
// framework uses. The names are those of the name-set rows (same mix, same
// seed), so this row compares with BM_Name_InternUnorderedMap.
#include "oeCore/entities/CEntityNameManager.h"

#include "BenchNames.h"

#include "BenchSummary.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace OEBench;

// Each create call also pushes and pops its trace label, as in the engine.
void BM_Name_InternEntityNameManager(benchmark::State& state)
{
    const std::vector<NAME>& names = Names();
    for (auto _ : state)
    {
        OE::CEntityNameManager manager;
        for (const NAME& name : names)
        {
            oeConstStr h = nullptr;
            if (name.kind == KIND_TAG)
                manager.createEntityTagName(name.text.c_str(), &h);
            else if (name.kind == KIND_COMPONENT)
                manager.createEntityComponentName(name.text.c_str(), &h);
            else
                manager.createEntityPropertyName(name.text.c_str(), &h);
            benchmark::DoNotOptimize(h);
        }
    }
    state.SetItemsProcessed(state.iterations() * NAMES);
}
BENCHMARK(BM_Name_InternEntityNameManager)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("entity name manager: intern 100,000 names", "BM_Name_InternEntityNameManager",
                 "BM_Name_InternUnorderedMap", 2.0);
}

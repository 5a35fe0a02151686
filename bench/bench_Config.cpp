/*
 * Times reads from the system configuration with 1,000 keys set, freeing the configuration both
 * before the keys are set and after the timed loop.
 */
#include "oeCore/system/Config.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// 1,000 keys of the usual "Scope.name" shape, looked up in a scattered order.
void BM_GetSystemConfigVal_1000Keys(benchmark::State& state)
{
    OE::FreeSystemConfig();
    std::vector<std::string> keys;
    char szKey[64];
    for (int i = 0; i < 1000; ++i)
    {
        std::snprintf(szKey, sizeof szKey, "Scope%02d.settingNumber%d", i % 37, i);
        keys.emplace_back(szKey);
        SetSystemConfigVal(szKey, "a configuration value");
    }
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(GetSystemConfigVal(keys[next].c_str()));
        // 397 and 1,000 share no factor, so 0, 397, 794, 191 and so on visits every key once per
        // 1,000 lookups.
        next = (next + 397) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
    OE::FreeSystemConfig();
}
BENCHMARK(BM_GetSystemConfigVal_1000Keys);
}

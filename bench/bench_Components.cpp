/*
 * Times lookups by name in the registry of published component instances while it holds 100
 * entries. Setup creates the registries and publishes the elements of a local vector. The timed
 * loop then asks for one name per iteration, and the registries are freed while that vector still
 * exists.
 */
#include "oeCore/oeComponents.h"
#include "oeCore/system/ModuleRegistry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
class CBenchInstance final : public OE::IObject
{
public:
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_OBJECT)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IObject*>(this);
        return 0;
    }
    void release() override {}
};

// 100 published instances, asked for by name in a scattered order and in
// another case than they were published in.
void BM_GetComponentInstance_100Instances(benchmark::State& state)
{
    OE::CreateRegistries();
    // Sized once, before any address is handed out: growing the vector later would move the
    // elements that were already published.
    std::vector<CBenchInstance> instances(100);
    std::vector<std::string> names;
    char szName[64];
    for (int i = 0; i < 100; ++i)
    {
        std::snprintf(szName, sizeof szName, "ComponentInstance%03d", i);
        AddComponentInstance(szName, &instances[static_cast<size_t>(i)]);
        std::snprintf(szName, sizeof szName, "componentinstance%03d", i);
        names.emplace_back(szName);
    }
    size_t next = 0;
    void* pInterface = nullptr;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(GetComponentInstance(names[next].c_str(), OE_IID_OBJECT, &pInterface));
        benchmark::DoNotOptimize(pInterface);
        // The step 37 shares no factor with 100, so the walk 0, 37, 74, 11 reaches all 100 names
        // before it repeats.
        next = (next + 37) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
    OE::FreeRegistries();
}
BENCHMARK(BM_GetComponentInstance_100Instances);
}

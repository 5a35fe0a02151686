// The diagnostics entity page over a scene of 10,000 entities of 50
// templates, drawn through the tests' recording "GraphicsDebug" (which
// formats and keeps each cell), beside counting the same 10,000 template
// names in a std::unordered_map keyed by their ASCII-folded text and sorting
// the counts.
#include "oeCore/oeComponents.h"
#include "oeCore/oeDiagnostics.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeScene.h"

#include "BenchParts.h"
#include "BenchSummary.h"
#include "SceneSystem.h"
#include "diagnostics/RecordingGraphicsDebug.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
constexpr int NUM_ENTITIES = 10000;
constexpr int NUM_TEMPLATES = 50;

std::string TemplateName(int t)
{
    return "Game/Template_" + std::to_string(t);
}

// The scene system with 50 templates of one part each and 10,000 entities of
// them in its active scene, "Diagnostics" and the "GraphicsDebug".
class CEntityWorld
{
public:
    // Runs after the members are built, so the module and scene system are already up. Templates
    // come first because each entity is created from one by name.
    CEntityWorld()
    {
        for (int t = 0; t < NUM_TEMPLATES; ++t)
            OETest::MakeTemplate(TemplateName(t).c_str(), {"body"}, "Part");
        for (int i = 0; i < NUM_ENTITIES; ++i)
        {
            const std::string name = "Entity_" + std::to_string(i);
            // The remainder deals the templates out evenly: entities 0, 50, 100 and so on share
            // template 0, which gives each of the 50 templates 200 entities.
            m_Names.push_back(TemplateName(i % NUM_TEMPLATES));
            GetActiveScene()->createEntity(name.c_str(), m_Names.back().c_str(), OE::NULL_ENTITY_PRIORITY, 0, false,
                                           0, false, nullptr);
        }
        void* pInterface = nullptr;
        // On failure the pointer stays null. The benchmark tests it before use and the destructor
        // tests it before release.
        if (OE_SUCCEEDED(CreateComponent("Diagnostics", OE_IID_DIAGNOSTICS, &pInterface)))
            m_pDiagnostics = static_cast<OE::IDiagnostics*>(pInterface);
        AddComponentInstance("GraphicsDebug", &m_Graphics);
    }
    // Unpublishes the recorder before its storage goes. Members are destroyed after this body, so
    // the diagnostics object is released while the scene system is still up.
    ~CEntityWorld()
    {
        RemoveComponentInstance("GraphicsDebug");
        if (m_pDiagnostics)
            m_pDiagnostics->release();
    }
    // Not copyable: the registry holds the address of this object's recorder, and the scene system
    // was given the address of its module.
    CEntityWorld(const CEntityWorld&) = delete;
    CEntityWorld& operator=(const CEntityWorld&) = delete;

    // Must stay declared before m_System, which takes its address: members are built in this order
    // and destroyed in reverse, so the module outlives the system.
    OEBench::CPartModule<OEBench::CMassPart> m_Module{
        64, "DiagnosticsBench", {"Part", "A part.", __FILE__, OEBench::CMassPart::scriptingTable().getInfo(), 0, 0}};
    OETest::CSceneSystem m_System{&m_Module};
    std::vector<std::string> m_Names;
    OETest::CRecordingGraphicsDebug m_Graphics;
    OE::IDiagnostics* m_pDiagnostics = nullptr;
};

void BM_Diagnostics_EntityPage10k(benchmark::State& state)
{
    CEntityWorld world;
    // With a pool of fewer than 10,000 entities the page would have less to count than the
    // reported item rate claims, so the run is skipped.
    if (!world.m_pDiagnostics || GetActiveScene()->getEntityPoolSize() < NUM_ENTITIES)
    {
        state.SkipWithError("the scene or Diagnostics was not made");
        return;
    }
    world.m_pDiagnostics->setShowEntityStats(true);
    for (auto _ : state)
    {
        // Without this the recorded calls of every iteration would pile up. Clearing is part of
        // the measured time.
        world.m_Graphics.m_Calls.clear();
        world.m_pDiagnostics->update();
    }
    benchmark::DoNotOptimize(world.m_Graphics.m_Calls.data());
    state.SetItemsProcessed(state.iterations() * NUM_ENTITIES);
}

void BM_Diagnostics_UnorderedMapCount10k(benchmark::State& state)
{
    std::vector<std::string> names;
    for (int i = 0; i < NUM_ENTITIES; ++i)
        names.push_back(TemplateName(i % NUM_TEMPLATES));
    std::unordered_map<std::string, int> counts;
    std::vector<std::pair<std::string, int>> ordered;
    std::string key;
    for (auto _ : state)
    {
        counts.clear();
        for (const std::string& name : names)
        {
            // The key string lives outside the loop, so assigning to it can reuse its buffer
            // instead of allocating for each name.
            key = name;
            for (char& c : key)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            ++counts[key];
        }
        ordered.assign(counts.begin(), counts.end());
        // Largest count first. Here every count is 200, so the order among the 50 entries is left
        // to std::sort.
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        benchmark::DoNotOptimize(ordered.data());
    }
    state.SetItemsProcessed(state.iterations() * NUM_ENTITIES);
}
}

BENCHMARK(BM_Diagnostics_EntityPage10k);
BENCHMARK(BM_Diagnostics_UnorderedMapCount10k);
OE_BENCH_SUMMARY("entity page over 10,000 entities of 50 templates", "BM_Diagnostics_EntityPage10k",
                 "BM_Diagnostics_UnorderedMapCount10k", 2.0);

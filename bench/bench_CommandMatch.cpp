// Command completion. Pair: BM_CommandMatch_Co (MatchCommand("Co") with 100
// component instances and 10,000 entities, half of each beginning with "Co"
// in some case) against BM_CommandMatch_StdVectorPrefixSort (the same names
// in a std::vector<std::string>, filtered by the prefix ignoring case and the
// matches sorted ignoring case).
#include "oeCore/Utils/TextCompare.h"
#include "oeCore/commands/CCommandMatch.h"
#include "oeCore/oeCommandMatch.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeScene.h"

#include "BenchSummary.h"
#include "SceneSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// A component instance with no behaviour, there only to carry names. One object serves all 100
// instances and belongs to CMatchWorld, so release must not delete it.
class CIdle final : public OE::IObject
{
public:
    oeResult getInterface(oeUInt, void**) override { return OE_F_NO_INTERFACE; }
    void release() override {}
};

// The scene system with the instances and entities of the pair; every name
// also in m_Names.
class CMatchWorld
{
public:
    CMatchWorld()
    {
        OE::CreateCommandMatchListPool();
        OE::CEntityTemplate* pTemplate = nullptr;
        OE::g_pEntityTemplateManager->createTemplate("Empty", nullptr, 0, &pTemplate);
        char szName[32];
        for (int i = 0; i < 100; ++i)
        {
            // Even numbers give "Console_", odd ones "Renderer_", so 50 instances match "Co".
            std::snprintf(szName, sizeof szName, i % 2 ? "Renderer_%02d" : "Console_%02d", i);
            AddComponentInstance(szName, &m_Idle);
        }
        for (int i = 0; i < 10000; ++i)
        {
            // The first and third formats match, one of them in lower case: 5,000 of the 10,000
            // entities, or 5,050 matches together with the instances.
            static const char* const FORMATS[] = {"Comet_%05d", "Rock_%05d", "cobalt_%05d", "Moon_%05d"};
            std::snprintf(szName, sizeof szName, FORMATS[i % 4], i);
            GetActiveScene()->createEntity(szName, "Empty", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, nullptr);
        }
        // The names are read back from the system instead of being saved while they are made, so
        // the peer filters exactly what the engine has registered.
        for (oeUInt i = 0; i < GetNumComponentInstances(); ++i)
            m_Names.emplace_back(GetComponentInstanceName(static_cast<uint16_t>(i))->szName);
        for (OE::IEntity* pEntity = GetActiveScene()->getNextEntity(nullptr); pEntity;
             pEntity = GetActiveScene()->getNextEntity(pEntity))
            m_Names.emplace_back(pEntity->getName());
    }
    ~CMatchWorld()
    {
        OE::FreeCommandMatchListPool();
    }
    // A copy would free the match list pool a second time when destroyed.
    CMatchWorld(const CMatchWorld&) = delete;
    CMatchWorld& operator=(const CMatchWorld&) = delete;

    CIdle m_Idle;
    std::vector<std::string> m_Names;

private:
    // Declared last, so it is constructed after m_Idle and destroyed before it: the object whose
    // address was registered outlives the system.
    OETest::CSceneSystem m_System;
};

void BM_CommandMatch_Co(benchmark::State& state)
{
    CMatchWorld world;
    oeUInt numMatches = 0;
    for (auto _ : state)
    {
        OE::ICommandMatchList* const pList = MatchCommand("Co", false, nullptr);
        // The count is taken before the list is released, since the counter is set only after the
        // loop.
        numMatches = pList->getNumMatches();
        benchmark::DoNotOptimize(pList->getMatch(0, nullptr, nullptr, nullptr));
        pList->release();
    }
    // Both benchmarks report their matches, so a difference in the work done shows in the console
    // report.
    state.counters["matches"] = numMatches;
}
BENCHMARK(BM_CommandMatch_Co)->Unit(benchmark::kMicrosecond);

void BM_CommandMatch_StdVectorPrefixSort(benchmark::State& state)
{
    CMatchWorld world;
    std::vector<std::string> matches;
    for (auto _ : state)
    {
        // Clearing keeps the vector's capacity, so later iterations do not pay for growing it
        // again.
        matches.clear();
        for (const std::string& name : world.m_Names)
            if (OE::StrNICmp(name.c_str(), "Co", 2) == 0)
                matches.push_back(name);
        std::sort(matches.begin(), matches.end(),
                  [](const std::string& a, const std::string& b) { return OE::StrICmp(a.c_str(), b.c_str()) < 0; });
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = static_cast<double>(matches.size());
}
BENCHMARK(BM_CommandMatch_StdVectorPrefixSort)->Unit(benchmark::kMicrosecond);
}

// Neither side counts items, so the row compares the time of one whole completion; the engine may
// take up to twice as long as the peer.
OE_BENCH_SUMMARY("completion: \"Co\" over 100 instances and 10,000 entities", "BM_CommandMatch_Co",
                 "BM_CommandMatch_StdVectorPrefixSort", 2.0);

// The scene's update and its creation queue. Pairs:
// BM_Scene_Update100Updaters (a scene's update running 100 updaters that each
// add to a counter) against BM_Scene_StdVectorUpdaters100 (the same updaters
// asked and called from a std::vector); BM_Scene_Update10kEntities against
// BM_Scene_Update10Entities (one update of a scene holding that many
// entities, with one updater: the update does not walk the entities);
// BM_Scene_QueuedCreations1000 (1,000 creations queued by a second thread,
// then drained) against BM_Scene_DirectCreations1000 (the same 1,000 made at
// once); the scene is cleared after each round, outside the timing.
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeScene.h"
#include "oePlatform/Event.h"
#include "oePlatform/Thread.h"

#include "BenchParts.h"
#include "BenchSummary.h"
#include "SceneSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Measures the running scene through GetActiveScene, with a fresh CSceneWorld built at the top of
// each benchmark before the scene is first used. Updaters are plain objects owned by the benchmark
// and handed to the scene by address, so they are named first and their vector is not resized
// afterwards. Entities come from CSceneWorld::create on the calling thread, or from QueueCreations
// on a second thread followed by a drain on the first. Both routes take their names from the same
// prepared list, so string formatting stays out of the timed loops.
class CCountingUpdater final : public OE::ISceneUpdater
{
public:
    oeConstStr getName() const override { return m_Name.c_str(); }
    bool isActive() const override { return true; }
    oeResult setActive(bool) override { return 0; }
    bool isModeEnabled(oeInt) const override { return true; }
    oeInt getPriority() const override { return 0; }
    oeResult setPriority(oeInt) override { return 0; }
    oeResult addComponent(OE::IEntityComponent*, const oeUInt*) override { return 0; }
    oeResult removeComponent(OE::IEntityComponent*) override { return 0; }
    bool isMember(const OE::IEntityComponent*) const override { return false; }
    oeResult removeAllComponents() override { return 0; }
    oeResult update(OE::IScene*, oeUInt totalTime, oeUInt lastStep) override
    {
        // The result depends on both times as well as the call itself: times of 0 and 0 add 1,
        // times of 20 and 5 add 26.
        m_Count += 1 + totalTime + lastStep;
        return 0;
    }
    oeConstStr getEditModeConfig() const override { return ""; }
    oeResult setEditModeConfig(oeConstStr) override { return 0; }

    std::string m_Name;
    oeUInt m_Count = 0;
};

// The scene system as the core starts it, with the template "Ship" of two parts.
class CSceneWorld
{
public:
    CSceneWorld()
    {
        // Runs after the members are built, so m_System is already up. Both parts carry the type
        // name "Part", the one m_Module is given below.
        OETest::MakeTemplate("Ship", {"hull", "wing"}, "Part");
        char szName[32];
        for (int i = 0; i < 10000; ++i)
        {
            std::snprintf(szName, sizeof szName, "Ship_%d", i);
            m_Names.emplace_back(szName);
        }
    }

    static OE::IScene* scene() { return GetActiveScene(); }
    // The index is not checked: it must lie in 0 to 9999. The pointer stays good as long as the
    // world does.
    oeConstStr name(int i) const { return m_Names[static_cast<size_t>(i)].c_str(); }
    void create(int count)
    {
        for (int i = 0; i < count; ++i)
            scene()->createEntity(name(i), "Ship", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, nullptr);
    }

private:
    // Declared before m_System, which takes its address: members are built in this order and
    // destroyed in reverse, so the module outlives the system.
    OEBench::CPartModule<OEBench::CMassPart> m_Module{
        63, "SceneBench", {"Part", "A part.", __FILE__, OEBench::CMassPart::scriptingTable().getInfo(), 0, 0}};
    OETest::CSceneSystem m_System{&m_Module};
    std::vector<std::string> m_Names;
};

const int UPDATERS = 100;

std::vector<CCountingUpdater> MakeUpdaters()
{
    std::vector<CCountingUpdater> updaters(UPDATERS);
    for (int i = 0; i < UPDATERS; ++i)
        updaters[static_cast<size_t>(i)].m_Name = "updater_" + std::to_string(i);
    return updaters;
}

void BM_Scene_Update100Updaters(benchmark::State& state)
{
    CSceneWorld world;
    std::vector<CCountingUpdater> updaters = MakeUpdaters();
    for (CCountingUpdater& updater : updaters)
        CSceneWorld::scene()->addUpdater(&updater, 0);
    // The active scene is looked up on every iteration, so that lookup is part of the measured
    // time; the vector row has no such step.
    for (auto _ : state)
        CSceneWorld::scene()->update();
    benchmark::DoNotOptimize(updaters[0].m_Count);
    state.SetItemsProcessed(state.iterations() * UPDATERS);
}
BENCHMARK(BM_Scene_Update100Updaters);

// A scene's updaters live in other libraries, so its calls are real virtual
// calls; the peer's loop must not guess the one class this file defines and
// inline it.
OE_BENCH_REAL_VIRTUAL_CALLS
void CallUpdaters(const std::vector<OE::ISceneUpdater*>& list, OE::IScene* pScene)
{
    for (OE::ISceneUpdater* pUpdater : list)
        if (pUpdater->isActive())
            pUpdater->update(pScene, 0, 0);
}

void BM_Scene_StdVectorUpdaters100(benchmark::State& state)
{
    CSceneWorld world;
    std::vector<CCountingUpdater> updaters = MakeUpdaters();
    std::vector<OE::ISceneUpdater*> list;
    for (CCountingUpdater& updater : updaters)
        list.push_back(&updater);
    OE::IScene* const pScene = CSceneWorld::scene();
    for (auto _ : state)
    {
        // Makes the compiler treat the list's storage as used on each iteration, so the loop over
        // it is not folded across iterations.
        benchmark::DoNotOptimize(list.data());
        CallUpdaters(list, pScene);
    }
    benchmark::DoNotOptimize(updaters[0].m_Count);
    state.SetItemsProcessed(state.iterations() * UPDATERS);
}
BENCHMARK(BM_Scene_StdVectorUpdaters100);
OE_BENCH_SUMMARY("scene: update running 100 updaters", "BM_Scene_Update100Updaters", "BM_Scene_StdVectorUpdaters100",
                 2.0);

void UpdateWithEntities(benchmark::State& state, int count)
{
    CSceneWorld world;
    // Made directly, not queued, so the entities exist before the first timed update. A count of
    // 10000 uses up every prepared name, Ship_0 to Ship_9999.
    world.create(count);
    CCountingUpdater updater;
    updater.m_Name = "one";
    CSceneWorld::scene()->addUpdater(&updater, 0);
    for (auto _ : state)
        CSceneWorld::scene()->update();
    benchmark::DoNotOptimize(updater.m_Count);
}

void BM_Scene_Update10kEntities(benchmark::State& state)
{
    UpdateWithEntities(state, 10000);
}
BENCHMARK(BM_Scene_Update10kEntities);

void BM_Scene_Update10Entities(benchmark::State& state)
{
    UpdateWithEntities(state, 10);
}
BENCHMARK(BM_Scene_Update10Entities);
OE_BENCH_SUMMARY("scene: update of 10,000 entities against 10", "BM_Scene_Update10kEntities",
                 "BM_Scene_Update10Entities", 1.2);

// Shared by both creation rows so their work matches; it may not exceed the 10000 names a
// CSceneWorld prepares.
const int CREATIONS = 1000;

// Carries the world through the thread's single void* argument. It lives on the benchmark's stack,
// which is sound because each round waits for its thread to end.
struct QUEUER
{
    const CSceneWorld* pWorld;
};

uint32_t QueueCreations(void* pArgument)
{
    const CSceneWorld& world = *static_cast<QUEUER*>(pArgument)->pWorld;
    OE::IScene* const pScene = CSceneWorld::scene();
    // The same call as in CSceneWorld::create except for the seventh argument, true here, which
    // queues the creation.
    for (int i = 0; i < CREATIONS; ++i)
        pScene->createEntity(world.name(i), "Ship", OE::NULL_ENTITY_PRIORITY, 0, false, 0, true, nullptr);
    return 0;
}

void BM_Scene_QueuedCreations1000(benchmark::State& state)
{
    CSceneWorld world;
    QUEUER queuer{&world};
    for (auto _ : state)
    {
        void* const hThread = OE::Platform::StartThread(&QueueCreations, 0, &queuer);
        // The drain must come after this wait: begun earlier, it could run while names are still
        // being queued and leave some of the 1,000 for later. Starting the thread and waiting for
        // it count towards the row's time.
        OE::Platform::WaitForHandle(hThread, OE::Platform::WAIT_FOREVER);
        OE::Platform::CloseWaitHandle(hThread);
        CSceneWorld::scene()->threadSynchCreateEntities();
        state.PauseTiming();
        // Every round creates Ship_0 to Ship_999 again, so the previous ones have to go first.
        CSceneWorld::scene()->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * CREATIONS);
}
BENCHMARK(BM_Scene_QueuedCreations1000)->Unit(benchmark::kMillisecond);

void BM_Scene_DirectCreations1000(benchmark::State& state)
{
    CSceneWorld world;
    for (auto _ : state)
    {
        // The entities are made within these calls, so no drain follows.
        world.create(CREATIONS);
        state.PauseTiming();
        CSceneWorld::scene()->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * CREATIONS);
}
BENCHMARK(BM_Scene_DirectCreations1000)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("scene: 1,000 creations queued by a second thread and drained", "BM_Scene_QueuedCreations1000",
                 "BM_Scene_DirectCreations1000", 1.3);
}

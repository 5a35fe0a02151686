// The core's "SceneUpdater" walking its members. Pair:
// BM_SceneUpdater_Update10kMembers (one update of an updater holding 10,000
// entity components, each adding the step to a counter) against
// BM_SceneUpdater_StdVector10k (the same components' implementations called
// from a std::vector, with no membership or existence checks).
#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/CEntityComponent.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeScene.h"
#include "oeCore/scenes/CSceneUpdater.h"

#include "BenchParts.h"
#include "BenchSummary.h"
#include "SceneSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{
const int MEMBERS = 10000;

class CUnit final : public OE::CEntityComponentImplBase
{
public:
    typedef OE::CPooledFactory<CUnit, 1024> FACTORY;
    CUnit(FACTORY& factory, OE::IEntityComponent* pOwner) : CEntityComponentImplBase(pOwner), m_Factory(factory) {}
    void release() override { m_Factory.releaseObject(this); }
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }
    oeResult updateEntityComponent(const OE::UPDATE_INFO* pInfo) override
    {
        m_Total += pInfo->lastStep + pInfo->userValue;
        return 0;
    }

    oeUInt m_Total = 0;

private:
    FACTORY& m_Factory;
};

// The scene system as the core starts it, an entity "Host" with the updater
// "units", and 10,000 entities of one "Unit" component each, all members.
class CUpdaterWorld
{
public:
    CUpdaterWorld()
    {
        OETest::MakeTemplate("Host", {"units"}, "SceneUpdater");
        OETest::MakeTemplate("Soldier", {"unit"}, "Unit");
        OE::IScene* const pScene = GetActiveScene();
        OE::IEntity* pHost = nullptr;
        pScene->createEntity("Host", "Host", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, &pHost);
        m_pUpdater = static_cast<OE::CSceneUpdater*>(
            OE::CEntity::fromInterface(pHost)->findEntityComponent("units")->getImpl());
        pHost->release();
        char szName[32];
        for (int i = 0; i < MEMBERS; ++i)
        {
            std::snprintf(szName, sizeof szName, "Soldier_%d", i);
            OE::IEntity* pEntity = nullptr;
            pScene->createEntity(szName, "Soldier", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, &pEntity);
            OE::CEntityComponent* const pComponent = OE::CEntity::fromInterface(pEntity)->findEntityComponent("unit");
            const oeUInt userValue = static_cast<oeUInt>(i & 3);
            m_pUpdater->addComponent(pComponent, &userValue);
            m_Impls.push_back(pComponent->getImpl());
            pEntity->release();
        }
        // The waiting components join.
        m_pUpdater->update(pScene, 0, 0);
    }
    CUpdaterWorld(const CUpdaterWorld&) = delete;
    CUpdaterWorld& operator=(const CUpdaterWorld&) = delete;

    OE::ISceneUpdater* updater() const { return m_pUpdater; }
    const std::vector<OE::IEntityComponentImpl*>& impls() const { return m_Impls; }
    oeUInt total() const { return static_cast<CUnit*>(m_Impls.front())->m_Total; }

private:
    OEBench::CPartModule<CUnit> m_Module{64, "UpdaterBench", {"Unit", "Counts its steps.", __FILE__, nullptr, 0, 0}};
    OETest::CSceneSystem m_System{&m_Module};
    OE::CSceneUpdater* m_pUpdater = nullptr;
    std::vector<OE::IEntityComponentImpl*> m_Impls;
};

void BM_SceneUpdater_Update10kMembers(benchmark::State& state)
{
    CUpdaterWorld world;
    OE::IScene* const pScene = GetActiveScene();
    OE::ISceneUpdater* const pUpdater = world.updater();
    for (auto _ : state)
        pUpdater->update(pScene, 1000, 16);
    benchmark::DoNotOptimize(world.total());
    state.SetItemsProcessed(state.iterations() * MEMBERS);
}
BENCHMARK(BM_SceneUpdater_Update10kMembers);

// Members live in plug-ins, so the calls are real virtual calls; the peer's
// loop must not guess the one class this file defines and inline it.
OE_BENCH_REAL_VIRTUAL_CALLS
void CallMembers(const std::vector<OE::IEntityComponentImpl*>& impls, OE::UPDATE_INFO& info)
{
    oeUInt userValue = 0;
    for (OE::IEntityComponentImpl* pImpl : impls)
    {
        info.userValue = userValue++ & 3;
        pImpl->updateEntityComponent(&info);
    }
}

void BM_SceneUpdater_StdVector10k(benchmark::State& state)
{
    CUpdaterWorld world;
    OE::UPDATE_INFO info = {0, 1000, 16, world.updater()};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(world.impls().data());
        CallMembers(world.impls(), info);
    }
    benchmark::DoNotOptimize(world.total());
    state.SetItemsProcessed(state.iterations() * MEMBERS);
}
BENCHMARK(BM_SceneUpdater_StdVector10k);
OE_BENCH_SUMMARY("scene updater: update of 10,000 members", "BM_SceneUpdater_Update10kMembers",
                 "BM_SceneUpdater_StdVector10k", 1.5);
}

// How the scene's costs grow with its size: a generated XML scene of 1,000,
// 10,000 and 100,000 ships (three parts each, one of them a member of the
// scene updater "movers" on the entity "Fleet", joining when it is loaded
// and leaving when it is shut down, as a plug-in's component does) is
// loaded (BM_SceneGrowth_Load), updated once, the members joining
// (BM_SceneGrowth_Update), and cleared (BM_SceneGrowth_Clear); each timed
// apart, the other steps outside the timing. Each row gives the time per
// entity ("per_entity"); the summary sets the 100,000 figure against the
// 10,000 one: a cost that grows linearly keeps the ratio near 1.
#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeScene.h"

#include "BenchParts.h"
#include "BenchSceneFiles.h"
#include "BenchSummary.h"
#include "BenchTextFile.h"
#include "SceneSystem.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace
{
// A part that updates with the fleet: a member of "movers" from its load to
// its shut-down.
class CMoverPart final : public OE::CScriptableEntityComponentImpl<CMoverPart>
{
public:
    typedef OE::CPooledFactory<CMoverPart, 1024> FACTORY;
    CMoverPart(FACTORY& factory, OE::IEntityComponent* pOwner)
        : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
    {
    }
    static const OE::CScriptingTable<CMoverPart>& scriptingTable()
    {
        static const OE::CScriptingTable<CMoverPart> s_Table(
            "CMoverPart",
            {OE::Property<&CMoverPart::m_Mass>("mass", "2", OE::PROPERTY_FLAGS_PERSISTENT, "How heavy.")});
        return s_Table;
    }
    void release() override { m_Factory.releaseObject(this); }
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }
    oeResult postLoadEntityComponent() override
    {
        if (OE::ISceneUpdater* const pUpdater = updater())
            pUpdater->addComponent(getOwner(), nullptr);
        return 0;
    }
    void shutdownEntityComponent() override
    {
        if (OE::ISceneUpdater* const pUpdater = updater())
            pUpdater->removeComponent(getOwner());
    }
    oeResult updateEntityComponent(const OE::UPDATE_INFO* pInfo) override
    {
        m_Mass += static_cast<float>(pInfo->lastStep);
        return 0;
    }

private:
    OE::ISceneUpdater* updater() const
    {
        OE::IScene* const pScene = getOwner() ? getOwner()->getScene() : nullptr;
        return pScene ? pScene->getUpdater("movers") : nullptr;
    }

    FACTORY& m_Factory;
    float m_Mass = 0.0f;
};

class CGrowthModule final : public OE::CModule
{
public:
    CGrowthModule()
    {
        m_Info.id = 65;
        m_Info.szName = "SceneGrowthBench";
        addEntityComponentImplFactory(&m_Movers);
        addEntityComponentImplFactory(&m_Parts);
    }

private:
    CMoverPart::FACTORY m_Movers{
        {"Mover", "Moves with the fleet.", __FILE__, CMoverPart::scriptingTable().getInfo(), 0, 0}};
    OEBench::CMassPart::FACTORY m_Parts{
        {"Part", "A part.", __FILE__, OEBench::CMassPart::scriptingTable().getInfo(), 0, 0}};
};

const std::string& SceneText(int entities)
{
    static std::map<int, std::string> s_Texts;
    std::string& text = s_Texts[entities];
    if (text.empty())
        text = OEBench::SceneXML(entities, true);
    return text;
}

// The scene system as the core starts it, with the templates "Fleet" (the
// updater "movers") and "Ship" (a mover hull, a wing and a tail), and the
// scene file of that many ships.
class CGrowthWorld
{
public:
    explicit CGrowthWorld(int entities) : m_File(SceneText(entities))
    {
        AddComponentInstance("ResourceManager", &m_File);
        OETest::MakeTemplate("Fleet", {"movers"}, "SceneUpdater");
        OE::CEntityTemplate* const pShip = OETest::MakeTemplate("Ship", {"wing", "tail"}, "Part");
        OE::IEntityTemplateComponent* pHull = nullptr;
        pShip->createComponent("hull", &pHull);
        pHull->setType("Mover");
    }
    ~CGrowthWorld() { RemoveComponentInstance("ResourceManager"); }
    CGrowthWorld(const CGrowthWorld&) = delete;
    CGrowthWorld& operator=(const CGrowthWorld&) = delete;

    static OE::IScene* scene() { return GetActiveScene(); }
    static bool load()
    {
        return OE_SUCCEEDED(scene()->load("generated.scene", 0, nullptr));
    }

private:
    OEBench::COneTextFile m_File;
    CGrowthModule m_Module;
    OETest::CSceneSystem m_System{&m_Module};
};

enum STEP
{
    STEP_LOAD,
    STEP_UPDATE,
    STEP_CLEAR
};

// One round: load, update, clear; only the step asked for is timed.
template<STEP TIMED>
void Round(benchmark::State& state)
{
    const int entities = static_cast<int>(state.range(0));
    CGrowthWorld world(entities);
    OE::IScene* const pScene = CGrowthWorld::scene();
    for (auto _ : state)
    {
        if (TIMED != STEP_LOAD)
            state.PauseTiming();
        if (!CGrowthWorld::load() || pScene->getUpdater("movers") == nullptr)
            state.SkipWithError("the scene did not load");
        if (TIMED == STEP_LOAD)
            state.PauseTiming();
        if (TIMED == STEP_UPDATE)
            state.ResumeTiming();
        pScene->update();
        if (TIMED == STEP_UPDATE)
            state.PauseTiming();
        if (TIMED == STEP_CLEAR)
            state.ResumeTiming();
        pScene->clear();
        if (TIMED != STEP_CLEAR)
            state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * entities);
    state.counters["per_entity"] = benchmark::Counter(static_cast<double>(state.iterations() * entities),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SceneGrowth_Load(benchmark::State& state)
{
    Round<STEP_LOAD>(state);
}

void BM_SceneGrowth_Update(benchmark::State& state)
{
    Round<STEP_UPDATE>(state);
}

void BM_SceneGrowth_Clear(benchmark::State& state)
{
    Round<STEP_CLEAR>(state);
}
}

// Rounds are long at 100,000: fixed counts keep the run short.
#define OE_GROWTH_SIZES(step)                                                                              \
    BENCHMARK(step)->Unit(benchmark::kMillisecond)->Arg(1000)->Iterations(100);                          \
    BENCHMARK(step)->Unit(benchmark::kMillisecond)->Arg(10000)->Iterations(10);                          \
    BENCHMARK(step)->Unit(benchmark::kMillisecond)->Arg(100000)->Iterations(2)
OE_GROWTH_SIZES(BM_SceneGrowth_Load);
OE_GROWTH_SIZES(BM_SceneGrowth_Update);
OE_GROWTH_SIZES(BM_SceneGrowth_Clear);

OE_BENCH_SUMMARY("scene growth: load, per entity at 100,000 against 10,000", "BM_SceneGrowth_Load/100000/iterations:2",
                 "BM_SceneGrowth_Load/10000/iterations:10", 1.5);
OE_BENCH_SUMMARY("scene growth: first update, per entity at 100,000 against 10,000",
                 "BM_SceneGrowth_Update/100000/iterations:2", "BM_SceneGrowth_Update/10000/iterations:10", 1.5);
OE_BENCH_SUMMARY("scene growth: clear, per entity at 100,000 against 10,000",
                 "BM_SceneGrowth_Clear/100000/iterations:2", "BM_SceneGrowth_Clear/10000/iterations:10", 1.5);

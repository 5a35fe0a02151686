// How the scene's costs grow with its size: a generated XML scene of 1,000,
// 10,000 and 100,000 ships (three parts each, one of them a member of the
// scene updater "movers" on the entity "Fleet", joining when it is loaded
// and leaving when it is shut down, as a plug-in's component does) is
// loaded (BM_SceneGrowth_Load; BM_SceneGrowth_LoadShuffledFile from a file
// that lists the ships in a shuffled order), updated once, the members joining
// (BM_SceneGrowth_Update), and cleared (BM_SceneGrowth_Clear); each timed
// apart, the other steps outside the timing. Each row gives the time per
// entity ("per_entity"); the summary sets the 100,000 figure against the
// 10,000 one: a cost that grows linearly keeps the ratio near 1. Two rows
// time what a game that makes and drops entities every frame does: every
// ship of the loaded scene destroyed by name one by one, the first name
// first, then the update that ends the deferred destructions
// (BM_SceneGrowth_DestroyOneByOne); every ship's destruction deferred, then
// each destroyed at once by name (BM_SceneGrowth_DeferThenDestroyAtOnce);
// the ships of a server, each networked, destroyed at once one by one
// (BM_SceneGrowth_DestroyNetworkedOneByOne); and
// as many ships created by name one by one into the scene holding "Fleet",
// their names shuffled (BM_SceneGrowth_CreateShuffled).
#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeScene.h"

#include "BenchParts.h"
#include "BenchSceneFiles.h"
#include "BenchSummary.h"
#include "BenchTextFile.h"
#include "SceneSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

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

const std::string& ShuffledSceneText(int entities)
{
    static std::map<int, std::string> s_Texts;
    std::string& text = s_Texts[entities];
    if (text.empty())
        text = OEBench::SceneXML(entities, true, true);
    return text;
}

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
    explicit CGrowthWorld(int entities) : CGrowthWorld(SceneText(entities)) {}
    explicit CGrowthWorld(const std::string& text) : m_File(text)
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

void CountPerEntity(benchmark::State& state, int entities)
{
    state.SetItemsProcessed(state.iterations() * entities);
    state.counters["per_entity"] = benchmark::Counter(static_cast<double>(state.iterations() * entities),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The fleet loaded and updated once, as a game's first frame leaves it.
void LoadFleet(benchmark::State& state, OE::IScene* pScene)
{
    if (!CGrowthWorld::load())
        state.SkipWithError("the scene did not load");
    pScene->update();
}

// Every ship gone leaves the scene its one other entity.
void CheckShipsGone(benchmark::State& state, OE::IScene* pScene)
{
    if (pScene->getNextEntity(nullptr) == nullptr || pScene->getNextEntity(pScene->getNextEntity(nullptr)))
        state.SkipWithError("the ships are not all gone");
}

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
    CountPerEntity(state, entities);
}

// The ships' names as the generated file gives them, in name order.
std::vector<std::string> ShipNames(int entities)
{
    std::vector<std::string> names;
    char szName[32];
    for (int i = 0; i < entities; ++i)
    {
        std::snprintf(szName, sizeof szName, "Ship_%06d", i);
        names.emplace_back(szName);
    }
    return names;
}

void BM_SceneGrowth_DestroyOneByOne(benchmark::State& state)
{
    const int entities = static_cast<int>(state.range(0));
    CGrowthWorld world(entities);
    OE::IScene* const pScene = CGrowthWorld::scene();
    const std::vector<std::string> names = ShipNames(entities);
    const auto destroyAll = [&] {
        for (const std::string& name : names)
            pScene->destroyEntity(name.c_str(), true);
        // A deferred destruction asked for between updates ends at the second.
        pScene->update();
        pScene->update();
    };
    // Two rounds first, untimed: the updates take turns with two destroy
    // lists, which each grow once. Every size then times lists already grown,
    // as a game's are after its first frames; else 100,000 pays both growths
    // in its 2 timed rounds and 10,000 in its 10.
    for (int i = 0; i < 2; ++i)
    {
        LoadFleet(state, pScene);
        destroyAll();
        pScene->clear();
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        LoadFleet(state, pScene);
        state.ResumeTiming();
        destroyAll();
        state.PauseTiming();
        CheckShipsGone(state, pScene);
        pScene->clear();
        state.ResumeTiming();
    }
    CountPerEntity(state, entities);
}

// A game that defers the destruction of every ship, then ends them all at
// once by name before the update would.
void BM_SceneGrowth_DeferThenDestroyAtOnce(benchmark::State& state)
{
    const int entities = static_cast<int>(state.range(0));
    CGrowthWorld world(entities);
    OE::IScene* const pScene = CGrowthWorld::scene();
    const std::vector<std::string> names = ShipNames(entities);
    const auto deferThenDestroy = [&] {
        for (const std::string& name : names)
            pScene->destroyEntity(name.c_str(), true);
        for (const std::string& name : names)
            pScene->destroyEntity(name.c_str(), false);
    };
    // Two rounds first, untimed, so that both destroy lists have grown, as
    // in the one-by-one row.
    for (int i = 0; i < 2; ++i)
    {
        LoadFleet(state, pScene);
        deferThenDestroy();
        pScene->update();
        pScene->update();
        pScene->clear();
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        LoadFleet(state, pScene);
        state.ResumeTiming();
        deferThenDestroy();
        state.PauseTiming();
        CheckShipsGone(state, pScene);
        pScene->update();
        pScene->update();
        pScene->clear();
        state.ResumeTiming();
    }
    CountPerEntity(state, entities);
}

// A server's networked ships destroyed at once by name one by one, the first
// id first; the scene maps them by id.
void BM_SceneGrowth_DestroyNetworkedOneByOne(benchmark::State& state)
{
    const int entities = static_cast<int>(state.range(0));
    CGrowthWorld world(entities);
    OE::IScene* const pScene = CGrowthWorld::scene();
    pScene->setNetworkMode(OE::NETWORK_MODE_DEDICATED_SERVER);
    const std::vector<std::string> names = ShipNames(entities);
    for (auto _ : state)
    {
        state.PauseTiming();
        LoadFleet(state, pScene);
        for (const std::string& name : names)
        {
            OE::IEntity* pShip = nullptr;
            if (OE_FAILED(pScene->acquireEntity(name.c_str(), &pShip, false)) ||
                OE_FAILED(pScene->addEntityToNetwork(pShip, 0)))
                state.SkipWithError("a ship was not networked");
            if (pShip)
                pShip->release();
        }
        state.ResumeTiming();
        for (const std::string& name : names)
            pScene->destroyEntity(name.c_str(), false);
        state.PauseTiming();
        if (pScene->getEntityFromNetworkID(0) || pScene->getNextEntity(pScene->getNextEntity(nullptr)))
            state.SkipWithError("the ships are not all gone");
        pScene->clear();
        state.ResumeTiming();
    }
    CountPerEntity(state, entities);
}

void BM_SceneGrowth_CreateShuffled(benchmark::State& state)
{
    const int entities = static_cast<int>(state.range(0));
    CGrowthWorld world(entities);
    OE::IScene* const pScene = CGrowthWorld::scene();
    std::vector<std::string> names = ShipNames(entities);
    std::mt19937 random(48);
    for (size_t i = names.size(); i > 1; --i)
        std::swap(names[i - 1], names[random() % i]);
    for (auto _ : state)
    {
        state.PauseTiming();
        pScene->createEntity("Fleet", "Fleet", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, nullptr);
        state.ResumeTiming();
        for (const std::string& name : names)
            pScene->createEntity(name.c_str(), "Ship", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, nullptr);
        state.PauseTiming();
        pScene->clear();
        state.ResumeTiming();
    }
    CountPerEntity(state, entities);
}

void BM_SceneGrowth_Load(benchmark::State& state)
{
    Round<STEP_LOAD>(state);
}

// The file lists the ships in a shuffled order; each load is followed, outside the timing, by a clear.
void BM_SceneGrowth_LoadShuffledFile(benchmark::State& state)
{
    const int entities = static_cast<int>(state.range(0));
    CGrowthWorld world(ShuffledSceneText(entities));
    OE::IScene* const pScene = CGrowthWorld::scene();
    for (auto _ : state)
    {
        if (!CGrowthWorld::load() || pScene->getNextEntity(nullptr) == nullptr)
            state.SkipWithError("the scene did not load");
        state.PauseTiming();
        pScene->clear();
        state.ResumeTiming();
    }
    CountPerEntity(state, entities);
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
OE_GROWTH_SIZES(BM_SceneGrowth_LoadShuffledFile);
OE_GROWTH_SIZES(BM_SceneGrowth_Update);
OE_GROWTH_SIZES(BM_SceneGrowth_Clear);
OE_GROWTH_SIZES(BM_SceneGrowth_DestroyOneByOne);
OE_GROWTH_SIZES(BM_SceneGrowth_CreateShuffled);
OE_GROWTH_SIZES(BM_SceneGrowth_DeferThenDestroyAtOnce);
OE_GROWTH_SIZES(BM_SceneGrowth_DestroyNetworkedOneByOne);

OE_BENCH_SUMMARY("scene growth: load, per entity at 100,000 against 10,000", "BM_SceneGrowth_Load/100000/iterations:2",
                 "BM_SceneGrowth_Load/10000/iterations:10", 1.5);
OE_BENCH_SUMMARY("scene growth: first update, per entity at 100,000 against 10,000",
                 "BM_SceneGrowth_Update/100000/iterations:2", "BM_SceneGrowth_Update/10000/iterations:10", 1.5);
OE_BENCH_SUMMARY("scene growth: clear, per entity at 100,000 against 10,000",
                 "BM_SceneGrowth_Clear/100000/iterations:2", "BM_SceneGrowth_Clear/10000/iterations:10", 1.5);
OE_BENCH_SUMMARY("scene growth: destroy one by one by name, per entity at 100,000 against 10,000",
                 "BM_SceneGrowth_DestroyOneByOne/100000/iterations:2",
                 "BM_SceneGrowth_DestroyOneByOne/10000/iterations:10", 1.5);
OE_BENCH_SUMMARY("scene growth: create with shuffled names, per entity at 100,000 against 10,000",
                 "BM_SceneGrowth_CreateShuffled/100000/iterations:2",
                 "BM_SceneGrowth_CreateShuffled/10000/iterations:10", 1.5);
OE_BENCH_SUMMARY("scene growth: defer every destruction, then destroy at once, per entity at 100,000 against 10,000",
                 "BM_SceneGrowth_DeferThenDestroyAtOnce/100000/iterations:2",
                 "BM_SceneGrowth_DeferThenDestroyAtOnce/10000/iterations:10", 1.5);
OE_BENCH_SUMMARY("scene growth: destroy networked entities one by one, per entity at 100,000 against 10,000",
                 "BM_SceneGrowth_DestroyNetworkedOneByOne/100000/iterations:2",
                 "BM_SceneGrowth_DestroyNetworkedOneByOne/10000/iterations:10", 1.5);
OE_BENCH_SUMMARY("scene growth: load a file in shuffled order, per entity at 100,000 against 10,000",
                 "BM_SceneGrowth_LoadShuffledFile/100000/iterations:2",
                 "BM_SceneGrowth_LoadShuffledFile/10000/iterations:10", 1.5);

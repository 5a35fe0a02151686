// The scene's copies and tagged destruction. Pairs:
// BM_SceneOps_Clone10Parts (an entity of ten components copied) against
// BM_SceneOps_Create10Parts (the same entity made from its template), 100 a
// round, the copies destroyed outside the timing; BM_SceneOps_DestroyTagged10k
// (10,000 tagged entities destroyed at once through their tag) against
// BM_SceneOps_DestroyByName10k (the same destroyed one by one by name), the
// entities made outside the timing.
#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeScene.h"

#include "BenchParts.h"
#include "BenchSummary.h"
#include "SceneSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// A scriptable component with two persistent properties. Each piece keeps a reference to the
// factory that made it, because both its release and its component info go through that factory,
// so the factory must outlive its pieces.
class CPiece final : public OE::CScriptableEntityComponentImpl<CPiece>
{
public:
    typedef OE::CPooledFactory<CPiece, 1024> FACTORY;
    CPiece(FACTORY& factory, OE::IEntityComponent* pOwner) : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
    {
    }
    // The table is a function-local static, built on the first call and shared afterwards. That
    // makes it ready when the module member of CSceneOpsWorld asks for its info during
    // construction.
    static const OE::CScriptingTable<CPiece>& scriptingTable()
    {
        // The property defaults are given as texts, "2" and "1", and are separate from the zeros
        // the members start with.
        static const OE::CScriptingTable<CPiece> s_Table(
            "CPiece", {OE::Property<&CPiece::m_Mass>("mass", "2", OE::PROPERTY_FLAGS_PERSISTENT, "How heavy."),
                       OE::Property<&CPiece::m_Count>("count", "1", OE::PROPERTY_FLAGS_PERSISTENT, "How many.")});
        return s_Table;
    }
    // Hands the object back to its factory instead of deleting it.
    void release() override { m_Factory.releaseObject(this); }
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }

private:
    FACTORY& m_Factory;
    float m_Mass = 0.0f;
    oeInt m_Count = 0;
};

// The scene system with "Rig" (ten pieces, one with a value of its own) and
// "Drone" (one piece, tagged "wave").
class CSceneOpsWorld
{
public:
    // The module and the scene system are members, so they are already up when this body registers
    // the templates. The component names run from "piece_0" to "piece_9".
    CSceneOpsWorld()
    {
        OE::CEntityTemplate* pRig = nullptr;
        OE::g_pEntityTemplateManager->createTemplate("Rig", nullptr, 0, &pRig);
        char szName[32];
        for (int i = 0; i < 10; ++i)
        {
            std::snprintf(szName, sizeof szName, "piece_%d", i);
            OE::IEntityTemplateComponent* pComponent = nullptr;
            pRig->createComponent(szName, &pComponent);
            pComponent->setType("Piece");
            // Only "piece_0" gets a mass of its own; the other nine set no property in the
            // template.
            if (i == 0)
                pComponent->setProperty("mass", "5");
        }
        OETest::MakeTemplate("Drone", {"piece"}, "Piece")->addTag("wave");
        // The names are formatted once here, so the timed loops only index them. name() does not
        // check its index, so ROUND and TAGGED must stay within these 10,000.
        for (int i = 0; i < 10000; ++i)
        {
            std::snprintf(szName, sizeof szName, "Unit_%d", i);
            m_Names.emplace_back(szName);
        }
    }

    static OE::IScene* scene() { return GetActiveScene(); }
    oeConstStr name(int i) const { return m_Names[static_cast<size_t>(i)].c_str(); }
    // Gives up the reference it received before returning, so the caller gets a borrowed pointer
    // that must not be released and is usable only while the scene keeps the entity. The result is
    // null if no entity was handed out.
    OE::IEntity* create(oeConstStr szName, oeConstStr szTemplate)
    {
        OE::IEntity* pEntity = nullptr;
        scene()->createEntity(szName, szTemplate, OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, &pEntity);
        if (pEntity)
            pEntity->release();
        return pEntity;
    }
    // Destroys the entities called "Unit_0" up to count - 1, the same names the rounds use.
    // "Source" is not among them and stays for the next round.
    void destroy(int count)
    {
        for (int i = 0; i < count; ++i)
            scene()->destroyEntity(name(i), false);
        // Destroyed records go back at the next update.
        scene()->update();
    }

private:
    // Must be declared before m_System, which takes its address: members are built in this order
    // and destroyed in reverse, so the module outlives the system.
    OEBench::CPartModule<CPiece> m_Module{
        64, "SceneOpsBench", {"Piece", "A piece.", __FILE__, CPiece::scriptingTable().getInfo(), 0, 0}};
    OETest::CSceneSystem m_System{&m_Module};
    std::vector<std::string> m_Names;
};

const int ROUND = 100;

// Each iteration makes copies "Unit_0" to "Unit_99" and destroys them with the timer stopped,
// which frees the names for the next one. Items count single copies: 50 iterations give 5,000.
void BM_SceneOps_Clone10Parts(benchmark::State& state)
{
    CSceneOpsWorld world;
    OE::IEntity* const pSource = world.create("Source", "Rig");
    for (auto _ : state)
    {
        for (int i = 0; i < ROUND; ++i)
            CSceneOpsWorld::scene()->cloneEntity(pSource, world.name(i), false, nullptr);
        state.PauseTiming();
        world.destroy(ROUND);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ROUND);
}
BENCHMARK(BM_SceneOps_Clone10Parts);

void BM_SceneOps_Create10Parts(benchmark::State& state)
{
    CSceneOpsWorld world;
    // Not used below, but the scene then holds the same extra entity as in the clone benchmark.
    world.create("Source", "Rig");
    for (auto _ : state)
    {
        for (int i = 0; i < ROUND; ++i)
            world.create(world.name(i), "Rig");
        state.PauseTiming();
        world.destroy(ROUND);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ROUND);
}
BENCHMARK(BM_SceneOps_Create10Parts);
OE_BENCH_SUMMARY("scene: copy of a 10-component entity against its creation from the template",
                 "BM_SceneOps_Clone10Parts", "BM_SceneOps_Create10Parts", 2.0);

// Must not exceed the number of names CSceneOpsWorld prepares.
const int TAGGED = 10000;

// Only the destroyEntitiesWithTag call is timed. The timer is started again at the end of each
// iteration because the library expects it to be running when the loop goes on or finishes.
void BM_SceneOps_DestroyTagged10k(benchmark::State& state)
{
    CSceneOpsWorld world;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < TAGGED; ++i)
            world.create(world.name(i), "Drone");
        state.ResumeTiming();
        CSceneOpsWorld::scene()->destroyEntitiesWithTag("wave", false);
        state.PauseTiming();
        // Returns the destroyed records before the next iteration creates entities under the same
        // names.
        CSceneOpsWorld::scene()->update();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * TAGGED);
}
BENCHMARK(BM_SceneOps_DestroyTagged10k)->Unit(benchmark::kMillisecond);

void BM_SceneOps_DestroyByName10k(benchmark::State& state)
{
    CSceneOpsWorld world;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < TAGGED; ++i)
            world.create(world.name(i), "Drone");
        state.ResumeTiming();
        // Goes through the names in the order of creation, with one scene call for each entity;
        // the update stays untimed, as in the tag benchmark.
        for (int i = 0; i < TAGGED; ++i)
            CSceneOpsWorld::scene()->destroyEntity(world.name(i), false);
        state.PauseTiming();
        CSceneOpsWorld::scene()->update();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * TAGGED);
}
BENCHMARK(BM_SceneOps_DestroyByName10k)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("scene: 10,000 tagged entities destroyed at once through the tag against one by one by name",
                 "BM_SceneOps_DestroyTagged10k", "BM_SceneOps_DestroyByName10k", 1.0);
}

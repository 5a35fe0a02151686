// Studio scenes. Pairs: BM_Studio_SetPropertyUndoable (a property set
// through a studio scene: its command, the value from before, the history,
// the notification and the mirror message, to a studio and a transmitter
// that keep nothing) against BM_Studio_SetPropertyOnScene (the same set on the wrapped
// scene); BM_Studio_MergeSets1000 (1,000 sets of 10 properties folded by a
// merging group, the sets made outside the timing) against
// BM_Studio_MergeSetsStdMap1000 (the same paths and values kept in a std::map
// of path to value).
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeRemoteControl.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeStudio.h"
#include "oeCore/studio/CStudioScene.h"
#include "oeCore/studio/StudioUndoCommands.h"

#include "BenchParts.h"
#include "BenchSummary.h"
#include "SceneSystem.h"
#include "StudioStandIns.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// Shared by the world and the std::map peer, so both spread their sets over the same ten crates.
const int PATHS = 10;

// The studio scene "Studio" over ten crates, each with a "body" of one "mass".
class CStudioBenchWorld
{
public:
    CStudioBenchWorld()
    {
        m_Studio.bKeep = false;
        m_Transmitter.bKeep = false;
        OETest::MakeTemplate("Crate", {"body"}, "Part");
        AddComponentInstance("Studio", &m_Studio);
        AddComponentInstance("RemoteControlTransmitter", &m_Transmitter);
        CreateStudioScene("Studio", &m_pStudio);
        for (int i = 0; i < PATHS; ++i)
        {
            m_Names.push_back("Crate_" + std::to_string(i));
            m_pStudio->getScene()->createEntity(m_Names.back().c_str(), "Crate", OE::NULL_ENTITY_PRIORITY, 0, false, 0,
                                                false, nullptr);
        }
        // The values run from "0.5" to "99.5".
        for (int i = 0; i < 100; ++i)
            m_Values.push_back(std::to_string(i) + ".5");
    }
    ~CStudioBenchWorld()
    {
        DestroyStudioScenes();
        RemoveComponentInstance("RemoteControlTransmitter");
        RemoveComponentInstance("Studio");
    }

    OE::IStudioScene& studio() { return *m_pStudio; }
    // Wraps over 10 names, while value() wraps over 100 texts. Crate_3 is therefore set to "3.5"
    // at i = 3 and "13.5" at i = 13, so a set differs from the one before it on the same property.
    oeConstStr name(size_t i) const { return m_Names[i % m_Names.size()].c_str(); }
    oeConstStr value(size_t i) const { return m_Values[i % m_Values.size()].c_str(); }

private:
    // Must stay above m_System, which is given its address: members are built in the order of
    // declaration and destroyed in reverse, so the module outlives the system.
    OEBench::CPartModule<OEBench::CMassPart> m_Module{
        65, "StudioBench", {"Part", "A part.", __FILE__, OEBench::CMassPart::scriptingTable().getInfo(), 0, 0}};
    OETest::CSceneSystem m_System{&m_Module};
    OETest::CRecordingStudio m_Studio;
    OETest::CRecordingTransmitter m_Transmitter;
    // Not deleted through this pointer; DestroyStudioScenes ends the scene.
    OE::IStudioScene* m_pStudio = nullptr;
    std::vector<std::string> m_Names;
    std::vector<std::string> m_Values;
};

void BM_Studio_SetPropertyUndoable(benchmark::State& state)
{
    CStudioBenchWorld world;
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(world.studio().setEntityProperty(world.name(i), "body", "mass", world.value(i)));
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Studio_SetPropertyUndoable);

void BM_Studio_SetPropertyOnScene(benchmark::State& state)
{
    CStudioBenchWorld world;
    // Takes the scene wrapped by the same kind of world, so the two rows differ in the path of the
    // call and not in the entities, names or values.
    OE::IScene& scene = *world.studio().getScene();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scene.setEntityProperty(world.name(i), "body", "mass", world.value(i)));
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Studio_SetPropertyOnScene);
OE_BENCH_SUMMARY("studio: an undoable property set through a studio scene against the set on its scene",
                 "BM_Studio_SetPropertyUndoable", "BM_Studio_SetPropertyOnScene", 4.0);

const int SETS = 1000;

void BM_Studio_MergeSets1000(benchmark::State& state)
{
    CStudioBenchWorld world;
    OE::CStudioScene& studio = *OE::CStudioScene::fromInterface(&world.studio());
    // Holds plain pointers that are replaced in each iteration. After a group is released the old
    // ones must not be used again.
    std::vector<OE::CStudioScene::CSetProperty*> sets(SETS);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (size_t i = 0; i < sets.size(); ++i)
        {
            // Made anew for each iteration, since the sets are handed to a group that is released
            // at the end of it. The code here releases the group alone and leaves the sets to it.
            sets[i] = new OE::CStudioScene::CSetProperty(studio);
            // Set i names crate i % 10, so 1,000 sets make 100 for each property. They are
            // prepared here but not run on the scene.
            sets[i]->init(world.name(i), "body", "mass", world.value(i));
        }
        OE::CStudioScene::CMergingUndoGroup* const pGroup = new OE::CStudioScene::CMergingUndoGroup();
        state.ResumeTiming();
        // The timed part: the commands go in by ascending i, which makes set 993 the last for
        // Crate_3, with the value "93.5".
        for (OE::CStudioScene::CSetProperty* pSet : sets)
            pGroup->addCommand(pSet);
        state.PauseTiming();
        // Releasing the group is kept out of the timing, as is making the commands.
        pGroup->release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * SETS);
}
BENCHMARK(BM_Studio_MergeSets1000);

void BM_Studio_MergeSetsStdMap1000(benchmark::State& state)
{
    CStudioBenchWorld world;
    std::vector<std::string> paths;
    // Joins the three parts into one key, such as "Crate_3.body.mass", before the timing starts.
    for (size_t i = 0; i < PATHS; ++i)
        paths.push_back(std::string(world.name(i)) + ".body.mass");
    for (auto _ : state)
    {
        std::map<std::string, std::string> kept;
        // Assigning through operator[] overwrites the earlier value, so the map ends with ten
        // entries and the last value of each path: "93.5" for Crate_3.
        for (size_t i = 0; i < SETS; ++i)
            kept[paths[i % PATHS]] = world.value(i);
        benchmark::DoNotOptimize(kept.size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * SETS);
}
BENCHMARK(BM_Studio_MergeSetsStdMap1000);
OE_BENCH_SUMMARY("studio: 1,000 sets of 10 properties merged by a merging group against a std::map of path to value",
                 "BM_Studio_MergeSets1000", "BM_Studio_MergeSetsStdMap1000", 2.0);
}

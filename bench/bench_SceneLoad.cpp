// Loading a generated scene file of 10,000 entities with three components
// each (one property text a component) through IScene::load, against parsing
// the same text alone into a handler that only counts (both passes for the
// property tree, as its loader reads it twice). Pairs: BM_SceneLoad_XML /
// BM_SceneParse_XML and BM_SceneLoad_PropTree / BM_SceneParse_PropTree. The
// text comes from memory; the scene is cleared outside the timing.
// BM_SceneRead_XML and BM_SceneRead_PropTree read the file into a scene state
// alone, without creating anything: what the load spends beyond it is the
// creation of the entities.
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeResourceManager.h"
#include "oeCore/oeScene.h"
#include "oeCore/proptree/CSimplePropTreeParser.h"
#include "oeCore/scenes/CSceneLoader.h"
#include "oeCore/xml/CSimpleXMLParser.h"

#include "BenchParts.h"
#include "BenchSceneFiles.h"
#include "BenchSummary.h"
#include "BenchTextFile.h"
#include "xml/XMLRecorder.h"
#include "SceneSystem.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
const int ENTITIES = 10000;

const std::string& XMLText()
{
    static const std::string text = OEBench::SceneXML(ENTITIES);
    return text;
}

const std::string& PropTreeText()
{
    static const std::string text = OEBench::ScenePropTree(ENTITIES);
    return text;
}

// The scene system as the core starts it, with the template "Ship" of three parts.
class CLoadWorld
{
public:
    explicit CLoadWorld(const std::string& text) : m_File(text)
    {
        AddComponentInstance("ResourceManager", &m_File);
        OETest::MakeTemplate("Ship", {"hull", "wing", "tail"}, "Part");
    }
    ~CLoadWorld() { RemoveComponentInstance("ResourceManager"); }
    CLoadWorld(const CLoadWorld&) = delete;
    CLoadWorld& operator=(const CLoadWorld&) = delete;

private:
    OEBench::COneTextFile m_File;
    OEBench::CPartModule<OEBench::CMassPart> m_Module{
        64, "SceneLoadBench", {"Part", "A part.", __FILE__, OEBench::CMassPart::scriptingTable().getInfo(), 0, 0}};
    OETest::CSceneSystem m_System{&m_Module};
};

void Load(benchmark::State& state, const std::string& text)
{
    CLoadWorld world(text);
    OE::IScene* const pScene = GetActiveScene();
    for (auto _ : state)
    {
        if (OE_FAILED(pScene->load("generated.scene", 0, nullptr)))
            state.SkipWithError("the scene did not load");
        state.PauseTiming();
        pScene->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ENTITIES);
}

void Read(benchmark::State& state, const std::string& text)
{
    CLoadWorld world(text);
    for (auto _ : state)
    {
        OE::ISceneState* const pState = CreateSceneState();
        OE::SCENE_LOAD_CONTEXT context;
        if (OE_FAILED(OE::CSceneLoader::loadFile(&context, "generated.scene", 0, pState)) ||
            pState->getNumEntityStates() != ENTITIES)
            state.SkipWithError("the scene was not read");
        pState->release();
    }
    state.SetItemsProcessed(state.iterations() * ENTITIES);
}

void BM_SceneLoad_XML(benchmark::State& state)
{
    Load(state, XMLText());
}

void BM_SceneRead_XML(benchmark::State& state)
{
    Read(state, XMLText());
}

void BM_SceneRead_PropTree(benchmark::State& state)
{
    Read(state, PropTreeText());
}

void BM_SceneParse_XML(benchmark::State& state)
{
    OEBench::ParseText<OE::CSimpleXMLParser>(state, XMLText(), 1, ENTITIES);
}

void BM_SceneLoad_PropTree(benchmark::State& state)
{
    Load(state, PropTreeText());
}

void BM_SceneParse_PropTree(benchmark::State& state)
{
    OEBench::ParseText<OE::CSimplePropTreeParser>(state, PropTreeText(), 2, ENTITIES);
}
}

BENCHMARK(BM_SceneLoad_XML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneRead_XML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneParse_XML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneLoad_PropTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneRead_PropTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneParse_PropTree)->Unit(benchmark::kMillisecond);

OE_BENCH_SUMMARY("scene load: 10,000 entities of 3 components from XML", "BM_SceneLoad_XML", "BM_SceneParse_XML",
                 2.0);
OE_BENCH_SUMMARY("scene load: 10,000 entities of 3 components from a property tree", "BM_SceneLoad_PropTree",
                 "BM_SceneParse_PropTree", 2.0);

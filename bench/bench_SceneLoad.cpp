// Loading a generated scene file of 10,000 entities with three components
// each (one property text a component) through IScene::load, against the same
// work done by hand (BM_SceneByHand_*: the text parsed, each entity's state
// filled from its element and created at once through IScene::createEntity,
// so the peer pays the parse and the creations but nothing of the loader's
// own) and against parsing the same text alone into a handler that only
// counts (both passes for the property tree, as its loader reads it twice).
// Pairs: BM_SceneLoad_XML against BM_SceneByHand_XML and BM_SceneParse_XML,
// the same for the property tree. The text comes from memory; the scene is
// cleared outside the timing. BM_SceneRead_XML and BM_SceneRead_PropTree read
// the file into a scene state alone, without creating anything.
// BM_SceneMemory_XML and BM_SceneMemory_PropTree load once into a fresh scene
// system and report the heap the loaded scene keeps, per entity
// ("bytes_per_entity"): a scene costs the same whichever file it came from.
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeResourceManager.h"
#include "oeCore/oeScene.h"
#include "oeCore/proptree/CSimplePropTreeParser.h"
#include "oeCore/scenes/CSceneLoader.h"
#include "oeCore/xml/CSimpleXMLParser.h"

#include "BenchHeap.h"
#include "BenchParts.h"
#include "BenchSceneFiles.h"
#include "BenchSummary.h"
#include "BenchTextFile.h"
#include "xml/XMLRecorder.h"
#include "SceneSystem.h"

#include <benchmark/benchmark.h>

#include <cstring>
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
        {
            state.SkipWithError("the scene did not load");
            break;
        }
        state.PauseTiming();
        pScene->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ENTITIES);
}

// Fills one entity state from the elements of an entity and creates the
// entity when the element ends. XML: the entity at depth 3 (Scene, Entities),
// its components below it with their properties; a property tree: the entity
// at depth 4 (Entities, Runtime, Entities) with "component.property" keys.
class CByHandHandler final : public OE::IXMLHandler
{
public:
    CByHandHandler(OE::IScene* pScene, bool bXML)
        : m_pScene(pScene), m_EntityDepth(bXML ? 3 : 4), m_pState(CreateEntityState())
    {
    }
    ~CByHandHandler() override { m_pState->release(); }
    CByHandHandler(const CByHandHandler&) = delete;
    CByHandHandler& operator=(const CByHandHandler&) = delete;

    oeResult startElement(oeConstStr szName, oeUInt, oeUInt count, const OE::KEY_VALUE_PAIR* pAttributes) override
    {
        ++m_Depth;
        if (m_Depth == m_EntityDepth - 1)
            m_bInEntities = std::strcmp(szName, "Entities") == 0;
        if (m_Depth == m_EntityDepth && m_bInEntities)
        {
            m_pState->clear();
            m_pState->setName(szName);
            for (oeUInt i = 0; i < count; ++i)
            {
                const oeConstStr szKey = pAttributes[i].szKey;
                if (szKey[0] == '_')
                {
                    m_pState->setTemplate(pAttributes[i].szValue);
                    continue;
                }
                // "component.property"
                char szComponent[64];
                const char* const pDot = std::strchr(szKey, '.');
                const size_t length = pDot ? static_cast<size_t>(pDot - szKey) : 0;
                if (!pDot || length >= sizeof szComponent)
                    continue;
                std::memcpy(szComponent, szKey, length);
                szComponent[length] = 0;
                setProperty(szComponent, pDot + 1, pAttributes[i].szValue);
            }
        }
        else if (m_Depth == m_EntityDepth + 1 && m_bInEntities)
        {
            for (oeUInt i = 0; i < count; ++i)
                setProperty(szName, pAttributes[i].szKey, pAttributes[i].szValue);
        }
        return 0;
    }
    oeResult endElement(oeConstStr, oeUInt) override
    {
        const bool bEntityEnds = m_Depth-- == m_EntityDepth && m_bInEntities;
        if (bEntityEnds && OE_FAILED(m_pScene->createEntity(m_pState, false, nullptr)))
            ++m_Failures;
        return 0;
    }
    oeResult characters(oeConstStr) override { return 0; }
    oeResult whitespace(oeConstStr) override { return 0; }

    oeUInt m_Failures = 0;

private:
    void setProperty(oeConstStr szComponent, oeConstStr szProperty, oeConstStr szValue)
    {
        OE::IEntityComponentState* pComponent = m_pState->getEntityComponentState(szComponent);
        if (!pComponent)
            m_pState->createEntityComponentState(szComponent, nullptr, &pComponent);
        if (pComponent)
            pComponent->setProperty(szProperty, szValue, nullptr);
    }

    OE::IScene* const m_pScene;
    const int m_EntityDepth;
    OE::IEntityState* const m_pState;
    int m_Depth = 0;
    bool m_bInEntities = false;
};

// The property tree's first pass, as its loader makes it, only counts.
template<class PARSER>
void ByHand(benchmark::State& state, const std::string& text, bool bXML)
{
    CLoadWorld world(text);
    OE::IScene* const pScene = GetActiveScene();
    PARSER parser;
    OEBench::CCountingHandler counting;
    CByHandHandler byHand(pScene, bXML);
    OETest::CStringTextStream stream(text);
    for (auto _ : state)
    {
        if (!bXML)
        {
            parser.setHandler(&counting);
            parser.parse(&stream, nullptr);
            stream.setPos(0, OE::FILE_POS_START);
        }
        parser.setHandler(&byHand);
        if (OE_FAILED(parser.parse(&stream, nullptr)) || byHand.m_Failures ||
            pScene->getNextEntity(nullptr) == nullptr)
        {
            state.SkipWithError("the entities were not made");
            break;
        }
        state.PauseTiming();
        pScene->clear();
        stream.setPos(0, OE::FILE_POS_START);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ENTITIES);
}

void Memory(benchmark::State& state, const std::string& text)
{
    double kept = 0;
    for (auto _ : state)
    {
        CLoadWorld world(text);
        OE::IScene* const pScene = GetActiveScene();
        const double before = OEBench::HeapInUse();
        if (OE_FAILED(pScene->load("generated.scene", 0, nullptr)))
            state.SkipWithError("the scene did not load");
        kept = OEBench::HeapInUse() - before;
    }
    state.counters["bytes_per_entity"] = kept / ENTITIES;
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

void BM_SceneByHand_XML(benchmark::State& state)
{
    ByHand<OE::CSimpleXMLParser>(state, XMLText(), true);
}

void BM_SceneByHand_PropTree(benchmark::State& state)
{
    ByHand<OE::CSimplePropTreeParser>(state, PropTreeText(), false);
}

void BM_SceneMemory_XML(benchmark::State& state)
{
    Memory(state, XMLText());
}

void BM_SceneMemory_PropTree(benchmark::State& state)
{
    Memory(state, PropTreeText());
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
BENCHMARK(BM_SceneByHand_XML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneRead_XML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneParse_XML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneLoad_PropTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneByHand_PropTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneRead_PropTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneParse_PropTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneMemory_XML)->Iterations(1);
BENCHMARK(BM_SceneMemory_PropTree)->Iterations(1);

OE_BENCH_SUMMARY("scene load: 10,000 entities of 3 components from XML, against the parse and the creations",
                 "BM_SceneLoad_XML", "BM_SceneByHand_XML", 1.5);
OE_BENCH_SUMMARY("scene load: 10,000 entities of 3 components from XML", "BM_SceneLoad_XML", "BM_SceneParse_XML",
                 2.0);
OE_BENCH_SUMMARY("scene load: 10,000 entities of 3 components from a property tree, against the parse and the "
                 "creations",
                 "BM_SceneLoad_PropTree", "BM_SceneByHand_PropTree", 1.5);
OE_BENCH_SUMMARY("scene load: 10,000 entities of 3 components from a property tree", "BM_SceneLoad_PropTree",
                 "BM_SceneParse_PropTree", 2.0);
OE_BENCH_SUMMARY_COUNTER("scene memory kept per entity: XML against a property tree", "BM_SceneMemory_XML/iterations:1",
                         "BM_SceneMemory_PropTree/iterations:1", "bytes_per_entity", 1.2);

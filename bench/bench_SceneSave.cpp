// Saving a scene of 10,000 entities (three parts each, their "mass" texts
// changed where they differ from the default, five layers, tags on every
// third) through IScene::save, against pugixml building a document of the
// same elements and attributes and saving it with the same indentation: the
// peer takes its element names and attribute texts ready made, from the
// engine's own file read once outside the timing. Both write to memory. The
// dump of the same scene is shown beside them, without a target.
#include "oeCore/oeComponents.h"
#include "oeCore/oeScene.h"

#include "BenchParts.h"
#include "BenchSummary.h"
#include "SceneSystem.h"
#include "scenes/SceneFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#if defined(OE_BENCH_HAVE_PUGIXML)
#  include <pugixml.hpp>
#endif

namespace
{
const int ENTITIES = 10000;

std::string SceneText()
{
    std::string text = "<Scene _referenceID=\"Bench\"><Layers>";
    for (int i = 0; i < 5; ++i)
        text += "<Layer _name=\"Layer" + std::to_string(i) + "\"/>";
    text += "</Layers><Entities>";
    char szEntity[320];
    for (int i = 0; i < ENTITIES; ++i)
    {
        std::snprintf(szEntity, sizeof szEntity,
                      "<Ship_%06d _template=\"Ship\" _layer=\"Layer%d\"%s><hull mass=\"%d\"/><wing mass=\"%d.5\"/>"
                      "<tail mass=\"%d\"/></Ship_%06d>",
                      i, i % 5, i % 3 ? "" : " _tags=\"fleet,ship\"", i % 10, i % 7, i % 3, i);
        text += szEntity;
    }
    return text + "</Entities></Scene>";
}

// The scene system with the template "Ship" of three parts and the scene
// loaded; files live in memory.
class CSaveWorld
{
public:
    CSaveWorld()
    {
        AddComponentInstance("ResourceManager", &m_Files);
        AddComponentInstance("FileManager", &m_Manager);
        OETest::MakeTemplate("Ship", {"hull", "wing", "tail"}, "Part");
        m_Files.add("ships.scene", SceneText());
        m_bLoaded = OE_SUCCEEDED(GetActiveScene()->load("ships.scene", 0, nullptr));
    }
    ~CSaveWorld()
    {
        RemoveComponentInstance("FileManager");
        RemoveComponentInstance("ResourceManager");
    }
    CSaveWorld(const CSaveWorld&) = delete;
    CSaveWorld& operator=(const CSaveWorld&) = delete;

    bool loaded() const { return m_bLoaded; }
    std::string* file(oeConstStr szName) { return m_Files.find(szName); }

private:
    OETest::CSceneFiles m_Files;
    OETest::CSceneFilesManager m_Manager{m_Files};
    OEBench::CPartModule<OEBench::CMassPart> m_Module{
        64, "SceneSaveBench", {"Part", "A part.", __FILE__, OEBench::CMassPart::scriptingTable().getInfo(), 0, 0}};
    OETest::CSceneSystem m_System{&m_Module};
    bool m_bLoaded = false;
};

// Writes the loaded scene to szFile with write(scene, szFile) an iteration.
template<class WRITE>
void WriteScene(benchmark::State& state, oeConstStr szFile, WRITE&& write)
{
    CSaveWorld world;
    OE::IScene* const pScene = GetActiveScene();
    if (!world.loaded())
        state.SkipWithError("the scene did not load");
    for (auto _ : state)
    {
        if (OE_FAILED(write(pScene, szFile)))
        {
            state.SkipWithError("the scene was not written");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * ENTITIES);
    if (const std::string* pText = world.file(szFile))
        state.counters["bytes"] = static_cast<double>(pText->size());
}

void BM_SceneSave(benchmark::State& state)
{
    WriteScene(state, "saved.scene", [](OE::IScene* pScene, oeConstStr szFile) { return pScene->save(szFile, 0); });
}
BENCHMARK(BM_SceneSave)->Unit(benchmark::kMillisecond);

void BM_SceneDump(benchmark::State& state)
{
    WriteScene(state, "dump.xml", DumpSceneToFile);
}
BENCHMARK(BM_SceneDump)->Unit(benchmark::kMillisecond);

#if defined(OE_BENCH_HAVE_PUGIXML)
struct CStringWriter final : pugi::xml_writer
{
    void write(const void* pData, size_t size) override { text.append(static_cast<const char*>(pData), size); }
    std::string text;
};

void Copy(const pugi::xml_node& from, pugi::xml_node to)
{
    for (const pugi::xml_attribute& attribute : from.attributes())
        to.append_attribute(attribute.name()).set_value(attribute.value());
    for (const pugi::xml_node& child : from.children())
        Copy(child, to.append_child(child.name()));
}

void BM_SceneSave_PugixmlBuildAndSave(benchmark::State& state)
{
    // The engine's file gives the elements and attributes.
    std::string saved;
    {
        CSaveWorld world;
        if (world.loaded() && OE_SUCCEEDED(GetActiveScene()->save("saved.scene", 0)))
            saved = *world.file("saved.scene");
    }
    pugi::xml_document model;
    if (!model.load_buffer(saved.data(), saved.size()))
        state.SkipWithError("the engine's file did not read");
    const pugi::xml_node scene = model.document_element();
    size_t written = 0;
    for (auto _ : state)
    {
        pugi::xml_document document;
        pugi::xml_node declaration = document.append_child(pugi::node_declaration);
        declaration.append_attribute("version").set_value("1.1");
        Copy(scene, document.append_child(scene.name()));
        CStringWriter writer;
        document.save(writer, "    ", pugi::format_default | pugi::format_no_declaration);
        written = writer.text.size();
        benchmark::DoNotOptimize(written);
    }
    state.SetItemsProcessed(state.iterations() * ENTITIES);
    state.counters["bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_SceneSave_PugixmlBuildAndSave)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("scene: save 10,000 entities", "BM_SceneSave", "BM_SceneSave_PugixmlBuildAndSave", 2.0);
#endif
}

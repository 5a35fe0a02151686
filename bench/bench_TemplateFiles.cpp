// Loading a generated template file of 1,000 templates through the template
// manager, against parsing the same text alone into callbacks that only count
// what they see. Pairs: BM_TemplateFileLoad_PropTree / BM_TemplateFileParse_PropTree
// (three typed components with a property text each) and BM_TemplateFileLoad_XML /
// BM_TemplateFileParse_XML (XML templates hold no components: the six attributes).
// The text comes from memory, so neither side waits for the disk.
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeResourceManager.h"
#include "oeCore/proptree/CSimplePropTreeParser.h"
#include "oeCore/system/ModuleRegistry.h"
#include "oeCore/xml/CSimpleXMLParser.h"

#include "BenchSummary.h"
#include "CoreRegistries.h"
#include "BenchTextFile.h"
#include "xml/XMLRecorder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{
const int TEMPLATES = 1000;
const char FILE_NAME[] = "templates\\generated.template";

std::string PropTreeFile()
{
    std::string text = "// Generated.\nEntityTemplates\n{\n";
    char szTemplate[512];
    for (int i = 0; i < TEMPLATES; ++i)
    {
        std::snprintf(szTemplate, sizeof szTemplate,
                      "    EntityTemplate\n    {\n"
                      "        _name = Props/Template%04d\n"
                      "        _description = \"Generated template %d.\"\n"
                      "        _parents = \"Base\"\n"
                      "        _priority = %d\n"
                      "        _layer = Props\n"
                      "        _components = \"mesh:Mesh, light:Light, sound:Sound\"\n"
                      "        mesh.colour = red\n"
                      "        light.range = %d\n"
                      "        sound.volume = 0.5\n"
                      "    }\n",
                      i, i, i % 100, i % 50);
        text += szTemplate;
    }
    return text + "}\n";
}

std::string XMLFile()
{
    std::string text = "<?xml version=\"1.0\"?>\n<Templates>\n";
    char szTemplate[512];
    for (int i = 0; i < TEMPLATES; ++i)
    {
        std::snprintf(szTemplate, sizeof szTemplate,
                      "    <Template _name=\"Props/Template%04d\" _description=\"Generated template %d.\" "
                      "_parents=\"Base\" _priority=\"%d\" _layer=\"Props\" _completeEntity=\"1\"/>\n",
                      i, i, i % 100);
        text += szTemplate;
    }
    return text + "</Templates>\n";
}

// The registries with the core module (whose factories make the parsers),
// the name manager, the template manager and the file, for one benchmark.
class CTemplateLoading
{
public:
    explicit CTemplateLoading(const std::string& text) : m_File(text)
    {
        OETest::StartCoreRegistries();
        AddComponentInstance("ResourceManager", &m_File);
        OE::g_pEntityNameManager = new OE::CEntityNameManager();
        OE::CEntityTemplateManager::create();
    }
    ~CTemplateLoading()
    {
        OE::CEntityTemplateManager::destroy();
        delete OE::g_pEntityNameManager;
        OE::g_pEntityNameManager = nullptr;
        RemoveComponentInstance("ResourceManager");
        OETest::StopCoreRegistries();
    }
    CTemplateLoading(const CTemplateLoading&) = delete;
    CTemplateLoading& operator=(const CTemplateLoading&) = delete;

private:
    OEBench::COneTextFile m_File;
};

// Every iteration replaces the file's 1,000 templates: the load unloads first.
void Load(benchmark::State& state, const std::string& text)
{
    CTemplateLoading loading(text);
    for (auto _ : state)
    {
        if (OE_FAILED(OE::g_pEntityTemplateManager->loadTemplateFile(FILE_NAME, nullptr)))
            state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(OE::g_pEntityTemplateManager->getNumTemplates());
    }
    if (OE::g_pEntityTemplateManager->getNumTemplates() != TEMPLATES)
        state.SkipWithError("not every template loaded");
    state.SetItemsProcessed(state.iterations() * TEMPLATES);
}

const std::string& PropTreeText()
{
    static const std::string text = PropTreeFile();
    return text;
}

const std::string& XMLText()
{
    static const std::string text = XMLFile();
    return text;
}

void BM_TemplateFileLoad_PropTree(benchmark::State& state)
{
    Load(state, PropTreeText());
}

void BM_TemplateFileParse_PropTree(benchmark::State& state)
{
    OEBench::ParseText<OE::CSimplePropTreeParser>(state, PropTreeText(), 1, TEMPLATES);
}

void BM_TemplateFileLoad_XML(benchmark::State& state)
{
    Load(state, XMLText());
}

void BM_TemplateFileParse_XML(benchmark::State& state)
{
    OEBench::ParseText<OE::CSimpleXMLParser>(state, XMLText(), 1, TEMPLATES);
}
}

BENCHMARK(BM_TemplateFileLoad_PropTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateFileParse_PropTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateFileLoad_XML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateFileParse_XML)->Unit(benchmark::kMillisecond);

OE_BENCH_SUMMARY("template file: load 1,000 property-tree templates", "BM_TemplateFileLoad_PropTree",
                 "BM_TemplateFileParse_PropTree", 2.0);
OE_BENCH_SUMMARY("template file: load 1,000 XML templates", "BM_TemplateFileLoad_XML", "BM_TemplateFileParse_XML",
                 1.5);

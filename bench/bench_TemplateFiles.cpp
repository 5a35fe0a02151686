// Loading a generated template file of 1,000 templates through the template
// manager, against parsing the same text alone into callbacks that only count
// what they see. Pairs: BM_TemplateFileLoad_PropTree / BM_TemplateFileParse_PropTree
// (three typed components with a property text each) and BM_TemplateFileLoad_XML /
// BM_TemplateFileParse_XML (XML templates hold no components: the six attributes).
// The text comes from memory, so neither side waits for the disk. The growth
// rows load and unload template files whose names interleave, and load one
// file that lists its templates shuffled or in reverse, at 1,000, 10,000 and
// 100,000 templates.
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

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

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

// Opens the text of each file name it holds, from its start.
class CTextFiles final : public OETest::CResourceManagerStub
{
public:
    oeResult openTextFile(oeConstStr szName, oeUInt, OE::ITextStream** ppStream) override
    {
        const auto found = m_Streams.find(szName);
        if (found == m_Streams.end())
            return OE_F_FAIL;
        found->second->setPos(0, OE::FILE_POS_START);
        *ppStream = found->second.get();
        return 0;
    }
    void add(const std::string& name, const std::string& text)
    {
        m_Streams[name] = std::make_unique<OETest::CStringTextStream>(text);
    }

private:
    std::map<std::string, std::unique_ptr<OETest::CStringTextStream>> m_Streams;
};

// Ten XML files whose templates' names interleave (template i comes from
// file i % 10) are loaded one after the other; unloaded outside the timing.
void BM_TemplateGrowth_LoadInterleavedFiles(benchmark::State& state)
{
    const int templates = static_cast<int>(state.range(0));
    const int FILES = 10;
    // Made first: the set-up's end takes it out of the registry.
    CTextFiles texts;
    CTemplateLoading loading("");
    RemoveComponentInstance("ResourceManager");
    AddComponentInstance("ResourceManager", &texts);
    OE::CEntityTemplateManager& manager = *OE::g_pEntityTemplateManager;
    std::vector<std::string> files;
    char szTemplate[128];
    for (int f = 0; f < FILES; ++f)
    {
        std::string text = "<Templates>\n";
        for (int i = f; i < templates; i += FILES)
        {
            std::snprintf(szTemplate, sizeof szTemplate, "<T _name=\"Props/T%06d\"/>\n", i);
            text += szTemplate;
        }
        files.push_back("templates\\file" + std::to_string(f) + ".template");
        texts.add(files.back(), text + "</Templates>\n");
    }
    // The names are interned once, before the timing, as a game's later loads find them.
    for (const std::string& file : files)
        manager.loadTemplateFile(file.c_str(), nullptr);
    for (const std::string& file : files)
        manager.unloadTemplateFile(file.c_str());
    for (auto _ : state)
    {
        for (const std::string& file : files)
            if (OE_FAILED(manager.loadTemplateFile(file.c_str(), nullptr)))
                state.SkipWithError("a file did not load");
        state.PauseTiming();
        if (manager.getNumTemplates() != static_cast<oeUInt>(templates))
            state.SkipWithError("not every template loaded");
        for (const std::string& file : files)
            manager.unloadTemplateFile(file.c_str());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * templates);
}

// One XML file that lists its templates in the order given is loaded;
// unloaded outside the timing.
void LoadOneFile(benchmark::State& state, const std::vector<int>& order)
{
    const int templates = static_cast<int>(order.size());
    CTextFiles texts;
    CTemplateLoading loading("");
    RemoveComponentInstance("ResourceManager");
    AddComponentInstance("ResourceManager", &texts);
    OE::CEntityTemplateManager& manager = *OE::g_pEntityTemplateManager;
    std::string text = "<Templates>\n";
    char szTemplate[128];
    for (const int i : order)
    {
        std::snprintf(szTemplate, sizeof szTemplate, "<T _name=\"Props/T%06d\"/>\n", i);
        text += szTemplate;
    }
    const char szFile[] = "templates\\unordered.template";
    texts.add(szFile, text + "</Templates>\n");
    // The names are interned once, before the timing, as a game's later loads find them.
    manager.loadTemplateFile(szFile, nullptr);
    manager.unloadTemplateFile(szFile);
    for (auto _ : state)
    {
        if (OE_FAILED(manager.loadTemplateFile(szFile, nullptr)))
            state.SkipWithError("the file did not load");
        state.PauseTiming();
        if (manager.getNumTemplates() != static_cast<oeUInt>(templates))
            state.SkipWithError("not every template loaded");
        manager.unloadTemplateFile(szFile);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * templates);
}

void BM_TemplateGrowth_LoadShuffledFile(benchmark::State& state)
{
    std::vector<int> order(static_cast<size_t>(state.range(0)));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(48));
    LoadOneFile(state, order);
}

void BM_TemplateGrowth_LoadReversedFile(benchmark::State& state)
{
    std::vector<int> order(static_cast<size_t>(state.range(0)));
    std::iota(order.rbegin(), order.rend(), 0);
    LoadOneFile(state, order);
}

// Ten files whose templates' names interleave (template i comes from file
// i % 10) are unloaded one after the other; the templates are made again
// outside the timing. The time is per template: a cost that grows linearly
// keeps it the same at every size.
void BM_TemplateGrowth_UnloadInterleavedFiles(benchmark::State& state)
{
    const int templates = static_cast<int>(state.range(0));
    const int FILES = 10;
    CTemplateLoading loading("");
    OE::CEntityTemplateManager& manager = *OE::g_pEntityTemplateManager;
    std::vector<std::string> names;
    char szName[32];
    for (int i = 0; i < templates; ++i)
    {
        std::snprintf(szName, sizeof szName, "Props/T%06d", i);
        names.emplace_back(szName);
    }
    std::vector<std::string> files;
    for (int f = 0; f < FILES; ++f)
        files.push_back("templates\\file" + std::to_string(f) + ".template");
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < templates; ++i)
            if (OE_FAILED(manager.createTemplate(names[static_cast<size_t>(i)].c_str(),
                                                 files[static_cast<size_t>(i % FILES)].c_str(), 1, nullptr)))
                state.SkipWithError("a template was not made");
        state.ResumeTiming();
        for (const std::string& file : files)
            manager.unloadTemplateFile(file.c_str());
    }
    if (manager.getNumTemplates() != 0)
        state.SkipWithError("templates are left");
    state.SetItemsProcessed(state.iterations() * templates);
}
}

BENCHMARK(BM_TemplateFileLoad_PropTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateFileParse_PropTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateFileLoad_XML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateFileParse_XML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateGrowth_LoadInterleavedFiles)->Unit(benchmark::kMillisecond)->Arg(1000)->Iterations(100);
BENCHMARK(BM_TemplateGrowth_LoadInterleavedFiles)->Unit(benchmark::kMillisecond)->Arg(10000)->Iterations(10);
BENCHMARK(BM_TemplateGrowth_LoadInterleavedFiles)->Unit(benchmark::kMillisecond)->Arg(100000)->Iterations(2);
BENCHMARK(BM_TemplateGrowth_LoadShuffledFile)->Unit(benchmark::kMillisecond)->Arg(1000)->Iterations(100);
BENCHMARK(BM_TemplateGrowth_LoadShuffledFile)->Unit(benchmark::kMillisecond)->Arg(10000)->Iterations(10);
BENCHMARK(BM_TemplateGrowth_LoadShuffledFile)->Unit(benchmark::kMillisecond)->Arg(100000)->Iterations(2);
BENCHMARK(BM_TemplateGrowth_LoadReversedFile)->Unit(benchmark::kMillisecond)->Arg(1000)->Iterations(100);
BENCHMARK(BM_TemplateGrowth_LoadReversedFile)->Unit(benchmark::kMillisecond)->Arg(10000)->Iterations(10);
BENCHMARK(BM_TemplateGrowth_LoadReversedFile)->Unit(benchmark::kMillisecond)->Arg(100000)->Iterations(2);
BENCHMARK(BM_TemplateGrowth_UnloadInterleavedFiles)->Unit(benchmark::kMillisecond)->Arg(1000)->Iterations(100);
BENCHMARK(BM_TemplateGrowth_UnloadInterleavedFiles)->Unit(benchmark::kMillisecond)->Arg(10000)->Iterations(10);
BENCHMARK(BM_TemplateGrowth_UnloadInterleavedFiles)->Unit(benchmark::kMillisecond)->Arg(100000)->Iterations(2);

OE_BENCH_SUMMARY("template file: load 1,000 property-tree templates", "BM_TemplateFileLoad_PropTree",
                 "BM_TemplateFileParse_PropTree", 2.0);
OE_BENCH_SUMMARY("template file: load 1,000 XML templates", "BM_TemplateFileLoad_XML", "BM_TemplateFileParse_XML",
                 1.5);
OE_BENCH_SUMMARY("template growth: load interleaved files, per template at 100,000 against 10,000",
                 "BM_TemplateGrowth_LoadInterleavedFiles/100000/iterations:2",
                 "BM_TemplateGrowth_LoadInterleavedFiles/10000/iterations:10", 1.5);
OE_BENCH_SUMMARY("template growth: load a shuffled file, per template at 100,000 against 10,000",
                 "BM_TemplateGrowth_LoadShuffledFile/100000/iterations:2",
                 "BM_TemplateGrowth_LoadShuffledFile/10000/iterations:10", 1.5);
OE_BENCH_SUMMARY("template growth: load a reversed file, per template at 100,000 against 10,000",
                 "BM_TemplateGrowth_LoadReversedFile/100000/iterations:2",
                 "BM_TemplateGrowth_LoadReversedFile/10000/iterations:10", 1.5);
OE_BENCH_SUMMARY("template growth: unload interleaved files, per template at 100,000 against 10,000",
                 "BM_TemplateGrowth_UnloadInterleavedFiles/100000/iterations:2",
                 "BM_TemplateGrowth_UnloadInterleavedFiles/10000/iterations:10", 1.5);

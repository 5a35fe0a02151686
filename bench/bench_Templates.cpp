// Compiled templates and entity states against the standard containers a
// game would otherwise keep them in. Pairs: BM_TemplateLookup_* (a cached
// compiled template against a lower-casing unordered_map), BM_EntityState_*
// (20 component states of 5 texts against nested maps); BM_TemplateCompile_*
// stands alone.
#include "oeCore/entities/CEntityComponentState.h"
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CEntityState.h"
#include "oeCore/entities/CEntityTemplateManager.h"

#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// The entity framework as the scene system starts it, for one benchmark.
class CEntityFramework
{
public:
    // The name manager and both allocators are in place before the template manager is created.
    // The destructor goes through the same four steps backwards, so the template manager is taken
    // down while the other three still exist.
    CEntityFramework()
    {
        OE::g_pEntityNameManager = new OE::CEntityNameManager();
        OE::CEntityComponentState::createAllocator();
        OE::CEntityState::createAllocator();
        OE::CEntityTemplateManager::create();
    }
    ~CEntityFramework()
    {
        OE::CEntityTemplateManager::destroy();
        OE::CEntityState::destroyAllocator();
        OE::CEntityComponentState::destroyAllocator();
        delete OE::g_pEntityNameManager;
        // The library may run a benchmark function several times to settle its iteration count,
        // and each run makes its own framework. Between two runs the global is null and not a
        // pointer to freed memory.
        OE::g_pEntityNameManager = nullptr;
    }
    // The object stands for globals, so a copy would tear them down a second time.
    CEntityFramework(const CEntityFramework&) = delete;
    CEntityFramework& operator=(const CEntityFramework&) = delete;
};

const int TEMPLATES = 100;
// 37 and 100 share no factor, so stepping by 37 and wrapping at 100 visits each index once before
// any repeats: 0, 37, 74, 11, 48 and so on. A step with a common factor would ask for only part of
// the names.
const int STRIDE = 37;

// szFormat must take exactly one int. With "Props/Template%03d" the eighth name is
// "Props/Template007"; a result longer than 63 characters would be cut to fit szName.
std::vector<std::string> TemplateNames(const char* szFormat)
{
    std::vector<std::string> names;
    char szName[64];
    for (int i = 0; i < TEMPLATES; ++i)
    {
        std::snprintf(szName, sizeof szName, szFormat, i);
        names.emplace_back(szName);
    }
    return names;
}

// 100 compiled templates, asked for in another case than they were made in.
void BM_TemplateLookup_CompiledCache(benchmark::State& state)
{
    CEntityFramework framework;
    const std::vector<std::string> made = TemplateNames("Props/Template%03d");
    // Index by index the same names as in made, with only the P and the T in lower case.
    const std::vector<std::string> asked = TemplateNames("props/template%03d");
    for (const std::string& name : made)
    {
        // Each template is also compiled here, with the two modes the loop asks for, so the first
        // compile of each falls outside the timed part.
        OE::g_pEntityTemplateManager->createTemplate(name.c_str(), nullptr, 0, nullptr);
        OE::g_pEntityTemplateManager->getCompiledEntityTemplate(name.c_str(), OE::SCENE_MODE_PLAY_RUNTIME,
                                                                OE::NETWORK_MODE_NONE);
    }
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(OE::g_pEntityTemplateManager->getCompiledEntityTemplate(
            asked[next].c_str(), OE::SCENE_MODE_PLAY_RUNTIME, OE::NETWORK_MODE_NONE));
        next = (next + STRIDE) % asked.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TemplateLookup_CompiledCache);

// The same keys in a hash map keyed by the lower-cased name and both modes,
// into a buffer that keeps its storage.
void BM_TemplateLookup_UnorderedMapLowerCase(benchmark::State& state)
{
    const std::vector<std::string> made = TemplateNames("Props/Template%03d");
    const std::vector<std::string> asked = TemplateNames("props/template%03d");
    std::unordered_map<std::string, const void*> compiled;
    std::string key;
    // The returned reference is to the one shared buffer, so it holds only until the next call.
    // That is enough here: emplace copies the text into the map and find is done with it before
    // the next key is made.
    auto makeKey = [&key](const std::string& name, int sceneMode, int networkMode) -> const std::string& {
        key.clear();
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF, which a plain char can hold.
        for (char c : name)
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Each mode adds one character, so name and modes cannot run into each other while both
        // stay within 0 to 9: "Props/Template007" with 3 and 0 becomes "props/template00730".
        key += static_cast<char>('0' + sceneMode);
        key += static_cast<char>('0' + networkMode);
        return key;
    };
    // The stored values are addresses of the strings in made, which must not grow or go away while
    // the map is used. The loop below has to pass the same 3 and 0 or its keys would not match.
    for (const std::string& name : made)
        compiled.emplace(makeKey(name, 3, 0), &name);
    size_t next = 0;
    for (auto _ : state)
    {
        const auto it = compiled.find(makeKey(asked[next], 3, 0));
        benchmark::DoNotOptimize(it == compiled.end() ? nullptr : it->second);
        next = (next + STRIDE) % asked.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TemplateLookup_UnorderedMapLowerCase);
OE_BENCH_SUMMARY("templates: cached compiled template", "BM_TemplateLookup_CompiledCache",
                 "BM_TemplateLookup_UnorderedMapLowerCase", 3.0);

// A template with 3 parents and 10 components of 3 texts each, the parents
// giving 4 of the components more texts; compiled anew every time.
void BM_TemplateCompile_3Parents10Components(benchmark::State& state)
{
    CEntityFramework framework;
    OE::CEntityTemplateManager& manager = *OE::g_pEntityTemplateManager;
    const char* const parents[] = {"Base/Physical", "Base/Networked", "Base/Visible"};
    const char* const properties[] = {"position", "rotation", "scale"};
    OE::CEntityTemplate* pChild = nullptr;
    manager.createTemplate("Props/Crate", nullptr, 0, &pChild);
    char szName[32];
    for (int p = 0; p < 3; ++p)
    {
        // The parent is linked by name before a template of that name has been created. It exists
        // by the time the loop first compiles the child.
        pChild->addParent(parents[p]);
        OE::CEntityTemplate* pParent = nullptr;
        manager.createTemplate(parents[p], nullptr, 0, &pParent);
        pParent->setPriority(static_cast<int16_t>(p));
        // Skips the five characters of "Base/", leaving the tags "Physical", "Networked" and
        // "Visible". A parent name with another prefix length would need another offset.
        pParent->addTag(parents[p] + 5);
        // Neighbouring parents overlap by one component: the first has 00 and 01, the second 01
        // and 02, the third 02 and 03. So 01 and 02 come from two parents as well as from the
        // child.
        for (int c = p; c < p + 2; ++c)
        {
            std::snprintf(szName, sizeof szName, "Component%02d", c);
            OE::IEntityTemplateComponent* pComponent = nullptr;
            pParent->createComponent(szName, &pComponent);
            pComponent->setType("Mesh");
            // The child has no "colour" but sets its own "scale", so compiling meets both a text
            // that only parents give and one that parent and child both give.
            pComponent->setProperty("colour", "grey");
            pComponent->setProperty("scale", "1");
        }
    }
    for (int c = 0; c < 10; ++c)
    {
        std::snprintf(szName, sizeof szName, "Component%02d", c);
        OE::IEntityTemplateComponent* pComponent = nullptr;
        pChild->createComponent(szName, &pComponent);
        pComponent->setType("Mesh");
        for (const char* szProperty : properties)
            pComponent->setProperty(szProperty, "1 2 3");
    }
    pChild->setMetaProperty("", "networked", "true");
    for (auto _ : state)
    {
        // Must stay inside the loop: without it, passes after the first would measure the lookup
        // of a compiled template and not the compile.
        OE::CEntityTemplateManager::markModified();
        benchmark::DoNotOptimize(
            manager.getCompiledEntityTemplate("Props/Crate", OE::SCENE_MODE_PLAY_RUNTIME, OE::NETWORK_MODE_NONE));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TemplateCompile_3Parents10Components);

// Component c and property p belong to the value at c * 5 + p, so values must hold five texts for
// each component.
struct STATE_TEXTS
{
    std::vector<std::string> components;
    std::vector<std::string> properties;
    std::vector<std::string> values;
};

// The texts are made on the first call and shared by both entity benchmarks, which fetch them
// before their loops. Both rows so work on the same strings, and formatting them is not timed.
const STATE_TEXTS& StateTexts()
{
    static const STATE_TEXTS s_Texts = [] {
        STATE_TEXTS texts;
        char szText[32];
        for (int c = 0; c < 20; ++c)
        {
            std::snprintf(szText, sizeof szText, "Component%02d", c);
            texts.components.emplace_back(szText);
        }
        texts.properties = {"position", "rotation", "scale", "colour", "enabled"};
        // 20 components times 5 properties need 100 values. They differ from each other: 7 gives
        // "7.5 21 0".
        for (int v = 0; v < 100; ++v)
        {
            std::snprintf(szText, sizeof szText, "%d.5 %d 0", v, v * 3);
            texts.values.emplace_back(szText);
        }
        return texts;
    }();
    return s_Texts;
}

// An entity state of 20 component states with 5 texts each, made and released.
void BM_EntityState_20Components5Texts(benchmark::State& state)
{
    CEntityFramework framework;
    const STATE_TEXTS& texts = StateTexts();
    for (auto _ : state)
    {
        // Made and released within one pass, while the allocators belong to the framework and last
        // over the whole loop.
        OE::CEntityState* pEntity = OE::CEntityState::createInstance();
        pEntity->setName("Crate01");
        for (size_t c = 0; c < texts.components.size(); ++c)
        {
            OE::IEntityComponentState* pComponent = nullptr;
            pEntity->createEntityComponentState(texts.components[c].c_str(), "Mesh", &pComponent);
            // The 5 is the number of properties. Component 3 with property 2 reads value 17, "17.5
            // 51 0"; the last pair reads 19 * 5 + 4 = 99, the end of the list.
            for (size_t p = 0; p < texts.properties.size(); ++p)
                pComponent->setProperty(texts.properties[p].c_str(), texts.values[c * 5 + p].c_str(), nullptr);
        }
        benchmark::DoNotOptimize(pEntity);
        pEntity->release();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EntityState_20Components5Texts);

// The same texts in nested maps, made and freed.
void BM_EntityState_NestedStdMap(benchmark::State& state)
{
    const STATE_TEXTS& texts = StateTexts();
    for (auto _ : state)
    {
        // Declared inside the loop so that freeing the maps is timed too, as the release is in the
        // engine row.
        std::map<std::string, std::map<std::string, std::string>> entity;
        for (size_t c = 0; c < texts.components.size(); ++c)
        {
            // Indexing adds an empty inner map for a new name. The reference stays good because
            // std::map does not move its elements on insertion.
            std::map<std::string, std::string>& component = entity[texts.components[c]];
            for (size_t p = 0; p < texts.properties.size(); ++p)
                component.emplace(texts.properties[p], texts.values[c * 5 + p]);
        }
        benchmark::DoNotOptimize(entity);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EntityState_NestedStdMap);
OE_BENCH_SUMMARY("entity state: 20 components of 5 texts", "BM_EntityState_20Components5Texts",
                 "BM_EntityState_NestedStdMap", 1.5);
}

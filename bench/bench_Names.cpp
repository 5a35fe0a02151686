// Interning through the entity name manager, the entry point the entity
// framework uses. The names are those of the name-set rows (same mix, same
// seed), so this row compares with BM_Name_InternUnorderedMap.
#include "oeCore/entities/CEntityNameManager.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
const int NAMES = 100000;
enum NAME_KIND
{
    KIND_TAG,
    KIND_COMPONENT,
    KIND_PROPERTY
};

struct NAME
{
    NAME_KIND kind;
    std::string text;
};

// 100,000 names of three kinds drawn from a few hundred each, in random case.
const std::vector<NAME>& Names()
{
    static const std::vector<NAME> s_Names = [] {
        const char* const tagStems[] = {"enemy", "pickup", "spawn point", "door-trigger", "cover"};
        const char* const componentStems[] = {"Mesh", "RigidBody", "AudioSource", "Light", "Script"};
        const char* const propertyStems[] = {"position", "rotation", "scale", "colour", "enabled", "mass"};
        std::mt19937 random(7);
        std::vector<NAME> names;
        names.reserve(NAMES);
        char text[96];
        for (int i = 0; i < NAMES; ++i)
        {
            const NAME_KIND kind = static_cast<NAME_KIND>(random() % 3);
            const unsigned variant = random() % 200;
            if (kind == KIND_TAG)
                std::snprintf(text, sizeof text, "%s %u", tagStems[variant % 5], variant);
            else if (kind == KIND_COMPONENT)
                std::snprintf(text, sizeof text, "%s_%u", componentStems[variant % 5], variant);
            else
                std::snprintf(text, sizeof text, "%s%u", propertyStems[variant % 6], variant);
            for (char* p = text; *p; ++p)
                if (random() % 4 == 0)
                    *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
            names.push_back({kind, text});
        }
        return names;
    }();
    return s_Names;
}

// Each create call also pushes and pops its trace label, as in the engine.
void BM_Name_InternEntityNameManager(benchmark::State& state)
{
    const std::vector<NAME>& names = Names();
    for (auto _ : state)
    {
        OE::CEntityNameManager manager;
        for (const NAME& name : names)
        {
            oeConstStr h = nullptr;
            if (name.kind == KIND_TAG)
                manager.createEntityTagName(name.text.c_str(), &h);
            else if (name.kind == KIND_COMPONENT)
                manager.createEntityComponentName(name.text.c_str(), &h);
            else
                manager.createEntityPropertyName(name.text.c_str(), &h);
            benchmark::DoNotOptimize(h);
        }
    }
    state.SetItemsProcessed(state.iterations() * NAMES);
}
BENCHMARK(BM_Name_InternEntityNameManager)->Unit(benchmark::kMillisecond);
}

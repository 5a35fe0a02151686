// The name mix of the interning rows: 100,000 tag, component and property
// names drawn from a few hundred each, in random case, always the same.
#pragma once

#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace OEBench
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

inline const std::vector<NAME>& Names()
{
    // Built once, by the first caller, and shared from then on. Call it before a timed loop, or
    // the loop pays for making the names.
    static const std::vector<NAME> s_Names = [] {
        const char* const tagStems[] = {"enemy", "pickup", "spawn point", "door-trigger", "cover"};
        const char* const componentStems[] = {"Mesh", "RigidBody", "AudioSource", "Light", "Script"};
        const char* const propertyStems[] = {"position", "rotation", "scale", "colour", "enabled", "mass"};
        // The fixed seed and the plain remainders below give the same names with each standard
        // library; the results of the library's distributions may differ between them.
        std::mt19937 random(7);
        std::vector<NAME> names;
        names.reserve(NAMES);
        char text[96];
        for (int i = 0; i < NAMES; ++i)
        {
            const NAME_KIND kind = static_cast<NAME_KIND>(random() % 3);
            // The variant picks both stem and number, so each kind has at most 200 spellings
            // before the case is mixed: 7 gives "spawn point 7", "AudioSource_7" or "rotation7".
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
}

// Generated scene files for the loading benchmarks: entities "Ship_000000"
// on, of the template "Ship" with the parts hull, wing and tail, each given a
// "mass" text, in XML or property-tree text. With bFleet the file begins with
// the entity "Fleet" of the template "Fleet", which sorts before the ships;
// with bShuffled the XML file lists the ships in a shuffled order.
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace OEBench
{
inline std::string SceneXML(int entities, bool bFleet = false, bool bShuffled = false)
{
    std::string text = "<?xml version=\"1.1\"?>\n<Scene _version=\"1.0\" _nextDefaultNameID=\"0\">\n"
                       "    <Layers>\n        <Layer _name=\"Default\"/>\n    </Layers>\n    <Entities>\n";
    if (bFleet)
        text += "        <Fleet _template=\"Fleet\"/>\n";
    std::vector<int> order(static_cast<size_t>(entities));
    for (int i = 0; i < entities; ++i)
        order[static_cast<size_t>(i)] = i;
    if (bShuffled)
    {
        std::mt19937 random(48);
        for (size_t i = order.size(); i > 1; --i)
            std::swap(order[i - 1], order[random() % i]);
    }
    char szEntity[256];
    for (const int i : order)
    {
        std::snprintf(szEntity, sizeof szEntity,
                      "        <Ship_%06d _template=\"Ship\">\n"
                      "            <hull mass=\"%d\"/>\n            <wing mass=\"%d.5\"/>\n"
                      "            <tail mass=\"%d\"/>\n        </Ship_%06d>\n",
                      i, i % 10, i % 7, i % 3, i);
        text += szEntity;
    }
    return text + "    </Entities>\n</Scene>\n";
}

inline std::string ScenePropTree(int entities, bool bFleet = false)
{
    std::string text = "Entities\n{\n    _nextTempNameID = 0\n    Runtime\n    {\n        Entities\n        {\n";
    if (bFleet)
        text += "            Fleet\n            {\n                _template = Fleet\n            }\n";
    char szEntity[256];
    for (int i = 0; i < entities; ++i)
    {
        std::snprintf(szEntity, sizeof szEntity,
                      "            Ship_%06d\n            {\n                _template = Ship\n"
                      "                hull.mass = %d\n                wing.mass = %d.5\n"
                      "                tail.mass = %d\n            }\n",
                      i, i % 10, i % 7, i % 3);
        text += szEntity;
    }
    return text + "        }\n    }\n}\n";
}
}

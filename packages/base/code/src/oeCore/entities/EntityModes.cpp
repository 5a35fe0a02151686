/*
 * Turns scene and network mode names into numbers and tests lists of such names against a given
 * mode. Two templates do the work for both name tables, so the scene and network functions differ
 * only in the table they pass. ModesMatch reads a component's two lists from the meta-properties
 * and needs both to match.
 */
#include "oeCore/entities/EntityModes.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/TemplateProperties.h"
#include "oePlatform/Text.h"

namespace OE
{
namespace
{
// A name's position is its mode number ("PlayStudio" reads as 2), so reordering or inserting names
// changes what the numbers mean.
const oeConstStr SCENE_MODE_NAMES[] = {"EditStudio", "RemoteControl", "PlayStudio", "PlayRuntime"};
// Five names, so an unmatched name reads as 5, the value of NETWORK_MODE_UNKNOWN; the table and
// that constant must change together.
const oeConstStr NETWORK_MODE_NAMES[] = {"None", "Client", "ListenServer", "DedicatedServer", "PeerToPeer"};

template<size_t N>
oeInt ModeFromName(const oeConstStr (&names)[N], oeConstStr szName)
{
    for (size_t i = 0; i < N; ++i)
        if (szName && Platform::StrICmp(szName, names[i]) == 0)
            return static_cast<oeInt>(i);
    return static_cast<oeInt>(N);
}

template<size_t N>
bool ListMatches(const oeConstStr (&names)[N], oeConstStr szList, oeInt mode)
{
    if (!szList)
        return true;
    char szToken[64];
    while (GetToken(sizeof szToken, szList, szToken, ",", " \t\n", &szList))
    {
        const oeInt tokenMode = ModeFromName(names, szToken);
        // An unknown name reads as N, so without the first test a misspelt name would match a mode
        // that is itself unknown.
        if (tokenMode != static_cast<oeInt>(N) && tokenMode == mode)
            return true;
    }
    return false;
}
}

oeInt GetSceneModeFromName(oeConstStr szName)
{
    return ModeFromName(SCENE_MODE_NAMES, szName);
}

oeInt GetNetworkModeFromName(oeConstStr szName)
{
    return ModeFromName(NETWORK_MODE_NAMES, szName);
}

bool SceneModeListMatches(oeConstStr szList, oeInt sceneMode)
{
    return ListMatches(SCENE_MODE_NAMES, szList, sceneMode);
}

bool NetworkModeListMatches(oeConstStr szList, oeInt networkMode)
{
    return ListMatches(NETWORK_MODE_NAMES, szList, networkMode);
}

bool ModesMatch(const CTemplateMetaProperties& metaProperties, oeConstStr szComponent, oeInt sceneMode,
                oeInt networkMode)
{
    const TEMPLATE_META_PROPERTY* const pEntry = metaProperties.findEntry(szComponent);
    if (!pEntry)
        return true;
    const TEMPLATE_PROPERTY_VALUE* const pScene = pEntry->properties.find("sceneModes");
    const TEMPLATE_PROPERTY_VALUE* const pNetwork = pEntry->properties.find("networkModes");
    return SceneModeListMatches(pScene ? pScene->value.c_str() : nullptr, sceneMode) &&
           NetworkModeListMatches(pNetwork ? pNetwork->value.c_str() : nullptr, networkMode);
}
}

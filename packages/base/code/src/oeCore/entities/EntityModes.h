// Scene and network modes by name, and the mode lists of the meta-properties
// "sceneModes" and "networkModes" that choose which templates and template
// components a compilation uses.
#pragma once

#include "oeCore/oeEntityTemplates.h"

namespace OE
{
class CTemplateMetaProperties;

// What a network mode name outside the table reads as; it matches no mode.
constexpr oeInt NETWORK_MODE_UNKNOWN = 5;

// By name ignoring case; SCENE_MODE_UNKNOWN and NETWORK_MODE_UNKNOWN for any other name.
oeInt GetSceneModeFromName(oeConstStr szName);
oeInt GetNetworkModeFromName(oeConstStr szName);

// A list of mode names separated by ',' (blanks, tabs and line feeds
// dropped, 63 characters a name) matches when one name is the mode's. A
// missing list (null) matches every mode; an unknown name matches none.
bool SceneModeListMatches(oeConstStr szList, oeInt sceneMode);
bool NetworkModeListMatches(oeConstStr szList, oeInt networkMode);

// Both lists that the meta-properties hold under the component name ("" for
// the template itself) match.
bool ModesMatch(const CTemplateMetaProperties& metaProperties, oeConstStr szComponent, oeInt sceneMode,
                oeInt networkMode);
}

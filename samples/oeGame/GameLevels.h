// The game's levels: scene files of its package (levels/, named from the package folder), loaded into a
// scene of their own with IScene::load, their progress and content logged.
#pragma once

#include "oeCore/oeScene.h"

#include <string>

namespace Game
{
// After the game's scene is made.
void LoadLevels();

// Logs what a level holds after its load: a line with its file and result,
// its layers, then each entity with its template, priority, layer, tags and
// reference scene. Returns the lines after the first.
std::string LogLevel(OE::IScene& scene, const char* szFile, oeResult result);
}

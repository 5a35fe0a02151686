// The game's levels: scene files of its package (levels/, named from the package folder), loaded into a
// scene of their own with IScene::load, their progress and content logged.
#pragma once

namespace Game
{
// After the game's scene is made.
void LoadLevels();
}

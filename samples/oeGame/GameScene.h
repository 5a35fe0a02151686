// The game's scene: its module "Game" with the entity component type "Mover",
// the templates it builds in code, the entities it makes from them in the
// active scene (one of them asked for later, through the scene's queue), and
// the core's "SceneUpdater" that moves them each frame; they log where they are.
#pragma once

#include "oeCore/oeResult.h"

namespace Game
{
// After the system has started: the module, the templates, the entities.
oeResult InitScene();
// Once a frame: the queued creations, then the scene's update.
void UpdateScene(int frame);
// Before the library goes; the scenes are gone by then.
void ReleaseScene();
}

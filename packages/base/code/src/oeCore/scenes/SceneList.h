// The start and end of the scene system, which CreateSystem and
// DestroySystem call; the scene list's exports are in oeScene.h.
#pragma once

#include "oeCore/oeResult.h"

namespace OE
{
// The entity name manager, the entity, component, template and state pools,
// the template manager and the scene loaders' pools (each when missing), then
// one unnamed scene, which becomes the active scene. 0; without memory for
// the scene there is no active scene.
oeResult InitializeScenes();
}

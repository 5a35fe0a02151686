// The start and end of the scene system, which CreateSystem and
// DestroySystem call; the scene list's exports are in oeScene.h.
#pragma once

#include "oeCore/oeResult.h"

namespace OE
{
class CScene;

// The entity name manager, the entity, component, template and state pools,
// the template manager and the scene loaders' pools (each when missing), then
// one unnamed scene, which becomes the active scene. 0; without memory for
// the scene there is no active scene.
oeResult InitializeScenes();

// A scene taken out of the list while one of its own calls ran, deleted by
// the outermost of them as it returns (CScene::CRunningCall); a shut-down
// that waited for it ends the scene system after it.
void DeleteDeferredScene(CScene* pScene);
}

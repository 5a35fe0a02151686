// The studio scenes as the command language and command completion ask for
// them. Until the studio keeps scenes, the answers are those of an empty
// studio list: no name is found and there is no active studio scene.
#pragma once

#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

namespace OE
{
class IScene;

// Null name: the active studio scene (null when none) and 0. A name: the
// studio scene of that name, or OE_F_FAIL with null.
oeResult Seam_GetStudioScene(oeConstStr szName, IScene** ppScene);
// The active studio scene, or null.
IScene* Seam_GetActiveStudioScene();

// Where the answers come from; null restores the empty list. Tests put a
// scene of their own in place of a studio.
struct STUDIO_SCENE_SOURCE
{
    oeResult (*getStudioScene)(oeConstStr szName, IScene** ppScene);
    IScene* (*getActiveStudioScene)();
};
void SetStudioSceneSource(const STUDIO_SCENE_SOURCE* pSource);
}

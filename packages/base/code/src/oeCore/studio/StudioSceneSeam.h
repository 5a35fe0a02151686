// The studio scenes as the command language and command completion ask for
// them, through their IScene face.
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
}

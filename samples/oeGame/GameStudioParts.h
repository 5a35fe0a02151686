// What the game and its studio both know of the edits the studio mirrors: the
// entity component type "Tracked", whose every property set after its load
// is logged, and the templates built from it in code: the camera rig the
// studio's camera moves address (Game/Camera for PriCamera, Game/CameraInput
// for PriInput) and Game/Sign, a picture on a board.
#pragma once

#include "oeCore/oeResult.h"

namespace Game
{
// Once, after the system has started.
oeResult RegisterStudioParts();
// Before the library goes; the scenes are gone by then.
void UnregisterStudioParts();
}

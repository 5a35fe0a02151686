// The game's link to an editing studio, asked for with
// "-Game.studio <host>:<port>": the "Graphics" component that the studio's
// refreshes reach, the remote-control receiver connected to the studio and
// updated once a frame before the scene, and the camera rig (PriCamera and
// PriInput) in the scene the game plays, placed again after every load of it:
// the studio sends its scene files, and the receiver loads them.
#pragma once

#include "oeCore/oeResult.h"

namespace Game
{
// Before the game loads its templates (the names the link's templates give
// keep their spelling); nothing without "Game.studio".
oeResult StartStudioLink();
// Once a frame, before the scene's update; the first places the rig and
// connects. True once the studio the game was linked to has gone, which ends
// the game.
bool UpdateStudioLink();
// Before the library goes.
void StopStudioLink();
}

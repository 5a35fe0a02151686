// The game's use of the core's "Diagnostics": its update once a frame, after
// the frame clock has moved.
#pragma once

namespace Game
{
// Records the frame time while "Diagnostics.logFrameTimes" is on.
void UpdateDiagnostics();
}

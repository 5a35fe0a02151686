// The game's use of the core's "Diagnostics": a "GraphicsDebug" of its own
// that writes each finished line of the pages to the log on "_debug", the
// main thread named for the profile page, the pages switched on in the frame
// "Game.diagnosticsFrame" names, and Diagnostics' update once a frame.
#pragma once

namespace Game
{
// In the application's init: publishes "GraphicsDebug" and names the thread.
void StartDiagnostics();
// After NewFrame: in the pages' frame switches on the profile, watch, entity
// and component pages through the command language; then the update, which
// draws them and records the frame time while "Diagnostics.logFrameTimes" is on.
void UpdateDiagnostics(bool bShowPages);
// In the application's release.
void StopDiagnostics();
}

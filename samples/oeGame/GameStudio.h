// The game as a small studio, given "-Game.studioEdits 1": its "Studio"
// instance, its yard opened as a studio scene, and the studio's edits of it
// run from its command file "base\commands\Studio.cmd".
#pragma once

namespace Game
{
// After the game's scene and levels are made; nothing without the setting.
void RunStudioEdits();
// When the game is released; the studio scenes are gone by then.
void ReleaseStudio();
}

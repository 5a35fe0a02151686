// The game's command file of entity properties, run once its entities are made.
#pragma once

namespace Game
{
// Runs "base\commands\Game.cmd" of the packages folder while the instance
// "Game" is published: its command "report" logs what a command gives.
void RunEntityCommands();
}

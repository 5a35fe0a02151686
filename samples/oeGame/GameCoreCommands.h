// The game's file of "Core" commands, run through the command language.
#pragma once

namespace Game
{
// Runs the command file (a name under the package folder) and logs that it is done.
void RunCoreCommandFile(const char* szFile);
}

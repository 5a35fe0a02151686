// The game's file of "Core" commands: lines of "Instance.command arguments" run on the
// system's component instances ("Core" above all), each result logged.
#pragma once

namespace Game
{
// Runs every line of the file (a name under the package folder), skipping
// empty lines and those that begin with '#'.
void RunCoreCommandFile(const char* szFile);
}

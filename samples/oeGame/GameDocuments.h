// The game reads one of its scene files as an XML document ("XMLDocument"):
// it logs what two paths find and writes the document, pretty, beside the log.
#pragma once

#include <string>

namespace Game
{
// After the levels are loaded.
void ReadLevelDocument();

// The folder of the log file, as start-up chose it: "Core.LogFile", else the
// environment's, else "log" under the root.
std::string LogFolder();
}

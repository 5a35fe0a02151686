// The game reads one of its scene files as an XML document ("XMLDocument"):
// it logs what two paths find and writes the document, pretty, beside the log.
#pragma once

namespace Game
{
// After the levels are loaded.
void ReadLevelDocument();
}

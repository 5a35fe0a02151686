// The directories as the life cycle drives them.
#pragma once

#include "oeCore/oeDirectories.h"

namespace OE
{
// SetupDefaultDirs with the program's command line and the current folder
// given, so that any platform's paths can be settled.
oeResult SetupDefaultDirsFrom(oeConstStr szCommandLine, oeConstStr szCurrentDir);

// Takes the copies that the getters return from the configuration: an absent
// value gives an empty text.
void CopyDirectoriesFromConfig();
}

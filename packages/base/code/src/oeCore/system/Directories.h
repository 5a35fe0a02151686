// The directories as the life cycle drives them.
#pragma once

#include "oeCore/oeDirectories.h"

namespace OE
{
// SetupDefaultDirs with the program's command line and the current folder
// given (null when it could not be read), so that any platform's paths can be
// settled.
oeResult SetupDefaultDirsFrom(oeConstStr szCommandLine, oeConstStr szCurrentDir);

// Takes the copies that the getters return from the configuration: an absent
// value gives an empty text. OE_F_FAIL, with an "_error" line and that copy
// empty, for a folder that does not fit in 256 characters.
oeResult CopyDirectoriesFromConfig();
}

// The package folder that ComparePaths makes paths relative to. It belongs to
// the directories code, which sets it once the folder is settled during start-up;
// until then it is "" and paths are compared as they are normalised.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
oeConstStr GetPackageDirForPaths();
// Copies the folder (at most MAX_PATH_LENGTH characters) and normalises it;
// null clears it.
void SetPackageDirForPaths(oeConstStr szFolder);
}

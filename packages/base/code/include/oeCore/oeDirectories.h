// The installation's folders: root, bin, package, project and environment.
// Every folder text that is not empty ends with a separator.
#pragma once

#include "oeCore/oeTypes.h"

// Settles "Core.RootDir", "Core.BinDir", "Core.PackageDir", "Core.ProjectDir"
// and "Core.EnvDir", keeping those already set; the root and bin folders come
// from the program's path when no root is given. The result of the last
// SetSystemConfigVal, or OE_F_FAIL, with an "_error" line, when a folder does
// not fit in 256 characters or the program's folder cannot be known.
OE_C_API oeResult SetupDefaultDirs();

// The copies CreateSystem took of the configuration values (at most 256
// characters): empty before it runs, and not changed by later writes of the
// values. The texts stay owned by the core.
OE_C_API oeConstStr GetRootDir();
OE_C_API oeConstStr GetBinDir();
OE_C_API oeConstStr GetPackageDir();
OE_C_API oeConstStr GetEnvDir();

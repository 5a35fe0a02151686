// A file read through the "ResourceManager" instance, as the parsers and the
// template and scene loaders open theirs.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
class ITextStream;

// Opens szFileName for reading. On failure *ppStream is null and, where
// pbNoManager is given, it tells a missing manager from a file that would not
// open; a manager that answers success without a stream gives OE_F_FAIL.
oeResult OpenResourceTextFile(oeConstStr szFileName, ITextStream** ppStream, bool* pbNoManager = nullptr);
}

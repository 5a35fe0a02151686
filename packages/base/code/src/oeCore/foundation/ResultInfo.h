// The seam through which GetResultInfo reaches the module registry.
#pragma once

#include "oeCore/oeResult.h"

namespace OE
{
// Finds the record of `code` in the registered module with id `moduleId`;
// null when there is no such module or record.
typedef const RESULT_INFO* (*RESULT_INFO_LOOKUP)(oeUInt moduleId, oeResult code);

// The module registry installs its lookup once it exists and removes it (null)
// before it is freed; without one GetResultInfo answers null. Returns the
// previous lookup.
RESULT_INFO_LOOKUP SetResultInfoLookup(RESULT_INFO_LOOKUP pLookup);
}

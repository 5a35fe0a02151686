// The failures of the file classes and the file manager: logged through
// LogResult with OE_F_FAIL, severity 1, the texts one after the other.
#pragma once

#include "oeCore/foundation/LogTexts.h"

#include <initializer_list>

namespace OE
{
inline void LogFileFailure(oeConstStr szFile, oeUInt line, std::initializer_list<oeConstStr> texts)
{
    LogTexts(OE_F_FAIL, 1, szFile, line, texts);
}
}

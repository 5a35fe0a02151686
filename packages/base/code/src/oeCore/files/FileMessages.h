// The failures of the file classes and the file manager: logged through
// LogResult with OE_F_FAIL, severity 1, the texts one after the other.
#pragma once

#include "oeCore/oeLog.h"

#include <initializer_list>

namespace OE
{
inline void LogFileFailure(oeConstStr szFile, oeUInt line, std::initializer_list<oeConstStr> texts)
{
    LOG_ARG args[8];
    oeUInt count = 0;
    for (oeConstStr szText : texts)
    {
        if (count == sizeof args / sizeof args[0])
            break;
        args[count].type = LOG_ARG_TEXT;
        args[count].value.sz = szText ? szText : "";
        ++count;
    }
    LogResult(OE_F_FAIL, 1, szFile, line, count, args);
}
}

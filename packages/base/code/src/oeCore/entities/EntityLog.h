// LogResult with a list of texts, as the entity framework writes its lines.
#pragma once

#include "oeCore/oeLog.h"

#include <initializer_list>

namespace OE
{
// Up to eight texts; a null text is written as "".
inline void LogTexts(oeResult code, oeUInt severity, oeConstStr szFile, oeUInt line,
                     std::initializer_list<oeConstStr> texts)
{
    LOG_ARG args[8];
    oeUInt count = 0;
    for (oeConstStr szText : texts)
    {
        if (count == 8)
            break;
        args[count].type = LOG_ARG_TEXT;
        args[count].value.sz = szText ? szText : "";
        ++count;
    }
    LogResult(code, severity, szFile, line, count, args);
}
}

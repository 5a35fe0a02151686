// Log lines made of texts: each text one argument, a null text written as "".
#pragma once

#include "oeCore/oeLog.h"

#include <initializer_list>

namespace OE
{
// The first N texts into args, a null one as szNull; answers how many.
template <oeUInt N>
oeUInt FillLogTexts(LOG_ARG (&args)[N], std::initializer_list<oeConstStr> texts, oeConstStr szNull = "")
{
    oeUInt count = 0;
    for (oeConstStr szText : texts)
    {
        if (count == N)
            break;
        args[count].type = LOG_ARG_TEXT;
        args[count].value.sz = szText ? szText : szNull;
        ++count;
    }
    return count;
}

// Up to eight texts on the channel.
inline void LogLine(oeConstStr szChannel, std::initializer_list<oeConstStr> texts, oeConstStr szNull = "")
{
    LOG_ARG args[8];
    Log(szChannel, FillLogTexts(args, texts, szNull), args);
}

// LogResult with up to eight texts.
inline void LogTexts(oeResult code, oeUInt severity, oeConstStr szFile, oeUInt line,
                     std::initializer_list<oeConstStr> texts)
{
    LOG_ARG args[8];
    LogResult(code, severity, szFile, line, FillLogTexts(args, texts), args);
}
}

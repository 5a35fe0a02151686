#include "LogListener.h"

#include <cstdio>
#include <cstring>

namespace OE
{
oeResult CLauncherLogListener::logString(oeConstStr szChannel, oeConstStr szText)
{
    if (!szChannel)
        return 0;
    // A critical error is not replaced by a later plain error.
    const bool bCritical = std::strcmp(szChannel, LOG_CHANNEL_CRITICAL_ERROR) == 0;
    const bool bError = std::strcmp(szChannel, LOG_CHANNEL_ERROR) == 0;
    if (bCritical || (bError && std::strcmp(m_szLastChannel, LOG_CHANNEL_CRITICAL_ERROR) != 0))
    {
        std::snprintf(m_szLastChannel, sizeof m_szLastChannel, "%s", szChannel);
        std::snprintf(m_szLastText, sizeof m_szLastText, "%s", szText ? szText : "");
    }
    return 0;
}
}

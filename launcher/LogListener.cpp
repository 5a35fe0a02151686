#include "LogListener.h"

#include "FatalErrors.h"

#include <cstdio>
#include <cstring>

namespace OE
{
oeResult CLauncherLogListener::logString(oeConstStr szChannel, oeConstStr szText)
{
    if (!szChannel)
        return 0;
    // Fatal messages while the system is created end the program here.
    if (std::strcmp(szChannel, LOG_CHANNEL_ERROR) == 0)
        EndIfGraphicsLibraryMissing(szText);
    else if (std::strcmp(szChannel, LOG_CHANNEL_CRITICAL_ERROR) == 0)
        EndWithCriticalError(szText);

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

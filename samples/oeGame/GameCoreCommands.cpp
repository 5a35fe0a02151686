/*
 * Passes a command file to the command language and logs the result in hex, for success and
 * failure alike.
 */
#include "GameCoreCommands.h"

#include "oeCore/oeCommands.h"
#include "oeCore/oeLog.h"

#include <cstdio>

namespace Game
{
void RunCoreCommandFile(const char* szFile)
{
    const oeResult result = ExecuteCommandFile(szFile);
    char szLine[96];
    std::snprintf(szLine, sizeof szLine, "Game: Core command file done (0x%08X)", static_cast<unsigned>(result));
    LogString(OE::LOG_CHANNEL_INFO, szLine);
}
}

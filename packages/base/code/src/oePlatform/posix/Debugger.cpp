/*
 * Detects a debugger through the TracerPid line of the process's own status, which holds 0 when
 * nothing traces it. Debug text goes to standard error, and the process error mode is ignored.
 */
#include "oePlatform/Debugger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace OE
{
namespace Platform
{
bool IsDebuggerAttached()
{
    FILE* pFile = std::fopen("/proc/self/status", "r");
    // Where /proc cannot be read, the answer is no debugger.
    if (!pFile)
        return false;
    char szLine[256];
    bool bAttached = false;
    while (std::fgets(szLine, sizeof szLine, pFile))
    {
        if (std::strncmp(szLine, "TracerPid:", 10) == 0)
        {
            bAttached = std::strtol(szLine + 10, nullptr, 10) != 0;
            break;
        }
    }
    std::fclose(pFile);
    return bAttached;
}

void WriteDebugOutput(const char* szText)
{
    std::fputs(szText ? szText : "", stderr);
    std::fflush(stderr);
}

unsigned SetProcessErrorMode(unsigned)
{
    return 0;
}
}
}

/*
 * Passes debugger and error-mode requests straight to Windows, sending a null debug text as an
 * empty one.
 */
#include "oePlatform/Debugger.h"

#include <windows.h>

namespace OE
{
namespace Platform
{
bool IsDebuggerAttached()
{
    return IsDebuggerPresent() != FALSE;
}

void WriteDebugOutput(const char* szText)
{
    OutputDebugStringA(szText ? szText : "");
}

unsigned SetProcessErrorMode(unsigned mode)
{
    return SetErrorMode(mode);
}
}
}

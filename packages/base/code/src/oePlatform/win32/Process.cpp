#include "oePlatform/Process.h"

#include <windows.h>
// windows.h maps these names to their ...A forms; ours are different functions.
#undef GetCurrentDirectory
#undef SetCurrentDirectory

namespace OE
{
namespace Platform
{
const char* GetProcessCommandLine()
{
    const char* line = GetCommandLineA();
    return line ? line : "";
}

bool GetCurrentDirectory(char* szBuffer, size_t size)
{
    if (!szBuffer || size == 0)
        return false;
    const DWORD room = size > 0xFFFF ? 0xFFFF : static_cast<DWORD>(size);
    const DWORD length = ::GetCurrentDirectoryA(room, szBuffer);
    if (length == 0 || length >= room)
    {
        szBuffer[0] = 0;
        return false;
    }
    return true;
}

bool SetCurrentDirectory(const char* szFolder)
{
    if (!szFolder || !*szFolder)
        return false;
    return ::SetCurrentDirectoryA(szFolder) != 0;
}
}
}

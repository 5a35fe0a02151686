#include "oePlatform/Process.h"

#include <windows.h>

namespace OE
{
namespace Platform
{
const char* GetProcessCommandLine()
{
    const char* line = GetCommandLineA();
    return line ? line : "";
}

bool ReadCurrentDirectory(char* szBuffer, size_t size)
{
    const DWORD room = size > 0xFFFF ? 0xFFFF : static_cast<DWORD>(size);
    const DWORD length = ::GetCurrentDirectoryA(room, szBuffer);
    // A folder that does not fit comes back as the room it needs.
    return length != 0 && length < room;
}

bool ChangeCurrentDirectory(const char* szFolder)
{
    return ::SetCurrentDirectoryA(szFolder) != 0;
}
}
}

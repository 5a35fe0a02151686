#include "oePlatform/Process.h"

#include <windows.h>

#include <cstdio>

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

uint32_t CurrentProcessId()
{
    return ::GetCurrentProcessId();
}

bool GetProgramPath(char* szBuffer, size_t size)
{
    if (!szBuffer || size == 0)
        return false;
    const DWORD room = size > 0xFFFF ? 0xFFFF : static_cast<DWORD>(size);
    const DWORD length = ::GetModuleFileNameA(nullptr, szBuffer, room);
    // A name that does not fit comes back cut, filling the room.
    if (length == 0 || length >= room)
    {
        szBuffer[0] = 0;
        return false;
    }
    return true;
}

void EndProcess(int exitCode)
{
    std::fflush(nullptr);
    ::ExitProcess(static_cast<UINT>(exitCode));
}
}
}

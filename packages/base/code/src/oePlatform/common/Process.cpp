#include "oePlatform/Process.h"

namespace OE
{
namespace Platform
{
// Each system does the call its own way, given checked arguments.
bool ReadCurrentDirectory(char* szBuffer, size_t size);
bool ChangeCurrentDirectory(const char* szFolder);

bool GetCurrentDirectory(char* szBuffer, size_t size)
{
    if (!szBuffer || size == 0)
        return false;
    if (!ReadCurrentDirectory(szBuffer, size))
    {
        // A failed call may leave a part of the folder behind.
        szBuffer[0] = 0;
        return false;
    }
    return true;
}

bool SetCurrentDirectory(const char* szFolder)
{
    if (!szFolder || !*szFolder)
        return false;
    return ChangeCurrentDirectory(szFolder);
}
}
}

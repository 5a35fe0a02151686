#include "oePlatform/User.h"

#include <windows.h>
// windows.h maps the name to GetUserNameA; ours is a different function.
#undef GetUserName

namespace OE
{
namespace Platform
{
bool GetUserName(char* szBuffer, size_t size)
{
    if (!szBuffer || size == 0)
        return false;
    szBuffer[0] = 0;
    DWORD length = size > 0xFFFF ? 0xFFFF : static_cast<DWORD>(size);
    if (!::GetUserNameA(szBuffer, &length) || szBuffer[0] == 0)
    {
        szBuffer[0] = 0;
        return false;
    }
    szBuffer[size - 1] = 0;
    return true;
}
}
}

#include "oePlatform/common/FileErrorParts.h"

#include <windows.h>

namespace OE
{
namespace Platform
{
bool FailWithSystemError()
{
    const DWORD error = ::GetLastError();
    char szMessage[512] = "";
    if (!::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                          MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), szMessage, sizeof szMessage, nullptr))
        wsprintfA(szMessage, "system error %lu", static_cast<unsigned long>(error));
    szMessage[sizeof szMessage - 1] = 0;
    SetLastFileError(szMessage);
    return false;
}
}
}

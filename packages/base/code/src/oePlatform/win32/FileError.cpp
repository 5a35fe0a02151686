/*
 * Stores the text of the calling thread's last Windows error and returns false, so that a failing
 * function can return the call directly.
 */
#include "oePlatform/common/FileErrorParts.h"
#include "oePlatform/win32/SystemErrorText.h"

#include <windows.h>

namespace OE
{
namespace Platform
{
bool FailWithSystemError()
{
    SetLastFileError(SystemErrorText(::GetLastError()));
    return false;
}
}
}

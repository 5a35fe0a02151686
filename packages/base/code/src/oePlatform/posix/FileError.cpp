#include "oePlatform/common/FileErrorParts.h"

#include <cerrno>
#include <cstring>

namespace OE
{
namespace Platform
{
bool FailWithSystemError()
{
    const int error = errno;
    char szText[256] = "";
    // The GNU strerror_r may return its own text instead of filling the buffer.
    const char* text = ::strerror_r(error, szText, sizeof szText);
    SetLastFileError(text ? text : "unknown error");
    return false;
}
}
}

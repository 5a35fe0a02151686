/*
 * Keeps the last file error's text per thread, so one thread's failure never overwrites another's.
 */
#include "oePlatform/FileError.h"

#include "oePlatform/common/FileErrorParts.h"

namespace OE
{
namespace Platform
{
namespace
{
thread_local std::string t_LastFileError;
}

void SetLastFileError(const std::string& text)
{
    t_LastFileError = text;
}

std::string GetLastFileError()
{
    return t_LastFileError;
}
}
}

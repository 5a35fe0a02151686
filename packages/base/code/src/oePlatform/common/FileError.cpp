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
    // The text goes into one log line.
    const size_t end = t_LastFileError.find_last_not_of(" \t\r\n");
    t_LastFileError.erase(end == std::string::npos ? 0 : end + 1);
    for (char& c : t_LastFileError)
        if (c == '\r' || c == '\n')
            c = ' ';
}

std::string GetLastFileError()
{
    return t_LastFileError;
}
}
}

/*
 * Keeps the last library error's text per thread and checks the arguments of the file name query
 * before the system's part sees them.
 */
#include "oePlatform/Library.h"

#include "oePlatform/common/LibraryParts.h"

namespace OE
{
namespace Platform
{
namespace
{
thread_local std::string t_LastError;
}

void SetLastLibraryError(const std::string& text)
{
    t_LastError = text;
}

std::string GetLastLibraryError()
{
    return t_LastError;
}

bool GetLibraryFileName(void* hLibrary, char* szBuffer, size_t size)
{
    if (!szBuffer || !size)
        return false;
    // Cleared first, so a null library leaves an empty text too.
    szBuffer[0] = 0;
    if (!hLibrary)
        return false;
    if (!ReadLibraryFileName(hLibrary, szBuffer, size))
    {
        szBuffer[0] = 0;
        return false;
    }
    return true;
}
}
}

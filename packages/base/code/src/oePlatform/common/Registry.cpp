/*
 * Checks a registry key name component by component, in one pass that treats the closing NUL as a
 * last separator.
 */
#include "oePlatform/Registry.h"

#include <cstring>

namespace OE
{
namespace Platform
{
bool IsValidRegistryKeyName(const char* szKey)
{
    if (!szKey || !*szKey)
        return false;
    // Both separators count: in a folder tree a '/' would split a component.
    const char* szComponent = szKey;
    for (const char* p = szKey;; ++p)
    {
        if (*p == '\\' || *p == '/' || *p == 0)
        {
            const size_t length = static_cast<size_t>(p - szComponent);
            // Length 0 means a leading, trailing or doubled separator; "..", unlike "a..b", would
            // climb out of its parent.
            if (length == 0 || (length == 2 && std::strncmp(szComponent, "..", 2) == 0))
                return false;
            if (*p == 0)
                return true;
            szComponent = p + 1;
        }
    }
}
}
}

// The case-insensitive compares of names: ASCII letters fold to lower case and
// every other byte compares as an unsigned value, so '_' sorts after the
// letters as it does with the Windows run-time's _stricmp. Inline, so the core
// and every plug-in order names alike. A null text counts as "".
#pragma once

#include <cstddef>

namespace OE
{
constexpr unsigned char FoldToLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

inline int StrNICmp(const char* a, const char* b, size_t count)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (; count != 0; --count, ++p, ++q)
    {
        // Names share long prefixes spelt alike: equal bytes need no folding.
        if (*p == *q)
        {
            if (*p == 0)
                return 0;
            continue;
        }
        const int d = FoldToLower(*p) - FoldToLower(*q);
        if (d != 0)
            return d;
    }
    return 0;
}

// StrNICmp without a count to keep: the walks of sorted name arrays compare
// nothing else. A handle met again is equal without reading it.
inline int StrICmp(const char* a, const char* b)
{
    if (a == b)
        return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++p, ++q)
    {
        if (*p == *q)
        {
            if (*p == 0)
                return 0;
            continue;
        }
        const int d = FoldToLower(*p) - FoldToLower(*q);
        if (d != 0)
            return d;
    }
}
}

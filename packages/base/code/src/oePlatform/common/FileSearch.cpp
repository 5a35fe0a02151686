#include "oePlatform/FileSearch.h"

#include <cstring>

namespace OE
{
namespace Platform
{
namespace
{
char Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}

bool MatchSearchPattern(const char* szWildcard, const char* szName)
{
    if (!szWildcard || !szName)
        return false;
    // Windows reads "*.*" as every name, those without a dot too.
    if (std::strcmp(szWildcard, "*.*") == 0)
        return true;
    // Greedy with one step back to the last '*': linear enough for file names.
    const char* pattern = szWildcard;
    const char* name = szName;
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name)
    {
        if (*pattern == '*')
        {
            star = pattern++;
            resume = name;
        }
        else if (*pattern && (*pattern == '?' || Fold(*pattern) == Fold(*name)))
        {
            ++pattern;
            ++name;
        }
        else if (star)
        {
            pattern = star + 1;
            name = ++resume;
        }
        else
            return false;
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}
}
}

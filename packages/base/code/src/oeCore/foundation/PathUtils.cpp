/*
 * Takes paths apart, normalises them and makes them relative to a base, working on plain character
 * text. Both '\' and '/' are read as separators, while '\' is the one inserted. ComparePaths ties
 * the parts together: it normalises two copies, makes them relative to the package folder kept
 * here and compares what is left. Normalising has to come first, because MakeRelativePath matches
 * path and base character by character, where '/' and '\' differ.
 */
#include "oeCore/Utils/PathUtils.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/foundation/PackageDirForPaths.h"
#include "oePlatform/File.h"
#include "oePlatform/Text.h"

#include <cctype>
#include <cstring>

namespace OE
{
namespace
{
char g_szPackageDirForPaths[PATH_BUFFER_SIZE] = "";

inline bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

inline int Upper(char c)
{
    return std::toupper(static_cast<unsigned char>(c));
}

// The last separator of the text, or null.
const char* FindLastSeparator(const char* szPath)
{
    const char* found = nullptr;
    for (const char* p = szPath; *p; ++p)
        if (IsSeparator(*p))
            found = p;
    return found;
}

// The last '.' of the file name, or null.
const char* FindExtensionDot(const char* szPath)
{
    // Scanned from the end, so a dot in a folder name is not reached: "a.b\c" has none, "a\b.c.d"
    // gives the dot before "d".
    const char* p = szPath + std::strlen(szPath);
    while (p != szPath)
    {
        --p;
        if (*p == '.')
            return p;
        if (IsSeparator(*p))
            return nullptr;
    }
    return nullptr;
}

// The absolute test of MakeRelativePath, looser than IsRelativePath: one
// leading '\' is enough.
bool IsAbsoluteForRelative(const char* szPath)
{
    if (szPath[0] == '\\' || (szPath[0] == '/' && (szPath[1] == '\\' || Platform::IsSlashRooted())))
        return true;
    if (szPath[1] == '/')
        return true;
    return std::isalpha(static_cast<unsigned char>(szPath[0])) && std::strchr(szPath + 1, ':');
}
}

oeConstStr GetPackageDirForPaths()
{
    return g_szPackageDirForPaths;
}

void SetPackageDirForPaths(oeConstStr szFolder)
{
    CopyString(g_szPackageDirForPaths, szFolder ? szFolder : "");
    // Compared with normalised paths, so normalised itself: a folder given
    // with slashes ("/home/a/game/packages/") still holds its files.
    NormalizePath(g_szPackageDirForPaths);
}

bool IsRelativePath(oeConstStr szPath)
{
    if (!szPath || !*szPath)
        return false;
    if (szPath[0] == '\\' && szPath[1] == '\\')
        return false;
    if (szPath[0] == '/' && Platform::IsSlashRooted())
        return false;
    return std::strchr(szPath, ':') == nullptr;
}

void NormalizePath(char* szPath)
{
    // Writing in place works because out never gets ahead of in: "a//b/c" becomes "a\b\c".
    const char* in = szPath;
    char* out = szPath;
    oeUInt written = 0;
    // The root of an absolute path keeps its '/'; a doubled one still folds.
    if (*in == '/' && Platform::IsSlashRooted())
    {
        *out++ = *in++;
        ++written;
        if (IsSeparator(*in))
            ++in;
    }
    while (*in && written < MAX_PATH_LENGTH)
    {
        if (IsSeparator(*in))
        {
            *out++ = '\\';
            ++in;
            if (IsSeparator(*in))
                ++in;
        }
        else
            *out++ = *in++;
        ++written;
    }
    *out = 0;
}

oeConstStr GetPathFileName(oeConstStr szPath)
{
    if (!*szPath)
        return szPath;
    // Starts at the second character, so a leading separator is kept: "\name" comes back whole,
    // "dir\name" as "name".
    const char* separator = FindLastSeparator(szPath + 1);
    return separator ? separator + 1 : szPath;
}

oeConstStr GetExtension(oeConstStr szPath)
{
    const char* dot = FindExtensionDot(szPath);
    return dot ? dot + 1 : szPath + std::strlen(szPath);
}

void RemoveExtension(char* szPath)
{
    if (const char* dot = FindExtensionDot(szPath))
        szPath[dot - szPath] = 0;
}

void RemoveFileName(char* szPath)
{
    if (const char* separator = FindLastSeparator(szPath))
        szPath[separator - szPath + 1] = 0;
}

void AddTrailingSeparator(char* szPath, oeUInt size)
{
    if (!szPath || !*szPath)
        return;
    const size_t length = std::strlen(szPath);
    // size counts the NUL: three characters need size 5, and with size 4 the text stays as it is.
    if (IsSeparator(szPath[length - 1]) || length + 1 >= size)
        return;
    szPath[length] = '\\';
    szPath[length + 1] = 0;
}

void MakeRelativePath(char* szPath, oeConstStr szBase)
{
    if (!*szPath)
        return;

    // Room for a full path, the separator added behind it and the NUL.
    char work[PATH_BUFFER_SIZE + 1];
    // A plain relative path is taken as lying in the base and is joined to it first; one starting
    // with ".." or ".\" goes on unjoined.
    if (!IsAbsoluteForRelative(szPath) && !(szPath[0] == '.' && szPath[1] == '.') &&
        !(szPath[0] == '.' && IsSeparator(szPath[1])))
    {
        CopyStringN(MAX_PATH_LENGTH, work, szBase);
        AddTrailingSeparator(work, sizeof(work));
        AppendString(work, MAX_PATH_LENGTH, szPath);
        CopyStringN(MAX_PATH_LENGTH, szPath, work);
    }

    // No common start, as between two drives, leaves the path whole; an empty base ends here too.
    if (Upper(szPath[0]) != Upper(szBase[0]))
        return;

    // The first characters agree, so i ends at 1 or more and i - 1 below stays in range.
    size_t i = 0;
    while (szPath[i] && szBase[i] && Upper(szPath[i]) == Upper(szBase[i]))
        ++i;

    if (!szBase[i])
    {
        // Inside the base: the rest keeps exactly one separator after the dot.
        CopyString(work, IsSeparator(szBase[i - 1]) ? ".\\" : ".");
        AppendString(work, sizeof(work), szPath + i);
        CopyStringN(MAX_PATH_LENGTH, szPath, work);
        return;
    }

    // The common part ends at the separator at or before the last agreeing character.
    size_t common = i - 1;
    while (common > 0 && !IsSeparator(szBase[common]))
        --common;
    // With base "C:\a\b" and path "C:\a\c\f.txt", i is 5 and common is 4; one separator is counted
    // from there, which gives "..\c\f.txt".
    const char* lastBaseSeparator = FindLastSeparator(szBase);
    oeUInt steps = 0;
    if (lastBaseSeparator)
        for (const char* p = szBase + common; p <= lastBaseSeparator; ++p)
            if (IsSeparator(*p))
                ++steps;

    work[0] = 0;
    for (oeUInt step = 0; step < steps; ++step)
        AppendString(work, PATH_BUFFER_SIZE, "..\\");
    // With no common separator the scan stopped at 0, and the whole path is the tail.
    const char* tail = IsSeparator(szPath[common]) ? szPath + common + 1 : szPath + common;
    AppendString(work, PATH_BUFFER_SIZE, tail);
    CopyStringN(MAX_PATH_LENGTH, szPath, work);
}

// With the package folder "C:\pkg\", both "C:/pkg/a.txt" and "a.txt" end as ".\a.txt" and compare
// equal.
int ComparePaths(oeConstStr szPathA, oeConstStr szPathB)
{
    char a[PATH_BUFFER_SIZE];
    char b[PATH_BUFFER_SIZE];
    CopyString(a, szPathA);
    CopyString(b, szPathB);
    NormalizePath(a);
    NormalizePath(b);
    MakeRelativePath(a, GetPackageDirForPaths());
    MakeRelativePath(b, GetPackageDirForPaths());
    return Platform::StrICmp(a, b);
}
}

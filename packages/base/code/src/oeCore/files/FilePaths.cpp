/*
 * Builds disk paths under the package folder and slash-separated archive names, and matches
 * archive names against a search. A search makes its prefix and tail first, then tests names with
 * MatchArchiveName, which compares case-sensitively and so needs names already lower-cased.
 */
#include "oeCore/files/FilePaths.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeDirectories.h"

#include <cctype>
#include <cstring>

namespace OE
{
bool ResolveFilePath(oeConstStr szName, char (&szPath)[PATH_BUFFER_SIZE])
{
    szPath[0] = 0;
    if (!szName)
        return false;
    // Names starting with ".." must skip the stripping below, which would turn "../maps" into
    // "maps" inside the package folder.
    if (!IsRelativePath(szName) || (szName[0] == '.' && szName[1] == '.'))
    {
        if (std::strlen(szName) > MAX_PATH_LENGTH)
            return false;
        CopyString(szPath, szName);
    }
    else
    {
        const char* szRest = szName;
        // Digits go as well as dots and separators: "./01_maps/a" becomes "maps/a".
        while (*szRest && !std::isalpha(static_cast<unsigned char>(*szRest)))
            ++szRest;
        const oeConstStr szPackageDir = GetPackageDir();
        if (std::strlen(szPackageDir) + std::strlen(szRest) > MAX_PATH_LENGTH)
            return false;
        CopyString(szPath, szPackageDir);
        AppendString(szPath, PATH_BUFFER_SIZE, szRest);
    }
    // Fits whole: normalising only ever shortens it. A network name keeps
    // the two backslashes it starts with.
    if (szPath[0] == '\\' && szPath[1] == '\\')
        NormalizePath(szPath + 1);
    else
        NormalizePath(szPath);
    return true;
}

void MakeArchiveName(oeConstStr szName, CString& name)
{
    if (!szName)
    {
        name = "";
        return;
    }
    while (*szName == '.' || *szName == '/' || *szName == '\\')
        ++szName;
    name = szName;
    for (char* p = name.begin(); p != name.end(); ++p)
        if (*p == '\\')
            *p = '/';
}

void LowerCaseText(char* szText)
{
    for (char* p = szText; *p; ++p)
        if (*p >= 'A' && *p <= 'Z')
            *p = static_cast<char>(*p - 'A' + 'a');
}

void MakeArchiveSearchPrefix(oeConstStr szFolderPattern, CString& prefix)
{
    MakeArchiveName(szFolderPattern, prefix);
    if (prefix.empty())
        return;
    LowerCaseText(prefix.begin());
    // Reading the last character is valid only because an empty prefix has returned above.
    if (prefix.end()[-1] == '*')
        prefix.resize(prefix.length() - 1);
}

void MakeArchiveSearchTail(oeConstStr szCriteria, CString& tail)
{
    const char* const pStar = szCriteria ? std::strchr(szCriteria, '*') : nullptr;
    // Text before the first '*' is ignored: "a*.TXT" gives ".txt".
    tail = pStar ? pStar + 1 : szCriteria;
    if (!tail.empty())
        LowerCaseText(tail.begin());
}

bool MatchArchiveName(oeConstStr szName, oeUInt nameLength, const CString& prefix, const CString& tail)
{
    if (nameLength <= prefix.length())
        return false;
    // The prefix may sit anywhere: "maps/" also matches in "old/maps/a.txt". Taking its first
    // occurrence leaves the longest remainder, so no later one could find a tail this misses.
    const char* const pPrefix = std::strstr(szName, prefix.c_str());
    return pPrefix && std::strstr(pPrefix + prefix.length(), tail.c_str());
}
}

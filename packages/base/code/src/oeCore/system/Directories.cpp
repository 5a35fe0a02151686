#include "oeCore/system/Directories.h"

#include "oeCore/Utils/PathUtils.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTrace.h"
#include "oePlatform/Process.h"

#include <cstring>

namespace OE
{
namespace
{
typedef char FOLDER[PATH_BUFFER_SIZE];

FOLDER g_szRootDir = "";
FOLDER g_szBinDir = "";
FOLDER g_szPackageDir = "";
FOLDER g_szEnvDir = "";

inline bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// A folder that does not fit is never cut into another folder: start-up
// stops and says which.
void LogFolderTooLong(oeConstStr szKey, oeConstStr szText)
{
    CLogMessage message(OE_F_FAIL, 1, __FILE__, __LINE__);
    message.setChannel(LOG_CHANNEL_ERROR);
    message << szKey << " does not fit in " << MAX_PATH_LENGTH << " characters: " << szText;
    message.flush();
}

// The text as a folder: with a closing '\' when it is not empty and lacks a
// separator. False, with an "_error" line and an empty folder, when that is
// longer than MAX_PATH_LENGTH characters.
bool MakeFolder(oeConstStr szKey, oeConstStr szText, FOLDER& szFolder)
{
    size_t length = std::strlen(szText);
    const bool bNeedsSeparator = length > 0 && !IsSeparator(szText[length - 1]);
    if (length + (bNeedsSeparator ? 1 : 0) > MAX_PATH_LENGTH)
    {
        LogFolderTooLong(szKey, szText);
        szFolder[0] = 0;
        return false;
    }
    std::memcpy(szFolder, szText, length);
    if (bNeedsSeparator)
        szFolder[length++] = '\\';
    szFolder[length] = 0;
    return true;
}

// The program path of a command line: inside the leading quotes, else up to
// the first space.
CString GetProgramPath(oeConstStr szCommandLine)
{
    oeConstStr pStart = szCommandLine;
    char stop = ' ';
    if (*pStart == '"')
    {
        ++pStart;
        stop = '"';
    }
    oeConstStr pEnd = pStart;
    while (*pEnd && *pEnd != stop)
        ++pEnd;
    CString path;
    path.insert(path.end(), pStart, pEnd);
    return path;
}

// "a\.\b" becomes "a\b". A program started as ".\game" would otherwise
// count the "." as a folder and put the root one folder too low.
void DropCurrentFolderSteps(char* szPath)
{
    char* pOut = szPath;
    for (const char* pIn = szPath; *pIn;)
    {
        if (pIn[0] == '.' && IsSeparator(pIn[1]) && pOut > szPath && IsSeparator(pOut[-1]))
        {
            pIn += 2;
            continue;
        }
        *pOut++ = *pIn++;
    }
    *pOut = 0;
}

// The bin folder is the program path without its file name; the root lies two
// folders above it, or is the bin folder itself when there are not that many.
// A relative program path needs the current folder (null when it could not be
// read); a path that does not fit fails with an "_error" line.
bool DeriveRootAndBin(oeConstStr szCommandLine, oeConstStr szCurrentDir, FOLDER& szRoot, FOLDER& szBin)
{
    CString path = GetProgramPath(szCommandLine ? szCommandLine : "");
    if (IsRelativePath(path.c_str()))
    {
        if (!szCurrentDir)
        {
            LOG_ARG args[2];
            args[0].type = args[1].type = LOG_ARG_TEXT;
            args[0].value.sz = "The current folder cannot be read, so the program's folder is unknown: ";
            args[1].value.sz = path.c_str();
            Log(LOG_CHANNEL_ERROR, 2, args);
            return false;
        }
        path = CString(szCurrentDir) + "/" + path;
    }
    // The file name goes first: it is the folder that must fit.
    char* pLastSeparator = nullptr;
    for (char* p = path.begin(); p != path.end(); ++p)
        if (IsSeparator(*p))
            pLastSeparator = p;
    path.erase(pLastSeparator ? pLastSeparator + 1 : path.begin(), path.end());
    if (path.length() > MAX_PATH_LENGTH)
    {
        LogFolderTooLong("Core.BinDir", path.c_str());
        return false;
    }
    CopyString(szBin, path.c_str());
    NormalizePath(szBin);
    DropCurrentFolderSteps(szBin);

    CopyString(szRoot, szBin);
    int separators = 0;
    for (size_t i = std::strlen(szRoot); i > 0; --i)
    {
        if (IsSeparator(szRoot[i - 1]) && ++separators == 3)
        {
            szRoot[i] = 0;
            break;
        }
    }
    return true;
}

// A given value is kept as it is; otherwise the root and the default name.
oeResult SetupSubFolder(oeConstStr szKey, const FOLDER& szRoot, oeConstStr szDefaultName)
{
    const oeConstStr szGiven = GetSystemConfigVal(szKey);
    const CString text = szGiven ? CString(szGiven) : CString(szRoot) + szDefaultName;
    FOLDER szFolder;
    if (!MakeFolder(szKey, text.c_str(), szFolder))
        return OE_F_FAIL;
    return SetSystemConfigVal(szKey, szFolder);
}

// A value set after SetupDefaultDirs still ends a folder; one that does not
// fit leaves the copy empty.
bool CopyFolder(FOLDER& szCopy, oeConstStr szKey)
{
    oeConstStr szValue = GetSystemConfigVal(szKey);
    return MakeFolder(szKey, szValue ? szValue : "", szCopy);
}
}

oeResult SetupDefaultDirsFrom(oeConstStr szCommandLine, oeConstStr szCurrentDir)
{
    FOLDER szRoot;
    if (oeConstStr szGiven = GetSystemConfigVal("Core.RootDir"))
    {
        if (!MakeFolder("Core.RootDir", szGiven, szRoot))
            return OE_F_FAIL;
    }
    else
    {
        FOLDER szBin;
        if (!DeriveRootAndBin(szCommandLine, szCurrentDir, szRoot, szBin))
            return OE_F_FAIL;
        SetSystemConfigVal("Core.BinDir", szBin);
    }
    SetSystemConfigVal("Core.RootDir", szRoot);
    // What a property route or a later writer made of it is what counts.
    oeConstStr szStored = GetSystemConfigVal("Core.RootDir");
    if (szStored && std::strlen(szStored) > MAX_PATH_LENGTH)
    {
        LogFolderTooLong("Core.RootDir", szStored);
        return OE_F_FAIL;
    }
    CopyString(szRoot, szStored ? szStored : "");

    oeResult result = SetupSubFolder("Core.PackageDir", szRoot, "packages");
    if (OE_SUCCEEDED(result))
        result = SetupSubFolder("Core.ProjectDir", szRoot, "projects");
    if (OE_SUCCEEDED(result))
        result = SetupSubFolder("Core.EnvDir", szRoot, "env");
    return result;
}

oeResult CopyDirectoriesFromConfig()
{
    const bool bFit = CopyFolder(g_szRootDir, "Core.RootDir") && CopyFolder(g_szPackageDir, "Core.PackageDir") &&
                      CopyFolder(g_szBinDir, "Core.BinDir") && CopyFolder(g_szEnvDir, "Core.EnvDir");
    return bFit ? 0 : OE_F_FAIL;
}
}

using namespace OE;

oeResult SetupDefaultDirs()
{
    CTraceScope trace("OE::SetupDefaultDirs");
    FOLDER szCurrentDir;
    const bool bKnown = Platform::GetCurrentDirectory(szCurrentDir, sizeof szCurrentDir);
    return SetupDefaultDirsFrom(Platform::GetProcessCommandLine(), bKnown ? szCurrentDir : nullptr);
}

oeConstStr GetRootDir()
{
    return g_szRootDir;
}

oeConstStr GetBinDir()
{
    return g_szBinDir;
}

oeConstStr GetPackageDir()
{
    return g_szPackageDir;
}

oeConstStr GetEnvDir()
{
    return g_szEnvDir;
}

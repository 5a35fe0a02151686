#include "oeCore/system/Directories.h"

#include "oeCore/Utils/PathUtils.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeConfig.h"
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

// A non-empty folder ends with a separator. One that fills the buffer gives
// up its last character for it, so the text never outgrows the bound.
void EndWithSeparator(FOLDER& szFolder)
{
    size_t length = std::strlen(szFolder);
    if (length == 0 || IsSeparator(szFolder[length - 1]))
        return;
    if (length >= MAX_PATH_LENGTH)
        length = MAX_PATH_LENGTH - 1;
    szFolder[length] = '\\';
    szFolder[length + 1] = 0;
}

// The program path of a command line: inside the leading quotes, else up to
// the first space.
void GetProgramPath(oeConstStr szCommandLine, FOLDER& szPath)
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
    const size_t length = static_cast<size_t>(pEnd - pStart);
    CopyStringN(static_cast<oeUInt>(length < MAX_PATH_LENGTH ? length : MAX_PATH_LENGTH), szPath, pStart);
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
void DeriveRootAndBin(oeConstStr szCommandLine, oeConstStr szCurrentDir, FOLDER& szRoot, FOLDER& szBin)
{
    FOLDER szProgram;
    GetProgramPath(szCommandLine ? szCommandLine : "", szProgram);
    if (IsRelativePath(szProgram))
        FormatString(szBin, "%s/%s", szCurrentDir ? szCurrentDir : "", szProgram);
    else
        CopyString(szBin, szProgram);
    NormalizePath(szBin);
    DropCurrentFolderSteps(szBin);

    char* pLastSeparator = nullptr;
    for (char* p = szBin; *p; ++p)
        if (IsSeparator(*p))
            pLastSeparator = p;
    if (pLastSeparator)
        pLastSeparator[1] = 0;
    else
        szBin[0] = 0;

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
}

// A given value is kept as it is; otherwise the root and the default name.
oeResult SetupSubFolder(oeConstStr szKey, const FOLDER& szRoot, oeConstStr szDefaultName)
{
    FOLDER szFolder;
    if (oeConstStr szGiven = GetSystemConfigVal(szKey))
        CopyString(szFolder, szGiven);
    else
        FormatString(szFolder, "%s%s", szRoot, szDefaultName);
    EndWithSeparator(szFolder);
    return SetSystemConfigVal(szKey, szFolder);
}

// A value set after SetupDefaultDirs, or cut here, still ends a folder.
void CopyFolder(FOLDER& szCopy, oeConstStr szKey)
{
    oeConstStr szValue = GetSystemConfigVal(szKey);
    CopyString(szCopy, szValue ? szValue : "");
    EndWithSeparator(szCopy);
}
}

oeResult SetupDefaultDirsFrom(oeConstStr szCommandLine, oeConstStr szCurrentDir)
{
    FOLDER szRoot;
    if (oeConstStr szGiven = GetSystemConfigVal("Core.RootDir"))
    {
        CopyString(szRoot, szGiven);
        EndWithSeparator(szRoot);
    }
    else
    {
        FOLDER szBin;
        DeriveRootAndBin(szCommandLine, szCurrentDir, szRoot, szBin);
        SetSystemConfigVal("Core.BinDir", szBin);
    }
    SetSystemConfigVal("Core.RootDir", szRoot);
    // What a property route or a later writer made of it is what counts.
    oeConstStr szStored = GetSystemConfigVal("Core.RootDir");
    CopyString(szRoot, szStored ? szStored : "");

    SetupSubFolder("Core.PackageDir", szRoot, "packages");
    SetupSubFolder("Core.ProjectDir", szRoot, "projects");
    return SetupSubFolder("Core.EnvDir", szRoot, "env");
}

void CopyDirectoriesFromConfig()
{
    CopyFolder(g_szRootDir, "Core.RootDir");
    CopyFolder(g_szPackageDir, "Core.PackageDir");
    CopyFolder(g_szBinDir, "Core.BinDir");
    CopyFolder(g_szEnvDir, "Core.EnvDir");
}
}

using namespace OE;

oeResult SetupDefaultDirs()
{
    CTraceScope trace("OE::SetupDefaultDirs");
    FOLDER szCurrentDir;
    if (!Platform::GetCurrentDirectory(szCurrentDir, sizeof szCurrentDir))
        szCurrentDir[0] = 0;
    return SetupDefaultDirsFrom(Platform::GetProcessCommandLine(), szCurrentDir);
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

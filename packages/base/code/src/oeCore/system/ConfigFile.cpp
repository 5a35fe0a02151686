// Configuration files: "name value" lines, '#' comments, quoted values that
// may span lines.
#include "oeCore/system/Config.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/files/CLineReader.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTrace.h"
#include "oePlatform/CCriticalSection.h"
#include "oePlatform/File.h"
#include "oePlatform/User.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace OE
{
namespace
{
struct FILE_CLOSER
{
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};

// The text after an opening quote, up to the closing one, reading on through
// later lines as needed; the end of the file ends the value.
void ReadQuotedValue(const char* p, CLineReader& reader, std::string& line, std::string& value)
{
    for (;;)
    {
        bool bLineFeed = true;
        while (*p)
        {
            char c = *p++;
            if (c == '"')
                return;  // whatever follows on the line is ignored
            if (c != '\\')
            {
                value += c;
                continue;
            }
            c = *p;
            if (!c)
            {
                bLineFeed = false;  // a backslash at the line end joins the next line
                break;
            }
            ++p;
            switch (c)
            {
            case '"':
            case '\\':
                value += c;
                break;
            case 'n':
                value += '\n';
                break;
            case 'r':
                value += '\r';
                break;
            case 't':
                value += '\t';
                break;
            default:
                break;  // dropped with its backslash
            }
        }
        if (!reader.next(line))
            return;
        if (bLineFeed)
            value += '\n';
        p = line.c_str();
    }
}

void StoreValue(const std::string& name, const std::string& value, bool bOverride)
{
    // The test and the store are one step for other threads.
    CConfigLockScope lock;
    oeConstStr szCurrent = GetSystemConfigVal(name.c_str());
    if (bOverride || !szCurrent || !*szCurrent)
        SetSystemConfigVal(name.c_str(), value.c_str());
}

void LoadLines(std::FILE* pFile, bool bOverride)
{
    CLineReader reader(pFile);
    std::string line;
    std::string name;
    std::string value;
    while (reader.next(line))
    {
        const char* p = SkipLineBlanks(line.c_str());
        if (!*p || *p == '#')
            continue;
        const char* pName = p;
        while (*p && !IsLineBlank(*p))
            ++p;
        name.assign(pName, p);
        p = SkipLineBlanks(p);
        if (!*p)
            continue;  // a name without a value sets nothing
        value.clear();
        if (*p == '"')
            ReadQuotedValue(p + 1, reader, line, value);
        else
            value = p;
        StoreValue(name, value, bOverride);
    }
}

bool IsEmpty(oeConstStr szText)
{
    return !szText || !*szText;
}

// A name that could lead the path out of its folder is not spliced in.
bool IsPathSafeUserName(oeConstStr szUserName)
{
    return !IsEmpty(szUserName) && !std::strchr(szUserName, '/') && !std::strchr(szUserName, '\\') &&
           !std::strstr(szUserName, "..");
}
}

void ExpandUserInFileName(oeConstStr szName, oeConstStr szUserName, char (&szResult)[256])
{
    static const char s_szUserMark[] = "$USER$";
    szResult[0] = 0;
    if (!szName)
        return;
    const char* pMark = std::strstr(szName, s_szUserMark);
    if (!pMark)
    {
        CopyString(szResult, szName);
        return;
    }
    const size_t before = static_cast<size_t>(pMark - szName);
    CopyStringN(static_cast<oeUInt>(before < sizeof szResult - 1 ? before : sizeof szResult - 1), szResult, szName);
    AppendString(szResult, sizeof szResult, IsPathSafeUserName(szUserName) ? szUserName : "User");
    AppendString(szResult, sizeof szResult, pMark + sizeof s_szUserMark - 1);
}

void LoadSystemConfigFiles(oeConstStr szEnvDir, oeConstStr szEnvFile, oeConstStr szEnvUserFile,
                           oeConstStr szEnvDebugFile)
{
    struct CONFIG_FILE
    {
        oeConstStr szKey;
        oeConstStr szEnvName;
        oeConstStr szDefault;
        bool bExpandUser;
        bool bOverride;
    };
    const CONFIG_FILE files[] = {
        {"Core.ConfigFile", szEnvFile, "config\\OrielRuntime.cfg", false, false},
        {"Core.UserConfigFile", szEnvUserFile, "config\\$USER$Runtime.cfg", true, false},
        {"Core.DebugConfigFile", szEnvDebugFile, "config\\$USER$RuntimeDebug.cfg", true, true},
    };

    // GetUserNameA gives at most 256 characters.
    char szUserName[257];
    if (!Platform::GetUserName(szUserName, sizeof szUserName))
        szUserName[0] = 0;

    for (const CONFIG_FILE& file : files)
    {
        char szName[256];
        oeConstStr szValue = GetSystemConfigVal(file.szKey);
        if (!IsEmpty(szValue))
            CopyString(szName, szValue);
        else if (!IsEmpty(file.szEnvName))
            CopyString(szName, file.szEnvName);
        else
            FormatString(szName, "%s%s", szEnvDir ? szEnvDir : "", file.szDefault);

        if (file.bExpandUser)
        {
            char szExpanded[256];
            ExpandUserInFileName(szName, szUserName, szExpanded);
            CopyString(szName, szExpanded);
        }
        LoadSystemConfig(szName, file.bOverride);
    }
}
}

using namespace OE;

oeResult LoadSystemConfig(oeConstStr szFileName, bool bOverride)
{
    CTraceScope trace("OE::LoadSystemConfig");
    try
    {
        const std::string name = szFileName ? szFileName : "";
        LogString(LOG_CHANNEL_DEBUG, ("Loading system config: " + name).c_str());
        // Binary, so that both platforms see the same bytes; the reader drops
        // the "\r" of Windows line ends itself.
        std::unique_ptr<std::FILE, FILE_CLOSER> pFile(Platform::OpenFile(szFileName, "rb"));
        if (!pFile)
            return OE_F_FAIL;
        LoadLines(pFile.get(), bOverride);
        pFile.reset();
        LogString(LOG_CHANNEL_DEBUG, (name + " config file loaded ok.").c_str());
        return 0;
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
}

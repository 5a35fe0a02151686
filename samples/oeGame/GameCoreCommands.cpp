#include "GameCoreCommands.h"

#include "oeCore/oeComponents.h"
#include "oeCore/oeFile.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/oeScriptable.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
void LogLine(const std::string& line)
{
    LogString(OE::LOG_CHANNEL_INFO, line.c_str());
}

bool SameName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
    {
        const char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
        const char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
        if (ca != cb)
            return false;
    }
    return *a == *b;
}

std::vector<std::string> SplitBlanks(const std::string& line)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size())
    {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end > at)
            words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

void FreeValue(OE::SCRIPT_VALUE& value)
{
    if (value.pType)
        value.pType->freeValue(&value);
    value = OE::SCRIPT_VALUE{};
}

// One line: the instance's command, its arguments parsed by their declared types.
void RunLine(const std::string& line)
{
    const std::vector<std::string> words = SplitBlanks(line);
    const size_t point = words[0].find('.');
    if (point == std::string::npos)
    {
        LogLine("Game: not a command: " + line);
        return;
    }
    const std::string instance = words[0].substr(0, point);
    const std::string command = words[0].substr(point + 1);
    void* pInterface = nullptr;
    if (OE_FAILED(GetComponentInstance(instance.c_str(), OE_IID_SCRIPTABLE, &pInterface)) || !pInterface)
    {
        LogLine("Game: no instance " + instance);
        return;
    }
    OE::IScriptable* const pScriptable = static_cast<OE::IScriptable*>(pInterface);
    const OE::SCRIPTING_INFO* const pInfo = pScriptable->getScriptingInfo();
    for (uint16_t i = 0; pInfo && i < pInfo->numCommands; ++i)
    {
        const OE::COMMAND_INFO& info = pInfo->commands[i];
        if (!SameName(info.szName, command.c_str()))
            continue;
        if (words.size() - 1 != info.numArgs)
        {
            LogLine("Game: wrong number of arguments: " + line);
            return;
        }
        std::vector<OE::SCRIPT_VALUE> args(info.numArgs);
        bool bParsed = true;
        for (uint8_t a = 0; a < info.numArgs; ++a)
        {
            OE::IScriptValueType* const pType = GetScriptValueType(info.args[a].szType);
            bParsed = bParsed && pType && OE_SUCCEEDED(pType->fromString(&args[a], words[a + 1u].c_str()));
        }
        OE::SCRIPT_VALUE result = {};
        const oeResult answer = bParsed ? pScriptable->executeCommand(i, info.numArgs, args.empty() ? nullptr : args.data(), &result)
                                        : OE_F_INVALID_ARG;
        oeConstStr szText = nullptr;
        if (result.pType)
            result.pType->toString(&szText, &result);
        if (OE_FAILED(answer))
            LogLine("Game: failed: " + line);
        else if (szText)
            LogLine("Game: " + line + " gives " + szText);
        else
            LogLine("Game: ran " + line);
        FreeValue(result);
        for (OE::SCRIPT_VALUE& arg : args)
            FreeValue(arg);
        return;
    }
    LogLine("Game: no command " + words[0]);
}
}

namespace Game
{
void RunCoreCommandFile(const char* szFile)
{
    void* pInterface = nullptr;
    OE::ITextStream* pStream = nullptr;
    if (OE_FAILED(GetComponentInstance("FileManager", OE_IID_FILE_MANAGER, &pInterface)) ||
        OE_FAILED(static_cast<OE::IFileManager*>(pInterface)->openTextFile(szFile, OE::FILE_OPEN_READ, &pStream)) ||
        !pStream)
    {
        LogLine(std::string("Game: no command file ") + szFile);
        return;
    }
    std::vector<std::string> lines;
    std::string line;
    char szPart[256];
    oeUInt count = 0;
    // A line longer than the buffer comes in parts; the last one is short.
    while (true)
    {
        const oeResult result = pStream->readLine(szPart, sizeof szPart - 1, &count);
        if (OE_FAILED(result) || result == OE_S_EOS)
            break;
        line += szPart;
        if (count < sizeof szPart - 1)
        {
            lines.push_back(line);
            line.clear();
        }
    }
    pStream->close();
    for (const std::string& text : lines)
        if (!text.empty() && text[0] != '#' && !SplitBlanks(text).empty())
            RunLine(text);
}
}

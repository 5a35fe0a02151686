// ExecuteCommand and ExecuteCommandFile: each call takes a parser of its own
// from the pool, so commands that run commands nest.
#include "oeCore/commands/CCommandParser.h"
#include "oeCore/files/CLineReader.h"
#include "oeCore/files/FilePaths.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeTrace.h"
#include "oePlatform/File.h"

#include <cstdio>
#include <memory>
#include <string>

using namespace OE;

namespace
{
struct FILE_CLOSER
{
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};

// A command file that runs a command file (itself, or through a scene that
// names one) nests on the stack: past this depth the file is refused.
constexpr oeUInt MAX_COMMAND_FILE_DEPTH = 16;
thread_local oeUInt t_CommandFileDepth = 0;

struct DEPTH_SCOPE
{
    DEPTH_SCOPE() { ++t_CommandFileDepth; }
    ~DEPTH_SCOPE() { --t_CommandFileDepth; }
    DEPTH_SCOPE(const DEPTH_SCOPE&) = delete;
    DEPTH_SCOPE& operator=(const DEPTH_SCOPE&) = delete;
};

oeResult RunPooledCommand(oeConstStr szCommand, oeUInt resultSize, oeUInt* pResultLength, char* szResult)
{
    COMMAND_PARSER_POOL* const pPool = GetCommandParserPool();
    if (!pPool)
    {
        if (pResultLength)
            *pResultLength = 0;
        if (szResult && resultSize)
            szResult[0] = 0;
        return OE_F_FAIL;
    }
    CCommandParser* pParser = nullptr;
    oeResult result = OE_F_OUT_OF_MEMORY;
    try
    {
        pParser = pPool->allocate();
        result = pParser->executeCommand(szCommand, resultSize, pResultLength, szResult);
    }
    catch (const std::bad_alloc&)
    {
        result = OE_F_OUT_OF_MEMORY;
    }
    catch (...)
    {
        // A command of a plug-in threw: the statement failed.
        result = OE_F_UNHANDLED_EXCEPTION;
    }
    if (pParser)
    {
        // Its trees go back now: a parser waiting in the pool holds no nodes.
        pParser->reset();
        pPool->free(pParser);
    }
    return result;
}
}

oeResult ExecuteCommand(oeConstStr szCommand, oeUInt resultSize, oeUInt* pResultLength, char* szResult)
{
    CTraceScope trace("OE::ExecuteCommand");
    const oeResult result = RunPooledCommand(szCommand, resultSize, pResultLength, szResult);
    if (OE_FAILED(result))
        LogLine(LOG_CHANNEL_WARNING, {"Command failed: ", szCommand});
    return result;
}

oeResult ExecuteCommandFile(oeConstStr szFileName)
{
    CTraceScope trace("OE::ExecuteCommandFile");
    if (t_CommandFileDepth >= MAX_COMMAND_FILE_DEPTH)
    {
        LogLine(LOG_CHANNEL_WARNING, {"Command files nested too deeply, not run: ", szFileName});
        return OE_F_FAIL;
    }
    const DEPTH_SCOPE depth;
    // A name too long for a path is refused, never cut into another file's name.
    char szPath[PATH_BUFFER_SIZE];
    if (!ResolveFilePath(szFileName, szPath))
        return OE_F_FAIL;
    std::unique_ptr<std::FILE, FILE_CLOSER> pFile(Platform::OpenFile(szPath, "rb"));
    if (!pFile)
        return OE_F_FAIL;
    try
    {
        CLineReader reader(pFile.get());
        std::string line;
        while (reader.next(line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            ExecuteCommand(line.c_str(), 0, nullptr, nullptr);
        }
    }
    catch (...)
    {
        // Out of memory for a line: the lines read so far have run.
    }
    return 0;
}

/*
 * Reads the environment file into the system environment by way of an XML parser and its handler.
 * ReadEnvironmentFile settles the file's path, makes the bootstrap file system for this one read
 * and takes it down again; ParseEnvironment does the parsing and reports what went wrong. The
 * folder comes from GetEnvDir, so CopyDirectoriesFromConfig has to run first.
 */
#include "oeCore/Utils/PathUtils.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeDirectories.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeLog.h"
#include "oeCore/resources/BootstrapFileSystem.h"
#include "oeCore/system/CEnvironment.h"
#include "oeCore/system/CEnvironmentFileHandler.h"
#include "oeCore/system/Config.h"
#include "oeCore/xml/CSimpleXMLParser.h"

namespace OE
{
namespace
{
// Reads the open stream into the environment: a fresh parser with the reader
// as its handler. A failure is told on "_error" with the file and the
// parser's error text, or the element the reader refused, each with its line.
oeResult ParseEnvironment(ITextStream& stream, IEnvironment& environment, oeConstStr szFile)
{
    // The parser is handed a pointer to this local, so it is released before the function returns.
    CEnvironmentFileHandler handler(environment, GetSystemConfigBool("Core.StudioMode", false));
    environment.reset();
    CSimpleXMLParser* const pParser = new CSimpleXMLParser();
    pParser->setHandler(&handler);
    oeConstStr szError = nullptr;
    const oeResult result = pParser->parse(&stream, &szError);
    if (OE_FAILED(result))
    {
        // With neither a parser text nor a refused element the buffer stays empty, and the log
        // line ends after the dash.
        char szRefusal[128] = "";
        if ((!szError || !*szError) && handler.getRefusedElement())
            FormatString(szRefusal, "Error around line: %u. A required attribute is missing in: %s",
                         handler.getRefusedLine(), handler.getRefusedElement());
        LogLine(LOG_CHANNEL_ERROR, {"Unable to read environment file: ", szFile, " - ",
                                    szError && *szError ? szError : szRefusal});
    }
    pParser->release();
    return result;
}
}

oeResult ReadEnvironmentFile()
{
    try
    {
        IEnvironment& environment = *CreateSystemEnvironment();
        // Reset before the open too, so that a file that cannot be opened does not leave the
        // earlier settings standing.
        environment.reset();

        oeConstStr szName = GetSystemConfigVal("Core.EnvironmentFile");
        if (!szName || !*szName)
            szName = "default.env";
        // GetEnvDir ends in a separator unless it is empty, so "C:\game\env\" and no configured
        // name give "C:\game\env\default.env".
        char szFile[PATH_BUFFER_SIZE];
        FormatString(szFile, "%s%s", GetEnvDir(), szName);

        oeResult result = CreateBootstrapFileSystem();
        if (OE_FAILED(result))
            return result;
        ITextStream* pStream = nullptr;
        result = GetBootstrapFileSystem()->openTextFile(szFile, FILE_OPEN_READ | FILE_OPEN_EXISTING, &pStream);
        if (OE_SUCCEEDED(result) && pStream)
        {
            result = ParseEnvironment(*pStream, environment, szFile);
            pStream->close();
        }
        else
        {
            LogLine(LOG_CHANNEL_ERROR, {"Unable to open environment file: ", szFile});
            // An open that succeeds without a stream has read nothing, so it must not be returned
            // as a success.
            if (OE_SUCCEEDED(result))
                result = OE_F_FAIL;
        }
        DestroyBootstrapFileSystem();
        return result;
    }
    catch (...)
    {
        // The throw may have come before the file system was made, so this call has to bear
        // finding none. Whatever was thrown is answered as out of memory.
        DestroyBootstrapFileSystem();
        return OE_F_OUT_OF_MEMORY;
    }
}
}

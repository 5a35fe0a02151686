/*
 * Parses the yard's scene file as XML, logs what two path queries find, then writes the parsed
 * document out again as a new file. ReadLevelDocument drives this and owns the document from its
 * creation until release, which both the refused load and the normal end reach. LogFolder picks
 * the destination and also serves the saving code, so both put their files in the same folder.
 */
#include "GameDocuments.h"

#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeDirectories.h"
#include "oeCore/oeEnvironment.h"
#include "oeCore/oeFile.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeResourceManager.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeXMLDocument.h"

#include <cstring>
#include <string>

namespace Game
{
namespace
{
const char LEVEL_FILE[] = "base/levels/Yard.scene";
const char WRITTEN_NAME[] = "Yard.document.xml";

void LogLine(const std::string& line)
{
    LogString(OE::LOG_CHANNEL_INFO, line.c_str());
}

// The text as it stands, through the resource manager's byte files.
oeResult WriteFile(const std::string& name, const char* szText)
{
    void* pInterface = nullptr;
    oeResult result = GetComponentInstance("ResourceManager", OE_IID_RESOURCE_MANAGER, &pInterface);
    if (OE_FAILED(result))
        return result;
    OE::IFile* pFile = nullptr;
    result = static_cast<OE::IResourceManager*>(pInterface)->openFile(name.c_str(), OE::FILE_OPEN_WRITE, &pFile);
    // Success without a file turns into OE_F_FAIL, so the caller cannot take it for a finished
    // write.
    if (OE_FAILED(result) || !pFile)
        return OE_FAILED(result) ? result : OE_F_FAIL;
    // strlen leaves the terminator out of the file. The close comes before the result is returned,
    // so a failed write closes the file too.
    result = pFile->write(szText, static_cast<oeUInt>(std::strlen(szText)));
    pFile->close();
    return result;
}
}

std::string LogFolder()
{
    // An empty setting counts as unset, here and for the environment's answer.
    const char* szLogFile = GetSystemConfigVal("Core.LogFile");
    OE::IEnvironment* const pEnvironment = GetEnvironment();
    if ((!szLogFile || !*szLogFile) && pEnvironment)
        szLogFile = pEnvironment->getDefaultLogFile();
    if (!szLogFile || !*szLogFile)
        return std::string(GetRootDir()) + "log\\";
    std::string folder = szLogFile;
    // The separator stays, so a file name can be appended directly: "logs\game.log" gives "logs\",
    // while a bare "game.log" gives an empty folder and the appended name stays relative.
    const size_t cut = folder.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
}

void ReadLevelDocument()
{
    OE::IXMLDocument* pDocument = nullptr;
    if (OE_FAILED(CreateComponent("XMLDocument", OE_IID_XML_DOCUMENT, reinterpret_cast<void**>(&pDocument))) ||
        !pDocument)
    {
        LogLine("Game: no XML document");
        return;
    }
    const char* szError = nullptr;
    if (OE_FAILED(pDocument->load(LEVEL_FILE, true, true, &szError)))
    {
        LogLine(std::string("Game: document ") + LEVEL_FILE + " refused: " + (szError ? szError : ""));
        pDocument->release();
        return;
    }
    const char* const szPath = "Scene/Entities/GateLamp/@_template";
    OE::IXMLNode* const pTemplate = pDocument->findNode(szPath);
    LogLine(std::string("Game: document ") + szPath + " is " + (pTemplate ? pTemplate->getValue() : "missing"));
    OE::IXMLNodeList* const pLayers = pDocument->findNodes("Scene/Layers/Layer");
    LogLine(std::string("Game: document ") + LEVEL_FILE + " has " + std::to_string(pLayers ? pLayers->getCount() : 0) +
            " Layer elements");
    if (pLayers)
        pLayers->release();
    const std::string written = LogFolder() + WRITTEN_NAME;
    // The text is written to disk before the document that produced it is released.
    const oeResult result = WriteFile(written, pDocument->write(true));
    LogLine(std::string("Game: document written to ") + WRITTEN_NAME + (OE_FAILED(result) ? " failed" : ""));
    pDocument->release();
}
}

/*
 * Gathers XML text in m_Out and hands it to an open file in blocks. writeFile drives it: beginFile
 * opens the sibling, the body appends through the line, tag and attribute methods at the depth
 * m_Indent holds, and endFile settles which file stays. A failed write is kept in m_WriteResult
 * instead of being answered at once, so the text methods need no result of their own.
 */
#include "oeCore/scenes/CSceneFileWriter.h"

#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeFile.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeResourceManager.h"
#include "oeCore/oeScene.h"
#include "oeCore/scenes/CScene.h"
#include "oeCore/scenes/CSceneLayer.h"
#include "oeCore/xml/XMLEscape.h"
#include "oePlatform/Process.h"

#include <cstdio>
#include <cstring>

namespace OE
{
namespace
{
// Pending text is written once it passes this size.
constexpr oeUInt WRITE_BLOCK = 65536;

inline void Put(CString& out, oeConstStr szText)
{
    out.append(szText, static_cast<oeUInt>(std::strlen(szText)));
}
}

// Both managers are fetched before the sibling is opened, so a missing one leaves no file behind.
// On failure m_pFile is null, which is what endFile and the guard in writeFile test.
oeResult CSceneFileWriter::beginFile(oeConstStr szFileName, oeConstStr szOpenError)
{
    void* pInterface = nullptr;
    oeResult result = GetComponentInstance("ResourceManager", OE_IID_RESOURCE_MANAGER, &pInterface);
    if (OE_FAILED(result))
        return result;
    IResourceManager* const pResources = static_cast<IResourceManager*>(pInterface);
    result = GetComponentInstance("FileManager", OE_IID_FILE_MANAGER, &pInterface);
    if (OE_FAILED(result))
        return result;
    m_pFileManager = static_cast<IFileManager*>(pInterface);
    m_FileName = szFileName;
    // Of this process alone: two programs saving one file do not share it.
    char szSuffix[32];
    // The longest suffix is 7 characters, 10 digits and the null, 18 in all, so 32 is enough.
    std::snprintf(szSuffix, sizeof szSuffix, ".saving%u", static_cast<unsigned>(Platform::CurrentProcessId()));
    m_Sibling = m_FileName;
    m_Sibling += szSuffix;
    m_pFile = nullptr;
    // State left by an earlier document is cleared here, which lets one writer save several files
    // in turn; an old write failure would otherwise stop the new document's writes.
    m_WriteResult = 0;
    m_Out.resize(0);
    m_Indent.m_Text.resize(0);
    result = pResources->openFile(m_Sibling.c_str(), FILE_OPEN_WRITE, &m_pFile);
    // An open that succeeds but hands back no file counts as a failure, since the later steps take
    // a null m_pFile to mean that nothing is open.
    if (OE_SUCCEEDED(result) && !m_pFile)
        result = OE_F_FAIL;
    if (OE_FAILED(result))
    {
        m_pFile = nullptr;
        LogTexts(result, 1, __FILE__, __LINE__, {szOpenError, szFileName});
    }
    return result;
}

oeResult CSceneFileWriter::endFile(bool bComplete)
{
    if (!m_pFile)
        return OE_F_FAIL;
    // An abandoned document skips the last flush: its file is about to be deleted.
    if (bComplete)
        flush();
    // The file is closed before it is moved or deleted, and m_pFile is cleared so that a second
    // endFile, such as the one in writeFile's guard, does nothing.
    m_pFile->close();
    m_pFile = nullptr;
    m_Out.resize(0);
    oeResult result = m_WriteResult;
    if (bComplete && OE_SUCCEEDED(result))
    {
        const oeConstStr szName = m_FileName.c_str();
        // Replacing keeps the old file until the new one stands in its place.
        result = m_pFileManager->moveFile(m_Sibling.c_str(), szName, m_pFileManager->fileExists(szName) ? 1 : 0);
    }
    // This also covers a move that failed, so the sibling does not stay behind.
    if (!bComplete || OE_FAILED(result))
        m_pFileManager->deleteFile(m_Sibling.c_str());
    return bComplete ? result : OE_F_FAIL;
}

void CSceneFileWriter::flushIfLarge()
{
    if (m_Out.length() >= WRITE_BLOCK)
        flush();
}

void CSceneFileWriter::flush()
{
    // After the first failed write no more are tried, which keeps that first failure as the
    // answer. The text is dropped all the same, so the buffer does not grow for a file that is
    // lost already.
    if (m_pFile && OE_SUCCEEDED(m_WriteResult) && !m_Out.empty())
        m_WriteResult = m_pFile->write(m_Out.c_str(), m_Out.length());
    m_Out.resize(0);
}

void CSceneFileWriter::line(oeConstStr szText)
{
    m_Out.append(m_Indent.m_Text.c_str(), m_Indent.m_Text.length());
    Put(m_Out, szText);
    m_Out.append("\n", 1);
}

void CSceneFileWriter::lastLine(oeConstStr szText)
{
    m_Out.append(m_Indent.m_Text.c_str(), m_Indent.m_Text.length());
    Put(m_Out, szText);
}

// The tag is left without its ">", since attributes follow on lines of their own; the caller
// writes the closing bracket.
void CSceneFileWriter::startTag(oeConstStr szName)
{
    m_Out.append(m_Indent.m_Text.c_str(), m_Indent.m_Text.length());
    m_Out.append("<", 1);
    Put(m_Out, szName);
    m_Out.append("\n", 1);
    m_Indent.push();
}

void CSceneFileWriter::endTag(oeConstStr szName)
{
    // The level drops before the indentation is written, which lines the end tag up with its start
    // tag.
    m_Indent.pop();
    m_Out.append(m_Indent.m_Text.c_str(), m_Indent.m_Text.length());
    m_Out.append("</", 2);
    Put(m_Out, szName);
    m_Out.append(">\n", 2);
}

void CSceneFileWriter::attribute(oeConstStr szName, oeConstStr szValue)
{
    m_Out.append(m_Indent.m_Text.c_str(), m_Indent.m_Text.length());
    Put(m_Out, szName);
    m_Out.append("=\"", 2);
    AppendEscapedXML(m_Out, szValue);
    m_Out.append("\"\n", 2);
}

void CSceneFileWriter::attribute(oeConstStr szName, oeUInt value)
{
    // The longest value, 4294967295, takes 10 characters and the null.
    char szValue[16];
    std::snprintf(szValue, sizeof szValue, "%u", static_cast<unsigned>(value));
    attribute(szName, szValue);
}

void CSceneFileWriter::attribute(oeConstStr szName, oeInt value)
{
    // The longest value, -2147483648, takes 11 characters and the null.
    char szValue[16];
    std::snprintf(szValue, sizeof szValue, "%i", static_cast<int>(value));
    attribute(szName, szValue);
}

// Tags a and b give _tags="a,b". A null list writes no attribute at all, while a tag without a
// name still keeps its place as an empty text between commas.
void CSceneFileWriter::tagsAttribute(const ENTITY_TAG* pTags)
{
    if (!pTags)
        return;
    m_Tags.resize(0);
    for (const ENTITY_TAG* pTag = pTags; pTag; pTag = pTag->next)
    {
        if (pTag != pTags)
            m_Tags.append(",", 1);
        Put(m_Tags, pTag->name ? pTag->name : "");
    }
    attribute("_tags", m_Tags.c_str());
}

void CSceneFileWriter::textLine(oeConstStr szText)
{
    m_Out.append(m_Indent.m_Text.c_str(), m_Indent.m_Text.length());
    AppendEscapedXML(m_Out, szText);
    m_Out.append("\n", 1);
}

// The entities are counted in a pass of their own, because the count stands in the root's
// attributes, ahead of the entities. The root tag is still open on return, so the caller can add
// more attributes.
oeUInt CSceneFileWriter::sceneStart(oeConstStr szRoot, const CScene& scene)
{
    oeUInt numEntities = 0;
    scene.forEachEntityByName([&numEntities](const CEntity* pEntity) { numEntities += pEntity->isExisting() ? 1 : 0; });
    declaration();
    startTag(szRoot);
    attribute("_version", "1.0");
    attribute("_nextDefaultNameID", scene.getNextDefaultNameID());
    attribute("_numEntities", numEntities);
    attribute("_referenceID", scene.getReferenceID());
    return numEntities;
}

void CSceneFileWriter::activeLayerAttribute(const CScene& scene)
{
    const ISceneLayer* const pActive = scene.getActiveLayer();
    attribute("_activeLayer", pActive ? pActive->getName() : "");
}

// Like sceneStart, this leaves the tag open for the caller to add to or end.
void CSceneFileWriter::layerStart(const CSceneLayer& layer)
{
    const uint8_t flags = layer.getFlags();
    startTag("Layer");
    attribute("_name", layer.getName());
    flagAttribute("_hidden", flags, LAYER_FLAG_HIDDEN);
    flagAttribute("_frozen", flags, LAYER_FLAG_FROZEN);
    flagAttribute("_export", flags, LAYER_FLAG_EXPORT);
}
}

// What the scene saver and the scene dumper share: their XML layout, line by
// line (each ending in "\n", four blanks a level, escaped attribute values,
// "1" and "0" for flags), the scene's and its layers' attributes that both
// write, and their file, written as bytes through the "ResourceManager" into
// a sibling of the named file that replaces it only once the whole document
// stands.
#pragma once

#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OE
{
class CScene;
class CSceneLayer;
class IFile;
class IFileManager;
struct ENTITY_TAG;

class CSceneFileWriter
{
public:
    CSceneFileWriter() = default;
    CSceneFileWriter(const CSceneFileWriter&) = delete;
    CSceneFileWriter& operator=(const CSceneFileWriter&) = delete;

protected:
    // Opens the sibling (a file that will not open is logged with
    // szOpenError and the name, and its failure answered), runs body, which
    // writes the document and answers whether it stands, and ends the file:
    // a whole document (body succeeded and every write was done) replaces the
    // named file; otherwise the sibling goes, even when body throws, and the
    // named file stays as it was. The first failure is answered.
    template<class BODY>
    oeResult writeFile(oeConstStr szFileName, oeConstStr szOpenError, BODY&& body)
    {
        oeResult result = beginFile(szFileName, szOpenError);
        if (OE_FAILED(result))
            return result;
        struct ABANDON
        {
            CSceneFileWriter& writer;
            ~ABANDON()
            {
                if (writer.m_pFile)
                    writer.endFile(false);
            }
        } abandon{*this};
        result = body();
        const oeResult written = endFile(OE_SUCCEEDED(result));
        return OE_FAILED(result) ? result : written;
    }

    // The declaration line.
    void declaration() { line("<?xml version=\"1.1\"?>"); }
    // The indentation, the text and a line feed; the document's last line
    // has none.
    void line(oeConstStr szText);
    void lastLine(oeConstStr szText);
    // A line, and what follows one level deeper.
    void open(oeConstStr szText)
    {
        line(szText);
        m_Indent.push();
    }
    // One level up, then the line.
    void close(oeConstStr szText)
    {
        m_Indent.pop();
        line(szText);
    }
    // "<name", and what follows one level deeper.
    void startTag(oeConstStr szName);
    // "</name>" one level up.
    void endTag(oeConstStr szName);
    // name="escaped value", a line of its own; null counts as "".
    void attribute(oeConstStr szName, oeConstStr szValue);
    void attribute(oeConstStr szName, oeUInt value);
    void attribute(oeConstStr szName, oeInt value);
    void flagAttribute(oeConstStr szName, uint8_t flags, uint8_t flag) { attribute(szName, (flags & flag) ? "1" : "0"); }
    // "_tags" with the tags joined by ",", when there is any.
    void tagsAttribute(const ENTITY_TAG* pTags);
    // An escaped text of its own on a line.
    void textLine(oeConstStr szText);

    // The declaration and the root's start tag with the scene's version,
    // next default name ID, count of the entities that exist and reference
    // ID; answers that count.
    oeUInt sceneStart(oeConstStr szRoot, const CScene& scene);
    // The scene's active layer, "" for none.
    void activeLayerAttribute(const CScene& scene);
    // A layer's start tag with its name and flags.
    void layerStart(const CSceneLayer& layer);

    CIndent m_Indent;
    // The document's text not yet written: it goes to the file in large writes.
    CString m_Out;
    // An entity's tag list being joined.
    CString m_Tags;

    // Hands the pending text to the file once it is large: between
    // elements, never while an element is built.
    void flushIfLarge();

private:
    oeResult beginFile(oeConstStr szFileName, oeConstStr szOpenError);
    oeResult endFile(bool bComplete);
    void flush();

    IFile* m_pFile = nullptr;
    IFileManager* m_pFileManager = nullptr;
    // The named file and its sibling, the file being written.
    CString m_FileName;
    CString m_Sibling;
    oeResult m_WriteResult = 0;
};
}

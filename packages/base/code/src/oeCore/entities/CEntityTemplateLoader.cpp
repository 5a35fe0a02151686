/*
 * Picks the parser for a template file by peeking at its text, then hands the whole stream to that
 * parser. The stream is opened, lent and closed here, whether parsing succeeds or fails. The
 * parser's result is what the caller gets back.
 */
#include "oeCore/entities/CEntityTemplateLoader.h"

#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeResourceManager.h"
#include "oeCore/resources/ResourceTextFile.h"

namespace OE
{
namespace
{
// The first character that is not white space; false at the end of the
// stream or when it cannot be read.
bool ReadFirstCharacter(ITextStream& stream, char& c)
{
    char szRead[2];
    for (;;)
    {
        oeUInt count = 0;
        if (OE_FAILED(stream.read(szRead, 1, &count)) || count != 1)
            return false;
        c = szRead[0];
        if (c != '\t' && c != '\n' && c != '\r' && c != ' ')
            return true;
    }
}
}

oeResult CEntityTemplateLoader::loadTemplates(oeConstStr szFile, oeConstStr szSymbols)
{
    ITextStream* pStream = nullptr;
    bool bNoManager = false;
    oeResult result = OpenResourceTextFile(szFile, &pStream, &bNoManager);
    // This failure goes back without a log entry, unlike the other open failures below.
    if (bNoManager)
        return result;
    if (OE_FAILED(result))
    {
        LogTexts(result, 1, __FILE__, __LINE__, {"Unable to open template file: ", szFile});
        return result;
    }

    m_pStream = pStream;
    char first = 0;
    // An empty file, or one of white space only, has no first character and fails here.
    if (!ReadFirstCharacter(*pStream, first))
        result = OE_F_FAIL;
    else
    {
        // The peek has consumed text: for a line break followed by '<', two characters. Without
        // going back the parser would miss them.
        result = pStream->setPos(0, FILE_POS_START);
        if (OE_SUCCEEDED(result))
            result = first == '<' ? m_XMLLoader.loadTemplates(szFile, pStream, szSymbols)
                                  : m_PropTreeLoader.loadTemplates(szFile, pStream, szSymbols);
    }
    if (OE_FAILED(result))
        LogTexts(result, 1, __FILE__, __LINE__, {"Unable to load template file: ", szFile});
    m_pStream = nullptr;
    pStream->close();
    return result;
}
}

/*
 * Supplies the streaming parsers with scratch strings, block reads, error texts and opened files.
 * Errors travel in two parts: fail writes the text to m_pError and throws, and guard turns the
 * exception into a result code. Strings from takeString must go back through giveString, which
 * goes by the flag fixed at construction.
 */
#include "oeCore/xml/CStreamParserBase.h"

#include "oeCore/foundation/StringBufferPool.h"
#include "oeCore/resources/ResourceTextFile.h"

#include <cstdio>
#include <initializer_list>

namespace OE
{
namespace
{
inline void Append(CString& text, oeConstStr szText)
{
    if (szText)
        text += szText;
}
}

CStreamParserBase::CStreamParserBase() : m_bPooledStrings(g_pStringBufferPool != nullptr)
{
    m_Block[0] = 0;
    m_pError = takeString();
}

CStreamParserBase::~CStreamParserBase()
{
    for (CArray<CString*>* pList : {&m_Names, &m_Keys, &m_Values})
        for (CString* pString : *pList)
            giveString(pString);
    giveString(m_pError);
}

CString* CStreamParserBase::takeString()
{
    return m_bPooledStrings && g_pStringBufferPool ? g_pStringBufferPool->allocate() : new CString();
}

void CStreamParserBase::giveString(CString* pString)
{
    if (m_bPooledStrings)
        ReleaseStringBuffer(pString);
    else
        delete pString;
}

bool CStreamParserBase::readBlock(oeConstStr szUnexpectedEnd)
{
    oeUInt count = 0;
    const oeResult result = m_pStream->read(m_Block, READ_BUFFER_SIZE, &count);
    // A count beyond the buffer would let m_End point outside m_Block, so it fails like a read
    // error.
    if (OE_FAILED(result) || count > READ_BUFFER_SIZE)
        fail(szUnexpectedEnd);
    m_Pos = 0;
    m_End = count;
    // Only a count of 0 means the end; a short block is followed by another read.
    return count != 0;
}

// A text the list could not keep goes back at once.
void CStreamParserBase::growScratch(CArray<CString*>& list, oeUInt index)
{
    // Fills every slot up to index: size 2 and index 4 add three strings.
    while (list.size() <= index)
    {
        CString* const pString = takeString();
        try
        {
            list.pushBack(pString);
        }
        catch (...)
        {
            giveString(pString);
            throw;
        }
    }
}

void CStreamParserBase::setError(oeConstStr szMessage, oeConstStr szDetail, oeConstStr szMore, oeConstStr szLast)
{
    char szLine[32];
    std::snprintf(szLine, sizeof szLine, "%u", m_Line);
    CString& error = *m_pError;
    error.resize(0);
    Append(error, "Error around line: ");
    Append(error, szLine);
    Append(error, ". ");
    Append(error, szMessage);
    Append(error, szDetail);
    Append(error, szMore);
    Append(error, szLast);
}

void CStreamParserBase::fail(oeConstStr szMessage, oeConstStr szDetail, oeConstStr szMore, oeConstStr szLast)
{
    setError(szMessage, szDetail, szMore, szLast);
    throw CException();
}

oeResult CStreamParserBase::openFile(oeConstStr szFileName, oeConstStr szOpenError, ITextStream** ppStream)
{
    bool bNoManager = false;
    const oeResult result = OpenResourceTextFile(szFileName, ppStream, &bNoManager);
    if (OE_FAILED(result))
    {
        *ppStream = nullptr;
        setError(bNoManager ? "Could not load resource manager component." : szOpenError);
    }
    return result;
}
}

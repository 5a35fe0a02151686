/*
 * Takes XML apart piece by piece, from a stream's blocks or from one whole text in memory. The
 * methods start behind the opening mark that their caller has read and leave the position behind
 * the closing one, so that calls follow each other without looking back. scanRun takes a run and
 * stops before the first character of a class, consume steps over that character, and get reads
 * single ones. An error leaves through fail, which does not return. Entity names and mismatched
 * end tags share the string m_pEntity.
 */
#include "oeCore/xml/CXMLTextReader.h"

#include <cstring>

namespace OE
{
namespace
{
inline void Append(CString& text, char c)
{
    text.insert(text.end(), c);
}

const char BAD_ENTITY[] = "Invalid entity reference: ";
}

CXMLTextReader::CXMLTextReader() : m_pBuffer(m_Block)
{
    m_pEntity = takeString();
}

CXMLTextReader::~CXMLTextReader()
{
    giveString(m_pEntity);
}

void CXMLTextReader::startReading(ITextStream* pStream)
{
    startStream(pStream);
    m_pBuffer = m_Block;
    m_bWholeText = false;
    m_HiddenLines = 0;
    m_pError->resize(0);
}

void CXMLTextReader::startReadingText(char* pText, oeUInt length)
{
    // This points the buffer back at m_Block, so the text has to be set after it. The null stream
    // makes refill refuse at the text's end.
    startReading(nullptr);
    m_pBuffer = pText;
    m_End = length;
    m_bWholeText = true;
}

// A whole text has no stream: the base's error needs no syncLine here.
bool CXMLTextReader::refill()
{
    return m_pStream && readBlock(UNEXPECTED_END);
}

void CXMLTextReader::failEnd()
{
    fail(UNEXPECTED_END);
}

char CXMLTextReader::readProlog(bool bLeadingWhitespace)
{
    char c = get();
    if (bLeadingWhitespace && isWhitespace(c))
        c = skipWhitespace(c);
    if (c != '<')
        fail(BAD_START);
    c = get();
    if (c == '?')
    {
        skipProcessingInstruction();
        // Whatever stands before the next '<' is passed over: "<?a?> <!--b--><root" answers 'r'.
        scanRun(XML_C_LESS, nullptr);
        consume();
        c = get();
    }
    if (c == '!')
    {
        if (get() != '-' || get() != '-')
            fail(BAD_START);
        readComment(nullptr);
        scanRun(XML_C_LESS, nullptr);
        consume();
        c = get();
    }
    return c;
}

char CXMLTextReader::readTagName(CString& name, char c, bool& bEmpty)
{
    bEmpty = false;
    for (;;)
    {
        // The character in c has left the buffer already, so scanRun cannot take it and it is
        // appended by hand. "a/b>" gives the name "a/b" and answers '>'; "a/>" gives "a", sets
        // bEmpty and answers '/'.
        if (!(classOf(c) & XML_C_NAME_END))
        {
            Append(name, c);
            scanRun(XML_C_NAME_END, &name);
            m_NameLine = m_Line;
            c = get();
        }
        else
            m_NameLine = m_Line;
        if (c != '/')
            return c;
        const char next = get();
        if (next == '>')
        {
            bEmpty = true;
            return c;
        }
        Append(name, '/');
        Append(name, next);
        c = get();
    }
}

void CXMLTextReader::readEntity(CString& out, bool bCarriageReturn)
{
    Append(out, readEntity(bCarriageReturn));
}

char CXMLTextReader::readEntity(bool bCarriageReturn)
{
    CString& name = *m_pEntity;
    name.resize(0);
    for (;;)
    {
        const char c = get();
        // A seventh character ends the name, which is too long by then.
        if (c == ';' || name.length() == 6)
            break;
        Append(name, c);
    }
    char replacement = 0;
    if (name == "apos")
        replacement = '\'';
    else if (name == "quot")
        replacement = '"';
    else if (name == "amp")
        replacement = '&';
    else if (name == "lt")
        replacement = '<';
    else if (name == "gt")
        replacement = '>';
    else if (bCarriageReturn && name == "#13")
        replacement = '\r';
    else
        fail(BAD_ENTITY, name.c_str());
    return replacement;
}

void CXMLTextReader::readCDataStart()
{
    for (const char* p = "CDATA["; *p; ++p)
        if (get() != *p)
            fail(UNKNOWN_CHILD);
}

void CXMLTextReader::readCData(CString& text)
{
    readUntilClose(']', XML_C_BRACKET, &text);
}

void CXMLTextReader::readComment(CString* pText)
{
    readUntilClose('-', XML_C_DASH, pText);
}

void CXMLTextReader::readUntilClose(char mark, uint16_t markClass, CString* pText)
{
    if (pText)
        pText->resize(0);
    for (;;)
    {
        scanRun(markClass, pText);
        consume();
        // Marks are counted before any is stored, since the last two may belong to the close:
        // "a]]]>" counts three and keeps "a]".
        oeUInt marks = 1;
        char c = get();
        while (c == mark)
        {
            ++marks;
            c = get();
        }
        if (c == '>' && marks >= 2)
        {
            // Marks before the closing two belong to the text.
            if (pText)
                for (; marks > 2; --marks)
                    Append(*pText, mark);
            return;
        }
        if (pText)
        {
            // No close after all: the marks held back are text, and so is the character that ended
            // their run.
            for (; marks; --marks)
                Append(*pText, mark);
            Append(*pText, c);
        }
    }
}

void CXMLTextReader::skipProcessingInstruction()
{
    for (;;)
    {
        scanRun(XML_C_QUESTION, nullptr);
        consume();
        char c = get();
        while (c == '?')
            c = get();
        if (c == '>')
            return;
    }
}

void CXMLTextReader::readEndTagName(CString& name)
{
    name.resize(0);
    scanRun(XML_C_GREATER, &name);
    consume();
}

void CXMLTextReader::checkEndTag(const char* pOpen, oeUInt openLength, const char* pEnd, oeUInt endLength)
{
    if (endLength == openLength && std::memcmp(pEnd, pOpen, endLength) == 0)
        return;
    // The error wants the end tag's name as a text of its own.
    CString& end = *m_pEntity;
    // The name may stand in m_pEntity already; emptying that first would destroy it.
    if (pEnd != end.begin())
    {
        end.resize(0);
        end.insert(end.end(), pEnd, pEnd + endLength);
    }
    fail("Start tag name: ", pOpen, " does not match close tag name: ", end.c_str());
}
}

/*
 * Turns the characters of the inherited text reader into handler calls, keeping the names of the
 * open elements to match their end tags. Both parse and parseFile lead to parseStream, where guard
 * turns whatever parseDocument throws into a result code. parseDocument alternates between text
 * and markup until the root element closes, and what follows the root is not parsed. One scratch
 * text serves element text, CDATA and end-tag names in turn, so each use must be finished before
 * the next begins.
 */
#include "oeCore/xml/CSimpleXMLParser.h"

#include "oeCore/oeComponents.h"
#include "oeCore/system/Components.h"

#include <initializer_list>

namespace OE
{
namespace
{
const COMPONENT_FACTORY_INFO PARSER_INFO = {"SimpleXMLParser", "Simple XML Parser.", CSimpleXMLParser::SOURCE_FILE,
                                            nullptr};

inline void Append(CString& text, char c)
{
    text.insert(text.end(), c);
}
}

CSimpleXMLParser::FACTORY* CSimpleXMLParser::s_pFactory = nullptr;

CSimpleXMLParser::CSimpleXMLParser(FACTORY& factory) : CSimpleXMLParser()
{
    m_pFactory = &factory;
}

// A null factory marks a parser that release deletes; the other constructor runs this one first
// and then sets its factory.
CSimpleXMLParser::CSimpleXMLParser() : m_pFactory(nullptr)
{
    m_pText = takeString();
    m_pWhitespace = takeString();
}

CSimpleXMLParser::~CSimpleXMLParser()
{
    // The base is still whole here, so giveString can consult the flag that says where the strings
    // came from.
    for (CString* pString : {m_pText, m_pWhitespace})
        giveString(pString);
}

CSimpleXMLParser::FACTORY* CSimpleXMLParser::getFactory()
{
    return FactoryOnFirstUse(s_pFactory, [] { return new FACTORY(PARSER_INFO); });
}

void CSimpleXMLParser::deleteFactory(void* pFactory)
{
    DeleteAdoptedFactory(s_pFactory, pFactory);
}

oeResult CSimpleXMLParser::getInterface(oeUInt id, void** ppInterface)
{
    if (!ppInterface)
        return OE_F_INVALID_ARG;
    if (id == OE_IID_XML_PARSER)
        *ppInterface = static_cast<IXMLParser*>(this);
    else if (id == OE_IID_OBJECT)
        *ppInterface = static_cast<IObject*>(this);
    else
        return OE_F_NO_INTERFACE;
    return 0;
}

void CSimpleXMLParser::release()
{
    // During a parse the release is only noted, and enter calls release again once the parse has
    // returned. That second call also clears the note, so a pooled parser does not carry it into
    // its next use.
    if (releaseLater())
        return;
    if (m_pFactory)
        m_pFactory->releaseObject(this);
    else
        delete this;
}

oeResult CSimpleXMLParser::setHandler(IXMLHandler* pHandler)
{
    // The pointer is stored as it is and may be null; the parse then still checks the grammar but
    // reports nothing.
    m_pHandler = pHandler;
    return 0;
}

// Entry points

oeResult CSimpleXMLParser::parse(ITextStream* pStream, oeConstStr* pszError)
{
    return enter(*this, pszError, [&] { return parseStream(pStream, pszError); });
}

oeResult CSimpleXMLParser::parseFile(oeConstStr szFileName, oeConstStr* pszError)
{
    // The inner parse gets no error pointer because parseResourceFile fills pszError itself, for a
    // failed open as well as a failed parse.
    return enterFile(*this, szFileName, "Error opening XML file.", pszError,
                     [this](ITextStream* pStream) { return parseStream(pStream, nullptr); });
}

oeResult CSimpleXMLParser::parseStream(ITextStream* pStream, oeConstStr* pszError)
{
    startReading(pStream);
    // guard lets no exception out, so stopReading runs after a failed parse too.
    const oeResult result = guard([this] { parseDocument(); }, UNKNOWN_ERROR);
    stopReading();
    if (pszError)
        *pszError = m_pError->c_str();
    return result;
}

// The grammar

void CSimpleXMLParser::parseDocument()
{
    // White space before the first '<' is passed over: template and scene
    // files with leading blank lines come here.
    char c = readProlog(true);
    if (readStartTag(0, c))
        return;
    // Counts the open elements, whose names sit at indexes 0 to depth - 1. For <a><b/></a> it
    // stays 1 across b, which is empty, and drops to 0 at </a>.
    oeUInt depth = 1;
    CString& text = *m_pText;
    while (depth)
    {
        // The text must be delivered before the markup is read, since readEndTag and readCData
        // reuse the same string.
        readText(text);
        deliverText(text);
        c = get();
        if (c == '/')
        {
            readEndTag(depth - 1);
            --depth;
        }
        else if (c == '!')
        {
            c = get();
            if (c == '-')
            {
                if (get() != '-')
                    fail(UNKNOWN_CHILD);
                readComment(nullptr);
            }
            else if (c == '[')
            {
                readCDataStart();
                readCData(text);
                // CDATA skips deliverText, so its outer white space is not split off.
                if (m_pHandler)
                    check(m_pHandler->characters(text.c_str()));
            }
            else
            {
                // "<!" is dropped and the text goes on with this character.
                unget(c);
            }
        }
        else
        {
            // Tested before the tag is read, so an empty element at this depth fails too, and the
            // name index stays below MAX_DEPTH.
            if (depth >= MAX_DEPTH)
                fail(TOO_DEEP);
            if (!readStartTag(depth, c))
                ++depth;
        }
    }
}

// From the name's first character (read) to the end of the start tag; the
// element is reported, and an empty one ended at once. True for an empty one.
bool CSimpleXMLParser::readStartTag(oeUInt depth, char first)
{
    CString& name = nameAt(depth);
    name.resize(0);
    bool bEmpty = false;
    char c = readTagName(name, first, bEmpty);

    oeUInt count = 0;
    if (!bEmpty && c != '>')
    {
        for (;;)
        {
            c = skipWhitespace(c);
            if (c == '>')
                break;
            if (c == '/')
            {
                if (get() != '>')
                    fail(BAD_SLASH);
                bEmpty = true;
                break;
            }
            c = readAttribute(count++, c);
        }
    }

    // Read again before every call: a handler may take itself off.
    if (m_pHandler)
        check(m_pHandler->startElement(name.c_str(), m_NameLine, count, pairs(count)));
    // An empty element has no end tag to read, so its end is reported here. If startElement
    // answers a failure or 1, check throws and this is not reached.
    if (bEmpty && m_pHandler)
        check(m_pHandler->endElement(name.c_str(), m_Line));
    return bEmpty;
}

// From the name's first character (read) to the closing quote; answers the
// character after it.
char CSimpleXMLParser::readAttribute(oeUInt index, char first)
{
    preparePair(index);
    CString& name = *m_Keys[static_cast<oeInt>(index)];
    CString& value = *m_Values[static_cast<oeInt>(index)];
    // preparePair empties only the value; the key still holds the name from an earlier tag.
    name.resize(0);
    char c = first;
    for (;;)
    {
        if (classOf(c) & XML_C_ATTRIBUTE_END)
        {
            if (c == '"' || c == '/' || c == '<' || c == '>')
                fail(BAD_ATTRIBUTE_NAME, name.c_str());
            break;
        }
        Append(name, c);
        scanRun(XML_C_ATTRIBUTE_END, &name);
        c = get();
    }
    if (c != '=')
    {
        c = skipWhitespace(c);
        if (c != '=')
            fail(BAD_ATTRIBUTE_NAME, name.c_str());
    }
    c = skipWhitespace(get());
    if (c != '"' && c != '\'')
        fail(NO_QUOTES);
    const char quote = c;
    const uint16_t stop = quote == '"' ? XML_C_DOUBLE_QUOTED_END : XML_C_SINGLE_QUOTED_END;
    for (;;)
    {
        scanRun(stop, &value);
        // Only the quote that opened the value closes it; another character that stops the run
        // goes to readEntity.
        if (get() == quote)
            break;
        readEntity(value, true);
    }
    return get();
}

// An element's text up to the next '<', which is read.
void CSimpleXMLParser::readText(CString& text)
{
    text.resize(0);
    for (;;)
    {
        scanRun(XML_C_TEXT_END, &text);
        if (get() == '<')
            return;
        readEntity(text, true);
    }
}

void CSimpleXMLParser::deliverText(CString& text)
{
    if (!m_pHandler || text.empty())
        return;
    char* const pBegin = text.begin();
    char* const pEnd = text.end();
    char* pFirst = pBegin;
    while (pFirst != pEnd && isWhitespace(*pFirst))
        ++pFirst;
    // Text that is all white space is dropped without a call. Past this point a non-blank
    // character exists, which is what stops the backward scan below without a bounds test.
    if (pFirst == pEnd)
        return;
    char* pLast = pEnd;
    while (isWhitespace(pLast[-1]))
        --pLast;

    // The pieces are handed out in place, each cut by a terminator for the call.
    if (pFirst != pBegin)
    {
        const char kept = *pFirst;
        *pFirst = 0;
        const oeResult result = m_pHandler->whitespace(pBegin);
        *pFirst = kept;
        // Checked only after the character is back in place, because check may throw.
        check(result);
    }
    if (!m_pHandler)
        return;
    const char kept = *pLast;
    *pLast = 0;
    const oeResult result = m_pHandler->characters(pFirst);
    *pLast = kept;
    check(result);
    if (pLast != pEnd && m_pHandler)
    {
        CString& trailing = *m_pWhitespace;
        trailing.resize(0);
        // Copied from the end backwards, so the handler gets the trailing run in reverse order:
        // "ab \n" gives "\n ".
        for (const char* p = pEnd; p != pLast;)
            Append(trailing, *--p);
        check(m_pHandler->whitespace(trailing.c_str()));
    }
}

// After "</": the name up to '>' must be the open element's, exactly.
void CSimpleXMLParser::readEndTag(oeUInt depth)
{
    CString& name = *m_pText;
    readEndTagName(name);
    // depth is the index of the innermost open element, whose name readStartTag stored there.
    const CString& open = nameAt(depth);
    checkEndTag(open.c_str(), open.length(), name.c_str(), name.length());
    if (m_pHandler)
        check(m_pHandler->endElement(open.c_str(), m_Line));
}
}

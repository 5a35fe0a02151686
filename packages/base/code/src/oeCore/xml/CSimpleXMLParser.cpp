#include "oeCore/xml/CSimpleXMLParser.h"

#include "oeCore/oeComponents.h"
#include "oeCore/system/Components.h"

#include <cstring>
#include <initializer_list>
#include <new>

namespace OE
{
namespace
{
const COMPONENT_FACTORY_INFO PARSER_INFO = {"SimpleXMLParser", "Simple XML Parser.", CSimpleXMLParser::SOURCE_FILE,
                                            nullptr};

// Character classes; a scan stops at the first character of its class.
enum : uint16_t
{
    C_WHITESPACE = 0x001,        // tab, line feed, carriage return, blank
    C_NAME_END = 0x002,          // an element's name: white space, '/', '>'
    C_ATTRIBUTE_END = 0x004,     // an attribute's name: white space, '=', and the refused '"', '/', '<', '>'
    C_TEXT_END = 0x008,          // '<', '&'
    C_DOUBLE_QUOTED_END = 0x010, // '"', '&'
    C_SINGLE_QUOTED_END = 0x020, // '\'', '&'
    C_GREATER = 0x040,           // '>'
    C_DASH = 0x080,              // '-'
    C_QUESTION = 0x100,          // '?'
    C_BRACKET = 0x200,           // ']'
    C_LESS = 0x400,              // '<'
    C_NOT_WHITESPACE = 0x800,    // everything else than white space
};

struct CHARACTER_CLASSES
{
    uint16_t table[256];

    constexpr CHARACTER_CLASSES() : table()
    {
        for (int c = 0; c < 256; ++c)
            table[c] = C_NOT_WHITESPACE;
        for (unsigned char c : {'\t', '\n', '\r', ' '})
            table[c] = C_WHITESPACE | C_NAME_END | C_ATTRIBUTE_END;
        table['/'] |= C_NAME_END | C_ATTRIBUTE_END;
        table['>'] |= C_NAME_END | C_ATTRIBUTE_END | C_GREATER;
        table['='] |= C_ATTRIBUTE_END;
        table['"'] |= C_ATTRIBUTE_END | C_DOUBLE_QUOTED_END;
        table['<'] |= C_ATTRIBUTE_END | C_TEXT_END | C_LESS;
        table['&'] |= C_TEXT_END | C_DOUBLE_QUOTED_END | C_SINGLE_QUOTED_END;
        table['\''] |= C_SINGLE_QUOTED_END;
        table['-'] |= C_DASH;
        table['?'] |= C_QUESTION;
        table[']'] |= C_BRACKET;
    }
};

constexpr CHARACTER_CLASSES CLASSES;

inline uint16_t ClassOf(char c)
{
    return CLASSES.table[static_cast<unsigned char>(c)];
}

inline bool IsWhitespace(char c)
{
    return (ClassOf(c) & C_WHITESPACE) != 0;
}

inline void Append(CString& text, char c)
{
    text.insert(text.end(), c);
}

inline void Append(CString& text, oeConstStr szText)
{
    if (szText)
        text += szText;
}

const char UNEXPECTED_END[] = "An exception occurred parsing XML. Most likely an unexpected end of input stream.";
const char UNKNOWN_ERROR[] = "An unknown error occured parsing XML.";
const char BAD_START[] = "Unable to parse start of XML document.";
const char UNKNOWN_CHILD[] = "Unknown child type.";
const char BAD_ATTRIBUTE_NAME[] = "Invalid character in attribute name: ";
const char BAD_ENTITY[] = "Invalid entity reference: ";
const char TOO_DEEP[] = "Elements are nested deeper than 256 levels.";
}

CSimpleXMLParser::FACTORY* CSimpleXMLParser::s_pFactory = nullptr;

CSimpleXMLParser::CSimpleXMLParser(FACTORY& factory) : CSimpleXMLParser()
{
    m_pFactory = &factory;
}

CSimpleXMLParser::CSimpleXMLParser() : m_pFactory(nullptr)
{
    m_Buffer[0] = 0;
    m_pText = takeString();
    m_pWhitespace = takeString();
    m_pEntity = takeString();
}

CSimpleXMLParser::~CSimpleXMLParser()
{
    for (CString* pString : {m_pText, m_pWhitespace, m_pEntity})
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
    if (m_pFactory)
        m_pFactory->releaseObject(this);
    else
        delete this;
}

oeResult CSimpleXMLParser::setHandler(IXMLHandler* pHandler)
{
    m_pHandler = pHandler;
    return 0;
}

// Reading

bool CSimpleXMLParser::refill()
{
    if (!m_pStream)
        return false;
    oeUInt count = 0;
    const oeResult result = m_pStream->read(m_Buffer, READ_BUFFER_SIZE, &count);
    if (OE_FAILED(result) || count > READ_BUFFER_SIZE)
        failEnd();
    m_Pos = 0;
    m_End = count;
    return count != 0;
}

inline char CSimpleXMLParser::get()
{
    if (m_Pos == m_End && !refill())
        failEnd();
    const char c = m_Buffer[m_Pos++];
    if (c == '\n')
        ++m_Line;
    return c;
}

// Appends to pOut (when given) every character up to the first of the stop
// classes, which is left unread and answered. The end of the input in
// between is an error.
inline char CSimpleXMLParser::scanRun(uint16_t stopMask, CString* pOut)
{
    for (;;)
    {
        if (m_Pos == m_End && !refill())
            failEnd();
        const char* const pStart = m_Buffer + m_Pos;
        const char* const pEnd = m_Buffer + m_End;
        const char* p = pStart;
        oeUInt lines = 0;
        while (p != pEnd && !(ClassOf(*p) & stopMask))
        {
            lines += *p == '\n';
            ++p;
        }
        m_Line += lines;
        if (pOut && p != pStart)
            pOut->insert(pOut->end(), pStart, p);
        m_Pos = static_cast<oeUInt>(p - m_Buffer);
        if (p != pEnd)
            return *p;
    }
}

// The character scanRun stopped at.
inline void CSimpleXMLParser::consume()
{
    if (m_Buffer[m_Pos++] == '\n')
        ++m_Line;
}

// Gives back the character get just answered; it is still in the buffer.
inline void CSimpleXMLParser::unget(char c)
{
    --m_Pos;
    if (c == '\n')
        --m_Line;
}

// From c (already read) on: the first character that is not white space.
inline char CSimpleXMLParser::skipWhitespace(char c)
{
    if (!IsWhitespace(c))
        return c;
    scanRun(C_NOT_WHITESPACE, nullptr);
    return get();
}

// Errors

void CSimpleXMLParser::failEnd()
{
    fail(UNEXPECTED_END);
}

// Entry points

oeResult CSimpleXMLParser::parse(ITextStream* pStream, oeConstStr* pszError)
{
    oeResult result = 0;
    m_pStream = pStream;
    m_Line = 1;
    m_NameLine = 1;
    m_Pos = m_End = 0;
    m_pError->resize(0);
    result = guard([this] { parseDocument(); }, UNKNOWN_ERROR);
    m_pStream = nullptr;
    if (pszError)
        *pszError = m_pError->c_str();
    return result;
}

oeResult CSimpleXMLParser::parseFile(oeConstStr szFileName, oeConstStr* pszError)
{
    return parseResourceFile(szFileName, "Error opening XML file.", pszError,
                             [this](ITextStream* pStream) { return parse(pStream, nullptr); });
}

// The grammar

void CSimpleXMLParser::parseDocument()
{
    // White space before the first '<' is passed over: template and scene
    // files with leading blank lines come here.
    char c = get();
    if (IsWhitespace(c))
        c = skipWhitespace(c);
    if (c != '<')
        fail(BAD_START);
    c = get();
    if (c == '?')
    {
        skipProcessingInstruction();
        scanRun(C_LESS, nullptr);
        consume();
        c = get();
    }
    if (c == '!')
    {
        if (get() != '-' || get() != '-')
            fail(BAD_START);
        skipComment();
        scanRun(C_LESS, nullptr);
        consume();
        c = get();
    }

    if (readStartTag(0, c))
        return;
    oeUInt depth = 1;
    CString& text = *m_pText;
    while (depth)
    {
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
                skipComment();
            }
            else if (c == '[')
            {
                for (const char* p = "CDATA["; *p; ++p)
                    if (get() != *p)
                        fail(UNKNOWN_CHILD);
                readCData();
            }
            else
            {
                // "<!" is dropped and the text goes on with this character.
                unget(c);
            }
        }
        else
        {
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
    char c = first;
    for (;;)
    {
        if (!(ClassOf(c) & C_NAME_END))
        {
            Append(name, c);
            scanRun(C_NAME_END, &name);
            m_NameLine = m_Line;
            c = get();
        }
        else
            m_NameLine = m_Line;
        if (c != '/')
            break;
        // Inside the name, a '/' not followed by '>' belongs to it with the
        // character after it.
        const char next = get();
        if (next == '>')
        {
            bEmpty = true;
            break;
        }
        Append(name, '/');
        Append(name, next);
        c = get();
    }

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
                    fail("Invalid character: '/'");
                bEmpty = true;
                break;
            }
            c = readAttribute(count++, c);
        }
    }

    // Read again before every call: a handler may take itself off.
    if (m_pHandler)
        check(m_pHandler->startElement(name.c_str(), m_NameLine, count, pairs(count)));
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
    name.resize(0);
    char c = first;
    for (;;)
    {
        if (ClassOf(c) & C_ATTRIBUTE_END)
        {
            if (c == '"' || c == '/' || c == '<' || c == '>')
                fail(BAD_ATTRIBUTE_NAME, name.c_str());
            break;
        }
        Append(name, c);
        scanRun(C_ATTRIBUTE_END, &name);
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
        fail("Expecting quotes after '=' symbol.");
    const char quote = c;
    const uint16_t stop = quote == '"' ? C_DOUBLE_QUOTED_END : C_SINGLE_QUOTED_END;
    for (;;)
    {
        scanRun(stop, &value);
        if (get() == quote)
            break;
        readEntity(value);
    }
    return get();
}

// After '&': up to ';', at most six characters, and its replacement appended.
void CSimpleXMLParser::readEntity(CString& out)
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
    else if (name == "#13")
        replacement = '\r';
    else
        fail(BAD_ENTITY, name.c_str());
    Append(out, replacement);
}

// An element's text up to the next '<', which is read.
void CSimpleXMLParser::readText(CString& text)
{
    text.resize(0);
    for (;;)
    {
        scanRun(C_TEXT_END, &text);
        if (get() == '<')
            return;
        readEntity(text);
    }
}

void CSimpleXMLParser::deliverText(CString& text)
{
    if (!m_pHandler || text.empty())
        return;
    char* const pBegin = text.begin();
    char* const pEnd = text.end();
    char* pFirst = pBegin;
    while (pFirst != pEnd && IsWhitespace(*pFirst))
        ++pFirst;
    if (pFirst == pEnd)
        return;
    char* pLast = pEnd;
    while (IsWhitespace(pLast[-1]))
        --pLast;

    // The pieces are handed out in place, each cut by a terminator for the call.
    if (pFirst != pBegin)
    {
        const char kept = *pFirst;
        *pFirst = 0;
        const oeResult result = m_pHandler->whitespace(pBegin);
        *pFirst = kept;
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
        for (const char* p = pEnd; p != pLast;)
            Append(trailing, *--p);
        check(m_pHandler->whitespace(trailing.c_str()));
    }
}

// After "<![CDATA[": the text up to "]]>" as it stands.
void CSimpleXMLParser::readCData()
{
    CString& text = *m_pText;
    text.resize(0);
    for (;;)
    {
        scanRun(C_BRACKET, &text);
        consume();
        oeUInt brackets = 1;
        char c = get();
        while (c == ']')
        {
            ++brackets;
            c = get();
        }
        if (c == '>' && brackets >= 2)
        {
            for (; brackets > 2; --brackets)
                Append(text, ']');
            break;
        }
        for (; brackets; --brackets)
            Append(text, ']');
        Append(text, c);
    }
    if (m_pHandler)
        check(m_pHandler->characters(text.c_str()));
}

// After "</": the name up to '>' must be the open element's, exactly.
void CSimpleXMLParser::readEndTag(oeUInt depth)
{
    CString& name = *m_pText;
    name.resize(0);
    scanRun(C_GREATER, &name);
    consume();
    const CString& open = nameAt(depth);
    if (name.length() != open.length() || std::memcmp(name.c_str(), open.c_str(), name.length()) != 0)
        fail("Start tag name: ", open.c_str(), " does not match close tag name: ", name.c_str());
    if (m_pHandler)
        check(m_pHandler->endElement(open.c_str(), m_Line));
}

// After "<!--": everything up to and including "-->".
void CSimpleXMLParser::skipComment()
{
    for (;;)
    {
        scanRun(C_DASH, nullptr);
        consume();
        oeUInt dashes = 1;
        char c = get();
        while (c == '-')
        {
            ++dashes;
            c = get();
        }
        if (c == '>' && dashes >= 2)
            return;
    }
}

// After "<?": everything up to and including "?>".
void CSimpleXMLParser::skipProcessingInstruction()
{
    for (;;)
    {
        scanRun(C_QUESTION, nullptr);
        consume();
        char c = get();
        while (c == '?')
            c = get();
        if (c == '>')
            return;
    }
}
}

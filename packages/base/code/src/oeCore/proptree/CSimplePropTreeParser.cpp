#include "oeCore/proptree/CSimplePropTreeParser.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/Components.h"
#include "oeCore/xml/CSimpleXMLParser.h"

#include <initializer_list>
#include <utility>

namespace OE
{
static_assert(CSimplePropTreeParser::MAX_DEPTH == CSimpleXMLParser::MAX_DEPTH,
              "a scene nests as deep in either syntax; the error text names the limit");

namespace
{
const COMPONENT_FACTORY_INFO PARSER_INFO = {"SimplePropTreeParser", "Simple PropTree Parser.",
                                            CSimplePropTreeParser::SOURCE_FILE, nullptr};

// Character classes; a run of characters read straight from the buffer stops
// at the first character of its class. Every class stops at line ends, which
// the character reader counts.
enum : uint8_t
{
    C_SPACE = 0x01,       // tab, line feed, carriage return, blank
    C_TOP_STOP = 0x02,    // a name before the root node: white space, quotes, '<', '>', '/', '{'
    C_NODE_STOP = 0x04,   // a name inside a node: as above, and '=', '}'
    C_PLAIN_STOP = 0x08,  // a plain value: white space, '}', '/'
    C_QUOTED_STOP = 0x10, // a quoted value: '"', '\\', line ends
};

struct CHARACTER_CLASSES
{
    uint8_t table[256];

    constexpr CHARACTER_CLASSES() : table()
    {
        for (unsigned char c : {'\t', '\n', '\r', ' '})
            table[c] = C_SPACE | C_TOP_STOP | C_NODE_STOP | C_PLAIN_STOP;
        table['\n'] |= C_QUOTED_STOP;
        table['\r'] |= C_QUOTED_STOP;
        for (unsigned char c : {'"', '\'', '<', '>', '/', '{'})
            table[c] |= C_TOP_STOP | C_NODE_STOP;
        table['='] |= C_NODE_STOP;
        table['}'] |= C_NODE_STOP | C_PLAIN_STOP;
        table['/'] |= C_PLAIN_STOP;
        table['"'] |= C_QUOTED_STOP;
        table['\\'] |= C_QUOTED_STOP;
    }
};

constexpr CHARACTER_CLASSES CLASSES;

inline uint8_t ClassOf(char c)
{
    return CLASSES.table[static_cast<unsigned char>(c)];
}

inline bool IsSpace(char c)
{
    return (ClassOf(c) & C_SPACE) != 0;
}

inline bool IsDirectiveBlank(char c)
{
    return c == '\t' || c == '\r' || c == ' ';
}

inline bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

inline char ToUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline void Append(CString& text, char c)
{
    text.insert(text.end(), c);
}

const char UNEXPECTED_END[] =
    "An exception occurred parsing property tree. Most likely an unexpected end of input stream.";
const char UNKNOWN_ERROR[] = "An unknown error occured parsing property tree.";
const char BAD_WHITESPACE[] = "Invalid whitespace in name: ";
const char BAD_NAME_CHARACTER[] = "Invalid character in name: ";
const char BAD_SLASH[] = "Expected '/' or '*' after '/'.";
const char BAD_ESCAPE[] = "Unknown escape character in property value: ";
const char PROPERTY_AFTER_CHILD[] = "Properties may not be declared after child nodes.";
const char TOO_DEEP[] = "Nodes are nested deeper than 256 levels.";
const char NO_KEYWORD[] = "Expected keyword after '@'";
const char NESTED_BLOCK[] = "Invalid nested '@' Block";
const char END_WITHOUT_IF[] = "'@END' without matching '@IF'";
const char UNKNOWN_KEYWORD[] = "Expected 'IF' or 'END'";
}

CSimplePropTreeParser::FACTORY* CSimplePropTreeParser::s_pFactory = nullptr;

CSimplePropTreeParser::CSimplePropTreeParser(FACTORY& factory) : CSimplePropTreeParser()
{
    m_pFactory = &factory;
}

CSimplePropTreeParser::CSimplePropTreeParser() : m_pFactory(nullptr)
{
    m_pName = takeString();
    m_pWord = takeString();
}

CSimplePropTreeParser::~CSimplePropTreeParser()
{
    giveString(m_pName);
    giveString(m_pWord);
}

CSimplePropTreeParser::FACTORY* CSimplePropTreeParser::getFactory()
{
    return FactoryOnFirstUse(s_pFactory, [] { return new FACTORY(PARSER_INFO); });
}

void CSimplePropTreeParser::deleteFactory(void* pFactory)
{
    DeleteAdoptedFactory(s_pFactory, pFactory);
}

oeResult CSimplePropTreeParser::getInterface(oeUInt id, void** ppInterface)
{
    if (!ppInterface)
        return OE_F_INVALID_ARG;
    if (id == OE_IID_PROPTREE_PARSER)
        *ppInterface = static_cast<IPropTreeParser*>(this);
    else if (id == OE_IID_OBJECT)
        *ppInterface = static_cast<IObject*>(this);
    else
        return OE_F_NO_INTERFACE;
    return 0;
}

void CSimplePropTreeParser::release()
{
    if (releaseLater())
        return;
    if (m_pFactory)
        m_pFactory->releaseObject(this);
    else
        delete this;
}

oeResult CSimplePropTreeParser::setHandler(IXMLHandler* pHandler)
{
    m_pHandler = pHandler;
    return 0;
}

oeResult CSimplePropTreeParser::setPreprocessorSymbols(oeConstStr szSymbols)
{
    try
    {
        m_Symbols.resize(0);
        char szToken[256];
        oeConstStr p = szSymbols;
        while (GetToken(sizeof szToken, p, szToken, ",;", "\t ", &p))
        {
            if (!*szToken)
                continue;
            for (char* q = szToken; *q; ++q)
                *q = ToUpper(*q);
            m_Symbols += szToken;
            m_Symbols += ";";
        }
    }
    catch (...)
    {
        m_Symbols.resize(0);
        return OE_F_OUT_OF_MEMORY;
    }
    return 0;
}

// Reading

// The stream's next byte; false at the end of the input, which is an error
// when more is required.
bool CSimplePropTreeParser::readRaw(char& c, bool bRequired)
{
    if (m_Pos == m_End && !readBlock(UNEXPECTED_END))
    {
        if (bRequired)
            failEnd();
        return false;
    }
    c = m_Block[m_Pos++];
    return true;
}

inline bool CSimplePropTreeParser::next(bool bRequired)
{
    // Inside a line nothing but the byte itself matters.
    if (m_Pos != m_End && !m_bLineStart)
    {
        const char c = m_Block[m_Pos];
        if (c != '\n' && c != '\r')
        {
            ++m_Pos;
            m_C = c;
            return true;
        }
    }
    return nextSlow(bRequired);
}

bool CSimplePropTreeParser::nextSlow(bool bRequired)
{
    for (;;)
    {
        // A dropped block must end before the input does.
        const bool bNeeded = bRequired || m_BlockState == BLOCK_DROPPED;
        char c = 0;
        bool bHave = readRaw(c, bNeeded);
        if (bHave && c == '@' && m_bLineStart)
        {
            bHave = directive(c);
            if (!bHave && bNeeded)
                failEnd();
        }
        if (!bHave)
        {
            m_C = 0;
            m_bEnd = true;
            return false;
        }
        m_bLineStart = c == '\n' || c == '\r';
        if (c == '\n')
            ++m_Line;
        if (m_BlockState == BLOCK_DROPPED)
            continue;
        m_C = c;
        return true;
    }
}

// From the character in c on: tabs, carriage returns and blanks skipped, then
// letters and digits in capitals. Answers whether c holds the character that
// ended the word (false: the input ended).
bool CSimplePropTreeParser::readDirectiveWord(char& c, CString& word)
{
    word.resize(0);
    bool bHave = true;
    while (bHave && IsDirectiveBlank(c))
        bHave = readRaw(c, false);
    while (bHave && IsLetterOrDigit(c))
    {
        Append(word, ToUpper(c));
        bHave = readRaw(c, false);
    }
    return bHave;
}

// After an '@' at a line start: "@IF word" or "@END", through the line feed
// that ends the line, which is left in c. False when the input ended first.
// The line feed is not counted yet, so an error names the directive's line.
bool CSimplePropTreeParser::directive(char& c)
{
    CString& word = *m_pWord;
    bool bHave = readRaw(c, false);
    if (bHave)
        bHave = readDirectiveWord(c, word);
    else
        word.resize(0);
    if (word.empty())
        fail(NO_KEYWORD);

    if (word == "IF")
    {
        if (m_BlockState != BLOCK_NONE)
            fail(NESTED_BLOCK);
        if (bHave)
            bHave = readDirectiveWord(c, word);
        else
            word.resize(0);
        // A plain substring search: "DEB" is found in "DEBUG;".
        const bool bKept = !word.empty() && FindString(m_Symbols.c_str(), word.c_str()) >= 0;
        m_BlockState = bKept ? BLOCK_KEPT : BLOCK_DROPPED;
    }
    else if (word == "END")
    {
        if (m_BlockState == BLOCK_NONE)
            fail(END_WITHOUT_IF);
        m_BlockState = BLOCK_NONE;
    }
    else
        fail(UNKNOWN_KEYWORD);

    while (bHave && c != '\n')
        bHave = readRaw(c, false);
    return bHave;
}

inline void CSimplePropTreeParser::appendRun(CString& text, uint8_t stopMask)
{
    // After a line end the next character may start a directive.
    if (m_bLineStart)
        return;
    const char* const pStart = m_Block + m_Pos;
    const char* const pEnd = m_Block + m_End;
    const char* p = pStart;
    while (p != pEnd && !(ClassOf(*p) & stopMask))
        ++p;
    if (p != pStart)
    {
        text.insert(text.end(), pStart, p);
        m_Pos = static_cast<oeUInt>(p - m_Block);
        m_C = p[-1];
    }
}

// Errors

void CSimplePropTreeParser::failEnd()
{
    fail(UNEXPECTED_END);
}

// Entry points

oeResult CSimplePropTreeParser::parse(ITextStream* pSource, oeConstStr* pszError)
{
    return enter(*this, pszError, [&] { return parseStream(pSource, pszError); });
}

oeResult CSimplePropTreeParser::parseFile(oeConstStr szFileName, oeConstStr* pszError)
{
    return enterFile(*this, szFileName, "Error opening PropTree file.", pszError,
                     [this](ITextStream* pStream) { return parseStream(pStream, nullptr); });
}

oeResult CSimplePropTreeParser::parseStream(ITextStream* pSource, oeConstStr* pszError)
{
    CTraceScope trace("OE::CSimplePropTreeParser::parse");
    oeResult result = 0;
    m_pError->resize(0);
    if (!OE_VERIFY_TEXT(pSource, "pSource"))
        result = OE_F_FAIL;
    else
    {
        startStream(pSource);
        m_BlockState = BLOCK_NONE;
        m_bLineStart = true;
        m_bEnd = false;
        m_C = 0;
        m_NumProperties = 0;
        result = guard([this] { parseDocument(); }, UNKNOWN_ERROR);
        m_pStream = nullptr;
    }
    if (pszError)
        *pszError = m_pError->c_str();
    return result;
}

// The grammar

// Up to the root node's '{'; nothing after the root node is read.
void CSimplePropTreeParser::parseDocument()
{
    CString* const pName = m_pName;
    pName->resize(0);
    next(true);
    for (;;)
    {
        const char c = m_C;
        switch (c)
        {
        case '\t':
        case '\n':
        case '\r':
        case ' ':
            if (pName->empty())
            {
                next(true);
                break;
            }
            do
                next(true);
            while (IsSpace(m_C));
            if (m_C != '{')
                fail(BAD_WHITESPACE, pName->c_str());
            break;
        case '"':
        case '\'':
        case '<':
        case '>':
            fail(BAD_NAME_CHARACTER, pName->c_str());
        case '/':
            next(true);
            if (m_C == '*')
                skipBlockComment();
            else if (m_C == '/')
                // Only the line ends: a name before the comment goes on.
                skipLine();
            else
                fail(BAD_SLASH);
            break;
        case '{':
        {
            const oeUInt line = pName->empty() ? m_Line : m_NameLine;
            nameAt(0);
            std::swap(m_Names[0], m_pName);
            parseNode(0, line);
            return;
        }
        default:
            Append(*pName, c);
            appendRun(*pName, C_TOP_STOP);
            m_NameLine = m_Line;
            next(true);
        }
    }
}

// After the node's '{' up to and including the character after its '}'.
void CSimplePropTreeParser::parseNode(oeUInt depth, oeUInt nameLine)
{
    m_NumProperties = 0;
    m_pName->resize(0);
    bool bChildren = false;
    next(true);
    for (;;)
    {
        const char c = m_C;
        switch (c)
        {
        case '\t':
        case '\n':
        case '\r':
        case ' ':
            // Blanks between name characters are dropped: "my name" is "myname".
            next(true);
            break;
        case '"':
        case '\'':
        case '<':
        case '>':
            fail(BAD_NAME_CHARACTER, m_pName->c_str());
        case '/':
        {
            const oeUInt line = m_Line;
            next(true);
            if (m_C == '*')
                skipBlockComment();
            else if (m_C == '/')
                // Only the line ends: a name before the comment goes on.
                skipLine();
            else
            {
                Append(*m_pName, '/');
                m_NameLine = line;
            }
            break;
        }
        case '=':
        {
            if (bChildren)
                fail(PROPERTY_AFTER_CHILD);
            const oeUInt index = m_NumProperties;
            preparePair(index);
            std::swap(m_Keys[static_cast<oeInt>(index)], m_pName);
            m_pName->resize(0);
            readValue(*m_Values[static_cast<oeInt>(index)]);
            m_NumProperties = index + 1;
            break;
        }
        case '{':
        {
            if (!bChildren)
            {
                reportStart(depth, nameLine);
                bChildren = true;
            }
            if (depth + 1 >= MAX_DEPTH)
                fail(TOO_DEEP);
            const oeUInt line = m_pName->empty() ? m_Line : m_NameLine;
            nameAt(depth + 1);
            std::swap(m_Names[static_cast<oeInt>(depth + 1)], m_pName);
            parseNode(depth + 1, line);
            if (m_bEnd)
                failEnd();
            m_pName->resize(0);
            break;
        }
        case '}':
            if (!bChildren)
                reportStart(depth, nameLine);
            next(false);
            if (m_pHandler)
                check(m_pHandler->endElement(nameAt(depth).c_str(), m_Line));
            return;
        default:
            Append(*m_pName, c);
            appendRun(*m_pName, C_NODE_STOP);
            m_NameLine = m_Line;
            next(true);
        }
    }
}

// After '=': a quoted value through the character after its closing quote,
// or a plain value up to the white space or '}' that ends it.
void CSimplePropTreeParser::readValue(CString& value)
{
    next(true);
    while (IsSpace(m_C))
        next(true);
    if (m_C == '"')
    {
        for (;;)
        {
            next(true);
            char c = m_C;
            if (c == '"')
                break;
            if (c == '\\')
            {
                next(true);
                switch (m_C)
                {
                case 'n':
                    c = '\n';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 't':
                    c = '\t';
                    break;
                case '\\':
                    c = '\\';
                    break;
                case '"':
                    c = '"';
                    break;
                case '\n':
                    // The value goes on on the next line.
                    continue;
                case '\r':
                    // The same at a line end saved as "\r\n".
                    next(true);
                    if (m_C == '\n')
                        continue;
                    fail(BAD_ESCAPE, value.c_str());
                default:
                    fail(BAD_ESCAPE, value.c_str());
                }
                Append(value, c);
                continue;
            }
            Append(value, c);
            appendRun(value, C_QUOTED_STOP);
        }
        next(true);
        return;
    }
    for (;;)
    {
        const char c = m_C;
        if (ClassOf(c) & C_SPACE || c == '}')
            return;
        if (c == '/')
        {
            next(true);
            if (m_C == '/')
            {
                skipLine();
                return;
            }
            if (m_C == '*')
            {
                skipBlockComment();
                continue;
            }
            Append(value, '/');
            continue;
        }
        Append(value, c);
        appendRun(value, C_PLAIN_STOP);
        next(true);
    }
}

// After "/*": through "*/" and the character after it.
void CSimplePropTreeParser::skipBlockComment()
{
    next(true);
    for (;;)
    {
        if (m_C != '*')
        {
            next(true);
            continue;
        }
        next(true);
        if (m_C == '/')
        {
            next(true);
            return;
        }
    }
}

// After "//": up to the line feed, which is left current.
void CSimplePropTreeParser::skipLine()
{
    while (m_C != '\n')
        next(true);
}

void CSimplePropTreeParser::reportStart(oeUInt depth, oeUInt nameLine)
{
    if (!m_pHandler)
        return;
    const oeUInt count = m_NumProperties;
    check(m_pHandler->startElement(nameAt(depth).c_str(), nameLine, count, pairs(count)));
}
}

#include "oeCore/csv/CSimpleCSVParser.h"

#include "oeCore/system/Components.h"

#include <cstring>

namespace OE
{
namespace
{
const COMPONENT_FACTORY_INFO PARSER_INFO = {"SimpleCSVParser", "Simple CSV Parser.", CSimpleCSVParser::SOURCE_FILE,
                                            nullptr};

const char UNEXPECTED_END[] = "An exception occurred parsing csv. Most likely an unexpected end of input stream.";
const char UNKNOWN_ERROR[] = "An unknown error occured parsing csv.";
const char BAD_AFTER_QUOTES[] = "Invalid character after closing quotes.";

// Tab, carriage return and blank: kept at a field's start, passed over after
// its closing quote. With the line feed, passed over between rows.
inline bool IsBlank(int c)
{
    return c == '\t' || c == '\r' || c == ' ';
}

inline bool IsWhitespace(int c)
{
    return IsBlank(c) || c == '\n';
}

inline void Append(CString& text, char c)
{
    text.insert(text.end(), c);
}

oeUInt CountLines(const char* p, const char* pEnd)
{
    oeUInt lines = 0;
    for (; p != pEnd; ++p)
        lines += *p == '\n';
    return lines;
}
}

CSimpleCSVParser::FACTORY* CSimpleCSVParser::s_pFactory = nullptr;

CSimpleCSVParser::CSimpleCSVParser(FACTORY& factory) : CSimpleCSVParser()
{
    m_pFactory = &factory;
}

CSimpleCSVParser::CSimpleCSVParser() : m_pFactory(nullptr)
{
    m_Buffer[0] = 0;
}

CSimpleCSVParser::~CSimpleCSVParser()
{
    for (CString* pField : m_Fields)
        giveString(pField);
}

CSimpleCSVParser::FACTORY* CSimpleCSVParser::getFactory()
{
    return FactoryOnFirstUse(s_pFactory, [] { return new FACTORY(PARSER_INFO); });
}

void CSimpleCSVParser::deleteFactory(void* pFactory)
{
    DeleteAdoptedFactory(s_pFactory, pFactory);
}

oeResult CSimpleCSVParser::getInterface(oeUInt id, void** ppInterface)
{
    if (!ppInterface)
        return OE_F_INVALID_ARG;
    if (id == OE_IID_CSV_PARSER)
        *ppInterface = static_cast<ICSVParser*>(this);
    else if (id == OE_IID_OBJECT)
        *ppInterface = static_cast<IObject*>(this);
    else
        return OE_F_NO_INTERFACE;
    return 0;
}

void CSimpleCSVParser::release()
{
    if (m_pFactory)
        m_pFactory->releaseObject(this);
    else
        delete this;
}

oeResult CSimpleCSVParser::setHandler(ICSVHandler* pHandler)
{
    m_pRowHandler = pHandler;
    return 0;
}

// Reading

// False at the end of the input; a failed read is an error.
bool CSimpleCSVParser::refill()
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

// The next character, or END where the grammar lets the input end.
inline int CSimpleCSVParser::next()
{
    if (m_Pos == m_End && !refill())
        return END;
    const char c = m_Buffer[m_Pos++];
    if (c == '\n')
        ++m_Line;
    return static_cast<unsigned char>(c);
}

// The next character where the grammar needs one.
inline int CSimpleCSVParser::need()
{
    const int c = next();
    if (c == END)
        failEnd();
    return c;
}

// Appends every character before the next ',' or line feed, which is read
// and answered; END when the input ends first.
int CSimpleCSVParser::scanField(CString& field)
{
    for (;;)
    {
        if (m_Pos == m_End && !refill())
            return END;
        const char* const pStart = m_Buffer + m_Pos;
        const char* const pEnd = m_Buffer + m_End;
        const char* p = pStart;
        while (p != pEnd && *p != ',' && *p != '\n')
            ++p;
        if (p != pStart)
            field.insert(field.end(), pStart, p);
        if (p != pEnd)
        {
            m_Pos = static_cast<oeUInt>(p - m_Buffer) + 1;
            if (*p == '\n')
                ++m_Line;
            return static_cast<unsigned char>(*p);
        }
        m_Pos = m_End;
    }
}

// Appends the tabs, carriage returns and blanks from here on; answers the
// character after them, read, or END.
int CSimpleCSVParser::scanBlanks(CString& field)
{
    for (;;)
    {
        if (m_Pos == m_End && !refill())
            return END;
        const char* const pStart = m_Buffer + m_Pos;
        const char* const pEnd = m_Buffer + m_End;
        const char* p = pStart;
        while (p != pEnd && IsBlank(*p))
            ++p;
        if (p != pStart)
            field.insert(field.end(), pStart, p);
        m_Pos = static_cast<oeUInt>(p - m_Buffer);
        if (p != pEnd)
            return next();
    }
}

// Appends every character before the next double quote, which is read; the
// input must not end first.
void CSimpleCSVParser::scanQuoted(CString& field)
{
    for (;;)
    {
        if (m_Pos == m_End && !refill())
            failEnd();
        const char* const pStart = m_Buffer + m_Pos;
        const char* const pEnd = m_Buffer + m_End;
        const char* const pQuote = static_cast<const char*>(std::memchr(pStart, '"', static_cast<size_t>(pEnd - pStart)));
        const char* const pRunEnd = pQuote ? pQuote : pEnd;
        m_Line += CountLines(pStart, pRunEnd);
        if (pRunEnd != pStart)
            field.insert(field.end(), pStart, pRunEnd);
        if (pQuote)
        {
            m_Pos = static_cast<oeUInt>(pQuote - m_Buffer) + 1;
            return;
        }
        m_Pos = m_End;
    }
}

void CSimpleCSVParser::failEnd()
{
    fail(UNEXPECTED_END);
}

// Entry points

oeResult CSimpleCSVParser::parse(ITextStream* pStream, oeConstStr* pszError)
{
    m_pStream = pStream;
    m_Line = 1;
    m_Pos = m_End = 0;
    m_pError->resize(0);
    const oeResult result = guard([this] { parseText(); }, UNKNOWN_ERROR);
    m_pStream = nullptr;
    if (pszError)
        *pszError = m_pError->c_str();
    return result;
}

oeResult CSimpleCSVParser::parseFile(oeConstStr szFileName, oeConstStr* pszError)
{
    return parseResourceFile(szFileName, "Error opening CSV file.", pszError,
                             [this](ITextStream* pStream) { return parse(pStream, nullptr); });
}

// The grammar

void CSimpleCSVParser::parseText()
{
    // An empty input, or white space at its end, is an unexpected end.
    int c = need();
    for (;;)
    {
        if (c == END)
            return;
        if (IsWhitespace(c))
            c = need();
        else
            c = readRow(c);
    }
}

// From the row's first character; answers the character after the row.
int CSimpleCSVParser::readRow(int c)
{
    oeUInt numFields = 0;
    for (;;)
    {
        CString& field = fieldAt(numFields++);
        c = readField(field, c);
        if (c != ',')
            break;
        c = next();
    }
    // A line feed or the end ended it.
    if (c == '\n')
        c = next();
    if (m_pRowHandler)
    {
        m_FieldTexts.resize(numFields);
        for (oeUInt i = 0; i < numFields; ++i)
            m_FieldTexts[static_cast<oeInt>(i)] = m_Fields[static_cast<oeInt>(i)]->c_str();
        check(m_pRowHandler->row(numFields, m_FieldTexts.begin()));
    }
    return c;
}

// From the field's first character; answers the ',', line feed or END that
// ended it.
int CSimpleCSVParser::readField(CString& field, int c)
{
    // A character next() answered is still in the buffer, just behind m_Pos:
    // runs are scanned from it.
    if (IsBlank(c))
    {
        --m_Pos;
        c = scanBlanks(field);
    }
    if (c != '"')
    {
        if (c == ',' || c == '\n' || c == END)
            return c;
        --m_Pos;
        return scanField(field);
    }
    field.resize(0);
    for (;;)
    {
        scanQuoted(field);
        // A quoted last field needs no line feed after it.
        c = next();
        if (c != '"')
            break;
        Append(field, '"');
    }
    while (IsBlank(c))
        c = next();
    if (c != ',' && c != '\n' && c != END)
        fail(BAD_AFTER_QUOTES);
    return c;
}

CString& CSimpleCSVParser::fieldAt(oeUInt index)
{
    while (m_Fields.size() <= index)
    {
        CString* const pField = takeString();
        try
        {
            m_Fields.pushBack(pField);
        }
        catch (...)
        {
            giveString(pField);
            throw;
        }
    }
    CString& field = *m_Fields[static_cast<oeInt>(index)];
    field.resize(0);
    return field;
}
}

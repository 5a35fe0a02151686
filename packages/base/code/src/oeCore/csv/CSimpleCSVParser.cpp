#include "oeCore/csv/CSimpleCSVParser.h"

#include "oeCore/system/Components.h"

#include <cstdint>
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

// The text of an empty field.
const char EMPTY_FIELD[] = "";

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

CSimpleCSVParser::CSimpleCSVParser() : m_pFactory(nullptr) {}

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
    if (releaseLater())
        return;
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

// False at the end of the input; a failed read is an error. The read takes
// the buffer over, so the fields of the row that it holds move out first.
bool CSimpleCSVParser::refill()
{
    if (!m_pStream)
        return false;
    spillRow();
    return readBlock(UNEXPECTED_END);
}

// The next character, or END where the grammar lets the input end.
inline int CSimpleCSVParser::next()
{
    if (m_Pos == m_End && !refill())
        return END;
    const char c = m_Block[m_Pos++];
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

// Adds to the current field every character from here on that the run
// admits; true when one that it does not admit follows, left unread; false at
// the end of the input.
template <bool COUNT_LINES, class ADMITS>
inline bool CSimpleCSVParser::scanRun(ADMITS admits)
{
    for (;;)
    {
        if (m_Pos == m_End && !refill())
            return false;
        const char* const pStart = m_Block + m_Pos;
        const char* const pEnd = m_Block + m_End;
        const char* p = pStart;
        while (p != pEnd && admits(*p))
            ++p;
        if (COUNT_LINES)
            m_Line += CountLines(pStart, p);
        appendRun(pStart, p);
        m_Pos = static_cast<oeUInt>(p - m_Block);
        if (p != pEnd)
            return true;
    }
}

void CSimpleCSVParser::failEnd()
{
    fail(UNEXPECTED_END);
}

// Fields

// A field's text stays where it was read until a refill takes the buffer
// over: most fields are never copied. Its characters only move down, over
// the doubled quotes and the opening quote that were dropped.
void CSimpleCSVParser::beginField()
{
    m_bInField = true;
    m_pSpill = nullptr;
    m_pFieldStart = m_pFieldEnd = m_Block + m_Pos;
}

inline void CSimpleCSVParser::appendRun(const char* pStart, const char* pEnd)
{
    if (pStart == pEnd)
        return;
    if (m_pSpill)
    {
        m_pSpill->insert(m_pSpill->end(), pStart, pEnd);
        return;
    }
    const size_t count = static_cast<size_t>(pEnd - pStart);
    if (m_pFieldEnd != pStart)
        std::memmove(m_pFieldEnd, pStart, count);
    m_pFieldEnd += count;
}

// The character that ended the field is read already: its place takes the
// terminator.
void CSimpleCSVParser::endField()
{
    oeConstStr szText = EMPTY_FIELD;
    if (m_pSpill)
    {
        szText = m_pSpill->c_str();
    }
    else if (m_bInField)
    {
        *m_pFieldEnd = 0;
        szText = m_pFieldStart;
    }
    m_bInField = false;
    m_pSpill = nullptr;
    if (m_NumFields < m_FieldTexts.size())
        m_FieldTexts[static_cast<oeInt>(m_NumFields)] = szText;
    else
        m_FieldTexts.pushBack(szText);
    ++m_NumFields;
}

bool CSimpleCSVParser::inBuffer(oeConstStr szText) const
{
    const uintptr_t text = reinterpret_cast<uintptr_t>(szText);
    const uintptr_t buffer = reinterpret_cast<uintptr_t>(m_Block);
    return text >= buffer && text <= buffer + READ_BUFFER_SIZE;
}

// The current row's texts that lie in the buffer move to strings of their own.
void CSimpleCSVParser::spillRow()
{
    for (oeUInt i = 0; i < m_NumFields; ++i)
    {
        oeConstStr& szText = m_FieldTexts[static_cast<oeInt>(i)];
        if (!inBuffer(szText))
            continue;
        CString& spill = scratchAt(m_Fields, i);
        spill = szText;
        szText = spill.c_str();
    }
    if (m_bInField && !m_pSpill)
    {
        CString& spill = scratchAt(m_Fields, m_NumFields);
        spill.resize(0);
        spill.insert(spill.end(), m_pFieldStart, m_pFieldEnd);
        m_pSpill = &spill;
    }
}

// Entry points

oeResult CSimpleCSVParser::parse(ITextStream* pStream, oeConstStr* pszError)
{
    return enter(*this, pszError, [&] { return parseStream(pStream, pszError); });
}

oeResult CSimpleCSVParser::parseFile(oeConstStr szFileName, oeConstStr* pszError)
{
    return enterFile(*this, szFileName, "Error opening CSV file.", pszError,
                     [this](ITextStream* pStream) { return parseStream(pStream, nullptr); });
}

oeResult CSimpleCSVParser::parseStream(ITextStream* pStream, oeConstStr* pszError)
{
    startStream(pStream);
    m_NumFields = 0;
    m_bInField = false;
    m_pSpill = nullptr;
    m_pError->resize(0);
    const oeResult result = guard([this] { parseText(); }, UNKNOWN_ERROR);
    m_pStream = nullptr;
    if (pszError)
        *pszError = m_pError->c_str();
    return result;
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
    m_NumFields = 0;
    for (;;)
    {
        c = readField(c);
        if (c != ',')
            break;
        c = next();
    }
    // A line feed or the end ended it.
    if (c == '\n')
        c = next();
    const oeUInt numFields = m_NumFields;
    m_NumFields = 0;
    if (m_pRowHandler)
        check(m_pRowHandler->row(numFields, m_FieldTexts.begin()));
    return c;
}

// From the field's first character, already read; answers the ',', line
// feed or END that ended it, read.
int CSimpleCSVParser::readField(int c)
{
    if (c == ',' || c == '\n' || c == END)
    {
        endField();
        return c;
    }
    // A character next() answered is still in the buffer, just behind m_Pos:
    // the field starts with it.
    --m_Pos;
    beginField();
    if (IsBlank(c))
    {
        if (!scanRun<false>([](char b) { return IsBlank(b); }))
        {
            endField();
            return END;
        }
        c = static_cast<unsigned char>(m_Block[m_Pos]);
    }
    if (c != '"')
    {
        if (!scanRun<false>([](char b) { return b != ',' && b != '\n'; }))
        {
            endField();
            return END;
        }
        c = next();
        endField();
        return c;
    }
    // The quoted value replaces what was read of the field.
    ++m_Pos;
    beginField();
    for (;;)
    {
        if (!scanRun<true>([](char b) { return b != '"'; }))
            failEnd();
        ++m_Pos;
        // A quoted last field needs no line feed after it.
        c = next();
        if (c != '"')
            break;
        appendRun(m_Block + m_Pos - 1, m_Block + m_Pos);
    }
    endField();
    while (IsBlank(c))
        c = next();
    if (c != ',' && c != '\n' && c != END)
        fail(BAD_AFTER_QUOTES);
    return c;
}
}

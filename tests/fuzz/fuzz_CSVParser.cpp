// The CSV parser over arbitrary bytes, read through a text stream as a file
// would be, against a small reference reader of the same grammar over the
// whole text at once: the same rows, then the same end (0, or the same error
// on the same line). The first byte picks the row at which the handler stops
// the parse, if any, and how many characters a read hands out at most (the
// fields of a row are copied out of the parser's buffer when it is refilled).
// With its bit 3 set the handler does not stop at that row: it parses again
// with the parser, which must refuse, and releases it, after which the parse
// must go on to the same rows and end as without it.
#include "oeCore/csv/CSimpleCSVParser.h"
#include "oeCore/files/CTextStream.h"

#include "FuzzTextStream.h"
#include "xml/XMLRecorder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::vector<std::string>> ROWS;

struct OUTCOME
{
    ROWS rows;
    // 0, or the line of the error and its message.
    bool bFailed = false;
    unsigned line = 1;
    std::string message;
};

// The grammar, one character at a time: rows of fields split at ',' and line
// feeds; a field's leading tabs, carriage returns and blanks are its own
// unless a double quote follows, which starts a quoted value ("" is one
// quote) after which only blanks and then ',', a line feed or the end may
// come; white space between rows is passed over but must be followed by more.
class CReference
{
public:
    explicit CReference(const std::string& text) : m_Text(text) {}

    OUTCOME run(size_t stopAtRow)
    {
        OUTCOME outcome;
        try
        {
            int c = need();
            while (c != END)
            {
                if (c == '\t' || c == '\r' || c == ' ' || c == '\n')
                {
                    c = need();
                    continue;
                }
                std::vector<std::string> fields;
                for (;;)
                {
                    std::string field;
                    c = readField(field, c);
                    // The handler sees texts up to their first NUL.
                    fields.push_back(field.substr(0, field.find('\0')));
                    if (c != ',')
                        break;
                    c = next();
                }
                if (c == '\n')
                    c = next();
                outcome.rows.push_back(fields);
                if (outcome.rows.size() == stopAtRow)
                    break;
            }
        }
        catch (const char* szMessage)
        {
            outcome.bFailed = true;
            outcome.line = m_Line;
            outcome.message = szMessage;
        }
        return outcome;
    }

private:
    static constexpr int END = -1;

    int next()
    {
        if (m_Pos == m_Text.size())
            return END;
        const unsigned char c = static_cast<unsigned char>(m_Text[m_Pos++]);
        m_Line += c == '\n';
        return c;
    }
    int need()
    {
        const int c = next();
        if (c == END)
            throw "An exception occurred parsing csv. Most likely an unexpected end of input stream.";
        return c;
    }
    static bool blank(int c) { return c == '\t' || c == '\r' || c == ' '; }

    int readField(std::string& field, int c)
    {
        while (blank(c))
        {
            field += static_cast<char>(c);
            c = next();
        }
        if (c == '"')
        {
            field.clear();
            for (;;)
            {
                c = need();
                if (c != '"')
                {
                    field += static_cast<char>(c);
                    continue;
                }
                c = next();
                if (c != '"')
                    break;
                field += '"';
            }
            while (blank(c))
                c = next();
            if (c != ',' && c != '\n' && c != END)
                throw "Invalid character after closing quotes.";
            return c;
        }
        while (c != ',' && c != '\n' && c != END)
        {
            field += static_cast<char>(c);
            c = next();
        }
        return c;
    }

    const std::string& m_Text;
    size_t m_Pos = 0;
    unsigned m_Line = 1;
};


class CRecorder final : public OE::ICSVHandler
{
public:
    // With pReenter, the row re-enters it instead of stopping.
    CRecorder(size_t stopAtRow, OE::CSimpleCSVParser* pReenter, OE::ITextStream* pStream)
        : m_StopAtRow(stopAtRow), m_pReenter(pReenter), m_pStream(pStream)
    {
    }
    oeResult row(oeUInt numFields, const oeConstStr* fields) override
    {
        if (!numFields || !fields)
            __builtin_trap();
        m_Rows.emplace_back();
        for (oeUInt i = 0; i < numFields; ++i)
        {
            if (!fields[i])
                __builtin_trap();
            m_Rows.back().push_back(fields[i]);
        }
        if (m_Rows.size() != m_StopAtRow)
            return 0;
        if (!m_pReenter)
            return 1;
        // Both refused, the running parse's stream and row left alone.
        oeConstStr szError = nullptr;
        if (m_pReenter->parse(m_pStream, &szError) != OE_F_FAIL || !szError ||
            std::strcmp(szError, OE::CStreamParserBase::ALREADY_PARSING))
            __builtin_trap();
        szError = nullptr;
        if (m_pReenter->parseFile("nested.csv", &szError) != OE_F_FAIL || !szError ||
            std::strcmp(szError, OE::CStreamParserBase::ALREADY_PARSING))
            __builtin_trap();
        for (oeUInt i = 0; i < numFields; ++i)
            if (m_Rows.back()[i] != fields[i])
                __builtin_trap();
        m_pReenter->release();
        m_bReleased = true;
        return 0;
    }

    ROWS m_Rows;
    bool m_bReleased = false;

private:
    size_t m_StopAtRow;
    OE::CSimpleCSVParser* m_pReenter;
    OE::ITextStream* m_pStream;
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // 0: never stop (or re-enter).
    const size_t stopAtRow = data[0] & 0x07;
    const bool bReenter = (data[0] & 0x08) != 0;
    // 0: a file's text stream, whole blocks.
    static const oeUInt CHUNKS[16] = {0, 1, 2, 3, 5, 7, 11, 64, 100, 511, 1000, 2047, 2049, 3000, 4095, 4097};
    const oeUInt chunk = CHUNKS[data[0] >> 4];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    OETest::CStringTextStream chunked(text, chunk);
    OE::ITextStream* const pStream =
        chunk ? static_cast<OE::ITextStream*>(&chunked) : OEFuzz::OpenTextAfterFirstByte(data, size);
    if (!pStream)
        return 0;
    const OUTCOME expected = CReference(text).run(bReenter ? 0 : stopAtRow);

    OE::CSimpleCSVParser* const pParser = new OE::CSimpleCSVParser();
    CRecorder recorder(stopAtRow, bReenter ? pParser : nullptr, pStream);
    pParser->setHandler(&recorder);
    oeConstStr szError = nullptr;
    const oeResult result = pParser->parse(pStream, &szError);
    if (!szError || recorder.m_Rows != expected.rows)
        __builtin_trap();
    const bool bStopped = !bReenter && stopAtRow && expected.rows.size() == stopAtRow;
    // Released, the parser leaves no text of its own.
    if (recorder.m_bReleased)
    {
        if (result != (expected.bFailed ? OE_F_FAIL : 0) || *szError)
            __builtin_trap();
        pStream->close();
        return 0;
    }
    if (expected.bFailed)
    {
        const std::string error =
            "Error around line: " + std::to_string(expected.line) + ". " + expected.message;
        if (result != OE_F_FAIL || error != szError)
            __builtin_trap();
    }
    else if (result != (bStopped ? 1 : 0) || *szError)
    {
        __builtin_trap();
    }
    pParser->release();
    pStream->close();
    return 0;
}

// The simple XML parser over arbitrary bytes, read through a text stream as a
// file would be. The first byte picks when the handler stops or fails the
// parse, or (its top bit set) takes itself off the parser, after which it
// must hear nothing, or (its top two bits set) parses again with the parser,
// which must refuse, and releases it, after which the parse must go on as a
// plain one of the same bytes; the reports must nest, and the result and
// error text must agree.
#include "oeCore/files/CTextStream.h"
#include "oeCore/xml/CSimpleXMLParser.h"

#include "FuzzTextStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// What the handler does at the report it is given.
enum MODE
{
    STOP,
    DETACH,
    REENTER,
};

class CCheckingHandler final : public OE::IXMLHandler
{
public:
    CCheckingHandler(oeUInt stopAt, oeResult answer, MODE mode, OE::CSimpleXMLParser* pParser,
                     OE::ITextStream* pStream)
        : m_StopAt(stopAt), m_Answer(answer), m_Mode(mode), m_pParser(pParser), m_pStream(pStream)
    {
    }

    oeResult startElement(oeConstStr szName, oeUInt line, oeUInt count, const OE::KEY_VALUE_PAIR* pPairs) override
    {
        if (!szName || (count && !pPairs) || (!count && pPairs) || line < m_LastLine)
            __builtin_trap();
        for (oeUInt i = 0; i < count; ++i)
            if (!pPairs[i].szKey || !pPairs[i].szValue)
                __builtin_trap();
        m_LastLine = line;
        m_Open.push_back(szName);
        if (m_Open.size() > OE::CSimpleXMLParser::MAX_DEPTH)
            __builtin_trap();
        return next();
    }
    oeResult endElement(oeConstStr szName, oeUInt line) override
    {
        if (!szName || m_Open.empty() || m_Open.back() != szName || line < m_LastLine)
            __builtin_trap();
        m_LastLine = line;
        m_Open.pop_back();
        ++m_Closed;
        return next();
    }
    oeResult characters(oeConstStr szText) override
    {
        if (!szText || m_Open.empty())
            __builtin_trap();
        return next();
    }
    oeResult whitespace(oeConstStr szText) override
    {
        if (!szText || !*szText || m_Open.empty())
            __builtin_trap();
        for (const char* p = szText; *p; ++p)
            if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
                __builtin_trap();
        return next();
    }

    std::vector<std::string> m_Open;
    oeUInt m_Closed = 0;
    oeUInt m_Calls = 0;
    bool m_bDetached = false;
    bool m_bReleased = false;

private:
    oeResult next()
    {
        if (m_bDetached)
            __builtin_trap();
        if (++m_Calls != m_StopAt)
            return 0;
        if (m_Mode == STOP)
            return m_Answer;
        if (m_Mode == DETACH)
        {
            m_pParser->setHandler(nullptr);
            m_bDetached = true;
            return 0;
        }
        // Both refused, the running parse's stream left alone.
        oeConstStr szError = nullptr;
        if (m_pParser->parse(m_pStream, &szError) != OE_F_FAIL || !szError ||
            std::strcmp(szError, OE::CStreamParserBase::ALREADY_PARSING))
            __builtin_trap();
        szError = nullptr;
        if (m_pParser->parseFile("nested.xml", &szError) != OE_F_FAIL || !szError ||
            std::strcmp(szError, OE::CStreamParserBase::ALREADY_PARSING))
            __builtin_trap();
        m_pParser->release();
        m_bReleased = true;
        return 0;
    }

    oeUInt m_StopAt;
    oeResult m_Answer;
    MODE m_Mode;
    OE::CSimpleXMLParser* m_pParser;
    OE::ITextStream* m_pStream;
    oeUInt m_LastLine = 0;
};

struct PLAIN
{
    oeResult result;
    std::string error;
    oeUInt calls;
    oeUInt closed;
};

// The bytes parsed by a handler that only checks.
PLAIN ParsePlain(const uint8_t* data, size_t size)
{
    OE::CTextStream* const pStream = OEFuzz::OpenTextAfterFirstByte(data, size);
    if (!pStream)
        return {OE_F_OUT_OF_MEMORY, "", 0, 0};
    OE::CSimpleXMLParser parser;
    CCheckingHandler handler(0, 0, STOP, &parser, pStream);
    parser.setHandler(&handler);
    oeConstStr szError = nullptr;
    const oeResult result = parser.parse(pStream, &szError);
    PLAIN plain = {result, szError, handler.m_Calls, handler.m_Closed};
    pStream->close();
    return plain;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // 0: never stop; else stop at that report with 1 or a failure.
    const oeUInt stopAt = data[0] & 0x3F;
    const oeResult answer = (data[0] & 0x40) ? 1 : OE_F_INVALID_ARG;
    const MODE mode = !(data[0] & 0x80) ? STOP : (data[0] & 0x40) ? REENTER : DETACH;
    const PLAIN plain = mode == REENTER ? ParsePlain(data, size) : PLAIN{};
    OE::CTextStream* const pStream = OEFuzz::OpenTextAfterFirstByte(data, size);
    if (!pStream)
        return 0;
    OE::CSimpleXMLParser* pParser = new OE::CSimpleXMLParser();
    CCheckingHandler handler(stopAt, answer, mode, pParser, pStream);
    pParser->setHandler(&handler);
    oeConstStr szError = nullptr;
    const oeResult result = pParser->parse(pStream, &szError);
    if (!szError)
        __builtin_trap();
    // Released, the parser went on to the end: all a plain parse heard, its
    // result, and no text of the parser's.
    if (mode == REENTER)
    {
        if (result != plain.result || handler.m_Calls != plain.calls || handler.m_Closed != plain.closed ||
            (handler.m_bReleased ? *szError != 0 : plain.error != szError))
            __builtin_trap();
        if (!handler.m_bReleased)
            pParser->release();
        pStream->close();
        return 0;
    }
    // Taken off, the handler saw only the start: the rest is still read and checked.
    if (handler.m_bDetached)
    {
        if ((result != 0 && result != OE_F_FAIL) || (result == 0 && *szError))
            __builtin_trap();
        pParser->release();
        pStream->close();
        return 0;
    }
    const bool bStopped = stopAt && handler.m_Calls >= stopAt;
    if (result == 0 && (!handler.m_Open.empty() || !handler.m_Closed || *szError || bStopped))
        __builtin_trap();
    if (result == OE_F_FAIL && std::strncmp(szError, "Error around line: ", 19) != 0)
        __builtin_trap();
    if (bStopped && result != answer)
        __builtin_trap();
    if (result != 0 && result != OE_F_FAIL && !bStopped)
        __builtin_trap();
    pParser->release();
    pStream->close();
    return 0;
}

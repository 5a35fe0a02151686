// The simple XML parser over arbitrary bytes, read through a text stream as a
// file would be. The first byte picks when the handler stops or fails the
// parse, or (its top bit set) takes itself off the parser, after which it
// must hear nothing; the reports must nest, and the result and error text
// must agree.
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
class CCheckingHandler final : public OE::IXMLHandler
{
public:
    CCheckingHandler(oeUInt stopAt, oeResult answer, OE::CSimpleXMLParser* pDetachFrom)
        : m_StopAt(stopAt), m_Answer(answer), m_pDetachFrom(pDetachFrom)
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

private:
    oeResult next()
    {
        if (m_bDetached)
            __builtin_trap();
        if (++m_Calls != m_StopAt)
            return 0;
        if (!m_pDetachFrom)
            return m_Answer;
        m_pDetachFrom->setHandler(nullptr);
        m_bDetached = true;
        return 0;
    }

    oeUInt m_StopAt;
    oeResult m_Answer;
    OE::CSimpleXMLParser* m_pDetachFrom;
    oeUInt m_LastLine = 0;
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // 0: never stop; else stop at that report with 1 or a failure.
    const oeUInt stopAt = data[0] & 0x3F;
    const oeResult answer = (data[0] & 0x40) ? 1 : OE_F_INVALID_ARG;
    OE::CTextStream* const pStream = OEFuzz::OpenTextAfterFirstByte(data, size);
    if (!pStream)
        return 0;
    OE::CSimpleXMLParser* pParser = new OE::CSimpleXMLParser();
    CCheckingHandler handler(stopAt, answer, (data[0] & 0x80) ? pParser : nullptr);
    pParser->setHandler(&handler);
    oeConstStr szError = nullptr;
    const oeResult result = pParser->parse(pStream, &szError);
    if (!szError)
        __builtin_trap();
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

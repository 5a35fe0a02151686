// Property-tree text as template and scene files hold it, with the line
// preprocessor's blocks. The first byte picks how many characters a read
// gives and the symbols. Checked: every end matches the open node, pairs come
// with their count, the result is 0 or OE_F_FAIL with a line-numbered text,
// and reads of one character give the same reports as reads of any size. Its
// top four bits name a report of that second parse at which the handler
// parses again with the parser, which must refuse, and releases it: the
// parse must still go on to the same reports and result.
#include "oeCore/proptree/CSimplePropTreeParser.h"

#include "FuzzCheck.h"
#include "xml/XMLRecorder.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

class CCheckingHandler final : public OE::IXMLHandler
{
public:
    // With reenterAt, the report of that number re-enters pParser.
    CCheckingHandler(oeUInt reenterAt, OE::CSimplePropTreeParser* pParser, OE::ITextStream* pStream)
        : m_ReenterAt(reenterAt), m_pParser(pParser), m_pStream(pStream)
    {
    }

    oeResult startElement(oeConstStr szName, oeUInt line, oeUInt count, const OE::KEY_VALUE_PAIR* pPairs) override
    {
        FUZZ_CHECK(szName && line >= 1);
        FUZZ_CHECK((count == 0) == (pPairs == nullptr));
        std::string event = "start " + std::string(szName) + " " + std::to_string(line);
        for (oeUInt i = 0; i < count; ++i)
        {
            FUZZ_CHECK(pPairs[i].szKey && pPairs[i].szValue);
            event += " " + std::string(pPairs[i].szKey) + "=" + pPairs[i].szValue;
        }
        m_Open.push_back(szName);
        m_Events.push_back(event);
        return next();
    }
    oeResult endElement(oeConstStr szName, oeUInt line) override
    {
        FUZZ_CHECK(!m_Open.empty() && m_Open.back() == szName);
        m_Open.pop_back();
        m_Events.push_back("end " + std::string(szName) + " " + std::to_string(line));
        return next();
    }
    oeResult characters(oeConstStr) override
    {
        FUZZ_CHECK(false);
        return 0;
    }
    oeResult whitespace(oeConstStr) override
    {
        FUZZ_CHECK(false);
        return 0;
    }

    std::vector<std::string> m_Open;
    std::vector<std::string> m_Events;
    bool m_bReleased = false;

private:
    oeResult next()
    {
        if (m_Events.size() != m_ReenterAt)
            return 0;
        // Both refused, the running parse's stream left alone.
        oeConstStr szError = nullptr;
        FUZZ_CHECK(m_pParser->parse(m_pStream, &szError) == OE_F_FAIL);
        FUZZ_CHECK(szError && std::strcmp(szError, OE::CStreamParserBase::ALREADY_PARSING) == 0);
        szError = nullptr;
        FUZZ_CHECK(m_pParser->parseFile("nested.template", &szError) == OE_F_FAIL);
        FUZZ_CHECK(szError && std::strcmp(szError, OE::CStreamParserBase::ALREADY_PARSING) == 0);
        m_pParser->release();
        m_bReleased = true;
        return 0;
    }

    size_t m_ReenterAt;
    OE::CSimplePropTreeParser* m_pParser;
    OE::ITextStream* m_pStream;
};

struct RUN
{
    oeResult result;
    std::string error;
    std::vector<std::string> events;
    bool bReleased;
};

RUN Parse(OE::CSimplePropTreeParser& parser, const std::string& text, oeUInt chunk, oeUInt reenterAt = 0)
{
    OETest::CStringTextStream stream(text, chunk);
    CCheckingHandler handler(reenterAt, &parser, &stream);
    parser.setHandler(&handler);
    oeConstStr szError = nullptr;
    const oeResult result = parser.parse(&stream, &szError);
    FUZZ_CHECK(szError);
    const std::string error = szError;
    FUZZ_CHECK(result == 0 || result == OE_F_FAIL);
    // Released, the parser leaves no text of its own.
    if (handler.m_bReleased)
        FUZZ_CHECK(error.empty());
    else if (result == 0)
        FUZZ_CHECK(error.empty() && handler.m_Open.empty());
    else
        FUZZ_CHECK(error.rfind("Error around line: ", 0) == 0);
    return {result, error, handler.m_Events, handler.m_bReleased};
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const oeUInt CHUNKS[] = {0xFFFFFFFFu, 2048u, 7u, 64u};
    static const oeConstStr SYMBOLS[] = {nullptr, "pc", "pc;debug", " a , b;c "};
    const oeUInt chunk = CHUNKS[data[0] & 3];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const oeUInt reenterAt = data[0] >> 4;

    OE::CSimplePropTreeParser* const pParser = new OE::CSimplePropTreeParser();
    pParser->setPreprocessorSymbols(SYMBOLS[(data[0] >> 2) & 3]);
    const RUN first = Parse(*pParser, text, chunk);
    // One character a read, by the same parser again: nothing may differ.
    const RUN again = Parse(*pParser, text, 1, reenterAt);
    FUZZ_CHECK(again.result == first.result);
    FUZZ_CHECK(again.bReleased || again.error == first.error);
    FUZZ_CHECK(again.events == first.events);
    if (!again.bReleased)
        pParser->release();
    return 0;
}

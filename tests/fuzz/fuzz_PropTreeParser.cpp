// Property-tree text as template and scene files hold it, with the line
// preprocessor's blocks. The first byte picks how many characters a read
// gives and the symbols. Checked: every end matches the open node, pairs come
// with their count, the result is 0 or OE_F_FAIL with a line-numbered text,
// and reads of one character give the same reports as reads of any size.
#include "oeCore/proptree/CSimplePropTreeParser.h"

#include "FuzzCheck.h"
#include "xml/XMLRecorder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
class CCheckingHandler final : public OE::IXMLHandler
{
public:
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
        return 0;
    }
    oeResult endElement(oeConstStr szName, oeUInt line) override
    {
        FUZZ_CHECK(!m_Open.empty() && m_Open.back() == szName);
        m_Open.pop_back();
        m_Events.push_back("end " + std::string(szName) + " " + std::to_string(line));
        return 0;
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
};

struct RUN
{
    oeResult result;
    std::string error;
    std::vector<std::string> events;
};

RUN Parse(OE::CSimplePropTreeParser& parser, const std::string& text, oeUInt chunk)
{
    CCheckingHandler handler;
    OETest::CStringTextStream stream(text, chunk);
    parser.setHandler(&handler);
    oeConstStr szError = nullptr;
    const oeResult result = parser.parse(&stream, &szError);
    FUZZ_CHECK(szError);
    const std::string error = szError;
    FUZZ_CHECK(result == 0 || result == OE_F_FAIL);
    if (result == 0)
        FUZZ_CHECK(error.empty() && handler.m_Open.empty());
    else
        FUZZ_CHECK(error.rfind("Error around line: ", 0) == 0);
    return {result, error, handler.m_Events};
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

    OE::CSimplePropTreeParser parser;
    parser.setPreprocessorSymbols(SYMBOLS[(data[0] >> 2) & 3]);
    const RUN first = Parse(parser, text, chunk);
    // One character a read, by the same parser again: nothing may differ.
    const RUN again = Parse(parser, text, 1);
    FUZZ_CHECK(again.result == first.result);
    FUZZ_CHECK(again.error == first.error);
    FUZZ_CHECK(again.events == first.events);
    return 0;
}

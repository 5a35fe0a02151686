#include "oeCore/csv/CSimpleCSVParser.h"

#include "oeCore/foundation/StringBufferPool.h"
#include "oeCore/oeComponents.h"
#include "oeCore/system/ModuleRegistry.h"

#include "CoreRegistries.h"
#include "ResourceManagerStub.h"
#include "VirtualSlot.h"
#include "xml/XMLRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::vector<std::string>> ROWS;

class CRowRecorder final : public OE::ICSVHandler
{
public:
    oeResult row(oeUInt numFields, const oeConstStr* fields) override
    {
        m_Rows.emplace_back(fields, fields + numFields);
        return m_Answer ? m_Answer(m_Rows.size()) : 0;
    }

    ROWS m_Rows;
    // The answer to the n-th row (from 1); 0 without one.
    std::function<oeResult(size_t)> m_Answer;
};

struct PARSED
{
    oeResult result;
    std::string error;
    ROWS rows;
};

// A parse of the text by a parser of its own, the stream handing out at
// most `chunk` characters a read.
PARSED Parse(const std::string& text, oeUInt chunk = 0xFFFFFFFFu)
{
    OE::CSimpleCSVParser parser;
    CRowRecorder recorder;
    OETest::CStringTextStream stream(text, chunk);
    parser.setHandler(&recorder);
    oeConstStr szError = nullptr;
    const oeResult result = parser.parse(&stream, &szError);
    return {result, szError ? szError : "(null)", recorder.m_Rows};
}

const std::string UNEXPECTED_END = "An exception occurred parsing csv. Most likely an unexpected end of input stream.";
const std::string AFTER_QUOTES = "Invalid character after closing quotes.";

std::string ErrorAt(int line, const std::string& message)
{
    return "Error around line: " + std::to_string(line) + ". " + message;
}
}

TEST(SimpleCSVParser, ReadsRowsFieldsAndQuotes)
{
    const struct
    {
        const char* szText;
        ROWS rows;
    } cases[] = {
        // A quoted field keeps its comma.
        {"a,\"b,c\",d\n", {{"a", "b,c", "d"}}},
        // Doubled quotes stand for one.
        {"\"x\"\"y\"\"z\"\n", {{"x\"y\"z"}}},
        // A blank after the comma belongs to the next field.
        {"x, y\n", {{"x", " y"}}},
        // The last row needs no line feed, quoted or not.
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"a,\"b\"", {{"a", "b"}}},
        {"\"a\"  ", {{"a"}}},
        // Carriage returns stay at the end of the last field.
        {"a,b\r\nc\r\n", {{"a", "b\r"}, {"c\r"}}},
        // Quoted line feeds and commas; blanks around the quotes go.
        {"\"two\nlines\",x\n", {{"two\nlines", "x"}}},
        {"  a, \t\"q\" \t,\n", {{"a", "q", ""}}},
        // Empty fields, and a quote inside an unquoted field.
        {"a,\n,\n\"\"\n", {{"a", ""}, {"", ""}, {""}}},
        {"a\"b,c\n", {{"a\"b", "c"}}},
        // White space between rows is passed over.
        {"a\n\n \t\r\nb\n", {{"a"}, {"b"}}},
    };
    for (oeUInt chunk : {0xFFFFFFFFu, 1u, 3u})
    {
        for (const auto& c : cases)
        {
            const PARSED parsed = Parse(c.szText, chunk);
            EXPECT_EQ(parsed.result, 0) << c.szText << " " << chunk;
            EXPECT_EQ(parsed.error, "") << c.szText;
            EXPECT_EQ(parsed.rows, c.rows) << c.szText << " " << chunk;
        }
    }
}

// Errors name their line; the rows before them stand.
TEST(SimpleCSVParser, ReportsErrorsWithTheirLine)
{
    const struct
    {
        const char* szText;
        ROWS rows;
        std::string error;
    } cases[] = {
        {"\"a\"b\n", {}, ErrorAt(1, AFTER_QUOTES)},
        {"ok\n\"a\" x,y\n", {{"ok"}}, ErrorAt(2, AFTER_QUOTES)},
        {"", {}, ErrorAt(1, UNEXPECTED_END)},
        // A blank line at the end wants another row.
        {"a,b\n\n", {{"a", "b"}}, ErrorAt(3, UNEXPECTED_END)},
        {"a\n   ", {{"a"}}, ErrorAt(2, UNEXPECTED_END)},
        // A quote left open.
        {"x\n\"open\nstill", {{"x"}}, ErrorAt(3, UNEXPECTED_END)},
        {"\"a\"\"", {}, ErrorAt(1, UNEXPECTED_END)},
    };
    for (oeUInt chunk : {0xFFFFFFFFu, 1u})
    {
        for (const auto& c : cases)
        {
            const PARSED parsed = Parse(c.szText, chunk);
            EXPECT_EQ(parsed.result, OE_F_FAIL) << c.szText;
            EXPECT_EQ(parsed.error, c.error) << c.szText;
            EXPECT_EQ(parsed.rows, c.rows) << c.szText;
        }
    }
}

// A field and a row longer than the read buffer, across its refills.
TEST(SimpleCSVParser, ReadsFieldsLongerThanItsBuffer)
{
    const std::string plain(5000, 'p');
    std::string quoted;
    for (int i = 0; i < 700; ++i)
        quoted += "ab\"\"\n,";
    std::string text = plain + ",\"" + quoted + "\"";
    for (int i = 0; i < 3000; ++i)
        text += ",f";
    text += "\nlast";
    std::string unquoted;
    for (int i = 0; i < 700; ++i)
        unquoted += "ab\"\n,";
    const PARSED parsed = Parse(text);
    ASSERT_EQ(parsed.result, 0) << parsed.error;
    ASSERT_EQ(parsed.rows.size(), 2u);
    ASSERT_EQ(parsed.rows[0].size(), 3002u);
    EXPECT_EQ(parsed.rows[0][0], plain);
    EXPECT_EQ(parsed.rows[0][1], unquoted);
    EXPECT_EQ(parsed.rows[0][3001], "f");
    EXPECT_EQ(parsed.rows[1], std::vector<std::string>{"last"});
}

// 1 stops the parse, a failure aborts it, anything else goes on; without a
// handler the text is still read and checked.
TEST(SimpleCSVParser, TheHandlersAnswerStopsOrAbortsTheParse)
{
    const struct
    {
        oeResult answer;
        oeResult result;
        size_t rows;
    } cases[] = {
        {1, 1, 1},
        {OE_F_INVALID_ARG, OE_F_INVALID_ARG, 1},
        {2, 0, 3},
    };
    for (const auto& c : cases)
    {
        OE::CSimpleCSVParser parser;
        CRowRecorder recorder;
        recorder.m_Answer = [&c](size_t) { return c.answer; };
        parser.setHandler(&recorder);
        OETest::CStringTextStream stream("a\nb\nc\n");
        oeConstStr szError = nullptr;
        EXPECT_EQ(parser.parse(&stream, &szError), c.result) << c.answer;
        EXPECT_STREQ(szError, "");
        EXPECT_EQ(recorder.m_Rows.size(), c.rows) << c.answer;
    }

    OE::CSimpleCSVParser parser;
    OETest::CStringTextStream good("a\nb");
    EXPECT_EQ(parser.parse(&good, nullptr), 0);
    OETest::CStringTextStream bad("\"a\"b");
    EXPECT_EQ(parser.parse(&bad, nullptr), OE_F_FAIL);
}

// A failing stream is an unexpected end, a thrown exception an unknown error;
// neither leaves the parser, which starts the next parse afresh.
TEST(SimpleCSVParser, FailuresOfTheStreamAndTheHandlerStayInside)
{
    OE::CSimpleCSVParser parser;
    CRowRecorder recorder;
    parser.setHandler(&recorder);
    OETest::CStringTextStream failing("a\nb\nc\n", 2);
    failing.m_FailAt = 4;
    oeConstStr szError = nullptr;
    EXPECT_EQ(parser.parse(&failing, &szError), OE_F_FAIL);
    EXPECT_EQ(std::string(szError), ErrorAt(3, UNEXPECTED_END));
    EXPECT_EQ(recorder.m_Rows, (ROWS{{"a"}}));
    EXPECT_EQ(parser.parse(nullptr, &szError), OE_F_FAIL);

    recorder.m_Rows.clear();
    recorder.m_Answer = [](size_t n) -> oeResult {
        if (n == 2)
            throw std::runtime_error("handler");
        return 0;
    };
    OETest::CStringTextStream throwing("a\nb\nc\n");
    EXPECT_EQ(parser.parse(&throwing, &szError), OE_F_FAIL);
    EXPECT_EQ(std::string(szError), ErrorAt(3, "An unknown error occured parsing csv."));
    EXPECT_EQ(recorder.m_Rows.size(), 2u);

    recorder.m_Answer = nullptr;
    recorder.m_Rows.clear();
    OETest::CStringTextStream good("x,y");
    EXPECT_EQ(parser.parse(&good, &szError), 0);
    EXPECT_STREQ(szError, "");
    EXPECT_EQ(recorder.m_Rows, (ROWS{{"x", "y"}}));
}

// Files come through the "ResourceManager"; the stream is closed after the parse.
TEST(SimpleCSVParser, ParsesFilesThroughTheResourceManager)
{
    OE::CSimpleCSVParser parser;
    CRowRecorder recorder;
    parser.setHandler(&recorder);
    oeConstStr szError = nullptr;
    EXPECT_LT(parser.parseFile("a.csv", &szError), 0);
    EXPECT_STREQ(szError, "Error around line: 1. Could not load resource manager component.");

    OE::CreateRegistries();
    OETest::COneTextResourceManager manager;
    ASSERT_EQ(AddComponentInstance("ResourceManager", &manager), 0);
    EXPECT_EQ(parser.parseFile("a.csv", &szError), OE_F_NOT_IMPLEMENTED);
    EXPECT_STREQ(szError, "Error around line: 1. Error opening CSV file.");

    OETest::CStringTextStream stream("Frame, Time (ms)\n1, 16\n");
    manager.m_pStream = &stream;
    EXPECT_EQ(parser.parseFile("a.csv", &szError), 0);
    EXPECT_STREQ(szError, "");
    EXPECT_TRUE(stream.m_bClosed);
    EXPECT_EQ(recorder.m_Rows, (ROWS{{"Frame", " Time (ms)"}, {"1", " 16"}}));
    EXPECT_EQ(manager.m_Opened, (std::vector<std::string>{"a.csv 5", "a.csv 5"}));
    RemoveComponentInstance("ResourceManager");
    OE::DestroyRegistriesAndModules();
}

// "SimpleCSVParser" lends parsers two a block through the registries; a
// parser gives back every text it took from the string-buffer pool.
TEST(SimpleCSVParser, ComesFromItsFactory)
{
    OE::CreateStringBufferPool();
    const oeUInt usedBefore = OE::g_pStringBufferPool->getUsedCount();
    ASSERT_EQ(OETest::StartCoreRegistries(), 0);
    OE::ICSVParser* pParsers[3] = {};
    for (OE::ICSVParser*& pParser : pParsers)
    {
        void* pInterface = nullptr;
        ASSERT_EQ(CreateComponent("SimpleCSVParser", OE_IID_CSV_PARSER, &pInterface), 0);
        pParser = static_cast<OE::ICSVParser*>(pInterface);
    }
    OE::CSimpleCSVParser::FACTORY* const pFactory = OE::CSimpleCSVParser::getFactory();
    EXPECT_STREQ(pFactory->getInfo()->szDescription, "Simple CSV Parser.");
    EXPECT_EQ(pFactory->getLiveCount(), 3u);
    EXPECT_EQ(pFactory->getBlockCount(), 2u);

    void* pBase = nullptr;
    EXPECT_EQ(pParsers[0]->getInterface(OE_IID_OBJECT, &pBase), 0);
    void* pOther = nullptr;
    EXPECT_EQ(pParsers[0]->getInterface(OE_IID_XML_PARSER, &pOther), OE_F_NO_INTERFACE);
    CRowRecorder recorder;
    EXPECT_EQ(pParsers[0]->setHandler(&recorder), 0);
    OETest::CStringTextStream stream("a,b,c\nd");
    EXPECT_EQ(pParsers[0]->parse(&stream, nullptr), 0);
    EXPECT_EQ(recorder.m_Rows.size(), 2u);
    for (OE::ICSVParser* pParser : pParsers)
        pParser->release();
    EXPECT_EQ(pFactory->getLiveCount(), 0u);
    OETest::StopCoreRegistries();
    EXPECT_EQ(OE::g_pStringBufferPool->getUsedCount(), usedBefore);
    OE::DeleteStringBufferPool();
}

TEST(SimpleCSVParser, KeepsItsSlots)
{
    using OETest::Slot;
    EXPECT_EQ(Slot(&OE::ICSVParser::getInterface), 0);
    EXPECT_EQ(Slot(&OE::ICSVParser::release), 1);
    EXPECT_EQ(Slot(&OE::ICSVParser::setHandler), 2);
    EXPECT_EQ(Slot(&OE::ICSVParser::parse), 3);
    EXPECT_EQ(Slot(&OE::ICSVParser::parseFile), 4);
    EXPECT_EQ(Slot(&OE::ICSVHandler::row), 0);
}

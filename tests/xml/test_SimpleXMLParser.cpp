#include "oeCore/xml/CSimpleXMLParser.h"

#include "oeCore/foundation/StringBufferPool.h"

#include "XMLRecorder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::string> EVENTS;

struct PARSED
{
    oeResult result;
    std::string error;
    EVENTS events;
};

// A parse of the text by a parser of its own, the stream handing out at
// most `chunk` characters a read.
PARSED Parse(const std::string& text, oeUInt chunk = 0xFFFFFFFFu)
{
    OE::CSimpleXMLParser parser;
    OETest::CXMLRecorder recorder;
    OETest::CStringTextStream stream(text, chunk);
    parser.setHandler(&recorder);
    oeConstStr szError = nullptr;
    const oeResult result = parser.parse(&stream, &szError);
    return {result, szError ? szError : "(null)", recorder.m_Events};
}
}

TEST(SimpleXMLParser, ReportsElementsAttributesAndTexts)
{
    const struct
    {
        const char* szText;
        EVENTS events;
    } cases[] = {
        // Attributes in either quotes, in order; an empty element, no texts.
        {"<a x=\"1\" y='2'/>", {"start a @1 x=1 y=2", "end a @1"}},
        // Leading white space, the trimmed text, the trailing white space reversed.
        {"<a>  hello \n</a>", {"start a @1", "ws   ", "chars hello", "ws \n ", "end a @2"}},
        {"<a>x</a>", {"start a @1", "chars x", "end a @1"}},
        // White space alone is not reported.
        {"<a> \t\r\n </a>", {"start a @1", "end a @2"}},
        // Entities in values and texts.
        {"<a v=\"a&amp;b&#13;\">&lt;&gt;&apos;&quot;</a>", {"start a @1 v=a&b\r", "chars <>'\"", "end a @1"}},
        // Children, texts around them and comments that split a text.
        {"<r><c/>t<!-- x -- y -->u<d k = 'v'></d></r>",
         {"start r @1", "start c @1", "end c @1", "chars t", "chars u", "start d @1 k=v", "end d @1", "end r @1"}},
        // CDATA as it stands; lone brackets belong to it.
        {"<a><![CDATA[ x]y]]z<&]]]></a>", {"start a @1", "chars  x]y]]z<&]", "end a @1"}},
        // "<!" followed by something else is dropped and the text goes on.
        {"<a>x<!y</a>", {"start a @1", "chars x", "chars y", "end a @1"}},
        // One processing instruction and one comment before the root.
        {"<?xml version=\"1.0\"?>\n<!-- c -->\n<r/>", {"start r @3", "end r @3"}},
        // White space before the first '<' is passed over, its lines counted.
        {"\r\n\t \n<r/>", {"start r @3", "end r @3"}},
        // Names take quotes, '<', '=' and a '/' not followed by '>'.
        {"<a\"b<c=d/e></a\"b<c=d/e>", {"start a\"b<c=d/e @1", "end a\"b<c=d/e @1"}},
        // The start line is where the name ended; the end line is the current one.
        {"<a\n  x='1\n2'\n/>", {"start a @1 x=1\n2", "end a @4"}},
        // An attribute given twice is reported twice.
        {"<a x='1' x='2'/>", {"start a @1 x=1 x=2", "end a @1"}},
        // Anything after the root element is not read.
        {"<a/>trailing <garbage", {"start a @1", "end a @1"}},
    };
    for (const auto& c : cases)
    {
        const PARSED parsed = Parse(c.szText);
        EXPECT_EQ(parsed.result, 0) << c.szText << " " << parsed.error;
        EXPECT_EQ(parsed.error, "") << c.szText;
        EXPECT_EQ(parsed.events, c.events) << c.szText;
    }
}

// Every error with its text and its line; the reports made before it stand.
TEST(SimpleXMLParser, RefusesWithTheLineAndTheReason)
{
    const std::string end = "An exception occurred parsing XML. Most likely an unexpected end of input stream.";
    const struct
    {
        const char* szText;
        const char* szError;
    } cases[] = {
        {"x<a/>", "Error around line: 1. Unable to parse start of XML document."},
        {"<!DOCTYPE a>\n<a/>", "Error around line: 1. Unable to parse start of XML document."},
        {"<?xml?><!x><a/>", "Error around line: 1. Unable to parse start of XML document."},
        {"<a / >", "Error around line: 1. Invalid character: '/'"},
        {"<a b\"c='1'/>", "Error around line: 1. Invalid character in attribute name: b"},
        {"<a\n bc d='1'/>", "Error around line: 2. Invalid character in attribute name: bc"},
        {"<a b>", "Error around line: 1. Invalid character in attribute name: b"},
        {"<a b=1/>", "Error around line: 1. Expecting quotes after '=' symbol."},
        {"<a>&nbsp;</a>", "Error around line: 1. Invalid entity reference: nbsp"},
        {"<a v='&abcdefgh;'/>", "Error around line: 1. Invalid entity reference: abcdef"},
        {"<a>&#60;</a>", "Error around line: 1. Invalid entity reference: #60"},
        {"<a><!-x--></a>", "Error around line: 1. Unknown child type."},
        {"<a><![CDAT[x]]></a>", "Error around line: 1. Unknown child type."},
        {"<a></a >", "Error around line: 1. Start tag name: a does not match close tag name: a "},
        {"<a>\n<b>\n</B></a>", "Error around line: 3. Start tag name: b does not match close tag name: B"},
        {"", "Error around line: 1. An exception occurred parsing XML. Most likely an unexpected end of input stream."},
        {"<a>\n\ntext", "Error around line: 3. An exception occurred parsing XML. Most likely an unexpected end of input stream."},
        {"<a x='1", "Error around line: 1. An exception occurred parsing XML. Most likely an unexpected end of input stream."},
        {"<a><!-- never closed -></a>", "Error around line: 1. An exception occurred parsing XML. Most likely an unexpected end of input stream."},
    };
    for (const auto& c : cases)
    {
        const PARSED parsed = Parse(c.szText);
        EXPECT_EQ(parsed.result, OE_F_FAIL) << c.szText;
        EXPECT_EQ(parsed.error, c.szError) << c.szText;
    }
    // What was reported before the error stays reported.
    EXPECT_EQ(Parse("<a><b/>\n<c x='1' y>").events, (EVENTS{"start a @1", "start b @1", "end b @1"}));
}

// A document from the network must not exhaust the stack: 256 open elements
// are read, the next one ends the parse.
TEST(SimpleXMLParser, RefusesNestingDeeperThanTheLimit)
{
    std::string deep;
    for (oeUInt i = 0; i < OE::CSimpleXMLParser::MAX_DEPTH; ++i)
        deep += "<e>";
    std::string close;
    for (oeUInt i = 0; i < OE::CSimpleXMLParser::MAX_DEPTH; ++i)
        close += "</e>";
    const PARSED allowed = Parse(deep + "<e/>" + close);
    EXPECT_EQ(allowed.result, OE_F_FAIL);  // the empty 257th is a child too
    const PARSED limit = Parse(deep + close);
    EXPECT_EQ(limit.result, 0) << limit.error;
    EXPECT_EQ(limit.events.size(), 2u * OE::CSimpleXMLParser::MAX_DEPTH);

    std::string deeper;
    for (int i = 0; i < 100000; ++i)
        deeper += "<e>\n";
    const PARSED refused = Parse(deeper);
    EXPECT_EQ(refused.result, OE_F_FAIL);
    EXPECT_EQ(refused.error, "Error around line: 257. Elements are nested deeper than 256 levels.");
}

// The handler's answers: 1 stops with 1, a failure aborts with itself, and
// any other answer goes on; nothing follows a stop.
TEST(SimpleXMLParser, TheHandlerCanStopOrAbort)
{
    const std::string text = "<r><c1/><c2><x/></c2>text</r>";
    OETest::CStringTextStream stream(text);
    OE::CSimpleXMLParser parser;
    OETest::CXMLRecorder recorder;
    parser.setHandler(&recorder);
    recorder.m_Answer = [](const std::string& event) { return event.rfind("start c2", 0) == 0 ? 1 : 5; };
    oeConstStr szError = nullptr;
    EXPECT_EQ(parser.parse(&stream, &szError), 1);
    EXPECT_STREQ(szError, "");
    EXPECT_EQ(recorder.m_Events, (EVENTS{"start r @1", "start c1 @1", "end c1 @1", "start c2 @1"}));

    for (const char* szAt : {"start x", "end c2", "chars text", "end r"})
    {
        OETest::CStringTextStream again(text);
        recorder.m_Events.clear();
        recorder.m_Answer = [szAt](const std::string& event) {
            return event.rfind(szAt, 0) == 0 ? OE_F_INVALID_ARG : 0;
        };
        EXPECT_EQ(parser.parse(&again, &szError), OE_F_INVALID_ARG) << szAt;
        EXPECT_EQ(recorder.m_Events.back().rfind(szAt, 0), 0u) << szAt;
    }

    // An exception from the handler ends the parse and stays in the library.
    OETest::CStringTextStream thrown(text);
    recorder.m_Answer = [](const std::string& event) -> oeResult {
        if (event.rfind("end x", 0) == 0)
            throw std::runtime_error("handler");
        return 0;
    };
    EXPECT_EQ(parser.parse(&thrown, &szError), OE_F_FAIL);
    EXPECT_STREQ(szError, "Error around line: 1. An unknown error occured parsing XML.");
}

// A handler that takes itself off is not called again, whatever the report
// it does it from; the parse reads on to the end.
TEST(SimpleXMLParser, AHandlerThatTakesItselfOffIsNotCalledAgain)
{
    const struct
    {
        oeConstStr szText;
        oeConstStr szAt;
    } cases[] = {
        {"<r><e/><f/></r>", "start e"},
        {"<r>  text  <f/></r>", "ws"},
        {"<r>  text  <f/></r>", "chars"},
        {"<r>text  <f/></r>", "chars"},
    };
    for (const auto& c : cases)
    {
        OE::CSimpleXMLParser parser;
        OETest::CXMLRecorder recorder;
        parser.setHandler(&recorder);
        recorder.m_Answer = [&](const std::string& event) {
            if (event.rfind(c.szAt, 0) == 0)
                parser.setHandler(nullptr);
            return 0;
        };
        OETest::CStringTextStream stream(c.szText);
        EXPECT_EQ(parser.parse(&stream, nullptr), 0) << c.szText << " " << c.szAt;
        ASSERT_FALSE(recorder.m_Events.empty());
        EXPECT_EQ(recorder.m_Events.back().rfind(c.szAt, 0), 0u) << c.szText << " " << c.szAt;
    }
}

// Reads of any size give the same reports: every scan goes on across blocks.
TEST(SimpleXMLParser, BlocksOfAnySizeReadAlike)
{
    std::string text = "<?xml version='1.0'?>\n<!-- a comment that runs -- across - blocks -->\n<root>\n";
    for (int i = 0; i < 300; ++i)
        text += "  <item id='" + std::to_string(i) + "' name=\"n&amp;" + std::to_string(i) + "\">t&lt;" +
                std::to_string(i) + "<![CDATA[c]]>" + std::to_string(i) + "]]]></item><!-- - -- -->\n";
    text += "</root>";
    ASSERT_GT(text.size(), 3 * OE::CSimpleXMLParser::READ_BUFFER_SIZE);
    const PARSED whole = Parse(text);
    ASSERT_EQ(whole.result, 0) << whole.error;
    EXPECT_EQ(whole.events.size(), 2u + 300u * 5u);
    EXPECT_EQ(whole.events.back(), "end root @304");
    for (oeUInt chunk : {1u, 2u, 7u, 2047u})
    {
        const PARSED pieces = Parse(text, chunk);
        EXPECT_EQ(pieces.result, 0) << chunk;
        EXPECT_EQ(pieces.events, whole.events) << chunk;
    }
}

// A stream that fails, and a parser used again after an error.
TEST(SimpleXMLParser, StreamFailuresAndReuse)
{
    OE::CSimpleXMLParser parser;
    OETest::CXMLRecorder recorder;
    parser.setHandler(&recorder);
    std::string text = "<a>";
    text.append(3000, 'x');
    text += "</a>";
    OETest::CStringTextStream failing(text);
    failing.m_FailAt = 2048;
    oeConstStr szError = nullptr;
    EXPECT_EQ(parser.parse(&failing, &szError), OE_F_FAIL);
    EXPECT_STREQ(szError,
                 "Error around line: 1. An exception occurred parsing XML. Most likely an unexpected end of input stream.");
    EXPECT_EQ(parser.parse(nullptr, &szError), OE_F_FAIL);

    OETest::CStringTextStream good(text);
    recorder.m_Events.clear();
    EXPECT_EQ(parser.parse(&good, &szError), 0);
    EXPECT_STREQ(szError, "");
    EXPECT_EQ(recorder.m_Events.size(), 3u);

    // Without a handler the document is still read, and still checked.
    parser.setHandler(nullptr);
    OETest::CStringTextStream silent("<a><b>&bad;</b></a>");
    EXPECT_EQ(parser.parse(&silent, nullptr), OE_F_FAIL);
}

// The factory lends parsers two a block; a parser borrows its four scratch
// texts from the string-buffer pool and gives back everything it took.
TEST(SimpleXMLParser, ComesFromItsFactoryWithPooledTexts)
{
    OE::CreateStringBufferPool();
    const oeUInt usedBefore = OE::g_pStringBufferPool->getUsedCount();
    OE::CSimpleXMLParser::FACTORY* const pFactory = OE::CSimpleXMLParser::getFactory();
    EXPECT_STREQ(pFactory->getInfo()->szType, "SimpleXMLParser");
    EXPECT_STREQ(pFactory->getInfo()->szDescription, "Simple XML Parser.");
    OE::IObject* pObject = nullptr;
    ASSERT_EQ(pFactory->createInstance(&pObject), 0);
    EXPECT_EQ(OE::g_pStringBufferPool->getUsedCount(), usedBefore + 4);

    void* pParser = nullptr;
    ASSERT_EQ(pObject->getInterface(OE_IID_XML_PARSER, &pParser), 0);
    void* pBase = nullptr;
    EXPECT_EQ(pObject->getInterface(OE_IID_OBJECT, &pBase), 0);
    EXPECT_EQ(pBase, static_cast<void*>(pObject));
    void* pOther = nullptr;
    EXPECT_EQ(pObject->getInterface(OE_IID_FILE_MANAGER, &pOther), OE_F_NO_INTERFACE);

    OETest::CXMLRecorder recorder;
    OETest::CStringTextStream stream("<a><b><c x='1' y='2' z='3'/></b></a>");
    OE::IXMLParser* const pXML = static_cast<OE::IXMLParser*>(pParser);
    EXPECT_EQ(pXML->setHandler(&recorder), 0);
    EXPECT_EQ(pXML->parse(&stream, nullptr), 0);
    EXPECT_GT(OE::g_pStringBufferPool->getUsedCount(), usedBefore + 4);
    EXPECT_EQ(pFactory->getLiveCount(), 1u);
    pXML->release();
    EXPECT_EQ(pFactory->getLiveCount(), 0u);
    EXPECT_EQ(OE::g_pStringBufferPool->getUsedCount(), usedBefore);
    OE::CSimpleXMLParser::deleteFactory(pFactory);
    OE::DeleteStringBufferPool();

    // Without a pool a parser keeps texts of its own.
    const PARSED parsed = Parse("<a>b</a>");
    EXPECT_EQ(parsed.events.size(), 3u);
}

// Without a "ResourceManager" instance there is no file to read.
TEST(SimpleXMLParser, ParseFileNeedsTheResourceManager)
{
    OE::CSimpleXMLParser parser;
    oeConstStr szError = nullptr;
    EXPECT_LT(parser.parseFile("a.xml", &szError), 0);
    EXPECT_STREQ(szError, "Error around line: 1. Could not load resource manager component.");
}

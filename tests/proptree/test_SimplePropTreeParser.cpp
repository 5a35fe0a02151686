#include "oeCore/proptree/CSimplePropTreeParser.h"

#include "oeCore/foundation/StringBufferPool.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/ModuleRegistry.h"

#include "AssertCapture.h"
#include "CoreRegistries.h"
#include "ResourceManagerStub.h"
#include "xml/XMLRecorder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::string> EVENTS;

const std::string END_TEXT =
    "An exception occurred parsing property tree. Most likely an unexpected end of input stream.";

struct PARSED
{
    oeResult result;
    std::string error;
    EVENTS events;
};

// A parse of the text by a parser of its own, with the symbols, the stream
// handing out at most `chunk` characters a read.
PARSED Parse(const std::string& text, oeConstStr szSymbols = nullptr, oeUInt chunk = 0xFFFFFFFFu)
{
    OE::CSimplePropTreeParser parser;
    OETest::CXMLRecorder recorder;
    OETest::CStringTextStream stream(text, chunk);
    parser.setHandler(&recorder);
    EXPECT_EQ(parser.setPreprocessorSymbols(szSymbols), 0);
    oeConstStr szError = nullptr;
    const oeResult result = parser.parse(&stream, &szError);
    return {result, szError ? szError : "(null)", recorder.m_Events};
}

std::string Error(oeUInt line, const std::string& message)
{
    return "Error around line: " + std::to_string(line) + ". " + message;
}
}

TEST(SimplePropTreeParser, ReportsNodesWithTheirProperties)
{
    const struct
    {
        const char* szText;
        EVENTS events;
    } cases[] = {
        // Properties in order, then children; a node's start comes at its first
        // child; its end after the character that follows its '}'.
        {"Root\n{\n    a = 1\n    b = \"x y\"\n    Child { c = 2 }\n}\n",
         {"start Root @1 a=1 b=x y", "start Child @5 c=2", "end Child @6", "end Root @7"}},
        // No properties and no children: a start without pairs.
        {"R{}", {"start R @1", "end R @1"}},
        {"R { a = }", {"start R @1 a=", "end R @1"}},
        // A plain value ends at white space or '}', which the node still sees.
        {"R{a=1}", {"start R @1 a=1", "end R @1"}},
        {"R { a=x{y b=\"q\"c=3 }", {"start R @1 a=x{y b=q c=3", "end R @1"}},
        // Escapes; a backslash before a line feed joins the lines.
        {"R { v = \"a\\nb\\tc\\\\d\\\"e\\rf\" w = \"x\\\ny\" }", {"start R @1 v=a\nb\tc\\d\"e\rf w=xy", "end R @2"}},
        // The same at a line end saved as "\r\n".
        {"R {\r\n w = \"x\\\r\ny\"\r\n}\r\n", {"start R @1 w=xy", "end R @4"}},
        {"R { v = \"two\nlines\" }", {"start R @1 v=two\nlines", "end R @2"}},
        // Comments inside plain values, names and between nodes.
        {"R { v = 10/*ten*/0 w = a/b x = y// the rest\n z = 1 }",
         {"start R @1 v=100 w=a/b x=y z=1", "end R @2"}},
        {"/* first */ // line\nR/*x*/ { a/*y*/b = 1 /* z */ }", {"start R @2 ab=1", "end R @2"}},
        // Blanks inside a name are dropped; a '/' inside one belongs to it.
        {"R { my name = 1 a/b = 2 }", {"start R @1 myname=1 a/b=2", "end R @1"}},
        // A child's line is where its name's last character was read.
        {"R {\n  Child\n\n  {\n  }\n}", {"start R @1", "start Child @2", "end Child @6", "end R @6"}},
        {"R {\n a/\n {\n }\n}", {"start R @1", "start a/ @2", "end a/ @5", "end R @5"}},
        // A line comment after a name ends only the line: the node goes on.
        {"Root// the root\n{\n Child // note\n { c = 2 }\n}",
         {"start Root @1", "start Child @3 c=2", "end Child @5", "end Root @5"}},
        // Children at several depths, and empty names.
        {"{ { a = 1 } B { C {} D { e = \"\" } } }",
         {"start  @1", "start  @1 a=1", "end  @1", "start B @1", "start C @1", "end C @1", "start D @1 e=",
          "end D @1", "end B @1", "end  @1"}},
        // Line ends of any kind.
        {"R\r\n{\r\n a = 1\r\n}\r\n", {"start R @1 a=1", "end R @4"}},
        // Only the root node is read.
        {"R{} S{} \"<garbage", {"start R @1", "end R @1"}},
        // A key given twice is reported twice.
        {"R { a = 1 a = 2 }", {"start R @1 a=1 a=2", "end R @1"}},
    };
    for (const auto& c : cases)
    {
        for (oeUInt chunk : {0xFFFFFFFFu, 1u, 3u})
        {
            const PARSED parsed = Parse(c.szText, nullptr, chunk);
            EXPECT_EQ(parsed.result, 0) << c.szText << " " << parsed.error;
            EXPECT_EQ(parsed.error, "") << c.szText;
            EXPECT_EQ(parsed.events, c.events) << c.szText << " chunk " << chunk;
        }
    }
}

// Every error with its text and its line; the reports made before it stand.
TEST(SimplePropTreeParser, RefusesWithTheLineAndTheReason)
{
    const struct
    {
        const char* szText;
        std::string error;
        EVENTS events;
    } cases[] = {
        {"R {\n  a = 1\n  C {}\n  b = 2\n}", Error(4, "Properties may not be declared after child nodes."),
         {"start R @1 a=1", "start C @3", "end C @4"}},
        {"R {\n v = \"ab\\q\" }", Error(2, "Unknown escape character in property value: ab"), {}},
        {"R {\n v = \"ab\\\rc\" }", Error(2, "Unknown escape character in property value: ab"), {}},
        {"Root Node {}", Error(1, "Invalid whitespace in name: Root"), {}},
        {"Root\n\n// c\n{}", Error(3, "Invalid whitespace in name: Root"), {}},
        {"Root /* c */ {}", Error(1, "Invalid whitespace in name: Root"), {}},
        {"Ro\"ot {}", Error(1, "Invalid character in name: Ro"), {}},
        {"R<", Error(1, "Invalid character in name: R"), {}},
        {"R { a'b = 1 }", Error(1, "Invalid character in name: a"), {}},
        {"R { x = 1 C >", Error(1, "Invalid character in name: C"), {}},
        {"R/x {}", Error(1, "Expected '/' or '*' after '/'."), {}},
        {"", Error(1, END_TEXT), {}},
        {"  \n ", Error(2, END_TEXT), {}},
        {"Root", Error(1, END_TEXT), {}},
        {"R { a = 1", Error(1, END_TEXT), {}},
        {"R {\n C { }\n", Error(3, END_TEXT), {"start R @1", "start C @2", "end C @3"}},
        {"R { v = \"open\n", Error(2, END_TEXT), {}},
        {"R { /* open", Error(1, END_TEXT), {}},
        {"R { a = 1 // no line end", Error(1, END_TEXT), {}},
    };
    for (const auto& c : cases)
    {
        const PARSED parsed = Parse(c.szText);
        EXPECT_EQ(parsed.result, OE_F_FAIL) << c.szText;
        EXPECT_EQ(parsed.error, c.error) << c.szText;
        EXPECT_EQ(parsed.events, c.events) << c.szText;
    }
}

TEST(SimplePropTreeParser, KeepsOrDropsConditionalBlocks)
{
    const struct
    {
        const char* szSymbols;
        const char* szText;
        EVENTS events;
    } cases[] = {
        {"pc;debug", "R {\n@IF debug\n a = 1\n@END\n b = 2\n}", {"start R @1 a=1 b=2", "end R @6"}},
        // A dropped block leaves one line feed; the lines are still counted.
        {"pc", "R {\n@IF debug\n a = 1\n@END\n b = 2\n C {}\n}", {"start R @1 b=2", "start C @6", "end C @7", "end R @7"}},
        {nullptr, "R {\n@IF debug\n a = 1\n@END\n}", {"start R @1", "end R @5"}},
        // A word that is part of a symbol keeps its block.
        {"debug", "R {\n@IF deb\n a = 1\n@END\n}", {"start R @1 a=1", "end R @5"}},
        // Blanks after '@', any case, and a carriage return before the line feed.
        {"DEBUG", "R {\n@ if\tDebug   trailing words\r\n a = 1\n@\tEnd of it\r\n}", {"start R @1 a=1", "end R @5"}},
        // An empty word keeps nothing.
        {"debug", "R {\n@IF\n a = 1\n@END\n}", {"start R @1", "end R @5"}},
        // An '@' that does not start a line is an ordinary character.
        {"x", "R {\n @IF x = 1\n v = a@IF\n}", {"start R @1 @IFx=1 v=a@IF", "end R @4"}},
        // A block may open before the root node and split a value.
        {"a", "@IF a\nR {\n@END\n v = \"x\n@IF b\nhidden\n@END\ny\" }", {"start R @2 v=x\n\ny", "end R @8"}},
        // The directive's own line end stays: a name does not run into the next line.
        {"", "R {\n a = 1\n@IF z\n}\n@END\n}", {"start R @1 a=1", "end R @6"}},
        // The file may end on the last directive when nothing more is needed.
        {"", "R {}\n", {"start R @1", "end R @2"}},
    };
    for (const auto& c : cases)
    {
        for (oeUInt chunk : {0xFFFFFFFFu, 1u})
        {
            const PARSED parsed = Parse(c.szText, c.szSymbols, chunk);
            EXPECT_EQ(parsed.result, 0) << c.szText << " " << parsed.error;
            EXPECT_EQ(parsed.events, c.events) << c.szText << " chunk " << chunk;
        }
    }
}

TEST(SimplePropTreeParser, RefusesBrokenBlocks)
{
    const struct
    {
        const char* szSymbols;
        const char* szText;
        std::string error;
    } cases[] = {
        {"", "R {\n a = 1\n@END\n}", Error(3, "'@END' without matching '@IF'")},
        {"debug", "R {\n@IF debug\n@IF debug\n@END\n}", Error(3, "Invalid nested '@' Block")},
        {"", "R {\n@IF x\n@IF y\n@END\n}", Error(3, "Invalid nested '@' Block")},
        {"", "R {\n@ELSE\n}", Error(2, "Expected 'IF' or 'END'")},
        {"", "R {\n@\n}", Error(2, "Expected keyword after '@'")},
        {"", "R {\n@ +IF\n}", Error(2, "Expected keyword after '@'")},
        {"", "R {\n@", Error(2, "Expected keyword after '@'")},
        // The input ends inside a dropped block.
        {"", "@IF x\nR {}\n", Error(3, END_TEXT)},
        {"", "R {\n@IF x\n a = 1\n}\n", Error(5, END_TEXT)},
    };
    for (const auto& c : cases)
    {
        const PARSED parsed = Parse(c.szText, c.szSymbols);
        EXPECT_EQ(parsed.result, OE_F_FAIL) << c.szText;
        EXPECT_EQ(parsed.error, c.error) << c.szText;
    }
}

TEST(SimplePropTreeParser, KeepsItsSymbolsInCapitals)
{
    OE::CSimplePropTreeParser parser;
    const std::string longSymbol = std::string(255, 'a') + "bc";
    const struct
    {
        const char* szSymbols;
        std::string kept;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"pc;debug", "PC;DEBUG;"},
        {" pc , De bug;;\tx1,", "PC;DEBUG;X1;"},
        // A symbol is at most 255 characters; the rest starts the next one.
        {longSymbol.c_str(), std::string(255, 'A') + ";BC;"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(parser.setPreprocessorSymbols(c.szSymbols), 0);
        EXPECT_EQ(parser.getPreprocessorSymbols(), c.kept);
    }
}

// The root nodes of generated scenes can nest deep, but no deeper than XML.
TEST(SimplePropTreeParser, RefusesNestingDeeperThanTheLimit)
{
    const oeUInt limit = OE::CSimplePropTreeParser::MAX_DEPTH;
    std::string open;
    std::string close;
    for (oeUInt i = 0; i < limit; ++i)
    {
        open += "n {\n";
        close += "}";
    }
    const PARSED allowed = Parse(open + close);
    EXPECT_EQ(allowed.result, 0) << allowed.error;
    EXPECT_EQ(allowed.events.size(), 2u * limit);

    const PARSED refused = Parse(open + "n {" + close + "}");
    EXPECT_EQ(refused.result, OE_F_FAIL);
    EXPECT_EQ(refused.error, Error(limit + 1, "Nodes are nested deeper than 256 levels."));
    EXPECT_EQ(refused.events.size(), limit);
}

// The handler's answers: 1 stops with 1, a failure aborts with itself, at any
// depth; an exception from it stays in the library.
TEST(SimplePropTreeParser, TheHandlerCanStopOrAbort)
{
    const std::string text = "R { C1 {} C2 { X { a = 1 } } }";
    OE::CSimplePropTreeParser parser;
    OETest::CXMLRecorder recorder;
    recorder.m_bLines = false;
    parser.setHandler(&recorder);
    recorder.m_Answer = [](const std::string& event) { return event == "start C2" ? 1 : 5; };
    OETest::CStringTextStream stream(text);
    oeConstStr szError = nullptr;
    EXPECT_EQ(parser.parse(&stream, &szError), 1);
    EXPECT_STREQ(szError, "");
    EXPECT_EQ(recorder.m_Events, (EVENTS{"start R", "start C1", "end C1", "start C2"}));

    for (const char* szAt : {"start X a=1", "end X", "end C2", "end R"})
    {
        OETest::CStringTextStream again(text);
        recorder.m_Events.clear();
        recorder.m_Answer = [szAt](const std::string& event) { return event == szAt ? OE_F_INVALID_ARG : 0; };
        EXPECT_EQ(parser.parse(&again, &szError), OE_F_INVALID_ARG) << szAt;
        EXPECT_EQ(recorder.m_Events.back(), szAt);
    }

    // The parse is on the trace stack while the handler runs.
    OETest::CStringTextStream traced(text);
    std::string trace;
    recorder.m_Answer = [&trace](const std::string&) {
        trace = GetStackTrace();
        return 0;
    };
    EXPECT_EQ(parser.parse(&traced, nullptr), 0);
    EXPECT_NE(trace.find("OE::CSimplePropTreeParser::parse"), std::string::npos) << trace;

    OETest::CStringTextStream thrown(text);
    recorder.m_Answer = [](const std::string& event) -> oeResult {
        if (event == "end X")
            throw std::runtime_error("handler");
        return 0;
    };
    EXPECT_EQ(parser.parse(&thrown, &szError), OE_F_FAIL);
    EXPECT_STREQ(szError, "Error around line: 1. An unknown error occured parsing property tree.");
}

// Reads of any size give the same reports, directives and runs across blocks.
TEST(SimplePropTreeParser, BlocksOfAnySizeReadAlike)
{
    std::string text = "// generated\nTemplates\n{\n";
    for (int i = 0; i < 200; ++i)
    {
        const std::string n = std::to_string(i);
        text += "  Item" + n + " { id = " + n + " name = \"n\\t" + n + "\" /* a comment */ path = a/b" + n + "\n";
        text += i % 3 ? "@IF PC\n" : "@IF NONE\n";
        text += "    only = " + n + "\n@END\n  }\n";
    }
    text += "  Long { v = \"" + std::string(5000, 'x') + "\" w = " + std::string(3000, 'y') + " }\n}";
    ASSERT_GT(text.size(), 4 * OE::CSimplePropTreeParser::READ_BUFFER_SIZE);
    const PARSED whole = Parse(text, "pc");
    ASSERT_EQ(whole.result, 0) << whole.error;
    ASSERT_EQ(whole.events.size(), 2u + 201u * 2u);
    EXPECT_EQ(whole.events[1], "start Item0 @4 id=0 name=n\t0 path=a/b0");
    EXPECT_EQ(whole.events[3], "start Item1 @9 id=1 name=n\t1 path=a/b1 only=1");
    EXPECT_EQ(whole.events.back(), "end Templates @1005");
    for (oeUInt chunk : {1u, 2u, 7u, 2047u})
    {
        const PARSED pieces = Parse(text, "pc", chunk);
        EXPECT_EQ(pieces.result, 0) << chunk;
        EXPECT_EQ(pieces.events, whole.events) << chunk;
    }
}

// A stream that fails, no stream at all, and a parser used again after an error.
TEST(SimplePropTreeParser, StreamFailuresAndReuse)
{
    OE::CSimplePropTreeParser parser;
    OETest::CXMLRecorder recorder;
    parser.setHandler(&recorder);
    std::string text = "R { v = ";
    text.append(3000, 'x');
    text += " }";
    OETest::CStringTextStream failing(text);
    failing.m_FailAt = 2048;
    oeConstStr szError = nullptr;
    EXPECT_EQ(parser.parse(&failing, &szError), OE_F_FAIL);
    EXPECT_EQ(std::string(szError), Error(1, END_TEXT));

    {
        OETest::CAssertCapture asserts;
        EXPECT_EQ(parser.parse(nullptr, &szError), OE_F_FAIL);
        ASSERT_EQ(asserts.count(), 1u);
        EXPECT_EQ(asserts.reports()[0].expression, "pSource");
        EXPECT_STREQ(szError, "");
    }

    // The directive state and the line count start again with each parse.
    OETest::CStringTextStream open("@IF x\nR {}\n");
    EXPECT_EQ(parser.parse(&open, nullptr), OE_F_FAIL);
    OETest::CStringTextStream good(text);
    recorder.m_Events.clear();
    EXPECT_EQ(parser.parse(&good, &szError), 0);
    EXPECT_STREQ(szError, "");
    EXPECT_EQ(recorder.m_Events.size(), 2u);
    EXPECT_EQ(recorder.m_Events[1], "end R @1");

    // Without a handler the text is still read, and still checked.
    parser.setHandler(nullptr);
    OETest::CStringTextStream silent("R { C { a = \"\\x\" } }");
    EXPECT_EQ(parser.parse(&silent, nullptr), OE_F_FAIL);
}

// The factory lends parsers two a block; a parser borrows its texts from the
// string-buffer pool and gives back everything it took.
TEST(SimplePropTreeParser, ComesFromItsFactoryWithPooledTexts)
{
    OE::CreateStringBufferPool();
    const oeUInt usedBefore = OE::g_pStringBufferPool->getUsedCount();
    OE::CSimplePropTreeParser::FACTORY* const pFactory = OE::CSimplePropTreeParser::getFactory();
    EXPECT_STREQ(pFactory->getInfo()->szType, "SimplePropTreeParser");
    EXPECT_STREQ(pFactory->getInfo()->szDescription, "Simple PropTree Parser.");
    OE::IObject* pObject = nullptr;
    ASSERT_EQ(pFactory->createInstance(&pObject), 0);

    void* pParser = nullptr;
    ASSERT_EQ(pObject->getInterface(OE_IID_PROPTREE_PARSER, &pParser), 0);
    void* pBase = nullptr;
    EXPECT_EQ(pObject->getInterface(OE_IID_OBJECT, &pBase), 0);
    EXPECT_EQ(pBase, static_cast<void*>(pObject));
    void* pOther = nullptr;
    EXPECT_EQ(pObject->getInterface(OE_IID_XML_PARSER, &pOther), OE_F_NO_INTERFACE);

    OETest::CXMLRecorder recorder;
    OETest::CStringTextStream stream("A { B { C { x = 1 y = 2 z = 3 } } }");
    OE::IPropTreeParser* const pTree = static_cast<OE::IPropTreeParser*>(pParser);
    EXPECT_EQ(pTree->setHandler(&recorder), 0);
    EXPECT_EQ(pTree->parse(&stream, nullptr), 0);
    EXPECT_EQ(recorder.m_Events.size(), 6u);
    EXPECT_GT(OE::g_pStringBufferPool->getUsedCount(), usedBefore);
    EXPECT_EQ(pFactory->getLiveCount(), 1u);
    pTree->release();
    EXPECT_EQ(pFactory->getLiveCount(), 0u);
    EXPECT_EQ(OE::g_pStringBufferPool->getUsedCount(), usedBefore);
    OE::CSimplePropTreeParser::deleteFactory(pFactory);
    OE::DeleteStringBufferPool();
}

// Files come through the "ResourceManager"; the stream is closed after the parse.
TEST(SimplePropTreeParser, ParsesFilesThroughTheResourceManager)
{
    OE::CSimplePropTreeParser parser;
    OETest::CXMLRecorder recorder;
    parser.setHandler(&recorder);
    oeConstStr szError = nullptr;
    EXPECT_LT(parser.parseFile("a.template", &szError), 0);
    EXPECT_STREQ(szError, "Error around line: 1. Could not load resource manager component.");

    OE::CreateRegistries();
    OETest::COneTextResourceManager manager;
    ASSERT_EQ(AddComponentInstance("ResourceManager", &manager), 0);
    EXPECT_EQ(parser.parseFile("a.template", &szError), OE_F_NOT_IMPLEMENTED);
    EXPECT_STREQ(szError, "Error around line: 1. Error opening PropTree file.");

    OETest::CStringTextStream stream("R\n{\n a = 1 }");
    manager.m_pStream = &stream;
    EXPECT_EQ(parser.parseFile("a.template", &szError), 0);
    EXPECT_STREQ(szError, "");
    EXPECT_TRUE(stream.m_bClosed);
    EXPECT_EQ(recorder.m_Events, (EVENTS{"start R @1 a=1", "end R @3"}));
    EXPECT_EQ(manager.m_Opened, (std::vector<std::string>{"a.template 5", "a.template 5"}));
    RemoveComponentInstance("ResourceManager");
    OE::DestroyRegistriesAndModules();
}

// The core makes it by its type name (its place in the core module's list is
// under test with the module's other factories).
TEST(SimplePropTreeParser, IsACoreComponent)
{
    ASSERT_EQ(OETest::StartCoreRegistries(), 0);
    void* pParser = nullptr;
    ASSERT_EQ(CreateComponent("SimplePropTreeParser", OE_IID_PROPTREE_PARSER, &pParser), 0);
    OETest::CStringTextStream stream("R { a = 1 }");
    OETest::CXMLRecorder recorder;
    OE::IPropTreeParser* const pTree = static_cast<OE::IPropTreeParser*>(pParser);
    pTree->setHandler(&recorder);
    EXPECT_EQ(pTree->parse(&stream, nullptr), 0);
    EXPECT_EQ(recorder.m_Events.size(), 2u);
    pTree->release();
    OETest::StopCoreRegistries();
}

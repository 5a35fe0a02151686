// The XML, property-tree and CSV parsers under a handler that parses again
// with the same parser, or releases it, from inside a report: the nested
// parse is refused and the running one goes on as if nothing happened; the
// release waits until the running parse returns.
#include "oeCore/csv/CSimpleCSVParser.h"
#include "oeCore/oeComponents.h"
#include "oeCore/proptree/CSimplePropTreeParser.h"
#include "oeCore/system/ModuleRegistry.h"
#include "oeCore/xml/CSimpleXMLParser.h"

#include "ResourceManagerStub.h"
#include "xml/XMLRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::string> EVENTS;

const char ALREADY_PARSING[] = "A parse is already running on this parser.";

// Six reports from each parser.
template <class PARSER>
struct KIND;
template <>
struct KIND<OE::CSimpleXMLParser>
{
    static constexpr const char* TEXT = "<a><b/><c/></a>";
};
template <>
struct KIND<OE::CSimplePropTreeParser>
{
    static constexpr const char* TEXT = "a { b { } c { } }";
};
template <>
struct KIND<OE::CSimpleCSVParser>
{
    static constexpr const char* TEXT = "a\nb\nc\nd\ne\nf\n";
};

// Records every report and hands its number (from 1) to m_OnReport.
class CHookHandler final : public OE::IXMLHandler, public OE::ICSVHandler
{
public:
    oeResult startElement(oeConstStr szName, oeUInt, oeUInt, const OE::KEY_VALUE_PAIR*) override
    {
        return report("start " + std::string(szName));
    }
    oeResult endElement(oeConstStr szName, oeUInt) override { return report("end " + std::string(szName)); }
    oeResult characters(oeConstStr szText) override { return report("chars " + std::string(szText)); }
    oeResult whitespace(oeConstStr szText) override { return report("ws " + std::string(szText)); }
    oeResult row(oeUInt numFields, const oeConstStr* fields) override
    {
        return report("row " + std::string(numFields ? fields[0] : ""));
    }

    EVENTS m_Events;
    std::function<void(size_t)> m_OnReport;

private:
    oeResult report(const std::string& event)
    {
        m_Events.push_back(event);
        if (m_OnReport)
            m_OnReport(m_Events.size());
        return 0;
    }
};

template <class PARSER>
class StreamParserReentry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pFactory = PARSER::getFactory();
        OE::IObject* pObject = nullptr;
        ASSERT_EQ(m_pFactory->createInstance(&pObject), 0);
        m_pParser = static_cast<PARSER*>(pObject);
        m_pParser->setHandler(&m_Handler);
    }
    void TearDown() override
    {
        if (m_pFactory->getLiveCount())
            m_pParser->release();
        PARSER::deleteFactory(m_pFactory);
    }

    // The reports of the text, read by a parser of its own.
    static EVENTS plain()
    {
        PARSER parser;
        CHookHandler handler;
        parser.setHandler(&handler);
        OETest::CStringTextStream stream(KIND<PARSER>::TEXT);
        EXPECT_EQ(parser.parse(&stream, nullptr), 0);
        return handler.m_Events;
    }

    typename PARSER::FACTORY* m_pFactory = nullptr;
    PARSER* m_pParser = nullptr;
    CHookHandler m_Handler;
};

typedef ::testing::Types<OE::CSimpleXMLParser, OE::CSimplePropTreeParser, OE::CSimpleCSVParser> PARSERS;
TYPED_TEST_SUITE(StreamParserReentry, PARSERS);
}

// A parse or parseFile from a report, at the first, a middle and the last,
// is refused with its own text; the running parse reads on, as it would have.
TYPED_TEST(StreamParserReentry, ANestedParseIsRefused)
{
    const EVENTS expected = this->plain();
    ASSERT_EQ(expected.size(), 6u);
    for (size_t at : {1u, 3u, 6u})
    {
        for (bool bFile : {false, true})
        {
            this->m_Handler.m_Events.clear();
            oeResult nested = 0;
            std::string nestedError = "(none)";
            OETest::CStringTextStream inner(KIND<TypeParam>::TEXT);
            this->m_Handler.m_OnReport = [&](size_t report) {
                if (report != at)
                    return;
                oeConstStr szError = nullptr;
                nested = bFile ? this->m_pParser->parseFile("inner", &szError)
                               : this->m_pParser->parse(&inner, &szError);
                nestedError = szError ? szError : "(null)";
            };
            OETest::CStringTextStream outer(KIND<TypeParam>::TEXT);
            oeConstStr szError = nullptr;
            EXPECT_EQ(this->m_pParser->parse(&outer, &szError), 0) << at << " " << bFile;
            EXPECT_STREQ(szError, "") << at << " " << bFile;
            EXPECT_EQ(nested, OE_F_FAIL) << at << " " << bFile;
            EXPECT_EQ(nestedError, ALREADY_PARSING) << at << " " << bFile;
            EXPECT_EQ(this->m_Handler.m_Events, expected) << at << " " << bFile;
        }
    }
    // Refused without a trace: the parser parses as before.
    this->m_Handler.m_OnReport = nullptr;
    this->m_Handler.m_Events.clear();
    OETest::CStringTextStream again(KIND<TypeParam>::TEXT);
    EXPECT_EQ(this->m_pParser->parse(&again, nullptr), 0);
    EXPECT_EQ(this->m_Handler.m_Events, expected);
}

// A release from a report leaves the parser to the end of the parse, which
// goes on to the last report; its error text is then "". From parseFile, the
// stream is closed first.
TYPED_TEST(StreamParserReentry, AReleaseWaitsForTheParseToReturn)
{
    const EVENTS expected = this->plain();
    OE::CreateRegistries();
    OETest::COneTextResourceManager manager;
    ASSERT_EQ(AddComponentInstance("ResourceManager", &manager), 0);
    for (bool bFile : {false, true})
    {
        OE::IObject* pObject = nullptr;
        ASSERT_EQ(this->m_pFactory->createInstance(&pObject), 0);
        TypeParam* const pParser = static_cast<TypeParam*>(pObject);
        CHookHandler handler;
        pParser->setHandler(&handler);
        oeUInt liveAtLast = 0;
        handler.m_OnReport = [&](size_t report) {
            if (report == 2)
                pParser->release();
            if (report == expected.size())
                liveAtLast = this->m_pFactory->getLiveCount();
        };
        OETest::CStringTextStream stream(KIND<TypeParam>::TEXT);
        manager.m_pStream = &stream;
        oeConstStr szError = nullptr;
        EXPECT_EQ(bFile ? pParser->parseFile("a", &szError) : pParser->parse(&stream, &szError), 0) << bFile;
        EXPECT_STREQ(szError, "") << bFile;
        EXPECT_EQ(handler.m_Events, expected) << bFile;
        EXPECT_EQ(liveAtLast, 2u) << bFile;
        EXPECT_EQ(this->m_pFactory->getLiveCount(), 1u) << bFile;
        EXPECT_EQ(stream.m_bClosed, bFile);
    }
    RemoveComponentInstance("ResourceManager");
    OE::DestroyRegistriesAndModules();
}

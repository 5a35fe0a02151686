// The parser and expat over the XML files Debian installs, with the DOCTYPE
// cut out (the parser refuses one): the same elements, attributes and texts
// in the same order, expat's texts brought to the parser's rules.
#include "oeCore/xml/CSimpleXMLParser.h"

#include "XMLRecorder.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The set must equal the one flush() searches with: its trimming loop relies on the first
// character found there not being blank here.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Expat's reports in the recorder's words, without lines.
class CExpatEvents
{
public:
    std::vector<std::string> m_Events;
    // Expat may hand over one run of text in several calls, for instance around an entity or a
    // line feed, so the pieces are joined here until a tag or a comment flushes them.
    std::string m_Text;

    // A text as the parser reports it: leading white space, the rest trimmed,
    // the trailing white space reversed; white space alone is dropped.
    void flush()
    {
        const size_t first = m_Text.find_first_not_of(" \t\r\n");
        if (first != std::string::npos)
        {
            size_t last = m_Text.size();
            // This needs no lower bound: the character at first is not blank, so last stops at
            // first + 1 at the latest.
            while (IsBlank(m_Text[last - 1]))
                --last;
            if (first)
                m_Events.push_back("ws " + m_Text.substr(0, first));
            m_Events.push_back("chars " + m_Text.substr(first, last - first));
            // For "  hello \n", first is 2, last is 7 and the size 9, so the two characters from
            // the end give "\n " after "ws   " and "chars hello".
            if (last != m_Text.size())
                m_Events.push_back("ws " + std::string(m_Text.rbegin(), m_Text.rbegin() + (m_Text.size() - last)));
        }
        m_Text.clear();
    }

    static void XMLCALL start(void* pData, const XML_Char* szName, const XML_Char** pAttributes)
    {
        CExpatEvents& self = *static_cast<CExpatEvents*>(pData);
        // The pending text stands before this tag, so its events must be recorded first.
        self.flush();
        std::string event = "start " + std::string(szName);
        // Expat passes names and values in turn, ended by a null pointer, hence the step of two.
        for (; *pAttributes; pAttributes += 2)
            event += " " + std::string(pAttributes[0]) + "=" + pAttributes[1];
        self.m_Events.push_back(event);
    }
    static void XMLCALL end(void* pData, const XML_Char* szName)
    {
        CExpatEvents& self = *static_cast<CExpatEvents*>(pData);
        self.flush();
        self.m_Events.push_back("end " + std::string(szName));
    }
    static void XMLCALL text(void* pData, const XML_Char* s, int length)
    {
        // Expat's text is not null-terminated; only the length bounds it.
        static_cast<CExpatEvents*>(pData)->m_Text.append(s, static_cast<size_t>(length));
    }
    // A comment ends a text for the parser.
    static void XMLCALL comment(void* pData, const XML_Char*) { static_cast<CExpatEvents*>(pData)->flush(); }
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The document without its DOCTYPE, internal subset included.
std::string WithoutDoctype(std::string text)
{
    const size_t start = text.find("<!DOCTYPE");
    if (start == std::string::npos)
        return text;
    const size_t subset = text.find('[', start);
    const size_t close = text.find('>', start);
    size_t end = close;
    // A '[' before the first '>' opens an internal subset, whose declarations hold '>' themselves.
    // In "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>" close is 28, inside the subset, while "]>" at 29
    // makes end 30; erasing 31 characters leaves "<a/>". A '[' after close belongs to later
    // content and is ignored.
    if (subset != std::string::npos && subset < close)
        end = text.find("]>", subset) + 1;
    return text.erase(start, end + 1 - start);
}
}

TEST(SimpleXMLParserAgainstExpat, DebianXMLFilesReadAlike)
{
    const std::vector<fs::path> files = {
        "/usr/share/mime/packages/freedesktop.org.xml", "/usr/share/xml/iso-codes/iso_639-3.xml",
        "/usr/share/xml/iso-codes/iso_3166-1.xml",      "/usr/share/xml/iso-codes/iso_639-2.xml",
        "/usr/share/xml/iso-codes/iso_4217.xml",        "/usr/share/xml/iso-codes/iso_15924.xml",
    };
    size_t compared = 0;
    for (const fs::path& file : files)
    {
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(fs::exists(file)) << "tools/setup.sh installs shared-mime-info and iso-codes";
        const std::string text = WithoutDoctype(ReadFile(file));
        ASSERT_EQ(text.find("<!DOCTYPE"), std::string::npos);

        CExpatEvents expat;
        XML_Parser pExpat = XML_ParserCreate(nullptr);
        // A failed ASSERT returns from the test at once, so the owner frees the parser on that
        // path too.
        std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> owner(pExpat, &XML_ParserFree);
        XML_SetUserData(pExpat, &expat);
        XML_SetElementHandler(pExpat, &CExpatEvents::start, &CExpatEvents::end);
        XML_SetCharacterDataHandler(pExpat, &CExpatEvents::text);
        XML_SetCommentHandler(pExpat, &CExpatEvents::comment);
        // The final 1 marks this as the last piece, so expat also reports a document that ends too
        // early.
        ASSERT_EQ(XML_Parse(pExpat, text.data(), static_cast<int>(text.size()), 1), XML_STATUS_OK)
            << XML_ErrorString(XML_GetErrorCode(pExpat));

        OE::CSimpleXMLParser parser;
        OETest::CXMLRecorder recorder;
        recorder.m_bLines = false;
        OETest::CStringTextStream stream(text);
        parser.setHandler(&recorder);
        oeConstStr szError = nullptr;
        ASSERT_EQ(parser.parse(&stream, &szError), 0) << szError;

        // Equal sizes keep the index below within both lists.
        ASSERT_EQ(recorder.m_Events.size(), expat.m_Events.size());
        for (size_t i = 0; i < expat.m_Events.size(); ++i)
            ASSERT_EQ(recorder.m_Events[i], expat.m_Events[i]) << "event " << i;
        compared += expat.m_Events.size();
    }
    // Two empty event lists would also compare equal; the total shows that real content was
    // compared.
    EXPECT_GT(compared, 100000u);
}

// The simple XML parser over the shared MIME database (about 2.4 MB, its
// DOCTYPE cut: the parser refuses one), counting elements in its callbacks,
// beside expat doing the same and pugixml parsing into its document and
// walking it. Each parses the text from memory.
#include "oeCore/xml/CSimpleXMLParser.h"

#include "BenchSummary.h"
#include "xml/XMLRecorder.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#if defined(OE_BENCH_HAVE_EXPAT)
#  include <expat.h>
#endif
#if defined(OE_BENCH_HAVE_PUGIXML)
#  include <pugixml.hpp>
#endif

namespace
{
const char XML_FILE[] = "/usr/share/mime/packages/freedesktop.org.xml";

// Empty when the file is missing.
const std::string& Document()
{
    static const std::string s_Text = [] {
        std::ifstream in(XML_FILE, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t start = text.find("<!DOCTYPE");
        if (start != std::string::npos)
        {
            const size_t end = text.find("]>", start);
            if (end != std::string::npos)
                text.erase(start, end + 2 - start);
        }
        return text;
    }();
    return s_Text;
}

bool HaveDocument(benchmark::State& state)
{
    if (!Document().empty())
        return true;
    state.SkipWithError("freedesktop.org.xml is missing (shared-mime-info)");
    return false;
}

void Report(benchmark::State& state, size_t elements)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
    state.counters["elements"] = static_cast<double>(elements);
}

class CElementCounter final : public OE::IXMLHandler
{
public:
    oeResult startElement(oeConstStr, oeUInt, oeUInt, const OE::KEY_VALUE_PAIR*) override
    {
        ++m_Elements;
        return 0;
    }
    oeResult endElement(oeConstStr, oeUInt) override { return 0; }
    oeResult characters(oeConstStr) override { return 0; }
    oeResult whitespace(oeConstStr) override { return 0; }

    size_t m_Elements = 0;
};

void BM_XML_SimpleXMLParser(benchmark::State& state)
{
    if (!HaveDocument(state))
        return;
    OE::CSimpleXMLParser parser;
    CElementCounter counter;
    parser.setHandler(&counter);
    OETest::CStringTextStream stream(Document());
    for (auto _ : state)
    {
        counter.m_Elements = 0;
        stream.setPos(0, OE::FILE_POS_START);
        if (parser.parse(&stream, nullptr) != 0)
            state.SkipWithError("the parser refused the document");
        benchmark::DoNotOptimize(counter.m_Elements);
    }
    Report(state, counter.m_Elements);
}
BENCHMARK(BM_XML_SimpleXMLParser)->Unit(benchmark::kMillisecond);

#if defined(OE_BENCH_HAVE_EXPAT)
void XMLCALL CountStart(void* pData, const XML_Char*, const XML_Char**)
{
    ++*static_cast<size_t*>(pData);
}
void XMLCALL IgnoreEnd(void*, const XML_Char*) {}
void XMLCALL IgnoreText(void*, const XML_Char*, int) {}

void BM_XML_Expat(benchmark::State& state)
{
    if (!HaveDocument(state))
        return;
    size_t elements = 0;
    for (auto _ : state)
    {
        elements = 0;
        XML_Parser pParser = XML_ParserCreate(nullptr);
        XML_SetUserData(pParser, &elements);
        XML_SetElementHandler(pParser, &CountStart, &IgnoreEnd);
        XML_SetCharacterDataHandler(pParser, &IgnoreText);
        if (XML_Parse(pParser, Document().data(), static_cast<int>(Document().size()), 1) != XML_STATUS_OK)
            state.SkipWithError("expat refused the document");
        XML_ParserFree(pParser);
        benchmark::DoNotOptimize(elements);
    }
    Report(state, elements);
}
BENCHMARK(BM_XML_Expat)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("XML: parse 2.4 MB, counting elements", "BM_XML_SimpleXMLParser", "BM_XML_Expat", 1.0);
#endif

#if defined(OE_BENCH_HAVE_PUGIXML)
size_t CountElements(const pugi::xml_node& node)
{
    size_t count = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            count += 1 + CountElements(child);
    return count;
}

void BM_XML_Pugixml(benchmark::State& state)
{
    if (!HaveDocument(state))
        return;
    size_t elements = 0;
    for (auto _ : state)
    {
        pugi::xml_document document;
        if (!document.load_buffer(Document().data(), Document().size()))
            state.SkipWithError("pugixml refused the document");
        elements = CountElements(document);
        benchmark::DoNotOptimize(elements);
    }
    Report(state, elements);
}
BENCHMARK(BM_XML_Pugixml)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("XML: parse 2.4 MB, counting elements (document)", "BM_XML_SimpleXMLParser", "BM_XML_Pugixml", 1.5);
#endif
}

// The simple XML parser over the shared MIME database (about 2.4 MB, its
// DOCTYPE cut: the parser refuses one), counting elements in its callbacks,
// beside expat doing the same and pugixml parsing into its document and
// walking it. Each parses the text from memory. Then the XML document: the
// same text read into its tree, the memory that tree keeps a node, and a tree
// of 100,000 nodes built and written, beside pugixml doing the same with its
// own; and the children of one element taken out one by one from the front.
#include "oeCore/xml/CSimpleXMLParser.h"
#include "oeCore/xml/CXMLDocument.h"

#include "BenchHeap.h"
#include "BenchSummary.h"
#include "xml/XMLRecorder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(OE_BENCH_HAVE_EXPAT)
#  include <expat.h>
#endif
#if defined(OE_BENCH_HAVE_PUGIXML)
#  include <pugixml.hpp>
#endif

namespace
{
// The sizes in the summary titles are those of one release of this file; the byte rate is worked
// out from the text really read.
const char XML_FILE[] = "/usr/share/mime/packages/freedesktop.org.xml";

// Empty when the file is missing.
const std::string& Document()
{
    // Read on the first call and kept, so the parsing rows share one text and the disk stays out
    // of their timing.
    static const std::string s_Text = [] {
        std::ifstream in(XML_FILE, std::ios::binary);
        // The extra parentheses around the first argument keep the line from being read as a
        // function declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t start = text.find("<!DOCTYPE");
        if (start != std::string::npos)
        {
            // Looks for the "]>" that closes a DOCTYPE with an internal subset. Without one the
            // text is left whole.
            const size_t end = text.find("]>", start);
            // The 2 takes the "]>" along: with start at 40 and end at 100, 62 characters go, from
            // 40 to 101.
            if (end != std::string::npos)
                text.erase(start, end + 2 - start);
        }
        return text;
    }();
    return s_Text;
}

// SkipWithError marks the row but does not leave the benchmark, so a caller has to return at once
// when this gives false.
bool HaveDocument(benchmark::State& state)
{
    if (!Document().empty())
        return true;
    state.SkipWithError("freedesktop.org.xml is missing (shared-mime-info)");
    return false;
}

// Called after the loop, when the iteration count is final. The number passed is the caller's own:
// the counting rows give all elements, the two tree rows only the children of the top node.
void Report(benchmark::State& state, size_t elements)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
    state.counters["elements"] = static_cast<double>(elements);
}

// Counts at the start call alone, so an element adds one whether or not it has content. The other
// callbacks do nothing, which leaves the parser's own work as the cost.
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
    // The parser is handed the counter's address, so the counter must live as long as parsing goes
    // on.
    parser.setHandler(&counter);
    OETest::CStringTextStream stream(Document());
    for (auto _ : state)
    {
        counter.m_Elements = 0;
        // A parse leaves the stream at the end of what it read. Without going back to the start
        // the next pass would not see the document again.
        stream.setPos(0, OE::FILE_POS_START);
        if (parser.parse(&stream, nullptr) != 0)
            state.SkipWithError("the parser refused the document");
        benchmark::DoNotOptimize(counter.m_Elements);
    }
    Report(state, counter.m_Elements);
}
BENCHMARK(BM_XML_SimpleXMLParser)->Unit(benchmark::kMillisecond);

#if defined(OE_BENCH_HAVE_EXPAT)
// pData is what XML_SetUserData was given, here the benchmark's own count, so the cast must match
// that variable's type.
void XMLCALL CountStart(void* pData, const XML_Char*, const XML_Char**)
{
    ++*static_cast<size_t*>(pData);
}
void XMLCALL IgnoreEnd(void*, const XML_Char*) {}
// Registered although empty, so that expat also pays for a call at each end tag and each piece of
// text, as the engine parser does.
void XMLCALL IgnoreText(void*, const XML_Char*, int) {}

void BM_XML_Expat(benchmark::State& state)
{
    if (!HaveDocument(state))
        return;
    size_t elements = 0;
    for (auto _ : state)
    {
        elements = 0;
        // An expat parser that has seen its final buffer takes no more text unless it is reset, so
        // each pass makes and frees one, and that is timed.
        XML_Parser pParser = XML_ParserCreate(nullptr);
        XML_SetUserData(pParser, &elements);
        XML_SetElementHandler(pParser, &CountStart, &IgnoreEnd);
        XML_SetCharacterDataHandler(pParser, &IgnoreText);
        // The last argument says that this buffer is the whole text and nothing follows.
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
// Goes down the tree by recursion and leaves out the node it is given. For a document whose root
// has two empty elements the root's call gives 2 and the document's 1 + 2 = 3.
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
        // The walk belongs to the timed work: the callback parsers count while they read, and
        // pugixml can count only once its tree is built.
        elements = CountElements(document);
        benchmark::DoNotOptimize(elements);
    }
    Report(state, elements);
}
BENCHMARK(BM_XML_Pugixml)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("XML: parse 2.4 MB, counting elements (document)", "BM_XML_SimpleXMLParser", "BM_XML_Pugixml", 1.5);
#endif

// The document keeps what pugixml keeps by default: no comments, no texts of
// white space alone.
void BM_XMLDocument_Parse(benchmark::State& state)
{
    if (!HaveDocument(state))
        return;
    // One document takes the text again on each pass, where the pugixml row makes a new document
    // each time.
    OE::CXMLDocument document;
    OETest::CStringTextStream stream(Document());
    for (auto _ : state)
    {
        stream.setPos(0, OE::FILE_POS_START);
        if (document.parse(&stream, true, true, nullptr) != 0)
            state.SkipWithError("the document refused the text");
        benchmark::DoNotOptimize(document.getRoot());
    }
    // The loop leaves the last tree in place, so the children of the root are counted here without
    // being timed.
    Report(state, document.getRoot()->getChildNodes()->getCount());
}
BENCHMARK(BM_XMLDocument_Parse)->Unit(benchmark::kMillisecond);

// Elements, attributes, texts and comments below and with the node.
size_t CountNodes(OE::IXMLNode* pNode)
{
    // Starts at 1 for the node itself. An element with two attributes and one text gives 1 + 2 + 1
    // = 4.
    size_t count = 1;
    // The list may be null, which counts as no attributes. Attributes are added by number because
    // the walk over the children does not meet them.
    if (OE::IXMLNodeList* const pAttributes = pNode->getAttributes())
        count += pAttributes->getCount();
    for (OE::IXMLNode* pChild = pNode->getFirstChild(); pChild; pChild = pChild->getNextSibling())
        count += CountNodes(pChild);
    return count;
}

// What a parsed document keeps a node, the text it was read from included
// (both keep it: pugixml reads a copy in place).
void BM_XMLDocument_Memory(benchmark::State& state)
{
    if (!HaveDocument(state))
        return;
    size_t nodes = 0;
    double kept = 0;
    for (auto _ : state)
    {
        OE::CXMLDocument document;
        OETest::CStringTextStream stream(Document());
        // Taken once the stream exists, so the stream's own storage is not counted as part of the
        // tree.
        const double before = OEBench::HeapInUse();
        if (document.parse(&stream, true, true, nullptr) != 0)
            state.SkipWithError("the document refused the text");
        // Read before the nodes are counted, so that nothing the walk might allocate gets into the
        // figure.
        kept = OEBench::HeapInUse() - before;
        nodes = CountNodes(document.getRoot());
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["bytes_per_node"] = kept / static_cast<double>(nodes);
}
// The row measures memory and not time, so one pass is enough. Fixing the count also adds
// "/iterations:1" to the name, and the summary has to use that longer name.
BENCHMARK(BM_XMLDocument_Memory)->Iterations(1);

// The children of one element, n of them, each taken out from the front and
// released: time per child.
void BM_XMLDocument_RemoveFirstChild(benchmark::State& state)
{
    const int children = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        // Building the children is kept out of the time; only taking them out is measured.
        state.PauseTiming();
        OE::CXMLDocument document;
        OE::IXMLNode* const pRoot = document.getRoot();
        for (int i = 0; i < children; ++i)
        {
            OE::IXMLNode* const pChild = document.createNode(OE::XML_NODE_ELEMENT);
            pChild->setName("Entity");
            pRoot->appendChild(pChild);
        }
        state.ResumeTiming();
        // The first child is fetched anew on each turn and the loop ends when there is none, so no
        // pointer to a removed node is followed.
        while (OE::IXMLNode* const pChild = pRoot->getFirstChild())
        {
            // Taken out before it is released, so the node is still there while it is being
            // unlinked.
            pRoot->removeChild(pChild);
            pChild->release();
        }
        benchmark::DoNotOptimize(pRoot->getChildNodes()->getCount());
    }
    state.SetItemsProcessed(state.iterations() * children);
}
// The second size is four times the first. If a removal costs the same however many children
// remain, the time per child stays level; if it had to walk or shift the rest, it would grow about
// fourfold.
BENCHMARK(BM_XMLDocument_RemoveFirstChild)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("XML document: children taken out from the front, 64,000 against 16,000 a child",
                 "BM_XMLDocument_RemoveFirstChild/64000", "BM_XMLDocument_RemoveFirstChild/16000", 1.5);

// The tree of both builders: a root with 25,000 entities, each with two
// attributes and a text, 100,000 nodes below the root.
constexpr int TREE_ENTITIES = 25000;

// Made once, from "Entity_0" to "Entity_24999", and fetched before the loops, so neither builder's
// time includes making the names.
const std::vector<std::string>& EntityNames()
{
    static const std::vector<std::string> s_Names = [] {
        std::vector<std::string> names;
        for (int i = 0; i < TREE_ENTITIES; ++i)
            names.push_back("Entity_" + std::to_string(i));
        return names;
    }();
    return s_Names;
}

void BM_XMLDocument_BuildAndWrite(benchmark::State& state)
{
    const std::vector<std::string>& names = EntityNames();
    size_t written = 0;
    for (auto _ : state)
    {
        OE::CXMLDocument document;
        OE::IXMLNode* const pRoot = document.getRoot();
        pRoot->setName("Scene");
        for (const std::string& name : names)
        {
            OE::IXMLNode* const pEntity = document.createNode(OE::XML_NODE_ELEMENT);
            pEntity->setName("Entity");
            pEntity->setAttribute("name", name.c_str());
            pEntity->setAttribute("layer", "Default");
            OE::IXMLNode* const pText = document.createNode(OE::XML_NODE_TEXT);
            // The "<" cannot stand as it is in XML text, so writing has something to escape for
            // each entity.
            pText->setValue("a < b");
            pEntity->appendChild(pText);
            pRoot->appendChild(pEntity);
        }
        // The length is found by running over the whole output, and that is timed as well.
        written = std::strlen(document.write(true));
        benchmark::DoNotOptimize(written);
    }
    // Element, two attributes and text make 4 nodes an entity, and 25,000 times 4 is 100,000. The
    // root is not counted.
    state.SetItemsProcessed(state.iterations() * TREE_ENTITIES * 4);
    state.counters["bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_XMLDocument_BuildAndWrite)->Unit(benchmark::kMillisecond);

#if defined(OE_BENCH_HAVE_PUGIXML)
void BM_XML_PugixmlParseDocument(benchmark::State& state)
{
    if (!HaveDocument(state))
        return;
    size_t children = 0;
    for (auto _ : state)
    {
        pugi::xml_document document;
        if (!document.load_buffer(Document().data(), Document().size()))
            state.SkipWithError("pugixml refused the document");
        // By default pugixml keeps neither declaration nor comments, so the first child of the
        // document is the root element. The distance steps through its children one by one, inside
        // the timed part.
        children = static_cast<size_t>(std::distance(document.first_child().begin(), document.first_child().end()));
        benchmark::DoNotOptimize(children);
    }
    Report(state, children);
}
BENCHMARK(BM_XML_PugixmlParseDocument)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("XML document: parse 2.4 MB into the tree", "BM_XMLDocument_Parse", "BM_XML_PugixmlParseDocument", 3.0);

// Counts by the same rule as the overload for the engine's nodes. The two must stay alike, as each
// memory row divides by its own count.
size_t CountNodes(const pugi::xml_node& node)
{
    size_t count = 1;
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute())
        ++count;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        count += CountNodes(child);
    return count;
}

void BM_XML_PugixmlMemory(benchmark::State& state)
{
    if (!HaveDocument(state))
        return;
    size_t nodes = 0;
    double kept = 0;
    for (auto _ : state)
    {
        pugi::xml_document document;
        // The document object exists already, as in the engine's row, so the difference is what
        // loading adds to the heap.
        const double before = OEBench::HeapInUse();
        if (!document.load_buffer(Document().data(), Document().size()))
            state.SkipWithError("pugixml refused the document");
        kept = OEBench::HeapInUse() - before;
        // Its document node stands for the root.
        nodes = CountNodes(document.first_child());
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["bytes_per_node"] = kept / static_cast<double>(nodes);
}
BENCHMARK(BM_XML_PugixmlMemory)->Iterations(1);
OE_BENCH_SUMMARY_COUNTER("XML document: memory a node of the parsed 2.4 MB", "BM_XMLDocument_Memory/iterations:1",
                         "BM_XML_PugixmlMemory/iterations:1", "bytes_per_node", 1.5);

// Saved as the document writes: a declaration, four blanks a level.
struct CStringWriter final : pugi::xml_writer
{
    // Appends because save may hand over its output in several pieces.
    void write(const void* pData, size_t size) override { text.append(static_cast<const char*>(pData), size); }
    std::string text;
};

void BM_XML_PugixmlBuildAndSave(benchmark::State& state)
{
    const std::vector<std::string>& names = EntityNames();
    size_t written = 0;
    for (auto _ : state)
    {
        pugi::xml_document document;
        pugi::xml_node root = document.append_child("Scene");
        for (const std::string& name : names)
        {
            pugi::xml_node entity = root.append_child("Entity");
            entity.append_attribute("name").set_value(name.c_str());
            entity.append_attribute("layer").set_value("Default");
            entity.append_child(pugi::node_pcdata).set_value("a < b");
        }
        // New on each pass: a writer kept over the loop would add each text to the one before, and
        // the size would grow from pass to pass.
        CStringWriter writer;
        document.save(writer, "    ");
        written = writer.text.size();
        benchmark::DoNotOptimize(written);
    }
    state.SetItemsProcessed(state.iterations() * TREE_ENTITIES * 4);
    // Both builders report the size they wrote, which shows whether their outputs are of like
    // length.
    state.counters["bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_XML_PugixmlBuildAndSave)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("XML document: build 100,000 nodes and write them", "BM_XMLDocument_BuildAndWrite",
                 "BM_XML_PugixmlBuildAndSave", 2.0);
#endif
}

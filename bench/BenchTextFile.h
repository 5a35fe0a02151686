// The loading benchmarks' text files from memory, so that neither side waits
// for the disk: a "ResourceManager" that opens one text, and the peer of a
// load, parsing the same text into a handler that only counts.
#pragma once

#include "oeCore/oeXMLParser.h"

#include "ResourceManagerStub.h"
#include "xml/XMLRecorder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace OEBench
{
// Opens the one text, from its start, whatever the name.
class COneTextFile final : public OETest::CResourceManagerStub
{
public:
    explicit COneTextFile(const std::string& text) : m_Stream(text) {}
    oeResult openTextFile(oeConstStr, oeUInt, OE::ITextStream** ppStream) override
    {
        m_Stream.setPos(0, OE::FILE_POS_START);
        *ppStream = &m_Stream;
        return 0;
    }

private:
    OETest::CStringTextStream m_Stream;
};

class CCountingHandler final : public OE::IXMLHandler
{
public:
    oeResult startElement(oeConstStr, oeUInt, oeUInt count, const OE::KEY_VALUE_PAIR*) override
    {
        ++m_Elements;
        m_Attributes += count;
        return 0;
    }
    oeResult endElement(oeConstStr, oeUInt) override { return 0; }
    oeResult characters(oeConstStr) override { return 0; }
    oeResult whitespace(oeConstStr) override { return 0; }

    oeUInt m_Elements = 0;
    oeUInt m_Attributes = 0;
};

// The text parsed passes times an iteration (as often as the loader reads
// it), items processed an iteration.
template<class PARSER>
void ParseText(benchmark::State& state, const std::string& text, int passes, int64_t items)
{
    PARSER parser;
    CCountingHandler handler;
    parser.setHandler(&handler);
    OETest::CStringTextStream stream(text);
    for (auto _ : state)
    {
        for (int pass = 0; pass < passes; ++pass)
        {
            stream.setPos(0, OE::FILE_POS_START);
            if (OE_FAILED(parser.parse(&stream, nullptr)))
                state.SkipWithError("the file did not parse");
        }
        benchmark::DoNotOptimize(handler.m_Elements);
    }
    state.SetItemsProcessed(state.iterations() * items);
}
}

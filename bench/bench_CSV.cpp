// The CSV parser over a 10 MB table from memory, handing each row to a
// handler that counts its fields, beside a plain loop over the same text that
// splits each row, quoted fields included, into a std::vector<std::string>.
#include "oeCore/csv/CSimpleCSVParser.h"

#include "BenchSummary.h"
#include "xml/XMLRecorder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr size_t TABLE_BYTES = 10u << 20;

// Rows of a frame table with quoted names, some holding commas, doubled
// quotes and line feeds.
struct TABLE
{
    std::string text;
    int64_t rows = 0;
    int64_t fields = 0;
};

const TABLE& Table()
{
    static const TABLE s_Table = [] {
        TABLE table;
        // The last row starts below the limit and may run past it; the spare bytes take that
        // overrun without another allocation.
        table.text.reserve(TABLE_BYTES + 256);
        uint32_t seed = 12345;
        while (table.text.size() < TABLE_BYTES)
        {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15: six values make a quoted name with a comma and
            // doubled quotes, two a name with a line feed, and eight a plain one. The low bits of
            // such a generator repeat after short cycles, so they would choose less evenly.
            const unsigned pick = seed >> 28;
            table.text += std::to_string(table.rows + 1) + ", " + std::to_string(seed % 40) + ", ";
            if (pick < 6)
                table.text += "\"Scene " + std::to_string(seed % 97) + ", layer \"\"main\"\"\"";
            else if (pick < 8)
                table.text += "\"two\nlines\"";
            else
                table.text += "entity_" + std::to_string(seed % 1000);
            table.text += ",,12.5\n";
            ++table.rows;
            // Number, remainder, name, an empty field and 12.5. Commas and line feeds inside the
            // quotes do not add to the count, which Report relies on.
            table.fields += 5;
        }
        return table;
    }();
    return s_Table;
}

class CFieldCounter final : public OE::ICSVHandler
{
public:
    oeResult row(oeUInt numFields, const oeConstStr* fields) override
    {
        m_Fields += numFields;
        // Touches the text of the last field, so that the work of producing it has a visible
        // result. A row needs at least one field here.
        m_Bytes += static_cast<unsigned char>(fields[numFields - 1][0]);
        return 0;
    }

    int64_t m_Fields = 0;
    int64_t m_Bytes = 0;
};

// Call it after the loop: the counter has summed the fields of all passes, so the total must equal
// one table's fields times the iterations. Both benchmarks count rows as items, which makes the
// summary compare time per row.
void Report(benchmark::State& state, int64_t fields)
{
    const TABLE& table = Table();
    if (fields != table.fields * static_cast<int64_t>(state.iterations()))
        state.SkipWithError("the fields were not all read");
    state.SetItemsProcessed(state.iterations() * table.rows);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(table.text.size()));
}

void BM_CSV_SimpleCSVParser(benchmark::State& state)
{
    const TABLE& table = Table();
    OE::CSimpleCSVParser parser;
    CFieldCounter counter;
    parser.setHandler(&counter);
    OETest::CStringTextStream stream(table.text);
    for (auto _ : state)
    {
        // The previous pass left the stream at its end.
        stream.setPos(0, OE::FILE_POS_START);
        if (OE_FAILED(parser.parse(&stream, nullptr)))
            state.SkipWithError("the table did not parse");
        benchmark::DoNotOptimize(counter.m_Bytes);
    }
    Report(state, counter.m_Fields);
}

// The same grammar, read straight from the text: fields to the next comma
// or line feed, a quoted field to its closing quote with "" as one quote.
void SplitRows(const std::string& text, CFieldCounter& counter)
{
    std::vector<std::string> fields;
    std::vector<const char*> texts;
    const char* p = text.data();
    const char* const pEnd = p + text.size();
    while (p != pEnd)
    {
        fields.clear();
        for (;;)
        {
            std::string field;
            while (p != pEnd && (*p == ' ' || *p == '\t' || *p == '\r'))
                field += *p++;
            if (p != pEnd && *p == '"')
            {
                // Blanks before an opening quote are dropped, while those before a plain field
                // stay part of it.
                field.clear();
                for (++p; p != pEnd; ++p)
                {
                    if (*p == '"')
                    {
                        if (p + 1 == pEnd || p[1] != '"')
                        {
                            ++p;
                            break;
                        }
                        // Steps over the first quote of a pair so that the line below adds the
                        // second: ""main"" is stored as "main" with single quotes.
                        ++p;
                    }
                    field += *p;
                }
                // Text between the closing quote and the next separator is skipped.
                while (p != pEnd && *p != ',' && *p != '\n')
                    ++p;
            }
            else
            {
                const char* const pStart = p;
                while (p != pEnd && *p != ',' && *p != '\n')
                    ++p;
                field.append(pStart, p);
            }
            fields.push_back(std::move(field));
            // Consumes the separator: a comma goes on to the next field, a line feed ends the row.
            // After a comma at the very end of the text the loop runs once more and adds an empty
            // last field.
            if (p == pEnd || *p++ == '\n')
                break;
        }
        // The pointers are taken only once the row is complete, because a growing vector moves its
        // strings and could leave earlier pointers dangling. They last until the next row clears
        // the fields.
        texts.clear();
        for (const std::string& field : fields)
            texts.push_back(field.c_str());
        counter.row(static_cast<oeUInt>(texts.size()), texts.data());
    }
}

void BM_CSV_SplitIntoVectors(benchmark::State& state)
{
    const TABLE& table = Table();
    CFieldCounter counter;
    for (auto _ : state)
    {
        SplitRows(table.text, counter);
        benchmark::DoNotOptimize(counter.m_Bytes);
    }
    Report(state, counter.m_Fields);
}
}

BENCHMARK(BM_CSV_SimpleCSVParser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CSV_SplitIntoVectors)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("parse a 10 MB CSV table into row callbacks", "BM_CSV_SimpleCSVParser", "BM_CSV_SplitIntoVectors",
                 1.5);

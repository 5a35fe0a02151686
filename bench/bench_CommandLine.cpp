/*
 * Times ParseCommandLine on one generated line, which is built before the loop so that only the
 * parsing is measured; the report counts each of the 40 pairs as an item.
 */
#include "oeCore/oeCommandLine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{
// A program path and 40 pairs, some quoted with blanks and doubled quotes.
std::string FortyPairs()
{
    std::string line = "\"C:\\Games\\Sky\\bin\\x86\\Kitehawk.exe\"";
    char pair[128];
    for (int i = 0; i < 40; ++i)
    {
        // Every fourth pair is quoted, ten in all; the others share seven scopes, so 9 gives
        // "-Scope2.name9 value9".
        if (i % 4 == 0)
            std::snprintf(pair, sizeof pair, " -Scope%d.name%d \"a value with blanks and \"\"quotes\"\" %d\"", i, i, i);
        else
            std::snprintf(pair, sizeof pair, " -Scope%d.name%d value%d", i % 7, i, i);
        line += pair;
    }
    return line;
}

void BM_ParseCommandLine_40Pairs(benchmark::State& state)
{
    const std::string line = FortyPairs();
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseCommandLine(line.c_str()));
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_ParseCommandLine_40Pairs);
}

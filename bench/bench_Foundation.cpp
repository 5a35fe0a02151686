// The engine string and arrays, each beside the standard library doing the same work.
#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oePlatform/Text.h"

#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
// Times the engine's string and arrays on a fixed workload, then the standard library's
// counterpart on the same one. The two functions of a pair share their input tables and loop
// counts, so a change to the workload reaches both sides. Each pair ends in an OE_BENCH_SUMMARY
// that repeats the two names BENCHMARK registers, so a renamed function needs its string changed
// too. The name benchmarks draw on one set, built at first use and before their timed loops start.
const char* const PIECES[] = {"entity", ".", "component", "_", "42", "; ", "OE::CScene::update", " "};
const int APPENDS = 256;

void BM_CString_Append(benchmark::State& state)
{
    for (auto _ : state)
    {
        OE::CString s;
        // The mask fits because PIECES has eight entries: i = 9 picks PIECES[1]. The 256 appends
        // go through the table 32 times at 40 characters a round, ending with a text of 1280.
        for (int i = 0; i < APPENDS; ++i)
            s += PIECES[i & 7];
        benchmark::DoNotOptimize(s.c_str());
    }
    state.SetItemsProcessed(state.iterations() * APPENDS);
}
BENCHMARK(BM_CString_Append);

void BM_StdString_Append(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string s;
        for (int i = 0; i < APPENDS; ++i)
            s += PIECES[i & 7];
        benchmark::DoNotOptimize(s.c_str());
    }
    state.SetItemsProcessed(state.iterations() * APPENDS);
}
BENCHMARK(BM_StdString_Append);
OE_BENCH_SUMMARY("CString: append short texts", "BM_CString_Append", "BM_StdString_Append", 1.5);

// Texts longer than the standard string's inline buffer, as paths and values are.
const char* const VALUES[] = {"packages\\base\\templates\\player.template", "Core.EnvironmentFile",
                              "C:\\Games\\Sky\\bin\\x86\\", "OE_F_INVALID_PROPERTY"};

void BM_CString_Assign(benchmark::State& state)
{
    // Kept across iterations, so the loop times replacing a text and not construction or
    // destruction.
    OE::CString s;
    int i = 0;
    for (auto _ : state)
    {
        s = VALUES[i++ & 3];
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_CString_Assign);

void BM_StdString_Assign(benchmark::State& state)
{
    std::string s;
    int i = 0;
    for (auto _ : state)
    {
        s = VALUES[i++ & 3];
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_StdString_Assign);
OE_BENCH_SUMMARY("CString: assign long texts", "BM_CString_Assign", "BM_StdString_Assign", 1.5);

const int PUSHES = 10000;

void BM_CArray_PushBack(benchmark::State& state)
{
    for (auto _ : state)
    {
        OE::CArray<int> a;
        for (int i = 0; i < PUSHES; ++i)
            a.pushBack(i);
        benchmark::DoNotOptimize(a.begin());
    }
    state.SetItemsProcessed(state.iterations() * PUSHES);
}
BENCHMARK(BM_CArray_PushBack);

void BM_StdVector_PushBack(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<int> v;
        for (int i = 0; i < PUSHES; ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * PUSHES);
}
BENCHMARK(BM_StdVector_PushBack);
OE_BENCH_SUMMARY("CArray: push back", "BM_CArray_PushBack", "BM_StdVector_PushBack", 1.5);

// 10,000 distinct names in mixed case, shuffled, and the same names in other case to look up.
struct NAMES
{
    std::vector<std::string> stored;
    std::vector<std::string> asked;

    NAMES()
    {
        std::mt19937 random(7);
        char text[64];
        for (int i = 0; i < 10000; ++i)
        {
            // The running number keeps the names distinct even with case ignored, whichever letter
            // is drawn: i = 42 with 'Q' gives Entity_Q00042_Component, 23 characters and well
            // within the buffer.
            std::snprintf(text, sizeof text, "Entity_%c%05d_Component", 'A' + static_cast<int>(random() % 26), i);
            stored.push_back(text);
            // Changes text in place, so the stored copy has to be taken first. The asked name
            // becomes entity_q00042_component, which matches only when case is ignored.
            for (char& c : text)
                c = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
            asked.push_back(text);
        }
        // Two separate shuffles, so the lookups do not follow the order of insertion.
        std::shuffle(stored.begin(), stored.end(), random);
        std::shuffle(asked.begin(), asked.end(), random);
    }
};

const NAMES& Names()
{
    static const NAMES s_Names;
    return s_Names;
}

struct ICASE_ORDER
{
    static int compare(const char* a, const char* b) { return OE::Platform::StrICmp(a, b); }
};

struct ICASE_LESS
{
    // Below zero and not merely nonzero: std::map needs a strict ordering, and names that differ
    // only in case must count as one key for find to hit.
    bool operator()(const std::string& a, const std::string& b) const { return OE::Platform::StrICmp(a.c_str(), b.c_str()) < 0; }
};

// Holds pointers and not copies of the text, so the strings must outlive the array; those in
// Names() are static and do.
typedef OE::CSortedArray<const char*, ICASE_ORDER> NAME_ARRAY;

void BM_CSortedArray_InsertNames(benchmark::State& state)
{
    const NAMES& names = Names();
    for (auto _ : state)
    {
        NAME_ARRAY a;
        for (const std::string& n : names.stored)
            a.insert(n.c_str());
        benchmark::DoNotOptimize(a.begin());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.stored.size()));
}
BENCHMARK(BM_CSortedArray_InsertNames);

void BM_StdMap_InsertNames(benchmark::State& state)
{
    const NAMES& names = Names();
    for (auto _ : state)
    {
        std::map<std::string, int, ICASE_LESS> m;
        // Unlike the pointer array, the map copies each text into a node of its own, and that cost
        // is part of this row.
        for (const std::string& n : names.stored)
            m.emplace(n, 0);
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.stored.size()));
}
BENCHMARK(BM_StdMap_InsertNames);
OE_BENCH_SUMMARY("CSortedArray: insert 10,000 names", "BM_CSortedArray_InsertNames", "BM_StdMap_InsertNames", 2.0);

void BM_CSortedArray_SearchNames(benchmark::State& state)
{
    const NAMES& names = Names();
    NAME_ARRAY a;
    for (const std::string& n : names.stored)
        a.insert(n.c_str());
    // One iteration looks up all 10,000 names, hence the item count multiplied by the size of the
    // set.
    for (auto _ : state)
        for (const std::string& n : names.asked)
            benchmark::DoNotOptimize(a.search(n.c_str()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.asked.size()));
}
BENCHMARK(BM_CSortedArray_SearchNames);

void BM_StdMap_SearchNames(benchmark::State& state)
{
    const NAMES& names = Names();
    std::map<std::string, int, ICASE_LESS> m;
    for (const std::string& n : names.stored)
        m.emplace(n, 0);
    for (auto _ : state)
        for (const std::string& n : names.asked)
            benchmark::DoNotOptimize(m.find(n));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.asked.size()));
}
BENCHMARK(BM_StdMap_SearchNames);
OE_BENCH_SUMMARY("CSortedArray: search names", "BM_CSortedArray_SearchNames", "BM_StdMap_SearchNames", 1.0);
}

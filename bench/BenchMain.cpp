// The bench program: Google Benchmark's usual run and console report, then
// the summary table of the rows that the benchmark files added.
#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace OEBench
{
namespace
{
// The list sits inside a function so that it is built on first use. AddSummaryRow runs from static
// initialisers in other source files, before main and in no fixed order between files, so a plain
// global vector might not be constructed yet when the first row arrives.
std::vector<SUMMARY_ROW>& Rows()
{
    static std::vector<SUMMARY_ROW> s_Rows;
    return s_Rows;
}

// What the summary keeps of one run, with both times already in nanoseconds so that benchmarks
// reported in different units can be compared directly.
struct FIGURE
{
    double nsPerIteration = 0;
    double nsPerItem = 0;  // 0: the benchmark counts no items
    bool bFailed = false;
    std::map<std::string, double> counters;
};

// Factor from a benchmark's own time unit to nanoseconds. The library reports the adjusted time in
// the unit the benchmark chose, so 3.2 under kMicrosecond becomes 3200.
double NanosecondsPer(benchmark::TimeUnit unit)
{
    switch (unit)
    {
    case benchmark::kNanosecond: return 1;
    case benchmark::kMicrosecond: return 1e3;
    case benchmark::kMillisecond: return 1e6;
    case benchmark::kSecond: return 1e9;
    }
    return 1;
}

// The console report as usual; each run's figure is kept by its full name
// (the mean, when the run was repeated).
class CSummaryReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            // Of the aggregates only the mean is kept; median, standard deviation and the like
            // would otherwise be filed as benchmarks of their own.
            const bool bMean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (run.run_type == Run::RT_Aggregate && !bMean)
                continue;
            FIGURE figure;
            figure.bFailed = run.error_occurred;
            figure.nsPerIteration = run.GetAdjustedRealTime() * NanosecondsPer(run.time_unit);
            const auto items = run.counters.find("items_per_second");
            // The counter is a rate, so its inverse is the time of one item: 2,000,000 items per
            // second give 500 ns. The test for a positive rate keeps the division from zero and
            // leaves nsPerItem at 0.
            if (items != run.counters.end() && items->second.value > 0)
                figure.nsPerItem = 1e9 / items->second.value;
            for (const auto& counter : run.counters)
                figure.counters[counter.first] = counter.second.value;
            std::string name = run.benchmark_name();
            // A mean is named "BM_X_mean", but summary rows ask for "BM_X". Searching from the end
            // cuts only the suffix, even if the benchmark's own name holds "_mean". Stored under
            // the short name, it replaces a figure kept earlier from a single repetition.
            if (bMean)
                name = name.substr(0, name.rfind("_mean"));
            m_Figures[name] = figure;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The name must match the printed one exactly, arguments included; null means that no figure
    // was kept under it. The pointer stays good while the reporter lives, as map entries do not
    // move.
    const FIGURE* find(const char* szName) const
    {
        const auto found = m_Figures.find(szName);
        return found == m_Figures.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, FIGURE> m_Figures;
};

// Scales by thousands until the number is below 1000 or seconds are reached: 1,234,567 ns is
// divided twice and prints as "1.235 ms".
std::string Time(double ns, bool bPerItem)
{
    char szText[32];
    const char* const szUnit[] = {"ns", "us", "ms", "s"};
    int unit = 0;
    while (ns >= 1000 && unit < 3)
    {
        ns /= 1000;
        ++unit;
    }
    std::snprintf(szText, sizeof szText, "%.4g %s%s", ns, szUnit[unit], bPerItem ? "/item" : "");
    return szText;
}

std::string Number(double value)
{
    char szText[32];
    std::snprintf(szText, sizeof szText, "%.4g", value);
    return szText;
}

void PrintSummary(const CSummaryReporter& reporter)
{
    // Starts at the length of the heading "what", so the column fits the heading even when all the
    // row texts are shorter.
    size_t whatWidth = 4;
    for (const SUMMARY_ROW& row : Rows())
        whatWidth = std::max(whatWidth, std::string(row.szWhat).size());
    std::printf("\nSummary: the engine beside its peer in this run (ratio = engine time / peer time)\n");
    std::printf("%-*s  %16s  %16s  %7s  %7s  %s\n", static_cast<int>(whatWidth), "what", "engine", "peer", "ratio",
                "target", "holds");
    int held = 0;
    int measured = 0;
    for (const SUMMARY_ROW& row : Rows())
    {
        const FIGURE* pEngine = reporter.find(row.szEngine);
        const FIGURE* pPeer = reporter.find(row.szPeer);
        // A filtered run leaves out the rows it did not touch.
        if (!pEngine && !pPeer)
            continue;
        // NaN marks a row without a target. It must be tested with isnan, since NaN compares
        // unequal even to itself.
        const bool bTargeted = !std::isnan(row.target);
        char szTarget[16] = "-";
        if (bTargeted)
            std::snprintf(szTarget, sizeof szTarget, "%.2gx", row.target);
        if (!pEngine || !pPeer || pEngine->bFailed || pPeer->bFailed)
        {
            const char* szWhy = !pEngine || !pPeer ? "not run" : "failed";
            std::printf("%-*s  %16s  %16s  %7s  %7s  %s\n", static_cast<int>(whatWidth), row.szWhat,
                        pEngine ? "" : szWhy, pPeer ? "" : szWhy, "-", szTarget, "-");
            // Leaves before the counting below, so a row without two good figures changes neither
            // total.
            continue;
        }
        // Both sides must count items, or a time per item would be set against a time per
        // iteration.
        const bool bPerItem = pEngine->nsPerItem > 0 && pPeer->nsPerItem > 0;
        double engine = bPerItem ? pEngine->nsPerItem : pEngine->nsPerIteration;
        double peer = bPerItem ? pPeer->nsPerItem : pPeer->nsPerIteration;
        std::string engineText = Time(engine, bPerItem);
        std::string peerText = Time(peer, bPerItem);
        if (row.szCounter)
        {
            const auto mine = pEngine->counters.find(row.szCounter);
            const auto theirs = pPeer->counters.find(row.szCounter);
            // A counter missing on either side becomes NaN and ends in a ratio that no target
            // accepts, so a misspelt counter name cannot pass as a success.
            engine = mine != pEngine->counters.end() ? mine->second : NAN;
            peer = theirs != pPeer->counters.end() ? theirs->second : NAN;
            engineText = Number(engine);
            peerText = Number(peer);
        }
        // A peer of zero or NaN fails the test and gives infinity. Otherwise 300 ns against 200 ns
        // is 1.50, which still holds a target of 1.5, as the limit itself is included.
        const double ratio = peer > 0 ? engine / peer : INFINITY;
        const bool bHolds = ratio <= row.target;
        measured += bTargeted;
        held += bTargeted && bHolds;
        std::printf("%-*s  %16s  %16s  %6.2fx  %7s  %s\n", static_cast<int>(whatWidth), row.szWhat, engineText.c_str(),
                    peerText.c_str(), ratio, szTarget, !bTargeted ? "-" : bHolds ? "yes" : "NO");
    }
    std::printf("%d of %d measured targets hold.\n", held, measured);
}
}

int AddSummaryRow(const SUMMARY_ROW& row)
{
    Rows().push_back(row);
    return 0;
}
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever is left in argv is a
    // mistake and ends the program before anything is run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    OEBench::CSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    OEBench::PrintSummary(reporter);
    benchmark::Shutdown();
    return 0;
}

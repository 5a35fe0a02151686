// The summary that ends every bench run: one row per pair of an engine
// benchmark and its peer from the same run, their ratio against a target.
// A benchmark file adds its rows beside its BENCHMARK lines:
//   OE_BENCH_SUMMARY("append 64 short texts", "BM_CString_Append", "BM_StdString_Append", 1.5);
// The names are the benchmarks' full names as the run prints them ("BM_X/100",
// "BM_Y/threads:4/real_time"). The figures compared are the time per item
// when both benchmarks count items, else the time per iteration; the target
// is the largest engine / peer ratio that holds (1.0: no slower than the peer).
// A row may compare a counter of the two benchmarks instead of their times:
//   OE_BENCH_SUMMARY_COUNTER("memory", "BM_X", "BM_Y", "bytes_per_entity", 1.2);
// A row shown for what it tells, held to no target, is added with
//   OE_BENCH_SUMMARY_SHOWN("over loopback", "BM_X", "BM_Y");
#pragma once

#include <limits>

namespace OEBench
{
struct SUMMARY_ROW
{
    const char* szWhat;
    const char* szEngine;
    const char* szPeer;
    // NaN: no target, the row is only shown.
    double target;
    // The counter compared; null: the times.
    const char* szCounter = nullptr;
};

// Keeps the row for the summary, in the order the rows were added; returns 0.
int AddSummaryRow(const SUMMARY_ROW& row);
}

#define OE_BENCH_SUMMARY_JOIN2(a, b) a##b
#define OE_BENCH_SUMMARY_JOIN(a, b) OE_BENCH_SUMMARY_JOIN2(a, b)
#define OE_BENCH_SUMMARY(what, engine, peer, target)                                            \
    [[maybe_unused]] static const int OE_BENCH_SUMMARY_JOIN(s_SummaryRow, __LINE__) =            \
        ::OEBench::AddSummaryRow(::OEBench::SUMMARY_ROW{what, engine, peer, target})
#define OE_BENCH_SUMMARY_SHOWN(what, engine, peer)                                              \
    [[maybe_unused]] static const int OE_BENCH_SUMMARY_JOIN(s_SummaryRow, __LINE__) =            \
        ::OEBench::AddSummaryRow(::OEBench::SUMMARY_ROW{what, engine, peer, std::numeric_limits<double>::quiet_NaN()})
#define OE_BENCH_SUMMARY_COUNTER(what, engine, peer, counter, target)                           \
    [[maybe_unused]] static const int OE_BENCH_SUMMARY_JOIN(s_SummaryRow, __LINE__) =            \
        ::OEBench::AddSummaryRow(::OEBench::SUMMARY_ROW{what, engine, peer, target, counter})

#!/usr/bin/env bash
# Builds the benchmarks in release and runs them; the output ends with one
# summary table: each engine row beside its peer from the same run, the ratio,
# the target and whether it holds (rows are added with OE_BENCH_SUMMARY,
# bench/BenchSummary.h). Arguments go to Google Benchmark (--benchmark_filter=...).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh bench
cmake --preset release >/dev/null
cmake --build --preset release --target oeBench
build/release/root/bin/x64/oeBench --benchmark_counters_tabular=true "$@"

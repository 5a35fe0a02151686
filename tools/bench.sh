#!/usr/bin/env bash
# Builds the benchmarks in release and prints their table.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh bench
cmake --preset release >/dev/null
cmake --build --preset release --target oeBench
build/release/root/bin/x64/oeBench --benchmark_counters_tabular=true "$@"

#!/usr/bin/env bash
# Runs every fuzz harness of tests/fuzz in turn, each for [seconds] (default
# 60) on several workers (OE_FUZZ_WORKERS, default 4), and prints one line
# each: runs, time, findings. A harness's inputs grow in build/fuzz/work/<Name>
# from its seeds in tests/fuzz/corpus/<Name>; what it finds (crash, leak,
# timeout and out-of-memory inputs) lands in build/fuzz/findings/<Name>, its
# workers' logs in build/fuzz/logs/<Name>. Ends with failure when anything was
# found. Usage: tools/fuzz.sh [seconds] [Name...]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
seconds="${1:-60}"
shift || true
workers="${OE_FUZZ_WORKERS:-4}"

tools/setup.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for harness in tests/fuzz/fuzz_*.cpp; do
    name="$(basename "$harness" .cpp)"
    names+=("${name#fuzz_}")
  done
fi

# Harnesses that go through files write them to memory where there is such a folder.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
# UBSan stops at its first report, so libFuzzer keeps the input.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"

total=0
for name in "${names[@]}"; do
  program="$root/build/fuzz/root/bin/x64/fuzz_$name"
  work="$root/build/fuzz/work/$name"
  findings="$root/build/fuzz/findings/$name"
  logs="$root/build/fuzz/logs/$name"
  rm -rf "$findings" "$logs"
  mkdir -p "$work" "$findings" "$logs"
  start=$(date +%s)
  # Each worker runs the whole time; new inputs go to the work corpus only.
  (cd "$logs" && "$program" -max_total_time="$seconds" -jobs="$workers" -workers="$workers" \
     -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/" "$work" "$root/tests/fuzz/corpus/$name" \
     >"$logs/main.log" 2>&1) || true
  elapsed=$(( $(date +%s) - start ))
  runs=$(cat "$logs"/fuzz-*.log 2>/dev/null | sed -n 's/^Done \([0-9]*\) runs.*/\1/p' | awk '{s += $1} END {print s + 0}')
  found=$(find "$findings" -type f | wc -l)
  total=$((total + found))
  printf '%-20s runs %10s   time %4ss   findings %s\n' "$name" "$runs" "$elapsed" "$found"
done

if [ "$total" -ne 0 ]; then
  echo "Findings in build/fuzz/findings: replay one with build/fuzz/root/bin/x64/fuzz_<Name> <file>" >&2
  exit 1
fi

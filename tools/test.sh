#!/usr/bin/env bash
# Builds and runs every test: the Linux build with AddressSanitizer and UBSan
# (the fuzz harnesses replay their corpora there), the threaded tests under
# ThreadSanitizer, then the 32-bit Windows build under Wine (OE_SKIP_WINDOWS=1
# skips that leg).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${OE_SKIP_WINDOWS:-0}" = 1 ]; then
  tools/setup.sh
else
  tools/setup.sh windows
fi

cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test

# The tests that start threads, again under ThreadSanitizer.
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan

if [ "${OE_SKIP_WINDOWS:-0}" != 1 ]; then
  tools/windows.sh
fi

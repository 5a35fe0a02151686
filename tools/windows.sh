#!/usr/bin/env bash
# Builds the 32-bit Windows target with mingw-w64 and runs its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh windows

# A Wine prefix of the build's own; no Mono or Gecko prompts.
export WINEPREFIX="$PWD/build/windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p build/windows
[ -d "$WINEPREFIX" ] || wineboot --init >/dev/null 2>&1 || true
cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows

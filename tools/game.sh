#!/usr/bin/env bash
# Builds everything in release and runs the sample game in Kitehawk; the game
# stops by itself after -Game.numFrames frames and leaves root/log/Oriel.log.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
root="$PWD/build/release/root"
# Five frames unless the command line says otherwise; the first value given wins.
frames=(-Game.numFrames 5)
for arg in "$@"; do [ "$arg" = -Game.numFrames ] && frames=(); done
"$root/bin/x64/Kitehawk" "${frames[@]}" "$@"
echo "Kitehawk ended normally; its log is $root/log/Oriel.log"

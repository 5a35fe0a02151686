#!/usr/bin/env bash
# Builds everything in release and runs the sample game in Kitehawk; the game
# stops by itself after -Game.numFrames frames and leaves root/log/Oriel.log.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
root="$PWD/build/release/root"
# Five frames, their times recorded, unless the command line says otherwise;
# the first value given wins.
frames=(-Game.numFrames 5)
times=(-Diagnostics.logFrameTimes true)
for arg in "$@"; do
  [ "$arg" = -Game.numFrames ] && frames=()
  [ "$arg" = -Diagnostics.logFrameTimes ] && times=()
done
tables="$root/env/benchmarks"
count_tables() { if [ -d "$tables" ]; then ls "$tables" | wc -l; else echo 0; fi; }
before=$(count_tables)
"$root/bin/x64/Kitehawk" "${frames[@]}" "${times[@]}" "$@"
echo "Kitehawk ended normally; its log is $root/log/Oriel.log"
# The frame times of the run, when it recorded them: the table's two header
# lines, then a row a frame.
if [ "$(count_tables)" -gt "$before" ]; then
  table="$tables/$(ls "$tables" | sort | tail -n 1)"
  echo "Its frame times are in $table ($(($(wc -l < "$table") - 2)) rows)"
fi

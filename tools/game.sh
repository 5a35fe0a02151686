#!/usr/bin/env bash
# Builds everything in release and runs the sample game in Kitehawk; the game
# stops by itself after -Game.numFrames frames and leaves root/log/Oriel.log.
# With --studio it runs the sample studio and the game instead, each in a
# Kitehawk of its own, the studio's edits mirrored to the game; their logs go
# to build/release/studio-pair/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
root="$PWD/build/release/root"
if [ "${1:-}" = --studio ]; then
  work="$PWD/build/release/studio-pair"
  "$root/bin/x64/oeStudioPair" "$root/bin/x64/Kitehawk" "$work"
  echo "The studio drove the game; their logs are $work/studio.log and $work/game.log"
  exit 0
fi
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

#!/usr/bin/env bash
# Builds everything in release and runs Kitehawk with a sample command line.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
build/release/root/bin/x64/Kitehawk -Core.RootDir "$PWD/build/release/root" \
  -Core.EnvironmentFile "env\\default.xml" -player "Ada \"Falcon\" Lovel" -windowed "$@"

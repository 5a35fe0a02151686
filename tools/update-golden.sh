#!/usr/bin/env bash
# Rewrites the golden files from what the current tree writes (today the module
# description of the core's modules, tests/data/moduleinfo/CoreModules.xml).
# Run it when factories join or leave the core, then review `git diff tests/data`.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset test >/dev/null
cmake --build --preset test --target oeSystemTests
OE_UPDATE_GOLDEN=1 build/test/root/bin/x64/oeSystemTests --gtest_filter='ModuleInfo.*Golden*'
git status --short tests/data

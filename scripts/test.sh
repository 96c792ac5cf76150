#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the native tests, and the
# 32-bit Windows compile of the module (where the record layout is checked).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc); [ "$jobs" -le 8 ] || jobs=8
ctest --preset default -j "$jobs"
cmake --preset mingw32 >/dev/null
cmake --build build-mingw32 -j "$jobs"
echo "all tests passed"

#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the native tests, then the
# 32-bit Windows build (module, host kernel, vector engine, command-line host)
# and its tests under Wine, which scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc); [ "$jobs" -le 8 ] || jobs=8
ctest --preset default -j "$jobs"
command -v wine >/dev/null || { echo "wine is not installed: the Windows tests cannot run"; exit 1; }
cmake --preset mingw32 >/dev/null
cmake --build build-mingw32 -j "$jobs"
ctest --preset mingw32 -j "$jobs"
echo "all tests passed"

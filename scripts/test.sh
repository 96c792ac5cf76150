#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the native tests, the
# 32-bit Windows build of the module (where the record layout is checked)
# and, when Wine is installed, the Windows tests through it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc); [ "$jobs" -le 8 ] || jobs=8
ctest --preset default -j "$jobs"
cmake --preset mingw32 >/dev/null
cmake --build build-mingw32 -j "$jobs"
if command -v wine >/dev/null; then
  ctest --preset mingw32
else
  echo "wine is not installed: the Windows tests were built but not run"
fi
echo "all tests passed"

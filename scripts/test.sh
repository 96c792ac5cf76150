#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the native tests, the
# same under the sanitizers (built by gcc and by clang), then the 32-bit
# Windows build (module, host kernel, vector engine, command-line host) and
# its tests under Wine, which scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc); [ "$jobs" -le 8 ] || jobs=8
ctest --preset default -j "$jobs"
# The whole suite again under the address and undefined-behaviour
# sanitizers, built by gcc and by clang (each compiler checks other things).
for preset in asan asan-clang; do
  cmake --preset "$preset" >/dev/null
  cmake --build "build-$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
command -v wine >/dev/null || { echo "wine is not installed: the Windows tests cannot run"; exit 1; }
cmake --preset mingw32 >/dev/null
cmake --build build-mingw32 -j "$jobs"
ctest --preset mingw32 -j "$jobs"
echo "all tests passed"

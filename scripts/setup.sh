#!/usr/bin/env bash
# Installs what the build needs (Debian packages) and builds the project.
# Safe to run again; installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
pkgs=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
      libfreetype-dev libfontconfig-dev libharfbuzz-dev libfribidi-dev libpng-dev libimagequant-dev
      fonts-liberation fonts-dejavu-core fonts-wine g++-mingw-w64-i686 python3
      fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea
      fonts-wqy-microhei wine wine32:i386 libz-mingw-w64-dev
      libcairo2-dev librsvg2-bin poppler-utils chromium
      python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pytest python3-distributed
      libspng-dev)
# clang builds the second sanitizer run of scripts/test.sh and the fuzz targets.
pkgs+=(clang)
# clang's OpenMP, for the quantiser's threads in the clang builds.
pkgs+=(libomp-dev)
# Wine runs the 32-bit Windows tests; its 32-bit half needs the i386 architecture.
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
need=()
for p in "${pkgs[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || need+=("$p"); done
if [ ${#need[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
# clang's sanitizer run-times come in a package named after its version.
rt="libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
if ! dpkg -s "$rt" >/dev/null 2>&1; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "$rt"
fi
jobs=$(nproc); [ "$jobs" -le 8 ] || jobs=8
cmake --preset default >/dev/null
cmake --build build -j "$jobs"

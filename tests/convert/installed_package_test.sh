#!/usr/bin/env bash
# Installs the build into a fresh prefix and builds a small C program against
# it from outside the source tree, once through find_package(zephwmf) and
# once through pkg-config; both must render a sample.
#   installed_package_test.sh BUILD_DIR WORK_DIR SAMPLE
set -euo pipefail
build=$1 work=$2 sample=$3
rm -rf "$work"
mkdir -p "$work/consumer"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cat > "$work/consumer/main.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
#include <zephrender.h>

int main(int argc, char **argv) {
    FILE *f = fopen(argv[1], "rb");
    if (!f) return 3;
    static unsigned char bytes[1 << 20];
    size_t n = fread(bytes, 1, sizeof bytes, f);
    fclose(f);
    ZephRenderOptions options;
    Zeph_RenderOptionsInit(&options);
    options.Width = 64;
    ZephImage image;
    ZephRenderError error;
    if (Zeph_Render(bytes, n, &options, &image, &error) != ZEPH_RENDER_OK) {
        fprintf(stderr, "%s\n", error.Message);
        return 1;
    }
    printf("%d x %d x %d\n", image.Width, image.Height, image.Channels);
    Zeph_FreeImage(&image);
    return 0;
}
C
cat > "$work/consumer/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.25)
project(consumer C)
find_package(zephwmf 0.1 REQUIRED)
add_executable(consumer main.c)
target_link_libraries(consumer PRIVATE zephwmf::zephrender)
CM
cmake -S "$work/consumer" -B "$work/consumer-build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer-build" >/dev/null
[ "$("$work/consumer-build/consumer" "$sample")" = "64 x 48 x 3" ]

pc="$work/prefix/lib/pkgconfig"
cc -o "$work/consumer-pc" "$work/consumer/main.c" $(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs zephwmf) \
   -Wl,-rpath,"$work/prefix/lib"
[ "$("$work/consumer-pc" "$sample")" = "64 x 48 x 3" ]
# The installed command-line host runs from its prefix.
"$work/prefix/bin/zephwmf" convert "$sample" -o "$work/out.png"
echo "installed package: ok"

// save_stream OUT WIDTH HEIGHT [BITS] [wmf|emf]: one raster save of a made-up
// picture, to be timed as a whole process (for instance against `cp` of a
// file of the same size).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "synthetic_host.h"

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: save_stream OUT WIDTH HEIGHT [8|24] [wmf|emf]\n");
        return 2;
    }
    const int32_t width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const int32_t bits = argc > 4 ? std::atoi(argv[4]) : 24;
    const int32_t format = argc > 5 && std::strcmp(argv[5], "emf") == 0 ? FLT_FORMAT_EMF : FLT_FORMAT_WMF;
    const int32_t result = SaveSyntheticPicture(argv[1], format, width, height, bits);
    if (result != FLT_SUCCESS) {
        std::fprintf(stderr, "save_stream: fltSave returned %d\n", result);
        return 1;
    }
    return 0;
}

// Plays WMF files through the recording drawing API, for robustness runs
// over collections of real files:  wmfplay_replay FILE...
// Prints one line per file: calls made, objects left alive, milliseconds.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>
#include "play/wmf_player.h"
#include "../common/wmf_recording_api.h"

int main(int argc, char **argv) {
    rec::SetQuiet(true);
    int leaks = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t start = bytes.size() >= 22 && bytes[0] == 0xD7 && bytes[1] == 0xCD && bytes[2] == 0xC6 &&
                               bytes[3] == 0x9A
                           ? 22
                           : 0;
        HDC dc = rec::Reset();
        auto t0 = std::chrono::steady_clock::now();
        zeph::PlayWmfBytes(dc, bytes.data() + start, bytes.size() - start);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        int live = rec::LiveObjects();
        if (live) ++leaks;
        std::printf("%zu\t%d\t%.3f\t%s\n", rec::CallCount(), live, ms, argv[i]);
    }
    return leaks ? 1 : 0;
}

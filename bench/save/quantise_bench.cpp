// The 8-bit save's quantiser on a photo-like picture, by the number of
// threads it may use (0: the cores that are free, the save's default).
// Time is wall-clock; CPU is the whole process's, all threads together, so
// the two side by side show what the threads cost on a busy machine.
//
//   quantise_bench [--benchmark_filter=...]     ZEPH_QUANTISE_SIDE sets the side (8000)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "convert.h"
#include "zephcore.h"

namespace {

int32_t Side() {
    const char *s = std::getenv("ZEPH_QUANTISE_SIDE");
    int32_t v = s ? std::atoi(s) : 0;
    return v > 0 ? v : 8000;
}

// Smooth gradients and shading with grain: many colours, as a photograph has.
void FillPhotoLike(SavePicture *p) {
    const size_t w = static_cast<size_t>(p->Width), h = static_cast<size_t>(p->Height);
    p->Pixels.resize(w * h * 3);
    uint32_t seed = 12345;
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = static_cast<int>(seed >> 28) - 8;
            const double u = double(x) / double(w), v = double(y) / double(h);
            const int r = int(128 + 100 * std::sin(6.0 * u + 2.0 * v)) + grain;
            const int g = int(128 + 90 * std::cos(4.0 * v - 3.0 * u * v)) + grain;
            const int b = int(110 + 80 * std::sin(9.0 * u * v + 1.0)) + grain;
            uint8_t *px = &p->Pixels[(y * w + x) * 3];
            px[0] = uint8_t(std::clamp(b, 0, 255));
            px[1] = uint8_t(std::clamp(g, 0, 255));
            px[2] = uint8_t(std::clamp(r, 0, 255));
        }
    }
}

void BM_Quantise(benchmark::State &state) {
    static SavePicture *picture = [] {
        auto *p = new SavePicture();
        p->Width = p->Height = Side();
        FillPhotoLike(p);
        PrepareSavePicture(p, false);
        return p;
    }();
    picture->QuantiserThreads = static_cast<int32_t>(state.range(0));
    state.counters["threads"] = picture->QuantiserThreads > 0 ? picture->QuantiserThreads : FreeCores();
    for (auto _ : state) {
        HostBitmap *converted = nullptr;
        uint32_t flags = 0;
        uint8_t *row = nullptr, *palette = nullptr;
        if (BeginSave(&picture->Source, &converted, 8, &flags, &row, 1, 0, 0, &palette) != FLT_SUCCESS) {
            state.SkipWithError("the quantiser failed");
            break;
        }
        EndSave(&picture->Source, &converted, &flags, &row, &palette);
    }
}

}  // namespace

BENCHMARK(BM_Quantise)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(2);

BENCHMARK_MAIN();

// Load path throughput.  Byte loading (open, probe, whole read, MM_TEXT
// patch, metafile handle) is timed through the vector path, whose engine only
// copies the bytes, against reading the same file with stdio; the raster path
// on the bundled samples adds playback and row delivery.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "zephvec.h"
#include "zephwmf.h"

namespace {

// A WMF of `records` small records, the third of them MM_TEXT, so the whole
// mapping-mode walk runs.
std::string MakeLargeWmf(size_t records) {
    std::string path = "/tmp/zeph_load_bench_" + std::to_string(getpid()) + ".wmf";
    std::vector<uint8_t> b;
    auto u16 = [&](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v);
        u16(v >> 16);
    };
    const uint32_t words = static_cast<uint32_t>(9 + records * 4 + 3);
    u16(1); u16(9); u16(0x300); u32(words); u16(0); u32(4); u16(0);
    for (size_t i = 0; i < records; ++i) {
        u32(4);
        u16(i == 2 ? 0x0103 : 0x0102);  // META_SETMAPMODE MM_TEXT, else META_SETBKMODE
        u16(1);
    }
    u32(3); u16(0);
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    return path;
}

const std::string &LargeWmf() {
    static const std::string path = MakeLargeWmf(1 << 20);  // 8 MiB
    return path;
}

long FileBytes(const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    long n = std::ftell(f);
    std::fclose(f);
    return n;
}

void BM_PlainRead(benchmark::State &state) {
    const std::string &path = LargeWmf();
    std::vector<uint8_t> buffer(static_cast<size_t>(FileBytes(path)));
    for (auto _ : state) {
        FILE *f = std::fopen(path.c_str(), "rb");
        size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_ByteLoading(benchmark::State &state) {
    const std::string &path = LargeWmf();
    uintptr_t drawing = Zeph_VecCreateDrawing();
    FltImageInfo info{};
    FltLoadRequest request{};
    request.FileName = path.c_str();
    request.Info = &info;
    request.VectorHandle = drawing;
    for (auto _ : state) {
        int32_t r = fltLoad(&request);
        if (r != FLT_SUCCESS) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(path));
    Zeph_VecFreeDrawing(drawing);
}
BENCHMARK(BM_ByteLoading)->Unit(benchmark::kMillisecond);

int32_t FLT_CALL KeepRow(FltImageInfo *, HostBitmap *, uint8_t *row, int32_t, int32_t, int32_t, uintptr_t) {
    benchmark::DoNotOptimize(row[0]);
    return FLT_SUCCESS;
}

void RasterLoad(benchmark::State &state, const char *name) {
    const std::string path = std::string(ZEPH_SAMPLES_DIR) + "/" + name;
    HostBitmap bitmap{};
    bitmap.Width = 320;
    bitmap.Height = 240;
    FltImageInfo info{};
    FltLoadRequest request{};
    request.FileName = path.c_str();
    request.Bitmap = &bitmap;
    request.RowCallback = KeepRow;
    request.Info = &info;
    request.Resolution = 96;
    for (auto _ : state) {
        if (fltLoad(&request) != FLT_SUCCESS) state.SkipWithError("load failed");
    }
}
BENCHMARK_CAPTURE(RasterLoad, shapes_wmf, "shapes.wmf")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RasterLoad, shapes_emf, "shapes.emf")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

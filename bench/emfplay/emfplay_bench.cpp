// EMF playback time against the reference renderer's on the same files.
//
//   emfplay_bench [--reference DIR] [benchmark flags] FILE_OR_DIR...
//
// Each file becomes one benchmark: the EMF played into a white 24-bit
// surface at 96 dots per inch, its frame stretched over the whole surface
// (the size worked out from the frame and the recording device as the raster
// load and the reference renderer work it out).  With --reference, the
// reference renderer's render-ref runs once over the same files first and
// reports its own playback time for each; the benchmark shows it beside ours
// (counter ref_ms) and prints the median ratio of our time to the
// reference's at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>
#include "play/emf_player.h"
#include "common/reference_timing.h"
#include "zephwin.h"

namespace {

std::map<std::string, double> gReference;  // reference playback ms per file

struct Picture {
    std::string path;
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;
};

uint32_t U32(const std::vector<uint8_t> &b, size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24) : 0;
}
int32_t I32(const std::vector<uint8_t> &b, size_t at) { return int32_t(U32(b, at)); }

bool Load(const std::string &path, Picture *out) {
    std::ifstream in(path, std::ios::binary);
    Picture p;
    p.path = path;
    p.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::vector<uint8_t> &b = p.bytes;
    if (b.size() < 100 || U32(b, 0) != 1 || U32(b, 40) != 0x464D4520u) return false;
    // Frame in device pixels of the recording device, then at 96 dots per inch.
    int64_t l = I32(b, 24), t = I32(b, 28), r = I32(b, 32), bo = I32(b, 36);
    int64_t dx = I32(b, 72), dy = I32(b, 76), mx = I32(b, 80), my = I32(b, 84);
    if (dx <= 0 || dy <= 0 || mx <= 0 || my <= 0) return false;
    double xres = double(dx) / double(mx) * 25.4, yres = double(dy) / double(my) * 25.4;
    int ixres = int(xres) ? int(xres) : 96, iyres = int(yres) ? int(yres) : 96;
    int64_t pw = std::llabs((r - l) * dx / (mx * 100)), ph = std::llabs((bo - t) * dy / (my * 100));
    p.width = int(pw * 96 / ixres);
    p.height = int(ph * 96 / iyres);
    if (p.width <= 0 || p.height <= 0 || int64_t(p.width) * p.height > 50'000'000) return false;
    *out = std::move(p);
    return true;
}

void Play(benchmark::State &state, const Picture *p) {
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = p->width;
    info.bmiHeader.biHeight = p->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
        state.SkipWithError("no surface");
        DeleteDC(dc);
        return;
    }
    HGDIOBJ previous = SelectObject(dc, bitmap);
    size_t bytes = size_t((p->width * 3 + 3) & ~3) * p->height;
    for (auto _ : state) {
        state.PauseTiming();
        std::memset(bits, 0xFF, bytes);
        SaveDC(dc);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetWindowExtEx(dc, p->width, p->height, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        SetViewportExtEx(dc, p->width, p->height, nullptr);
        SetStretchBltMode(dc, COLORONCOLOR);
        state.ResumeTiming();
        RECT rect{0, 0, p->width, p->height};
        zeph::PlayEmfBytes(dc, p->bytes.data(), p->bytes.size(), &rect);
        GdiFlush();
        state.PauseTiming();
        RestoreDC(dc, -1);
        state.ResumeTiming();
    }
    auto it = gReference.find(p->path);
    if (it != gReference.end()) state.counters["ref_ms"] = it->second;
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    std::string referenceDir;
    static std::vector<Picture> pictures;
    for (const std::string &f : zephbench::CollectFiles(argc, argv, ".emf", &referenceDir)) {
        Picture p;
        if (Load(f, &p)) pictures.push_back(std::move(p));
    }
    if (!referenceDir.empty()) {
        std::vector<zephbench::ReferenceItem> items;
        for (const Picture &p : pictures) items.push_back({p.path, std::to_string(p.width) + "x" + std::to_string(p.height)});
        gReference = zephbench::ReferenceTimes(referenceDir, items);
    }
    for (const Picture &p : pictures) {
        auto *b = benchmark::RegisterBenchmark(p.path.c_str(), Play, &p);
        b->Unit(benchmark::kMillisecond);
    }
    zephbench::RatioReporter reporter(&gReference);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintMedianRatio();
    benchmark::Shutdown();
    return 0;
}

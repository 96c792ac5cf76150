// WMF playback time against the reference renderer's on the same files.
//
//   wmfplay_bench [--reference DIR] [benchmark flags] FILE_OR_DIR...
//
// Each file becomes one benchmark: the metafile played into a white 24-bit
// surface at 96 dots per inch (a placeable file's box scaled by 96 over its
// units per inch; a plain file's first window extent taken as pixels).  With
// --reference, the reference renderer's render-ref runs once over the same
// files first and reports its own playback time for each; the benchmark then
// shows it beside ours (counter ref_ms) and prints the median ratio of our
// time to the reference's at the end.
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
#include "play/wmf_player.h"
#include "common/reference_timing.h"
#include "zephwin.h"

namespace {

std::map<std::string, double> gReference;  // reference playback ms per file

struct Picture {
    std::string path;
    std::vector<uint8_t> bytes;
    size_t start = 0;  // METAHEADER offset
    int windowX = 0, windowY = 0, windowW = 0, windowH = 0;
    int width = 0, height = 0;
};

uint16_t U16(const std::vector<uint8_t> &b, size_t at) { return at + 2 <= b.size() ? uint16_t(b[at] | b[at + 1] << 8) : 0; }
uint32_t U32(const std::vector<uint8_t> &b, size_t at) { return uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16; }

bool Load(const std::string &path, Picture *out) {
    std::ifstream in(path, std::ios::binary);
    Picture p;
    p.path = path;
    p.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::vector<uint8_t> &b = p.bytes;
    if (U32(b, 0) == 0x9AC6CDD7u && b.size() >= 22) {
        p.start = 22;
        int16_t l = int16_t(U16(b, 6)), t = int16_t(U16(b, 8)), r = int16_t(U16(b, 10)), bo = int16_t(U16(b, 12));
        int inch = U16(b, 14) ? U16(b, 14) : 1440;
        p.windowX = l;
        p.windowY = t;
        p.windowW = r - l;
        p.windowH = bo - t;
        p.width = std::abs(p.windowW) * 96 / inch;
        p.height = std::abs(p.windowH) * 96 / inch;
    } else {
        // The first window extent among the opening records.
        size_t pos = 18;
        for (int i = 0; i < 16 && pos + 6 <= b.size(); ++i) {
            uint32_t words = U32(b, pos);
            uint16_t fn = U16(b, pos + 4);
            if (!words || !fn) break;
            if (fn == 0x020C) {
                p.windowH = int16_t(U16(b, pos + 6));
                p.windowW = int16_t(U16(b, pos + 8));
                break;
            }
            pos += size_t(words) * 2;
        }
        p.width = std::abs(p.windowW);
        p.height = std::abs(p.windowH);
    }
    if (b.size() < p.start + 18 || p.width <= 0 || p.height <= 0 || int64_t(p.width) * p.height > 50'000'000)
        return false;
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
        SetWindowOrgEx(dc, p->windowX, p->windowY, nullptr);
        SetWindowExtEx(dc, p->windowW, p->windowH, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        SetViewportExtEx(dc, p->width, p->height, nullptr);
        SetStretchBltMode(dc, COLORONCOLOR);
        state.ResumeTiming();
        zeph::PlayWmfBytes(dc, p->bytes.data() + p->start, p->bytes.size() - p->start);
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
    for (const std::string &f : zephbench::CollectFiles(argc, argv, ".wmf", &referenceDir)) {
        Picture p;
        if (Load(f, &p)) pictures.push_back(std::move(p));
    }
    if (!referenceDir.empty()) {
        std::vector<zephbench::ReferenceItem> items;
        for (const Picture &p : pictures) items.push_back({p.path, "-"});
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

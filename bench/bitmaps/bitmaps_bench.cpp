// DIB decoding, raster operations and stretched blits onto a 24-bit surface.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dc/blit.h"
#include "raster/dib_decode.h"
#include "raster/rop3.h"
#include "zephwin.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends v lowest byte first whatever the host's byte order, because DIB headers are
// little-endian: 0x01020304 goes in as 04 03 02 01.
void Put32(Bytes &b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Builds the 40-byte BITMAPINFOHEADER by hand. The colour count stays zero, so a palettised DIB
// needs its full table appended by the caller, 256 entries at 8 bits.
Bytes Header(int32_t w, int32_t h, uint16_t bpp, uint32_t comp = 0, uint32_t sizeImage = 0) {
    Bytes b;
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, static_cast<uint32_t>(h));
    b.push_back(1), b.push_back(0), b.push_back(static_cast<uint8_t>(bpp)), b.push_back(0);
    Put32(b, comp);
    Put32(b, sizeImage);
    Put32(b, 0), Put32(b, 0), Put32(b, 0), Put32(b, 0);
    return b;
}

// Fixed seed, so each run decodes the same bytes. The unsigned product wraps by design, and bits
// 16 to 23 are kept because the low bits of such a generator repeat quickly.
Bytes Noise(size_t n) {
    Bytes b(n);
    uint32_t s = 12345;
    for (auto &v : b) v = static_cast<uint8_t>((s = s * 1103515245 + 12345) >> 16);
    return b;
}

void BM_Decode24(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    // DIB rows are padded to four bytes, at most 3 extra per row, so 4 * n spare bytes cover the
    // padding for any n.
    Bytes info = Header(n, n, 24), bits = Noise(static_cast<size_t>(n) * n * 3 + 4 * n);
    for (auto _ : state) {
        // Made and destroyed inside the loop, so the cost of its pixel storage is part of the
        // time.
        zeph::DecodedDib d;
        zeph::DecodeDib(zeph::MakeByteView(info.data(), info.size()),
                        zeph::MakeByteView(bits.data(), bits.size()), 0, nullptr, &d);
        benchmark::DoNotOptimize(d.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_Decode24)->Arg(512)->Arg(2048);

void BM_DecodeRle8(benchmark::State &state) {
    const int n = 1024;
    Bytes stream;
    for (int y = 0; y < n; ++y) {
        // Each pair is a run of 16 pixels of one palette index, 64 runs to a row. The index is x
        // cut to a byte, so x = 256 starts again at 0.
        for (int x = 0; x < n; x += 16) stream.push_back(16), stream.push_back(static_cast<uint8_t>(x));
        // The escape 0, 0 ends a row; 0, 1 after the last row ends the bitmap.
        stream.push_back(0), stream.push_back(0);
    }
    stream.push_back(0), stream.push_back(1);
    Bytes info = Header(n, n, 8, 1, static_cast<uint32_t>(stream.size()));
    // A grey ramp: entry 255 is 0x00FFFFFF, with the reserved byte zero.
    for (int i = 0; i < 256; ++i) Put32(info, static_cast<uint32_t>(i * 0x010101));
    for (auto _ : state) {
        zeph::DecodedDib d;
        zeph::DecodeDib(zeph::MakeByteView(info.data(), info.size()),
                        zeph::MakeByteView(stream.data(), stream.size()), 0, nullptr, &d);
        benchmark::DoNotOptimize(d.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_DecodeRle8);

void BM_Rop3(benchmark::State &state) {
    const uint8_t rop = static_cast<uint8_t>(state.range(0));
    const bool fast = state.range(1) != 0;
    std::vector<uint32_t> d(4096), s(4096), p(4096);
    // The source is the destination's complement, so the first 0x66 (XOR) pass gives all ones and
    // the second restores d.
    for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint32_t>(i * 2654435761u), s[i] = ~d[i], p[i] = d[i] >> 3;
    zeph::SetFastPaths(fast);
    for (auto _ : state) {
        zeph::Rop3Row(rop, d.data(), s.data(), p.data(), d.size());
        benchmark::DoNotOptimize(d.data());
    }
    // The switch outlives this function, so it is put back for the benchmarks that run later.
    zeph::SetFastPaths(true);
    state.SetItemsProcessed(state.iterations() * d.size());
}
BENCHMARK(BM_Rop3)->Args({0xCC, 1})->Args({0xCC, 0})->Args({0x66, 1})->Args({0x66, 0})->Args({0xB8, 1});

// A picture of `src` x `src` pixels drawn `dst` x `dst` on a memory DC.
void BM_StretchDibits(benchmark::State &state) {
    const int src = static_cast<int>(state.range(0)), dst = static_cast<int>(state.range(1));
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = dst;
    bi.bmiHeader.biHeight = dst;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void *bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The old bitmap is kept so that the section can be deselected before it is deleted.
    HGDIOBJ old = SelectObject(dc, section);
    SetStretchBltMode(dc, COLORONCOLOR);
    Bytes info = Header(src, src, 24), pixels = Noise(static_cast<size_t>(src) * src * 3 + 4 * src);
    zeph::DibView view{zeph::MakeByteView(info.data(), info.size()),
                       zeph::MakeByteView(pixels.data(), pixels.size()), DIB_RGB_COLORS};
    for (auto _ : state) {
        zeph::StretchDibView(dc, 0, 0, dst, dst, 0, 0, src, src, view, SRCCOPY);
        benchmark::DoNotOptimize(bits);
    }
    // Counts destination pixels, so 2048 to 1024 reports 1024 x 1024 per pass.
    state.SetItemsProcessed(state.iterations() * dst * dst);
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
}
BENCHMARK(BM_StretchDibits)->Args({1024, 1024})->Args({2048, 1024})->Args({512, 2048});

}  // namespace

BENCHMARK_MAIN();

// Seeded random drawing through the rasteriser, folded into one checksum:
// the fast paths must write exactly what the plain path writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/line.h"
#include "raster/paint.h"
#include "raster/polygon.h"
#include "raster/surface.h"

namespace {

struct Rng {
    uint32_t s;
    uint32_t Next() { return s = s * 1664525u + 1013904223u; }
    int32_t In(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(Next() % uint32_t(hi - lo)); }
};

uint32_t Crc(const std::vector<uint8_t> &b) {
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t v : b) {
        c ^= v;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Draws random polygons with random colours and raster operations through a
// random clip; returns the checksum of the pixels.
uint32_t DrawRandom(int bpp, bool fast) {
    zeph::SetFastPaths(fast);
    const int w = 97, h = 61;
    zeph::Surface s;
    std::vector<uint8_t> bits(static_cast<size_t>(zeph::DibStride(w, bpp)) * h, 0);
    s.bits = bits.data();
    s.width = w;
    s.height = h;
    s.stride = zeph::DibStride(w, bpp);
    s.bpp = bpp;
    s.topDown = false;
    zeph::SetDefaultMasks(&s);
    Rng rng{7};
    zeph::Region clip = zeph::RectRegion(zeph::IRect{3, 2, 90, 58});
    clip = zeph::CombineRegions(clip, zeph::RectRegion(zeph::IRect{20, 10, 40, 30}), zeph::RegionOp::kDiff);
    zeph::RasterTarget t{&s, &clip};
    for (int i = 0; i < 300; ++i) {
        zeph::Paint p = zeph::SolidPaint(s, rng.Next() & 0xFFFFFF, 1 + static_cast<int>(rng.Next() % 16));
        if (i % 3 == 0) p.rop2 = 13;  // plenty of plain copies, the fast path's case
        zeph::IPoint pts[5];
        for (auto &q : pts) q = zeph::IPoint{rng.In(-20, w + 20), rng.In(-20, h + 20)};
        size_t n = 5;
        zeph::PaintSink sink(t, p);
        zeph::FillPolyPolygon(pts, &n, 1, (i & 1) ? zeph::FillRule::kWinding : zeph::FillRule::kAlternate,
                              0, h, &sink);
    }
    // Lines through a one-rectangle clip (the direct path) and the complex one.
    zeph::Region box = zeph::RectRegion(zeph::IRect{5, 4, 80, 50});
    for (int i = 0; i < 300; ++i) {
        zeph::RasterTarget lt{&s, (i & 1) ? &box : &clip};
        zeph::Paint p = zeph::SolidPaint(s, rng.Next() & 0xFFFFFF, 1 + static_cast<int>(rng.Next() % 16));
        zeph::IPoint a{rng.In(-30, w + 30), rng.In(-30, h + 30)}, b{rng.In(-30, w + 30), rng.In(-30, h + 30)};
        zeph::DrawCosmeticLine(lt, a, b, nullptr, p, nullptr);
    }
    zeph::SetFastPaths(true);
    return Crc(bits);
}

TEST(RasterStress, FastPathsMatchThePlainPath) {
    for (int bpp : {24, 32}) {
        uint32_t plain = DrawRandom(bpp, false), fast = DrawRandom(bpp, true);
        EXPECT_EQ(plain, fast) << bpp;
    }
}

}  // namespace

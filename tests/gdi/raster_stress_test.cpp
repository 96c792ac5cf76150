// Seeded random drawing through the rasteriser, folded into one checksum:
// the fast paths must write exactly what the plain path writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/glyph.h"
#include "raster/line.h"
#include "raster/paint.h"
#include "raster/polygon.h"
#include "raster/surface.h"
#include "util/work_budget.h"
#include "zephwin_debug.h"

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

// Draws random polygons with random colours, brushes and raster operations,
// lines and glyph masks through a random clip; returns the checksum of the pixels.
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
        if (i % 4 == 1) {
            // A tiled brush, every other one with see-through pixels.
            p.pattern = true;
            p.patWidth = rng.In(1, 9);
            p.patHeight = rng.In(1, 9);
            p.originX = rng.In(-9, 9);
            p.originY = rng.In(-9, 9);
            for (int k = 0; k < p.patWidth * p.patHeight; ++k) {
                p.patPixels.push_back(rng.Next() & 0xFFFFFF);
                if (i % 8 == 1) p.patMask.push_back(static_cast<uint8_t>(rng.Next() >> 31));
            }
        }
        zeph::IPoint pts[5];
        for (auto &q : pts) q = zeph::IPoint{rng.In(-20, w + 20), rng.In(-20, h + 20)};
        size_t n = 5;
        if (i % 5 == 2) {
            // An upright rectangle, with and without its closing point, or
            // the same rectangle filled or as a region.
            const zeph::IRect r{std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y),
                                std::max(pts[0].x, pts[1].x), std::max(pts[0].y, pts[1].y)};
            if (i % 15 == 2) {
                zeph::FillRectangle(t, r, p);
                continue;
            }
            if (i % 15 == 7) {
                zeph::FillRegionArea(t, zeph::CombineRegions(zeph::RectRegion(r), clip, zeph::RegionOp::kXor), p);
                continue;
            }
            pts[0] = {r.left, r.top}, pts[1] = {r.right, r.top}, pts[2] = {r.right, r.bottom},
            pts[3] = {r.left, r.bottom}, pts[4] = pts[0];
            n = 4 + (i & 1);
        }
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
        if (i % 4 == 1) b.y = a.y;  // horizontal lines either way, drawn as runs
        if (i % 4 == 3) b.x = a.x;  // upright ones, drawn down their column
        zeph::DrawCosmeticLine(lt, a, b, nullptr, p, nullptr);
    }
    // Glyph masks of every level, over and past the edges, through the clip.
    for (int i = 0; i < 60; ++i) {
        const int32_t gw = rng.In(1, 30), gh = rng.In(1, 20);
        std::vector<uint8_t> levels(static_cast<size_t>(gw * gh));
        for (uint8_t &v : levels) v = static_cast<uint8_t>(rng.Next() % 3 == 0 ? 0 : rng.Next() % 17);
        zeph::GlyphPainter painter(t, rng.Next() & 0xFFFFFF, [](uint32_t fg, uint32_t bg, unsigned level) {
            return level >= 16 ? fg : (fg & 0xF0F0F0) / 16 * level + (bg & 0xF0F0F0) / 16 * (16 - level);
        });
        // Every other mask comes with its rows' covered stretches, as the glyph cache gives them.
        std::vector<int32_t> spans;
        for (int32_t y = 0; y < gh; ++y) {
            int32_t a = 0, b = gw;
            while (a < b && !levels[size_t(y * gw + a)]) ++a;
            while (b > a && !levels[size_t(y * gw + b - 1)]) --b;
            spans.push_back(a < b ? a : 0);
            spans.push_back(a < b ? b : 0);
        }
        painter.Draw(zeph::GlyphMask{levels.data(), gw, gh, rng.In(-20, w), rng.In(-15, h), (i & 1) ? spans.data() : nullptr});
    }
    zeph::SetFastPaths(true);
    return Crc(bits);
}

// Rows of every length class (single pixels, under and over the block
// sizes of the fast paths) painted with each raster operation and with tiled
// brushes of many widths, one row each, so that none hides another.
std::vector<uint8_t> PaintRows(bool fast) {
    zeph::SetFastPaths(fast);
    const int w = 160, h = 16 * 3 + 8 * 2 * 5;
    zeph::Surface s;
    std::vector<uint8_t> bits(static_cast<size_t>(zeph::DibStride(w, 24)) * h);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i * 37 + (i >> 5));
    s.bits = bits.data();
    s.width = w;
    s.height = h;
    s.stride = zeph::DibStride(w, 24);
    s.bpp = 24;
    zeph::RasterTarget t{&s, nullptr};
    const int32_t lengths[] = {1, 2, 7, 8, 9, 15, 16, 17, 47, 48, 49, 50, 63, 64, 130, 150};
    int32_t y = 0;
    for (int rop = 1; rop <= 16; ++rop)
        for (int k = 0; k < 3; ++k, ++y) {
            const zeph::Paint p = zeph::SolidPaint(s, 0x3C5AA5u * static_cast<uint32_t>(rop + k), rop);
            int32_t x = 0;
            for (int32_t n : lengths) {
                if (x + n > w) x = 0;
                zeph::FillSpan(t, y, x + k, x + k + n, p);
                x += n + 1;
            }
        }
    for (int32_t pw : {1, 2, 3, 5, 8, 13, 64, 65})
        for (int mask = 0; mask < 2; ++mask)
            for (int32_t n : {3, 2 * pw - 1, 2 * pw, 2 * pw + 5, 150}) {
                if (n > w || y >= h) continue;
                zeph::Paint p = zeph::SolidPaint(s, 0, 13);
                p.pattern = true;
                p.patWidth = pw;
                p.patHeight = 1;
                p.originX = pw / 3;
                for (int32_t k = 0; k < pw; ++k) {
                    p.patPixels.push_back(0x010203u * static_cast<uint32_t>(k + 1));
                    if (mask) p.patMask.push_back(static_cast<uint8_t>(k % 3 != 1));
                }
                zeph::FillSpan(t, y++, 5, 5 + std::min(n, w - 5), p);
            }
    zeph::SetFastPaths(true);
    return bits;
}

TEST(RasterStress, RowsOfEveryLengthMatchThePlainPath) { EXPECT_TRUE(PaintRows(true) == PaintRows(false)); }

TEST(RasterStress, FastPathsMatchThePlainPath) {
    for (int bpp : {24, 32}) {
        uint32_t plain = DrawRandom(bpp, false), fast = DrawRandom(bpp, true);
        EXPECT_EQ(plain, fast) << bpp;
    }
}

// Under a work budget running out part way through, shapes whose rows
// repeat (upright rectangles, boxes side by side, steps, a slanted top over
// upright sides, boxes past the surface, in copies and another raster
// operation) stop where the plain path stops, and what they (and filled
// rectangles and regions, which fill whatever the budget says) leave of the
// budget draws as much of what follows.
std::vector<uint8_t> DrawBudgeted(uint64_t budget, bool fast) {
    ZephPlaybackLimits before;
    ZephGetPlaybackLimits(&before);
    ZephPlaybackLimits limits{0, budget, before.SavedStateBytes, before.MemoryBytes};
    ZephSetPlaybackLimits(&limits);
    zeph::SetFastPaths(fast);
    const int w = 40, h = 30;
    std::vector<uint8_t> bits(static_cast<size_t>(zeph::DibStride(w, 24)) * h, 0);
    zeph::Surface s;
    s.bits = bits.data();
    s.width = w;
    s.height = h;
    s.stride = zeph::DibStride(w, 24);
    s.bpp = 24;
    zeph::Region clip = zeph::CombineRegions(zeph::RectRegion(zeph::IRect{0, 0, w, h}),
                                             zeph::RectRegion(zeph::IRect{10, 5, 14, 9}), zeph::RegionOp::kDiff);
    zeph::RasterTarget t{&s, &clip};
    {
        zeph::PlaybackWork work(0);
        const zeph::IRect boxes[] = {{-3, 2, 20, 9}, {5, 4, 33, 7}, {30, -2, 45, 12}, {1, 20, 39, 29}};
        uint32_t colour = 0x123456;
        for (const zeph::IRect &r : boxes) {
            const zeph::Paint p = zeph::SolidPaint(s, colour += 0x203040, 13);
            const zeph::IPoint pts[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
            const size_t n = 4;
            zeph::PaintSink sink(t, p);
            zeph::FillPolyPolygon(pts, &n, 1, zeph::FillRule::kAlternate, 0, h, &sink);
            // These fill whatever the budget says, taking what they cost of it.
            zeph::FillRectangle(t, zeph::IRect{r.left, r.bottom, r.right, r.bottom + 1}, p);
            zeph::FillRegionArea(t, zeph::RectRegion(zeph::IRect{r.right, r.top, r.right + 1, r.bottom}), p);
        }
        const std::vector<std::vector<zeph::IPoint>> shapes = {
            {{1, 1}, {9, 1}, {9, 20}, {1, 20}, {1, 1}, {14, 4}, {22, 4}, {22, 27}, {14, 27}},
            {{2, 3}, {12, 3}, {12, 9}, {25, 9}, {25, 18}, {6, 18}, {6, 26}, {2, 26}},
            {{5, 8}, {20, 1}, {35, 8}, {35, 24}, {5, 24}},
            {{-6, -9}, {44, -9}, {44, 40}, {-6, 40}},
        };
        const std::vector<std::vector<size_t>> counts = {{4, 5}, {8}, {5}, {4}};
        for (size_t i = 0; i < shapes.size(); ++i) {
            const zeph::Paint p = zeph::SolidPaint(s, colour += 0x203040, i == 2 ? 7 : 13);
            zeph::PaintSink sink(t, p);
            zeph::FillPolyPolygon(shapes[i].data(), counts[i].data(), counts[i].size(), zeph::FillRule::kAlternate,
                                  0, h, &sink);
        }
    }
    zeph::SetFastPaths(true);
    ZephSetPlaybackLimits(&before);
    return bits;
}

TEST(RasterStress, BudgetedRowsStopWhereThePlainPathStops) {
    for (uint64_t budget = 1; budget < 9000; ++budget)
        ASSERT_TRUE(DrawBudgeted(budget, true) == DrawBudgeted(budget, false)) << budget;
}

// Counts of the spans over each pixel of rows 0..79.
struct Marks : zeph::SpanSink {
    static constexpr int32_t kLeft = -40, kWidth = 160;
    std::vector<uint8_t> hits = std::vector<uint8_t>(size_t(kWidth) * 80, 0);
    void Span(int32_t y, int32_t x0, int32_t x1) override {
        for (int32_t x = std::max(x0, kLeft); x < std::min(x1, kLeft + kWidth); ++x)
            ++hits[size_t(y) * kWidth + size_t(x - kLeft)];
    }
};

// Tangled polygons, whose edges cross and change their order from row to row:
// every row's spans cover exactly the pixels whose centre line's winding
// (the edges crossing the row at or left of the pixel) is inside by the rule.
TEST(RasterStress, PolygonSpansMatchTheWindingOfEachPixel) {
    Rng rng{7};
    for (int round = 0; round < 60; ++round) {
        std::vector<zeph::IPoint> pts;
        std::vector<size_t> counts;
        for (int p = 0; p < 1 + round % 3; ++p) {
            counts.push_back(size_t(rng.In(3, 14)));
            for (size_t i = 0; i < counts.back(); ++i) pts.push_back(zeph::IPoint{rng.In(-30, 110), rng.In(-5, 85)});
        }
        for (zeph::FillRule rule : {zeph::FillRule::kAlternate, zeph::FillRule::kWinding}) {
            Marks marks;
            zeph::FillPolyPolygon(pts.data(), counts.data(), counts.size(), rule, 0, 80, &marks);
            for (int64_t y = 0; y < 80; ++y)
                for (int64_t x = Marks::kLeft; x < Marks::kLeft + Marks::kWidth; ++x) {
                    int wind = 0;
                    for (size_t p = 0, base = 0; p < counts.size(); base += counts[p++])
                        for (size_t i = 0; i < counts[p]; ++i) {
                            zeph::IPoint a = pts[base + i], b = pts[base + (i + 1) % counts[p]];
                            int dir = 1;
                            if (a.y > b.y) std::swap(a, b), dir = -1;
                            if (a.y == b.y || y < a.y || y >= b.y) continue;
                            // The edge's x on the row is at or left of x, in integers.
                            if (int64_t{a.x} * (b.y - a.y) + (y - a.y) * (b.x - a.x) <= x * (b.y - a.y))
                                wind += rule == zeph::FillRule::kWinding ? dir : 1;
                        }
                    const bool inside = rule == zeph::FillRule::kWinding ? wind != 0 : (wind & 1) != 0;
                    ASSERT_EQ(marks.hits[size_t(y) * Marks::kWidth + size_t(x - Marks::kLeft)], inside ? 1 : 0)
                        << "round " << round << " rule " << int(rule) << " at " << x << "," << y;
                }
        }
    }
}

// The spans of polygons far out on the x axis, whose crossings start from
// products past 64 bits, are those of the same polygons near the origin
// moved out, for small polygons and large ones alike.
TEST(RasterStress, FarPolygonsConvertAsNearOnes) {
    struct Spans : zeph::SpanSink {
        int64_t shift = 0;
        std::vector<int64_t> got;
        void Span(int32_t y, int32_t x0, int32_t x1) override {
            got.insert(got.end(), {y, int64_t{x0} - shift, int64_t{x1} - shift});
        }
    };
    Rng rng{11};
    for (int round = 0; round < 40; ++round) {
        std::vector<zeph::IPoint> pts(size_t(rng.In(3, round % 2 ? 40 : 12)));
        for (auto &q : pts) q = zeph::IPoint{rng.In(-300, 300), rng.In(-5, 85)};
        const size_t n = pts.size();
        Spans near, far;
        zeph::FillPolyPolygon(pts.data(), &n, 1, zeph::FillRule::kWinding, 0, 80, &near);
        far.shift = int64_t{1} << 30;
        for (auto &q : pts) q.x += int32_t{1} << 30;
        zeph::FillPolyPolygon(pts.data(), &n, 1, zeph::FillRule::kWinding, 0, 80, &far);
        ASSERT_EQ(near.got, far.got) << round;
    }
}

}  // namespace

// Regions: combination, queries, clipping.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dc/dc.h"
#include "gdi_test_util.h"
#include "raster/paint.h"
#include "raster/region.h"
#include "util/limits.h"
#include "zephwin.h"

namespace zeph {
Region RegionToDevice(DeviceContext &dc, const Region &r);
}

namespace {

using zeph::CombineRegions;
using zeph::IRect;
using zeph::Region;
using zeph::RegionOp;

// Point membership of a combination equals the boolean op of memberships.
TEST(RegionOps, MembershipMatchesBooleanOps) {
    Region a = zeph::RectRegion(IRect{0, 0, 10, 10});
    a = CombineRegions(a, zeph::RectRegion(IRect{5, 5, 15, 20}), RegionOp::kOr);
    Region b = zeph::RectRegion(IRect{3, -2, 8, 30});
    b = CombineRegions(b, zeph::RectRegion(IRect{12, 12, 13, 13}), RegionOp::kXor);
    const RegionOp ops[] = {RegionOp::kAnd, RegionOp::kOr, RegionOp::kXor, RegionOp::kDiff};
    for (RegionOp op : ops) {
        Region r = CombineRegions(a, b, op);
        for (int y = -3; y < 32; ++y)
            for (int x = -2; x < 18; ++x) {
                bool ia = a.Contains(x, y), ib = b.Contains(x, y);
                bool want = op == RegionOp::kAnd ? (ia && ib)
                            : op == RegionOp::kOr ? (ia || ib)
                            : op == RegionOp::kXor ? (ia != ib)
                                                   : (ia && !ib);
                ASSERT_EQ(r.Contains(x, y), want) << static_cast<int>(op) << " " << x << "," << y;
            }
        // Bands are canonical: touching equal bands are merged.
        for (size_t i = 1; i < r.rects.size(); ++i) {
            const IRect &p = r.rects[i - 1], &q = r.rects[i];
            ASSERT_TRUE(p.top < q.top || (p.top == q.top && p.right < q.left));
        }
    }
    // Canonical form: the same point set built two ways is equal.
    Region u1 = CombineRegions(zeph::RectRegion(IRect{0, 0, 5, 10}), zeph::RectRegion(IRect{5, 0, 10, 10}), RegionOp::kOr);
    EXPECT_EQ(u1.rects.size(), 1u);
    EXPECT_TRUE(u1 == zeph::RectRegion(IRect{0, 0, 10, 10}));
}

// Combining in place, on the bands the operand touches, gives exactly the
// region a whole sweep gives (rectangles, band merges and bounds), for
// regions big enough to take the in-place path.
TEST(RegionOps, InPlaceCombinationMatchesTheSweep) {
    std::mt19937 random(0x5e9);
    auto rect = [&](int span) {
        int x = int(random() % 200) - 20, y = int(random() % 400) - 20;
        return IRect{x, y, x + 1 + int(random() % span), y + 1 + int(random() % span)};
    };
    const RegionOp ops[] = {RegionOp::kAnd, RegionOp::kOr, RegionOp::kXor, RegionOp::kDiff};
    for (int round = 0; round < 40; ++round) {
        Region a;
        for (int i = 0; i < 150; ++i) a = CombineRegions(a, zeph::RectRegion(rect(12)), RegionOp::kOr);
        ASSERT_GT(a.rects.size(), 100u);
        for (int step = 0; step < 60; ++step) {
            Region b = zeph::RectRegion(rect(step % 3 == 0 ? 60 : 8));
            if (step % 5 == 0) b = CombineRegions(b, zeph::RectRegion(rect(8)), RegionOp::kOr);
            const RegionOp op = ops[random() % 4 == 0 ? random() % 4 : (step & 1 ? 3 : 1)];
            Region want = CombineRegions(a, b, op);
            zeph::CombineInPlace(&a, b, op);
            ASSERT_EQ(a.rects, want.rects) << "round " << round << " step " << step;
            ASSERT_EQ(a.bounds, want.bounds) << "round " << round << " step " << step;
            if (a.rects.size() < 80) break;
        }
    }
}

// Spans gathered in any order, overlapping and touching, make the region
// of their union; rows spread thinly (past the row-by-row spreading) too.
TEST(RegionOps, SpanSinkGathersTheUnionOfItsSpans) {
    std::mt19937 random(0x51c);
    for (int rowSpread : {30, 100000}) {
        zeph::RegionSink sink;
        Region want;
        for (int i = 0; i < 3000; ++i) {
            int y = int(random() % 30) * (rowSpread / 30) - 7, x = int(random() % 300) - 40;
            int x1 = x + int(random() % 25);
            sink.Span(y, x, x1);
            if (x < x1) want = CombineRegions(want, zeph::RectRegion(IRect{x, y, x1, y + 1}), RegionOp::kOr);
        }
        Region got = sink.Finish();
        EXPECT_EQ(got.rects, want.rects) << rowSpread;
        EXPECT_EQ(got.bounds, want.bounds) << rowSpread;
    }
}

TEST(RegionOps, ClipSpansFollowRowsThatComeDownTheClip) {
    // A clip of many bands, several rectangles each, and a second one: runs
    // of rows given in order, repeated, skipping far ahead, going back and
    // changing clips find what a fresh search finds.
    std::mt19937 random(0x5a);
    Region clips[2];
    for (Region &clip : clips)
        for (int i = 0; i < 400; ++i) {
            int x = int(random() % 200), y = int(random() % 150);
            clip = CombineRegions(clip, zeph::RectRegion(IRect{x, y, x + 1 + int(random() % 9), y + 1 + int(random() % 4)}),
                                  RegionOp::kOr);
        }
    std::vector<uint8_t> bits(size_t(200) * 3 * 160);
    zeph::Surface surface;
    surface.width = 200;
    surface.height = 160;
    surface.bpp = 24;
    surface.stride = 600;
    surface.bits = bits.data();
    const int rows[] = {0, 1, 1, 2, 5, 5, 6, 40, 41, 149, 20, 21, -3, 3, 170, 60, 61, 61, 62, 100};
    zeph::ClipBand band;
    for (int pass = 0; pass < 2; ++pass)
        for (int y : rows) {
            const Region &clip = clips[(pass + (y > 60)) % 2];
            zeph::RasterTarget t{&surface, &clip};
            std::vector<int> fresh, followed;
            const int x0 = int(random() % 100), x1 = x0 + int(random() % 120);
            zeph::ForEachClipSpan(t, y, x0, x1, [&](int a, int b) { fresh.insert(fresh.end(), {a, b}); });
            zeph::ForEachClipSpan(t, y, x0, x1, [&](int a, int b) { followed.insert(followed.end(), {a, b}); },
                                  &band);
            EXPECT_EQ(followed, fresh) << "row " << y << " pass " << pass;
        }
}

TEST(RegionApi, CombineOffsetBoxDataAndPoints) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(20, 0, 10, 5);  // corners given in any order
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), COMPLEXREGION);
    RECT box;
    EXPECT_EQ(GetRgnBox(d, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.bottom, 10);
    EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), NULLREGION);
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_COPY), SIMPLEREGION);
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_AND), ERROR);
    EXPECT_EQ(CombineRgn(d, a, b, 77), ERROR);
    EXPECT_EQ(OffsetRgn(d, 5, 5), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(d, 5, 5));
    EXPECT_FALSE(PtInRegion(d, 4, 5));
    EXPECT_FALSE(PtInRegion(d, 15, 15));
    EXPECT_EQ(OffsetRgn(d, 2000000000, 0), ERROR);  // would leave the coordinate space

    CombineRgn(d, a, b, RGN_XOR);
    DWORD need = GetRegionData(d, 0, nullptr);
    EXPECT_EQ(need, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
    std::vector<uint8_t> buf(need);
    EXPECT_EQ(GetRegionData(d, need - 1, reinterpret_cast<RGNDATA *>(buf.data())), 0u);
    EXPECT_EQ(GetRegionData(d, need, reinterpret_cast<RGNDATA *>(buf.data())), need);
    HRGN copy = ExtCreateRegion(nullptr, need, reinterpret_cast<RGNDATA *>(buf.data()));
    ASSERT_NE(copy, nullptr);
    HRGN diff = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(diff, copy, d, RGN_XOR), NULLREGION);
    // A header that claims more rectangles than the buffer holds is refused.
    EXPECT_EQ(ExtCreateRegion(nullptr, need - 16, reinterpret_cast<RGNDATA *>(buf.data())), nullptr);
    for (HRGN r : {a, b, d, copy, diff}) DeleteObject(r);
}

TEST(RegionApi, PolygonAndEllipticRegions) {
    POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(t, 0, 0));
    EXPECT_TRUE(PtInRegion(t, 8, 1));
    EXPECT_FALSE(PtInRegion(t, 9, 9));
    EXPECT_FALSE(PtInRegion(t, 10, 0));
    HRGN e = CreateEllipticRgn(0, 0, 20, 10);
    RECT box;
    GetRgnBox(e, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, 10);
    EXPECT_TRUE(PtInRegion(e, 10, 5));
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    // Huge regions are refused or bounded, not an endless loop.
    HRGN big = CreateEllipticRgn(-100000000, -100000000, 100000000, 100000000);
    if (big) DeleteObject(big);
    DeleteObject(t);
    DeleteObject(e);
}

TEST(Clip, ModesInDeviceUnits) {
    TestCanvas c(20, 20);
    HRGN r = CreateRectRgn(5, 5, 15, 15);
    EXPECT_EQ(SelectClipRgn(c.dc, r), SIMPLEREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(ExcludeClipRect(c.dc, 8, 8, 10, 10), COMPLEXREGION);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(c.dc, red);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    Rectangle(c.dc, 0, 0, 21, 21);
    EXPECT_EQ(c.Count(0xFF0000), 100 - 4);
    EXPECT_EQ(c.At(9, 9), 0xFFFFFFu);
    // GetClipRgn copies the clip; none gives 0.
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(c.dc, got), 1);
    EXPECT_TRUE(PtInRegion(got, 5, 5));
    EXPECT_FALSE(PtInRegion(got, 9, 9));
    SelectClipRgn(c.dc, nullptr);
    EXPECT_EQ(GetClipRgn(c.dc, got), 0);
    // Modes combine with the whole device when there is no clip.
    EXPECT_EQ(ExtSelectClipRgn(c.dc, r, RGN_DIFF), COMPLEXREGION);
    EXPECT_EQ(ExtSelectClipRgn(c.dc, nullptr, RGN_AND), ERROR);
    // The meta region limits every later clip.
    SelectClipRgn(c.dc, r);
    EXPECT_EQ(SetMetaRgn(c.dc), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(c.dc, got), 1);
    SelectClipRgn(c.dc, nullptr);
    GetClipBox(c.dc, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 15);
    // Save and restore carry the clip.
    HRGN small = CreateRectRgn(0, 0, 2, 2);
    int level = SaveDC(c.dc);
    SelectClipRgn(c.dc, small);
    EXPECT_EQ(GetClipBox(c.dc, &box), NULLREGION);
    RestoreDC(c.dc, level);
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(r), static_cast<HGDIOBJ>(red), static_cast<HGDIOBJ>(got),
                      static_cast<HGDIOBJ>(small)})
        DeleteObject(o);
}

TEST(Clip, IntersectClipRectUsesLogicalUnits) {
    TestCanvas c(40, 40);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 10, 10, nullptr);
    SetViewportExtEx(c.dc, 20, 20, nullptr);
    IntersectClipRect(c.dc, 1, 1, 5, 5);
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    GetClipRgn(c.dc, got);
    RECT box;
    GetRgnBox(got, &box);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 10);
    GetClipBox(c.dc, &box);  // back in logical units
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 5);
    DeleteObject(got);
}

}  // namespace

namespace {

TEST(RegionDraw, FillFrameInvertPaint) {
    TestCanvas c(20, 20);
    HRGN r = CreateRectRgn(2, 2, 12, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    EXPECT_TRUE(FrameRgn(c.dc, r, red, 2, 1));
    // A frame two wide left and right, one high top and bottom.
    EXPECT_EQ(c.Ascii(2, 2, 10, 8, 0xFF0000),
              "##########\n"
              "##......##\n"
              "##......##\n"
              "##......##\n"
              "##......##\n"
              "##......##\n"
              "##......##\n"
              "##########\n");
    EXPECT_TRUE(InvertRgn(c.dc, r));
    EXPECT_EQ(c.At(5, 5), 0x000000u);     // white inverted
    EXPECT_EQ(c.At(2, 2), 0x00FFFFu);     // red inverted
    SelectObject(c.dc, red);
    EXPECT_TRUE(PaintRgn(c.dc, r));
    EXPECT_EQ(c.At(5, 5), 0xFF0000u);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(FillRgn(c.dc, r, white));
    EXPECT_EQ(c.Count(0xFFFFFF), 400);
    // Regions are logical units for drawing.
    SetViewportOrgEx(c.dc, 5, 5, nullptr);
    FillRgn(c.dc, r, red);
    SetViewportOrgEx(c.dc, 0, 0, nullptr);  // GetPixel takes logical units too
    EXPECT_EQ(c.At(7, 7), 0xFF0000u);
    EXPECT_EQ(c.At(6, 6), 0xFFFFFFu);
    EXPECT_FALSE(FillRgn(c.dc, r, reinterpret_cast<HBRUSH>(r)));  // not a brush
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteObject(r);
}

TEST(RegionDraw, FloodFillBorderAndSurface) {
    TestCanvas c(20, 20);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Rectangle(c.dc, 2, 2, 12, 12);  // black frame
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(c.dc, red);
    EXPECT_TRUE(FloodFill(c.dc, 5, 5, RGB(0, 0, 0)));
    EXPECT_EQ(c.Count(0xFF0000), 64);  // the inside of the frame
    EXPECT_EQ(c.At(1, 1), 0xFFFFFFu);
    // Surface fill: the white area around the frame.
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(c.dc, blue);
    EXPECT_TRUE(ExtFloodFill(c.dc, 0, 0, RGB(255, 255, 255), FLOODFILLSURFACE));
    EXPECT_EQ(c.Count(0x0000FF), 400 - 64 - 36);
    // Starting on the border colour fills nothing.
    EXPECT_FALSE(FloodFill(c.dc, 2, 2, RGB(0, 0, 0)));
    EXPECT_FALSE(ExtFloodFill(c.dc, 100, 100, 0, FLOODFILLSURFACE));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteObject(blue);
}

TEST(Clip, OffsetClipRgnScalesByTheMapping) {
    TestCanvas c(40, 40);
    HRGN r = CreateRectRgn(0, 0, 10, 10);
    SelectClipRgn(c.dc, r);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 1, 1, nullptr);
    SetViewportExtEx(c.dc, 2, 2, nullptr);
    EXPECT_EQ(OffsetClipRgn(c.dc, 5, 5), SIMPLEREGION);
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    GetClipRgn(c.dc, got);
    RECT box;
    GetRgnBox(got, &box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.bottom, 20);
    DeleteObject(r);
    DeleteObject(got);
}

TEST(Dc, DcBrushAndPenColours) {
    TestCanvas c(10, 10);
    SelectObject(c.dc, GetStockObject(DC_BRUSH));
    SelectObject(c.dc, GetStockObject(DC_PEN));
    EXPECT_EQ(SetDCBrushColor(c.dc, RGB(0, 255, 0)), RGB(255, 255, 255));
    SetDCPenColor(c.dc, RGB(0, 0, 255));
    Rectangle(c.dc, 0, 0, 10, 10);
    EXPECT_EQ(c.At(5, 5), 0x00FF00u);
    EXPECT_EQ(c.At(0, 0), 0x0000FFu);
}

}  // namespace

namespace {

TEST(RegionApi, PolygonRegionsTallerThanARegionHoldsAreRefusedOrCut) {
    // A sliver spanning the whole coordinate space has far more rows than a
    // region may hold: either no region comes back, or one of at most the
    // rectangles a region holds, inside the coordinate space.
    POINT pts[3] = {{0, -2000000000}, {3, 2000000000}, {-3, 2000000000}};
    INT counts[1] = {3};
    HRGN made[2] = {CreatePolygonRgn(pts, 3, ALTERNATE), CreatePolyPolygonRgn(pts, counts, 1, WINDING)};
    for (HRGN r : made) {
        if (!r) continue;
        DWORD bytes = GetRegionData(r, 0, nullptr);
        ASSERT_GE(bytes, sizeof(RGNDATAHEADER));
        EXPECT_LE((bytes - sizeof(RGNDATAHEADER)) / sizeof(RECT), zeph::PlatformLimits::kMaxRegionRects);
        RECT box{};
        GetRgnBox(r, &box);
        EXPECT_GE(box.top, -zeph::PlatformLimits::kMaxCoordinate);
        EXPECT_LE(box.bottom, zeph::PlatformLimits::kMaxCoordinate);
        DeleteObject(r);
    }
}

// A region under a scale (flipped, shrunk or grown) is rebuilt band by band:
// the same region as its rectangles mapped one by one and gathered row by row.
TEST(RegionApi, ScaledRegionsEqualTheirRectanglesGatheredRowByRow) {
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        Region r;
        for (int i = pick(1, 30); i > 0; --i) {
            const int x = pick(-300, 300), y = pick(-300, 300);
            r = CombineRegions(r, zeph::RectRegion(IRect{x, y, x + pick(1, 60), y + pick(1, 60)}),
                               i % 3 ? RegionOp::kOr : RegionOp::kXor);
        }
        TestCanvas c(8, 8);
        SetMapMode(c.dc, MM_ANISOTROPIC);
        SetWindowOrgEx(c.dc, pick(-50, 50), pick(-50, 50), nullptr);
        SetWindowExtEx(c.dc, pick(1, 40) * (pick(0, 1) ? 1 : -1), pick(1, 40) * (pick(0, 1) ? 1 : -1), nullptr);
        SetViewportExtEx(c.dc, pick(1, 40) * (pick(0, 1) ? 1 : -1), pick(1, 40) * (pick(0, 1) ? 1 : -1), nullptr);
        zeph::DeviceContext &dc = *zeph::LookupDc(c.dc);
        const zeph::Affine &m = zeph::DcToDevice(dc);
        zeph::RegionSink rows;
        for (const IRect &x : r.rects) {
            zeph::DPoint a = zeph::Apply(m, x.left, x.top), b = zeph::Apply(m, x.right, x.bottom);
            IRect d = zeph::NormalRect(zeph::RoundCoord(a.x), zeph::RoundCoord(a.y), zeph::RoundCoord(b.x),
                                       zeph::RoundCoord(b.y));
            for (int32_t y = d.top; y < d.bottom; ++y) rows.Span(y, d.left, d.right);
        }
        Region want = rows.Finish();
        Region got = zeph::RegionToDevice(dc, r);
        ASSERT_EQ(got.rects.size(), want.rects.size()) << "round " << round;
        EXPECT_TRUE(got == want) << "round " << round;
        EXPECT_TRUE(got.bounds == want.bounds) << "round " << round;
    }
}

}  // namespace

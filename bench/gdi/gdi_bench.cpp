// Filled polygons, ellipses, cosmetic and wide lines and region combination
// on a 1024 x 768 24-bit DIB section.
#include <benchmark/benchmark.h>

#include <cmath>

#include "raster/region.h"
#include "common/canvas.h"
#include "zephwin.h"

namespace {

using zephbench::Canvas;

// The five points are joined in pentagram order, so the edges cross and the centre is wound twice:
// WINDING fills it, ALTERNATE leaves it empty.
void BM_PolygonFill(benchmark::State &state) {
    Canvas c;
    POINT star[5] = {{512, 20}, {800, 740}, {60, 260}, {960, 260}, {220, 740}};
    SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
    // No outline is drawn, so only the fill is timed.
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(c.dc, static_cast<int>(state.range(0)));
    for (auto _ : state) Polygon(c.dc, star, 5);
}
BENCHMARK(BM_PolygonFill)->Arg(ALTERNATE)->Arg(WINDING);

// No pen is selected, so the DC's default black outline is timed along with the fill.
void BM_Ellipse(benchmark::State &state) {
    Canvas c;
    SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
    for (auto _ : state) Ellipse(c.dc, 10, 10, 1000, 750);
}
BENCHMARK(BM_Ellipse);

void BM_CosmeticLines(benchmark::State &state) {
    Canvas c;
    HPEN pen = CreatePen(static_cast<int>(state.range(0)), 1, RGB(0, 0, 0));
    SelectObject(c.dc, pen);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            // The slope runs from steeply down (0,0 to 1023,767) to steeply up (0,693 to 1023,74),
            // and the lines all cross at the centre.
            MoveToEx(c.dc, 0, i * 7, nullptr);
            LineTo(c.dc, 1023, 767 - i * 7);
        }
    }
    // The pen must be out of the DC before it is deleted.
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}
BENCHMARK(BM_CosmeticLines)->Arg(PS_SOLID)->Arg(PS_DASH);

void BM_WidePolyline(benchmark::State &state) {
    Canvas c;
    HPEN pen = CreatePen(PS_SOLID, 9, RGB(0, 0, 0));
    SelectObject(c.dc, pen);
    POINT pts[64];
    for (int i = 0; i < 64; ++i)
        pts[i] = POINT{16 * i, 384 + static_cast<LONG>(300 * std::sin(i * 0.3))};
    for (auto _ : state) Polyline(c.dc, pts, 64);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}
BENCHMARK(BM_WidePolyline);

void BM_RegionCombine(benchmark::State &state) {
    zeph::Region a, b;
    // Two diagonal staircases of overlapping 40 x 40 squares, one going right and one left. At i =
    // 100 both have a square at 500, 300, so the XOR meets a real overlap.
    for (int i = 0; i < 200; ++i) {
        a = zeph::CombineRegions(a, zeph::RectRegion(zeph::IRect{i * 5, i * 3, i * 5 + 40, i * 3 + 40}),
                                 zeph::RegionOp::kOr);
        b = zeph::CombineRegions(b, zeph::RectRegion(zeph::IRect{1000 - i * 5, i * 3, 1040 - i * 5, i * 3 + 40}),
                                 zeph::RegionOp::kOr);
    }
    for (auto _ : state) benchmark::DoNotOptimize(zeph::CombineRegions(a, b, zeph::RegionOp::kXor));
}
BENCHMARK(BM_RegionCombine);

}  // namespace

BENCHMARK_MAIN();

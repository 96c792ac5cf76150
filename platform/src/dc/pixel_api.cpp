// Single pixels and flood fills.
#include <vector>

#include "dc/dc.h"
#include "device/device.h"
#include "util/limits.h"
#include "zephwin.h"

using namespace zeph;

namespace {

bool DevicePixel(DeviceContext &d, int x, int y, POINT *out) {
    *out = DcToDevicePoint(d, x, y);
    return true;
}

}  // namespace

extern "C" {

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour) {
    auto d = LookupDc(dc);
    if (!d) return CLR_INVALID;
    RasterTarget t = DcTarget(*d);
    POINT p;
    DevicePixel(*d, x, y, &p);
    if (!t.surface || !TargetContains(t, p.x, p.y)) return CLR_INVALID;
    // SetPixel writes the colour itself, whatever the raster operation.
    Paint paint = SolidPaint(*t.surface, DcResolveColor(*d, colour), R2_COPYPEN);
    PaintPixel(t, p.x, p.y, paint);
    return RgbToColorRef(PixelToRgb(*t.surface, paint.pixel));
}

BOOL WINAPI SetPixelV(HDC dc, int x, int y, COLORREF colour) {
    return SetPixel(dc, x, y, colour) != CLR_INVALID;
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    auto d = LookupDc(dc);
    if (!d) return CLR_INVALID;
    RasterTarget t = DcTarget(*d);
    POINT p;
    DevicePixel(*d, x, y, &p);
    if (!t.surface || !TargetContains(t, p.x, p.y)) return CLR_INVALID;
    return RgbToColorRef(PixelToRgb(*t.surface, ReadPixelValue(*t.surface, p.x, p.y)));
}

BOOL WINAPI ExtFloodFill(HDC dc, int x, int y, COLORREF colour, UINT type) {
    auto d = LookupDc(dc);
    if (!d || (type != FLOODFILLBORDER && type != FLOODFILLSURFACE)) return FALSE;
    RasterTarget t = DcTarget(*d);
    POINT p = DcToDevicePoint(*d, x, y);
    if (!t.surface || !TargetContains(t, p.x, p.y)) return FALSE;
    const Surface &s = *t.surface;
    uint32_t target = RgbToPixel(s, DcResolveColor(*d, colour));
    auto inside = [&](int32_t px, int32_t py) {
        uint32_t v = ReadPixelValue(s, px, py) & PixelValueMask(s);
        return type == FLOODFILLSURFACE ? v == (target & PixelValueMask(s))
                                        : v != (target & PixelValueMask(s));
    };
    if (!inside(p.x, p.y)) return FALSE;
    // Gather the area first (scan-line seed fill over a visited map), then
    // paint it, so the brush cannot change what counts as inside.
    const IRect &cb = t.clip->bounds;
    int32_t w = cb.right - cb.left, h = cb.bottom - cb.top;
    uint64_t area = uint64_t(w) * uint64_t(h);
    if (area > PlatformLimits::kMaxFloodPixels) return FALSE;
    std::vector<uint8_t> seen(static_cast<size_t>(area), 0);
    RegionSink spans;
    std::vector<POINT> stack{p};
    while (!stack.empty()) {
        POINT q = stack.back();
        stack.pop_back();
        auto idx = [&](int32_t px, int32_t py) {
            return static_cast<size_t>(py - cb.top) * w + static_cast<size_t>(px - cb.left);
        };
        if (seen[idx(q.x, q.y)] || !TargetContains(t, q.x, q.y) || !inside(q.x, q.y)) continue;
        int32_t l = q.x, r = q.x;
        while (l - 1 >= cb.left && TargetContains(t, l - 1, q.y) && !seen[idx(l - 1, q.y)] && inside(l - 1, q.y)) --l;
        while (r + 1 < cb.right && TargetContains(t, r + 1, q.y) && !seen[idx(r + 1, q.y)] && inside(r + 1, q.y)) ++r;
        for (int32_t i = l; i <= r; ++i) seen[idx(i, q.y)] = 1;
        spans.Span(q.y, l, r + 1);
        for (int dy = -1; dy <= 1; dy += 2) {
            int32_t ny = q.y + dy;
            if (ny < cb.top || ny >= cb.bottom) continue;
            for (int32_t i = l; i <= r; ++i)
                if (!seen[idx(i, ny)] && TargetContains(t, i, ny) && inside(i, ny)) {
                    stack.push_back(POINT{i, ny});
                    while (i + 1 <= r && !seen[idx(i + 1, ny)] && inside(i + 1, ny)) ++i;
                }
        }
    }
    Paint paint;
    if (!DcSelectedBrushPaint(*d, &paint)) return TRUE;
    TargetDevices(t).FillRegion(spans.Finish(), paint);
    return TRUE;
}

BOOL WINAPI FloodFill(HDC dc, int x, int y, COLORREF colour) {
    return ExtFloodFill(dc, x, y, colour, FLOODFILLBORDER);
}

}  // extern "C"

// Lines, polygons and rectangles.
#include <algorithm>
#include <vector>

#include "dc/dc.h"
#include "device/device.h"
#include "util/limits.h"
#include "zephwin.h"
#include "util/memory_budget.h"

using namespace zeph;

namespace {

BudgetVector<DPoint> ToDevice(DeviceContext &dc, const POINT *pts, size_t n) {
    BudgetVector<DPoint> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = DcTransform(dc, pts[i].x, pts[i].y);
    return out;
}

IPoint Round(DPoint p) { return IPoint{RoundCoord(p.x), RoundCoord(p.y)}; }

FillRule DcRule(const DeviceContext &dc) {
    return dc.s.polyFillMode == WINDING ? FillRule::kWinding : FillRule::kAlternate;
}

// Fills and outlines closed polygons given in device space.
void DrawPolygons(DeviceContext &dc, const BudgetVector<DPoint> &pts, const BudgetVector<size_t> &counts) {
    BudgetVector<IPoint> ip(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) ip[i] = Round(pts[i]);
    DcFillDevice(dc, ip.data(), counts.data(), counts.size(), DcRule(dc));
    size_t base = 0;
    for (size_t c : counts) {
        DcStrokeDevice(dc, pts.data() + base, c, true);
        base += c;
    }
}

}  // namespace

extern "C" {

BOOL WINAPI LineTo(HDC dc, int x, int y) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    DPoint a = DcTransform(*d, d->s.curPos.x, d->s.curPos.y);
    DPoint b = DcTransform(*d, x, y);
    if (DcPathRecording(*d)) {
        DcPathLineTo(*d, b);
    } else {
        DPoint seg[2] = {a, b};
        DcStrokeDevice(*d, seg, 2, false, 0, true);
    }
    d->s.curPos = POINT{x, y};
    return TRUE;
}

BOOL WINAPI Polyline(HDC dc, const POINT *points, int count) {
    auto d = LookupDc(dc);
    if (!d || !points || count < 2 || static_cast<uint64_t>(count) > PlatformLimits::kMaxPoints)
        return FALSE;
    BudgetVector<DPoint> pts = ToDevice(*d, points, static_cast<size_t>(count));
    if (DcPathRecording(*d)) {
        DcPathMoveTo(*d, pts[0]);
        for (size_t i = 1; i < pts.size(); ++i) DcPathLineTo(*d, pts[i]);
        return TRUE;
    }
    DcStrokeDevice(*d, pts.data(), pts.size(), false, 0, true);
    return TRUE;
}

BOOL WINAPI PolylineTo(HDC dc, const POINT *points, DWORD count) {
    auto d = LookupDc(dc);
    if (!d || !points || count == 0 || count > PlatformLimits::kMaxPoints) return FALSE;
    BudgetVector<DPoint> pts(count + 1);
    pts[0] = DcTransform(*d, d->s.curPos.x, d->s.curPos.y);
    for (DWORD i = 0; i < count; ++i) pts[i + 1] = DcTransform(*d, points[i].x, points[i].y);
    if (DcPathRecording(*d)) {
        for (size_t i = 1; i < pts.size(); ++i) DcPathLineTo(*d, pts[i]);
    } else {
        DcStrokeDevice(*d, pts.data(), pts.size(), false, 0, true);
    }
    d->s.curPos = points[count - 1];
    return TRUE;
}

BOOL WINAPI PolyPolyline(HDC dc, const POINT *points, const DWORD *counts, DWORD polys) {
    auto d = LookupDc(dc);
    if (!d || !points || !counts || polys == 0 || polys > PlatformLimits::kMaxPolygons) return FALSE;
    uint64_t total = 0;
    for (DWORD i = 0; i < polys; ++i) {
        if (counts[i] < 2) return FALSE;
        total += counts[i];
        if (total > PlatformLimits::kMaxPoints) return FALSE;
    }
    size_t base = 0;
    for (DWORD i = 0; i < polys; ++i) {
        BudgetVector<DPoint> pts = ToDevice(*d, points + base, counts[i]);
        if (DcPathRecording(*d)) {
            DcPathMoveTo(*d, pts[0]);
            for (size_t k = 1; k < pts.size(); ++k) DcPathLineTo(*d, pts[k]);
        } else {
            DcStrokeDevice(*d, pts.data(), pts.size(), false, 0, true);
        }
        base += counts[i];
    }
    return TRUE;
}

BOOL WINAPI Polygon(HDC dc, const POINT *points, int count) {
    auto d = LookupDc(dc);
    if (!d || !points || count < 2 || static_cast<uint64_t>(count) > PlatformLimits::kMaxPoints)
        return FALSE;
    BudgetVector<DPoint> pts = ToDevice(*d, points, static_cast<size_t>(count));
    if (DcPathRecording(*d)) {
        DcPathPolygon(*d, pts.data(), pts.size());
        return TRUE;
    }
    DrawPolygons(*d, pts, {pts.size()});
    return TRUE;
}

BOOL WINAPI PolyPolygon(HDC dc, const POINT *points, const INT *counts, int polys) {
    auto d = LookupDc(dc);
    if (!d || !points || !counts || polys <= 0 ||
        static_cast<uint64_t>(polys) > PlatformLimits::kMaxPolygons)
        return FALSE;
    uint64_t total = 0;
    BudgetVector<size_t> cs(static_cast<size_t>(polys));
    for (int i = 0; i < polys; ++i) {
        if (counts[i] < 2) return FALSE;
        total += static_cast<uint64_t>(counts[i]);
        if (total > PlatformLimits::kMaxPoints) return FALSE;
        cs[static_cast<size_t>(i)] = static_cast<size_t>(counts[i]);
    }
    BudgetVector<DPoint> pts = ToDevice(*d, points, static_cast<size_t>(total));
    if (DcPathRecording(*d)) {
        size_t base = 0;
        for (size_t c : cs) {
            DcPathPolygon(*d, pts.data() + base, c);
            base += c;
        }
        return TRUE;
    }
    DrawPolygons(*d, pts, cs);
    return TRUE;
}

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    const Affine &m = DcToDevice(*d);
    if (DcPathRecording(*d)) {
        DPoint c[4] = {DcTransform(*d, left, top), DcTransform(*d, right, top),
                       DcTransform(*d, right, bottom), DcTransform(*d, left, bottom)};
        DcPathPolygon(*d, c, 4);
        return TRUE;
    }
    if (m.IsScaleTranslate()) {
        IPoint a = Round(DcTransform(*d, left, top)), b = Round(DcTransform(*d, right, bottom));
        IRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        // The advanced graphics mode includes the right and bottom edges.
        if (d->s.graphicsMode == GM_ADVANCED) {
            ++r.right;
            ++r.bottom;
        }
        if (r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
        bool pen = d->s.pen && d->s.pen->Style() != PS_NULL;
        double width = DcPenDeviceWidth(*d);
        bool inside = DcPenFramesInside(*d);
        int32_t w = RoundCoord(width);
        // A one-pixel box with a one-pixel pen draws nothing at all.
        if (pen && w <= 1 && r.right - r.left == 1 && r.bottom - r.top == 1) return TRUE;
        // The shape occupies [left, right) x [top, bottom): a one-pixel frame
        // runs along its outermost pixels; a wide frame is centred on them,
        // or lies inside for PS_INSIDEFRAME.
        IRect frame{r.left, r.top, r.right - 1, r.bottom - 1};
        if (inside && w > 1) {
            int32_t in = w / 2;
            frame.left += in;
            frame.top += in;
            frame.right -= (w - 1) / 2;
            frame.bottom -= (w - 1) / 2;
            if (frame.right < frame.left) frame.right = frame.left;
            if (frame.bottom < frame.top) frame.bottom = frame.top;
        }
        // The brush fills the inside of the frame's centre line; without a
        // pen it fills the shape less its right and bottom edges, and so it
        // does under a one-pixel pen in the advanced mode, where the frame
        // then paints the top and left edges over the brush (which a raster
        // operation such as R2_NOT shows).
        IPoint fill[4] = {{frame.left, frame.top}, {frame.right, frame.top},
                          {frame.right, frame.bottom}, {frame.left, frame.bottom}};
        if (pen && !(d->s.graphicsMode == GM_ADVANCED && w <= 1)) {
            ++fill[0].x; ++fill[0].y; ++fill[1].y; ++fill[3].x;
        }
        size_t four = 4;
        DcFillDevice(*d, fill, &four, 1, FillRule::kAlternate);
        if (pen) {
            // Where the frame starts and which way it runs decide where the
            // dashes of a styled pen fall.  In the compatible mode it runs
            // counter-clockwise on the device from the top right corner; in
            // the advanced mode it runs through the corners in the order of
            // the logical points (left, top), (right, top), (right, bottom),
            // (left, bottom), wherever the mapping puts them.
            double x0 = frame.right, x1 = frame.left, y0 = frame.top, y1 = frame.bottom;
            if (d->s.graphicsMode == GM_ADVANCED) {
                x0 = a.x <= b.x ? frame.left : frame.right;
                x1 = a.x <= b.x ? frame.right : frame.left;
                y0 = a.y <= b.y ? frame.top : frame.bottom;
                y1 = a.y <= b.y ? frame.bottom : frame.top;
            }
            DPoint c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            DcStrokeDevice(*d, c, 4, true);
        }
        return TRUE;
    }
    // Under a rotating or shearing world transform the rectangle is a polygon.
    BudgetVector<DPoint> c = {DcTransform(*d, left, top), DcTransform(*d, right, top),
                             DcTransform(*d, right, bottom), DcTransform(*d, left, bottom)};
    DrawPolygons(*d, c, {4});
    return TRUE;
}

int WINAPI FillRect(HDC dc, const RECT *rect, HBRUSH brush) {
    auto d = LookupDc(dc);
    if (!d || !rect) return 0;
    // A brush may be given as a system colour index plus one; there are no
    // system colours here, so only real brushes fill.
    auto b = LookupAs<BrushObject>(brush, OBJ_BRUSH);
    if (!b) return 0;
    RasterTarget t = DcTarget(*d);
    if (!t.surface) return 1;
    Paint p;
    if (!DcBrushPaint(*d, *b, &p)) return 1;
    p.rop2 = R2_COPYPEN;  // FillRect ignores the DC's raster operation
    const Affine &m = DcToDevice(*d);
    if (m.IsScaleTranslate()) {
        IPoint a = Round(DcTransform(*d, rect->left, rect->top));
        IPoint c = Round(DcTransform(*d, rect->right, rect->bottom));
        IRect r{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
        TargetDevices(t).FillRectangle(r, p);
        return 1;
    }
    IPoint c[4] = {Round(DcTransform(*d, rect->left, rect->top)),
                   Round(DcTransform(*d, rect->right, rect->top)),
                   Round(DcTransform(*d, rect->right, rect->bottom)),
                   Round(DcTransform(*d, rect->left, rect->bottom))};
    size_t four = 4;
    TargetDevices(t).FillPolygons(c, &four, 1, FillRule::kAlternate, p);
    return 1;
}

}  // extern "C"

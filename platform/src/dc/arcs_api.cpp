// Arcs, chords, pies and AngleArc.  Arcs are flattened in device space and
// then drawn as polylines and polygons.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dc/dc.h"
#include "raster/ellipse.h"
#include "util/limits.h"
#include "zephwin.h"

using namespace zeph;

namespace zeph {
IRect NormalRect(int64_t l, int64_t t, int64_t r, int64_t b);
}

namespace {

enum class ArcKind { kArc, kArcTo, kChord, kPie };

// Points of the arc of the ellipse in the logical box, from the ray through
// (xs, ys) to the ray through (xe, ye), in the DC's arc direction, in device
// space.  The direction is taken in logical space (counter-clockwise as seen
// with y growing downwards), so a mirroring mapping turns it on the device.
// Also gives the ellipse's centre in device space.
void ArcPoints(DeviceContext &d, int l, int t, int r, int b, int xs, int ys, int xe, int ye,
               std::vector<DPoint> *out, DPoint *centre) {
    out->clear();
    double L = std::min(l, r), R = std::max(l, r), T = std::min(t, b), B = std::max(t, b);
    double cx = (L + R) / 2, cy = (T + B) / 2, rx = (R - L) / 2, ry = (B - T) / 2;
    const Affine &m = DcToDevice(d);
    // The outline runs through the outermost pixels' centres: in the
    // compatible mode the device box [L, R) is traced on [L, R - 1].
    Affine adj;
    if (m.IsScaleTranslate() && d.s.graphicsMode == GM_COMPATIBLE) {
        DPoint a = Apply(m, L, T), c = Apply(m, R, B);
        double x0 = RoundCoord(std::min(a.x, c.x)), x1 = RoundCoord(std::max(a.x, c.x));
        double y0 = RoundCoord(std::min(a.y, c.y)), y1 = RoundCoord(std::max(a.y, c.y));
        if (x1 - x0 > 1) {
            adj.m11 = (x1 - 1 - x0) / (x1 - x0);
            adj.dx = x0 - x0 * adj.m11;
        }
        if (y1 - y0 > 1) {
            adj.m22 = (y1 - 1 - y0) / (y1 - y0);
            adj.dy = y0 - y0 * adj.m22;
        }
    }
    Affine full = Compose(m, adj);
    *centre = Apply(full, cx, cy);
    if (rx <= 0 || ry <= 0) return;
    double a0 = std::atan2((ys - cy) / ry, (xs - cx) / rx);
    double a1 = std::atan2((ye - cy) / ry, (xe - cx) / rx);
    bool ccw = d.s.arcDirection == AD_COUNTERCLOCKWISE;
    // Counter-clockwise on a y-down picture is decreasing angle.
    double sweep = ccw ? a0 - a1 : a1 - a0;
    while (sweep <= 0) sweep += 2 * M_PI;
    if (xs == xe && ys == ye) sweep = 2 * M_PI;
    // Step so that each chord stays within a fraction of a pixel.
    DPoint e1 = Apply(m, rx, 0), e0 = Apply(m, 0, 0), e2 = Apply(m, 0, ry);
    double radius = std::max(std::hypot(e1.x - e0.x, e1.y - e0.y), std::hypot(e2.x - e0.x, e2.y - e0.y));
    double stepAngle = radius > 1 ? 2 * std::acos(std::max(0.0, 1 - 0.15 / radius)) : M_PI / 4;
    stepAngle = std::max(stepAngle, 2 * M_PI / 4096);
    int n = std::max(2, static_cast<int>(std::ceil(sweep / stepAngle)));
    for (int i = 0; i <= n; ++i) {
        double a = a0 + (ccw ? -1 : 1) * sweep * i / n;
        out->push_back(Apply(full, cx + rx * std::cos(a), cy + ry * std::sin(a)));
    }
}

// Whether the selected pen draws plain one-pixel lines.
bool ThinSolidPen(DeviceContext &d) {
    if (!d.s.pen || d.s.pen->Style() != PS_SOLID) return false;
    if (d.s.pen->extended && !d.s.pen->Geometric()) return true;
    return RoundCoord(DcPenDeviceWidth(d)) <= 1;
}

// The pixels of the ellipse's outline (as Ellipse draws it) whose direction
// from the centre lies within the arc, drawn with the pen.  Keeps arcs,
// chords and pies pixel for pixel on the ellipse of the same box.
void DrawArcPixels(DeviceContext &d, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    RasterTarget tg = DcTarget(d);
    Paint pen;
    if (!tg.surface || !DcPenPaint(d, &pen)) return;
    POINT a = DcToDevicePoint(d, l, t), c = DcToDevicePoint(d, r, b);
    IRect box = NormalRect(a.x, a.y, c.x, c.y);
    if (box.Empty()) return;
    // Centre and radii through the outermost pixels' centres.
    double cx = (double(box.left) + box.right - 1) / 2, cy = (double(box.top) + box.bottom - 1) / 2;
    double rx = std::max(0.5, (double(box.right) - box.left - 1) / 2);
    double ry = std::max(0.5, (double(box.bottom) - box.top - 1) / 2);
    DPoint s = DcTransform(d, xs, ys), e = DcTransform(d, xe, ye);
    double a0 = std::atan2((s.y - cy) / ry, (s.x - cx) / rx);
    double a1 = std::atan2((e.y - cy) / ry, (e.x - cx) / rx);
    const Affine &m = DcToDevice(d);
    bool ccw = d.s.arcDirection == AD_COUNTERCLOCKWISE;
    if (m.m11 * m.m22 < 0) ccw = !ccw;  // a mirroring mapping turns the direction
    double sweep = ccw ? a0 - a1 : a1 - a0;
    while (sweep <= 0) sweep += 2 * M_PI;
    bool full = xs == xe && ys == ye;
    EllipseRows rows;
    RoundRectRowsOf(box, int64_t{box.right} - box.left, int64_t{box.bottom} - box.top,
                    tg.clip->bounds.top - 1, tg.clip->bounds.bottom + 1, &rows);
    struct Pixels : SpanSink {
        std::vector<IPoint> pts;
        void Span(int32_t y, int32_t x0, int32_t x1) override {
            for (int32_t x = x0; x < x1; ++x) pts.push_back(IPoint{x, y});
        }
    } outline;
    RowsOutlineSpans(rows, &outline);
    for (const IPoint &p : outline.pts) {
        if (!full) {
            double ang = std::atan2((p.y - cy) / ry, (p.x - cx) / rx);
            double off = ccw ? a0 - ang : ang - a0;
            while (off < 0) off += 2 * M_PI;
            while (off >= 2 * M_PI) off -= 2 * M_PI;
            if (off > sweep + 1e-9) continue;
        }
        PaintPixel(tg, p.x, p.y, pen);
    }
}

void DrawArc(DeviceContext &d, ArcKind kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    std::vector<DPoint> pts;
    DPoint centre;
    ArcPoints(d, l, t, r, b, xs, ys, xe, ye, &pts, &centre);
    if (pts.empty()) return;
    if (kind == ArcKind::kPie) pts.insert(pts.begin(), centre);
    if (DcPathRecording(d)) {
        if (kind == ArcKind::kArcTo) DcPathLineTo(d, pts[0]);
        else DcPathMoveTo(d, pts[0]);
        for (size_t i = 1; i < pts.size(); ++i) DcPathLineTo(d, pts[i]);
        if (kind == ArcKind::kChord || kind == ArcKind::kPie) DcPathCloseFigure(d);
        return;
    }
    bool pixelArc = ThinSolidPen(d) && DcToDevice(d).IsScaleTranslate();
    if (kind == ArcKind::kArc || kind == ArcKind::kArcTo) {
        if (kind == ArcKind::kArcTo) {
            DPoint from = DcTransform(d, d.s.curPos.x, d.s.curPos.y);
            if (pixelArc) {
                DPoint seg[2] = {from, pts.front()};
                DcStrokeDevice(d, seg, 2, false);
            } else {
                pts.insert(pts.begin(), from);
            }
        }
        if (pixelArc) DrawArcPixels(d, l, t, r, b, xs, ys, xe, ye);
        else DcStrokeDevice(d, pts.data(), pts.size(), false);
        return;
    }
    std::vector<IPoint> ip(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) ip[i] = IPoint{RoundCoord(pts[i].x), RoundCoord(pts[i].y)};
    size_t n = ip.size();
    DcFillDevice(d, ip.data(), &n, 1, FillRule::kAlternate);
    if (!pixelArc) {
        DcStrokeDevice(d, pts.data(), pts.size(), true);
        return;
    }
    // The curved part is the ellipse's own outline; the straight sides join
    // its ends (through the centre for a pie).
    DrawArcPixels(d, l, t, r, b, xs, ys, xe, ye);
    DPoint first = pts[kind == ArcKind::kPie ? 1 : 0], last = pts.back();
    if (kind == ArcKind::kPie) {
        DPoint sides[3] = {last, pts[0], first};
        DcStrokeDevice(d, sides, 3, false);
    } else {
        DPoint side[2] = {last, first};
        DcStrokeDevice(d, side, 2, false);
    }
}

// The last point of an arc, in logical units (for ArcTo's current position).
POINT ArcEndLogical(DeviceContext &d, int l, int t, int r, int b, int xe, int ye) {
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = std::fabs(r - l) / 2.0, ry = std::fabs(b - t) / 2.0;
    if (rx <= 0 || ry <= 0) return POINT{static_cast<LONG>(cx), static_cast<LONG>(cy)};
    double a = std::atan2((ye - cy) / ry, (xe - cx) / rx);
    return POINT{RoundCoord(cx + rx * std::cos(a)), RoundCoord(cy + ry * std::sin(a))};
}

}  // namespace

extern "C" {

BOOL WINAPI Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    DrawArc(*d, ArcKind::kArc, l, t, r, b, xs, ys, xe, ye);
    return TRUE;
}

BOOL WINAPI ArcTo(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    DrawArc(*d, ArcKind::kArcTo, l, t, r, b, xs, ys, xe, ye);
    d->s.curPos = ArcEndLogical(*d, l, t, r, b, xe, ye);
    return TRUE;
}

BOOL WINAPI Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    DrawArc(*d, ArcKind::kChord, l, t, r, b, xs, ys, xe, ye);
    return TRUE;
}

BOOL WINAPI Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    DrawArc(*d, ArcKind::kPie, l, t, r, b, xs, ys, xe, ye);
    return TRUE;
}

BOOL WINAPI AngleArc(HDC dc, int x, int y, DWORD radius, FLOAT start, FLOAT sweep) {
    auto d = LookupDc(dc);
    if (!d || radius > static_cast<DWORD>(PlatformLimits::kMaxCoordinate) || !std::isfinite(start) ||
        !std::isfinite(sweep))
        return FALSE;
    // Angles in degrees, counter-clockwise from the x axis as seen on a y-down picture.
    double r = radius;
    double a0 = start * M_PI / 180, sw = sweep * M_PI / 180;
    sw = std::clamp(sw, -8 * M_PI, 8 * M_PI);
    const Affine &m = DcToDevice(*d);
    double scale = std::hypot(m.m11, m.m12) * r;
    double stepAngle = scale > 1 ? 2 * std::acos(std::max(0.0, 1 - 0.15 / scale)) : M_PI / 4;
    stepAngle = std::max(stepAngle, 2 * M_PI / 4096);
    int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sw) / stepAngle)));
    std::vector<DPoint> pts;
    pts.push_back(DcTransform(*d, d->s.curPos.x, d->s.curPos.y));
    double ex = x, ey = y;
    for (int i = 0; i <= n; ++i) {
        double a = a0 + sw * i / n;
        ex = x + r * std::cos(a);
        ey = y - r * std::sin(a);
        pts.push_back(DcTransform(*d, ex, ey));
    }
    if (DcPathRecording(*d)) {
        for (size_t i = 1; i < pts.size(); ++i) DcPathLineTo(*d, pts[i]);
    } else {
        DcStrokeDevice(*d, pts.data(), pts.size(), false);
    }
    d->s.curPos = POINT{RoundCoord(ex), RoundCoord(ey)};
    return TRUE;
}

}  // extern "C"

// Arcs, chords, pies and AngleArc.  Arcs are flattened in device space and
// then drawn as polylines and polygons.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dc/dc.h"
#include "raster/line.h"
#include "raster/outline.h"
#include "util/limits.h"
#include "zephwin.h"
#include "util/memory_budget.h"

using namespace zeph;

namespace {

enum class ArcKind { kArc, kArcTo, kChord, kPie };

// The arc of the ellipse in the logical box, from the ray through (xs, ys)
// to the ray through (xe, ye), in the DC's arc direction: the ellipse's
// centre and radii in logical units, the start's parameter angle and the
// signed sweep (y down: negative is counter-clockwise), and the transform to
// device space.  The direction holds on the device whatever the mapping or
// world transform (a mirroring one does not turn it), in both graphics
// modes.  False for an ellipse without area.
struct ArcGeometry {
    double cx, cy, rx, ry, a0, sweep;
    Affine full;
    DPoint At(double a) const { return Apply(full, cx + rx * std::cos(a), cy + ry * std::sin(a)); }
};

bool ArcGeometryOf(DeviceContext &d, int direction, int l, int t, int r, int b, int xs, int ys, int xe,
                   int ye, ArcGeometry *g) {
    double L = std::min(l, r), R = std::max(l, r), T = std::min(t, b), B = std::max(t, b);
    g->cx = (L + R) / 2;
    g->cy = (T + B) / 2;
    g->rx = (R - L) / 2;
    g->ry = (B - T) / 2;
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
    g->full = Compose(m, adj);
    if (g->rx <= 0 || g->ry <= 0) return false;
    g->a0 = std::atan2((ys - g->cy) / g->ry, (xs - g->cx) / g->rx);
    double a1 = std::atan2((ye - g->cy) / g->ry, (xe - g->cx) / g->rx);
    bool ccw = direction == AD_COUNTERCLOCKWISE;
    if (m.m11 * m.m22 - m.m12 * m.m21 < 0) ccw = !ccw;
    // Counter-clockwise on a y-down picture is decreasing angle.
    double sweep = ccw ? g->a0 - a1 : a1 - g->a0;
    while (sweep <= 0) sweep += 2 * M_PI;
    if (xs == xe && ys == ye) sweep = 2 * M_PI;
    g->sweep = ccw ? -sweep : sweep;
    return true;
}

// Points of the arc in device space, each chord within a fraction of a
// pixel; also gives the ellipse's centre in device space.
void ArcPoints(DeviceContext &d, int l, int t, int r, int b, int xs, int ys, int xe, int ye,
               BudgetVector<DPoint> *out, DPoint *centre) {
    out->clear();
    ArcGeometry g;
    const bool area = ArcGeometryOf(d, d.s.arcDirection, l, t, r, b, xs, ys, xe, ye, &g);
    *centre = Apply(g.full, g.cx, g.cy);
    if (!area) return;
    // Step so that each chord stays within a fraction of a pixel.
    const Affine &m = DcToDevice(d);
    DPoint e1 = Apply(m, g.rx, 0), e0 = Apply(m, 0, 0), e2 = Apply(m, 0, g.ry);
    double radius = std::max(std::hypot(e1.x - e0.x, e1.y - e0.y), std::hypot(e2.x - e0.x, e2.y - e0.y));
    double stepAngle = radius > 1 ? 2 * std::acos(std::max(0.0, 1 - 0.15 / radius)) : M_PI / 4;
    stepAngle = std::max(stepAngle, 2 * M_PI / 4096);
    int n = std::max(2, static_cast<int>(std::ceil(std::fabs(g.sweep) / stepAngle)));
    for (int i = 0; i <= n; ++i) out->push_back(g.At(g.a0 + g.sweep * i / n));
}

// A path records the arc as beziers split where it crosses the ellipse's
// axes (so none is more than a quarter turn), their control points
// 4/3 tan(sweep / 4) of the radii along the tangents (from the current
// position for ArcTo; closed for chords and pies, a pie through the centre).
void RecordArcBeziers(DeviceContext &d, ArcKind kind, const ArcGeometry &g) {
    const DPoint start = g.At(g.a0);
    if (kind == ArcKind::kPie) {
        DcPathMoveTo(d, Apply(g.full, g.cx, g.cy));
        DcPathLineTo(d, start);
    } else if (kind == ArcKind::kArcTo) {
        DcPathLineTo(d, start);
    } else {
        DcPathMoveTo(d, start);
    }
    const double quarter = M_PI / 2, end = g.a0 + g.sweep, dir = g.sweep < 0 ? -1 : 1;
    double a = g.a0;
    // A piece per quarter turn and one more (AngleArc sweeps up to four turns).
    for (int i = 0; i < 20 && dir * (end - a) > 1e-9; ++i) {
        // The next axis past a in the direction of the sweep, or the end.
        double axis = dir > 0 ? (std::floor(a / quarter + 1e-9) + 1) * quarter
                              : (std::ceil(a / quarter - 1e-9) - 1) * quarter;
        double b = dir * (axis - end) < 0 ? axis : end;
        const double k = 4.0 / 3.0 * std::tan((b - a) / 4);
        auto control = [&](double at, double sign) {
            return Apply(g.full, g.cx + g.rx * std::cos(at) - sign * k * g.rx * std::sin(at),
                         g.cy + g.ry * std::sin(at) + sign * k * g.ry * std::cos(at));
        };
        DcPathBezierTo(d, control(a, 1), control(b, -1), g.At(b));
        a = b;
    }
    if (kind == ArcKind::kChord || kind == ArcKind::kPie) DcPathCloseFigure(d);
}

// Whether the selected pen draws plain one-pixel lines.
bool ThinSolidPen(DeviceContext &d) {
    if (!d.s.pen || d.s.pen->Style() != PS_SOLID) return false;
    if (d.s.pen->extended && !d.s.pen->Geometric()) return true;
    return RoundCoord(DcPenDeviceWidth(d)) <= 1;
}

// Whether the selected pen draws one-pixel lines with a dash pattern.
bool ThinStyledPen(DeviceContext &d) {
    if (!d.s.pen) return false;
    switch (d.s.pen->Style()) {
    case PS_DASH:
    case PS_DOT:
    case PS_DASHDOT:
    case PS_DASHDOTDOT:
    case PS_ALTERNATE:
    case PS_USERSTYLE: break;
    default: return false;
    }
    if (d.s.pen->extended && !d.s.pen->Geometric()) return true;
    return RoundCoord(DcPenDeviceWidth(d)) <= 1;
}

// Boxes up to this size draw their arcs from the ellipse's own pixels.
constexpr int64_t kPixelArcLimit = int64_t{1} << 16;

// An arc as the ellipse's own outline pixels (see ArcPixelRun).
struct PixelArc {
    BudgetVector<IPoint> run;
    IPoint centre{};
    bool whole = false;
};

// The device box of the arc's logical bounding box (between its two mapped
// corners, whatever the transform).
IRect ArcDeviceBox(DeviceContext &d, int l, int t, int r, int b) {
    POINT a = DcToDevicePoint(d, l, t), c = DcToDevicePoint(d, r, b);
    return NormalRect(a.x, a.y, c.x, c.y);
}

// The arc's run of outline pixels in a device box; false when the box is
// under 3 or over kPixelArcLimit pixels on a side, or when the run's length
// times `penWidth` (each pixel becomes a vertex with a pen-wide round join)
// leaves the budget.
bool ArcRun(DeviceContext &d, const IRect &box, int xs, int ys, int xe, int ye, int64_t penWidth,
            PixelArc *out) {
    int64_t w = int64_t{box.right} - box.left, h = int64_t{box.bottom} - box.top;
    if (w < 3 || h < 3 || w > kPixelArcLimit || h > kPixelArcLimit) return false;
    if (2 * (w + h) * penWidth > (int64_t{1} << 24)) return false;
    POINT ps = DcToDevicePoint(d, xs, ys), pe = DcToDevicePoint(d, xe, ye);
    return ArcPixelRun(box, IPoint{ps.x, ps.y}, IPoint{pe.x, pe.y}, d.s.arcDirection == AD_CLOCKWISE,
                       &out->run, &out->centre, &out->whole) &&
           !out->run.empty();
}

// A wide solid pen runs through the same pixels as a one-pixel pen would
// draw (and the centre, for a pie): those replace the flattened points.
void WidePenThroughArcPixels(DeviceContext &d, ArcKind kind, int l, int t, int r, int b, int xs,
                             int ys, int xe, int ye, BudgetVector<DPoint> *pts) {
    if (ThinSolidPen(d) || !d.s.pen) return;
    if (d.s.pen->Style() != PS_SOLID && d.s.pen->Style() != PS_INSIDEFRAME) return;
    IRect box = ArcDeviceBox(d, l, t, r, b);
    if (d.s.pen->Style() == PS_INSIDEFRAME) box = InsideFrameBox(box, RoundCoord(DcPenDeviceWidth(d)));
    PixelArc arc;
    if (!ArcRun(d, box, xs, ys, xe, ye, std::max(1, RoundCoord(DcPenDeviceWidth(d))), &arc)) return;
    pts->clear();
    if (kind == ArcKind::kPie) pts->push_back(DPoint{double(arc.centre.x), double(arc.centre.y)});
    for (const IPoint &q : arc.run) pts->push_back(DPoint{double(q.x), double(q.y)});
}

// The one-pixel pen of a pixel arc: solid, or with a dash pattern that steps
// once per pixel of the run from its start.
struct ArcPen {
    explicit ArcPen(DeviceContext &dc) : d(dc) {}
    DeviceContext &d;
    bool styled = false;
    RasterTarget target;
    Paint paint;
    bool have = false;
    void Draw(const PixelArc &arc, size_t count, uint64_t stylePos = 0) {
        if (!have) return;
        if (styled && DcStylePixels(d, arc.run.data(), count, stylePos)) return;
        PaintPixelRun(target, arc.run.data(), count, nullptr, paint, nullptr);
    }
};

inline DPoint Centre(IPoint p) { return DPoint{double(p.x), double(p.y)}; }

// Arc and ArcTo: a line from the current position to the arc's start for
// ArcTo; like a line, an arc leaves out its last pixel, even one that goes
// all round.
void StrokeOpenArc(DeviceContext &d, ArcKind kind, BudgetVector<DPoint> &pts, const PixelArc *arc,
                   ArcPen &pen) {
    uint64_t stylePos = 0;
    if (kind == ArcKind::kArcTo) {
        DPoint from = DcTransform(d, d.s.curPos.x, d.s.curPos.y);
        if (arc) {
            DPoint seg[2] = {from, Centre(arc->run.front())};
            DcStrokeDevice(d, seg, 2, false);
            // A styled pen's pattern runs on from the line into the arc, a
            // step per pixel of the line's longer axis.
            stylePos = uint64_t(std::max(std::llabs(int64_t{RoundCoord(from.x)} - arc->run.front().x),
                                         std::llabs(int64_t{RoundCoord(from.y)} - arc->run.front().y)));
        } else {
            pts.insert(pts.begin(), from);
        }
    }
    if (arc) pen.Draw(*arc, arc->run.size() - 1, stylePos);
    else DcStrokeDevice(d, pts.data(), pts.size(), false);
}

// A chord or pie of pixels: the brush fills the polygon through the run's
// pixels (and the centre, for a pie); the pen draws the run and the straight
// sides from its end pixel (through the centre) back to its first.
void DrawClosedPixelArc(DeviceContext &d, ArcKind kind, const PixelArc &arc, ArcPen &pen) {
    BudgetVector<IPoint> poly(arc.run);
    if (kind == ArcKind::kPie) poly.push_back(arc.centre);
    size_t n = poly.size();
    DcFillDevice(d, poly.data(), &n, 1, FillRule::kAlternate);
    pen.Draw(arc, arc.run.size());
    DPoint first = Centre(arc.run.front()), last = Centre(arc.run.back());
    if (kind == ArcKind::kPie) {
        DPoint sides[3] = {last, Centre(arc.centre), first};
        DcStrokeDevice(d, sides, 3, false, arc.run.size() - 1);
    } else {
        DPoint side[2] = {last, first};
        DcStrokeDevice(d, side, 2, false, arc.run.size() - 1);
    }
}

// A chord or pie of flattened points: filled, then outlined.
void DrawClosedFlatArc(DeviceContext &d, const BudgetVector<DPoint> &pts) {
    BudgetVector<IPoint> ip(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) ip[i] = IPoint{RoundCoord(pts[i].x), RoundCoord(pts[i].y)};
    size_t n = ip.size();
    DcFillDevice(d, ip.data(), &n, 1, FillRule::kAlternate);
    DcStrokeDevice(d, pts.data(), pts.size(), true);
}

void DrawArc(DeviceContext &d, ArcKind kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    if (DcPathRecording(d)) {
        ArcGeometry g;
        if (ArcGeometryOf(d, d.s.arcDirection, l, t, r, b, xs, ys, xe, ye, &g)) RecordArcBeziers(d, kind, g);
        return;
    }
    BudgetVector<DPoint> pts;
    DPoint centre;
    ArcPoints(d, l, t, r, b, xs, ys, xe, ye, &pts, &centre);
    if (pts.empty()) return;
    if (kind == ArcKind::kPie) pts.insert(pts.begin(), centre);
    WidePenThroughArcPixels(d, kind, l, t, r, b, xs, ys, xe, ye, &pts);
    // One-pixel pens draw the ellipse's own pixels; the straight sides join
    // the run's end pixels.  Without a pen the brush fills the polygon
    // through the same pixels.  A turning or shearing transform maps the
    // box's two corners and the start and end points alone: the arc is the
    // upright one of the box between those corners.
    ArcPen pen(d);
    pen.styled = ThinStyledPen(d);
    PixelArc arc;
    const bool noPen = !d.s.pen || d.s.pen->Style() == PS_NULL;
    bool pixelArc = (ThinSolidPen(d) || pen.styled || noPen) &&
                    ArcRun(d, ArcDeviceBox(d, l, t, r, b), xs, ys, xe, ye, 1, &arc);
    pen.target = DcTarget(d);
    pen.have = pixelArc && pen.target.surface && DcPenPaint(d, &pen.paint);
    if (kind == ArcKind::kArc || kind == ArcKind::kArcTo)
        StrokeOpenArc(d, kind, pts, pixelArc ? &arc : nullptr, pen);
    else if (pixelArc)
        DrawClosedPixelArc(d, kind, arc, pen);
    else
        DrawClosedFlatArc(d, pts);
}

// The last point of an arc, in logical units (for ArcTo's current position).
POINT ArcEndLogical(DeviceContext &d, int l, int t, int r, int b, int xe, int ye) {
    // In double: the sums and differences of two 32-bit coordinates overflow int.
    const double dl = l, dt = t, dr = r, db = b;
    double cx = (dl + dr) / 2.0, cy = (dt + db) / 2.0, rx = std::fabs(dr - dl) / 2.0, ry = std::fabs(db - dt) / 2.0;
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
    BudgetVector<DPoint> pts;
    pts.push_back(DcTransform(*d, d->s.curPos.x, d->s.curPos.y));
    double ex = x, ey = y;
    for (int i = 0; i <= n; ++i) {
        double a = a0 + sw * i / n;
        ex = x + r * std::cos(a);
        ey = y - r * std::sin(a);
        pts.push_back(DcTransform(*d, ex, ey));
    }
    // The arc of the circle's box between the points the start and the end
    // land on in whole logical units, as ArcTo draws and records it (from a
    // line to its start).
    auto whole = [](double v) { return int(std::clamp(std::floor(v + 0.5), -2147483647.0, 2147483647.0)); };
    const int64_t ir = radius;
    const bool inRange = std::max(std::llabs(int64_t{x}), std::llabs(int64_t{y})) + ir <= INT32_MAX;
    if (sw != 0 && inRange) {
        const int xs = whole(x + r * std::cos(a0)), ys = whole(y - r * std::sin(a0));
        const int xe = whole(x + r * std::cos(a0 + sw)), ye = whole(y - r * std::sin(a0 + sw));
        const int direction = d->s.arcDirection;
        d->s.arcDirection = sw < 0 ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE;
        DrawArc(*d, ArcKind::kArcTo, int(x - ir), int(y - ir), int(x + ir), int(y + ir), xs, ys, xe, ye);
        d->s.arcDirection = direction;
    } else if (DcPathRecording(*d)) {
        DcPathLineTo(*d, pts.back());
    } else {
        DcStrokeDevice(*d, pts.data(), pts.size(), false);
    }
    d->s.curPos = POINT{RoundCoord(ex), RoundCoord(ey)};
    return TRUE;
}

}  // extern "C"

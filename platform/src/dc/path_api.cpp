// The path functions of the drawing API: opening and closing a path, and
// what can be done with a closed one (fill, stroke, flatten, widen, clip,
// region).  The drawing calls add their outlines to an open path themselves
// (see DcPath* in dc.h); the geometry lives in path.cpp and path_stroke.cpp.
#include <cmath>

#include "dc/dc.h"
#include "dc/path.h"
#include "raster/polygon.h"
#include "util/memory_budget.h"

namespace zeph {

// Region helpers of region_api.cpp.
HRGN RegisterRegion(Region r);
Region PolygonRegion(const IPoint *pts, const size_t *counts, size_t polys, FillRule rule);

namespace {

std::shared_ptr<DeviceContext> DcWithClosedPath(HDC h) {
    std::shared_ptr<DeviceContext> d = LookupDc(h);
    if (!d || d->s.path.state != PathData::kClosed) return nullptr;
    return d;
}

// The recorded path with its points on whole device pixels, as the geometry
// functions take it.
Path ToPath(const PathData &data) {
    Path p;
    p.state = PathState::kClosed;
    p.points.reserve(data.points.size());
    for (const DPoint &q : data.points) p.points.push_back(POINT{RoundCoord(q.x), RoundCoord(q.y)});
    p.types = data.types;
    return p;
}

void FromPath(const Path &p, PathData *data) {
    data->points.clear();
    for (const POINT &q : p.points) data->points.push_back(DPoint{double(q.x), double(q.y)});
    data->types = p.types;
}

FillRule Rule(const DeviceContext &d) {
    return d.s.polyFillMode == WINDING ? FillRule::kWinding : FillRule::kAlternate;
}

BudgetVector<IPoint> ToIPoints(const BudgetVector<POINT> &pts) {
    BudgetVector<IPoint> out(pts.size());
    for (size_t i = 0; i < pts.size(); i++) out[i] = IPoint{pts[i].x, pts[i].y};
    return out;
}

void Fill(DeviceContext &d, const Path &path) {
    PathPolygons polys = PathToPolygons(path);
    if (polys.counts.empty()) return;
    BudgetVector<IPoint> pts = ToIPoints(polys.points);
    DcFillDevice(d, pts.data(), polys.counts.data(), polys.counts.size(), Rule(d));
}

void Stroke(DeviceContext &d, const Path &path) {
    PathPolylines lines = PathToPolylines(path);
    size_t at = 0;
    for (size_t f = 0; f < lines.counts.size(); f++) {
        size_t n = lines.counts[f];
        BudgetVector<DPoint> pts;
        // A closed figure comes back with its start repeated; the stroke closes it itself.
        size_t use = lines.closed[f] && n > 1 ? n - 1 : n;
        for (size_t i = 0; i < use; i++)
            pts.push_back(DPoint{double(lines.points[at + i].x), double(lines.points[at + i].y)});
        DcStrokeDevice(d, pts.data(), pts.size(), lines.closed[f], 0, true);
        at += n;
    }
}

Region ToRegion(const DeviceContext &d, const Path &path) {
    PathPolygons polys = PathToPolygons(path);
    BudgetVector<IPoint> pts = ToIPoints(polys.points);
    return PolygonRegion(pts.data(), polys.counts.data(), polys.counts.size(), Rule(d));
}

// The same, only the rows of the DC's surface: all a clip needs, and a path
// of enormous extent does not cost a scan of every row it spans.
Region ToClipRegion(DeviceContext &d, const Path &path) {
    const Surface *surface = DcSurface(d);
    if (!surface) return ToRegion(d, path);
    PathPolygons polys = PathToPolygons(path);
    BudgetVector<IPoint> pts = ToIPoints(polys.points);
    RegionSink sink;
    FillPolyPolygon(pts.data(), polys.counts.data(), polys.counts.size(), Rule(d), -1, surface->height + 1,
                    &sink);
    if (sink.Overflowed()) return Region{};
    return sink.Finish();
}

void Discard(DeviceContext &d) { d.s.path = PathData{}; }

// Closes every open figure of two points or more, as StrokeAndFillPath
// strokes them: an open line comes back to its start.
void CloseFigures(Path *path) {
    const size_t n = path->types.size();
    size_t start = 0;
    for (size_t i = 0; i < n; i++) {
        const bool last = i + 1 == n || (path->types[i + 1] & ~PT_CLOSEFIGURE) == PT_MOVETO;
        if (!last) continue;
        if (i > start) path->types[i] |= PT_CLOSEFIGURE;
        start = i + 1;
    }
}

}  // namespace

}  // namespace zeph

using namespace zeph;

extern "C" {

BOOL WINAPI BeginPath(HDC h) {
    std::shared_ptr<DeviceContext> d = LookupDc(h);
    if (!d) return FALSE;
    d->s.path = PathData{};
    d->s.path.state = PathData::kOpen;
    return TRUE;
}

BOOL WINAPI EndPath(HDC h) {
    std::shared_ptr<DeviceContext> d = LookupDc(h);
    if (!d || d->s.path.state != PathData::kOpen) return FALSE;
    d->s.path.state = PathData::kClosed;
    return TRUE;
}

BOOL WINAPI AbortPath(HDC h) {
    std::shared_ptr<DeviceContext> d = LookupDc(h);
    if (!d) return FALSE;
    Discard(*d);
    return TRUE;
}

BOOL WINAPI CloseFigure(HDC h) {
    std::shared_ptr<DeviceContext> d = LookupDc(h);
    if (!d || d->s.path.state != PathData::kOpen) return FALSE;
    DcPathCloseFigure(*d);
    return TRUE;
}

BOOL WINAPI FillPath(HDC h) {
    std::shared_ptr<DeviceContext> d = DcWithClosedPath(h);
    if (!d) return FALSE;
    Path path = ToPath(d->s.path);
    Discard(*d);
    Fill(*d, path);
    return TRUE;
}

BOOL WINAPI StrokePath(HDC h) {
    std::shared_ptr<DeviceContext> d = DcWithClosedPath(h);
    if (!d) return FALSE;
    Path path = ToPath(d->s.path);
    Discard(*d);
    Stroke(*d, path);
    return TRUE;
}

BOOL WINAPI StrokeAndFillPath(HDC h) {
    std::shared_ptr<DeviceContext> d = DcWithClosedPath(h);
    if (!d) return FALSE;
    Path path = ToPath(d->s.path);
    Discard(*d);
    CloseFigures(&path);
    Fill(*d, path);
    Stroke(*d, path);
    return TRUE;
}

BOOL WINAPI FlattenPath(HDC h) {
    std::shared_ptr<DeviceContext> d = DcWithClosedPath(h);
    if (!d) return FALSE;
    Path path = ToPath(d->s.path);
    PathFlatten(&path);
    FromPath(path, &d->s.path);
    return TRUE;
}

BOOL WINAPI WidenPath(HDC h) {
    std::shared_ptr<DeviceContext> d = DcWithClosedPath(h);
    if (!d || !d->s.pen) return FALSE;
    const PenObject &pen = *d->s.pen;
    if (pen.Style() == PS_NULL) return FALSE;
    // Only a pen wider than one device pixel, or a geometric one, widens.
    double width = DcPenDeviceWidth(*d);
    bool geometric = pen.extended && pen.Geometric();
    if (!geometric && width <= 1) return FALSE;
    PenShape shape;
    shape.width = width;
    shape.endCap = geometric ? (pen.style & PS_ENDCAP_MASK) : PS_ENDCAP_ROUND;
    shape.join = geometric ? (pen.style & PS_JOIN_MASK) : PS_JOIN_ROUND;
    shape.miterLimit = d->s.miterLimit;
    Path path = ToPath(d->s.path);
    PathWiden(&path, shape);
    FromPath(path, &d->s.path);
    return TRUE;
}

BOOL WINAPI SelectClipPath(HDC h, int mode) {
    std::shared_ptr<DeviceContext> d = DcWithClosedPath(h);
    if (!d || mode < RGN_AND || mode > RGN_COPY) return FALSE;
    Path path = ToPath(d->s.path);
    Discard(*d);
    HRGN region = RegisterRegion(ToClipRegion(*d, path));
    if (!region) return FALSE;
    int result = ExtSelectClipRgn(h, region, mode);
    DeleteObject(region);
    return result != ERROR;
}

HRGN WINAPI PathToRegion(HDC h) {
    std::shared_ptr<DeviceContext> d = DcWithClosedPath(h);
    if (!d) return nullptr;
    Path path = ToPath(d->s.path);
    Discard(*d);
    return RegisterRegion(ToRegion(*d, path));
}

}  // extern "C"

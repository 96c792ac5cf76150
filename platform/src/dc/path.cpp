// Path construction, flattening and conversion to polygons.
#include "dc/path.h"

#include <algorithm>
#include <cmath>

#include "raster/bezier.h"
#include "util/memory_budget.h"

namespace zeph {

namespace {

// Records drawing as a path of device points, each with a type byte, and turns it into flattened,
// polygon, polyline or widened form. Drawing calls add to a path only between PathBegin and
// PathEnd. The newFigure flag links them: it says that the next segment must first write a move to
// the current position, which StartFigure does. Shapes are built as a Figure in doubles and
// rounded once, in Append. Flattening and the conversions to polygons and polylines walk the
// result through ForEachFigure, so they agree on where a figure begins and ends.
constexpr double kPi = 3.14159265358979323846;
// Beyond this, coordinates are clamped so integer arithmetic stays in range.
constexpr double kMaxCoord = double((1 << 27) - 1);
// Budget of points in one path.
constexpr size_t kMaxPathPoints = size_t(1) << 22;

// Only NaN differs from itself, and it becomes 0. Halves round upwards: 2.5 gives 3 and -2.5 gives
// -2. The clamp comes before the cast, because casting a double outside the range of LONG is
// undefined.
LONG ToDevice(double v) {
    if (!(v == v)) return 0;
    v = std::floor(v + 0.5);
    return LONG(std::clamp(v, -kMaxCoord, kMaxCoord));
}

// Accepts null, so the functions that test this first can be called without a path.
bool Open(const Path *path) { return path && path->state == PathState::kOpen; }

// Asked before anything is added, so that a call either fits as a whole or adds nothing. Callers
// that may need a leading move ask for one point more.
bool Room(const Path *path, size_t more) { return path->points.size() + more <= kMaxPathPoints; }

// Points and types must stay the same length, as they are read by the same index.
void Add(Path *path, POINT p, BYTE type) {
    path->points.push_back(p);
    path->types.push_back(type);
}

// Starts a figure at `current` when the path expects one.
void StartFigure(Path *path, POINT current) {
    // While a figure is in progress this does nothing, so segment functions can call it every
    // time.
    if (!path->newFigure) return;
    // A moveto followed by another moveto keeps only the last one.
    if (!path->types.empty() && path->types.back() == PT_MOVETO) {
        path->points.back() = current;
    } else {
        Add(path, current, PT_MOVETO);
    }
    path->newFigure = false;
}

// Geometry of one shape in device doubles, appended as one figure.
struct Figure {
    // Held unrounded, so that transformed curve points are rounded only once.
    BudgetVector<double> xs, ys;
    BudgetVector<BYTE> types;  // first is PT_MOVETO (or PT_LINETO to join the current figure)
    void Add(double x, double y, BYTE t) {
        xs.push_back(x);
        ys.push_back(y);
        types.push_back(t);
    }
};

// p[0] and p[1] are the place of the current point and are not read.
void Bezier(Figure *f, const double p[8]) {  // p: the 3 points after the current one
    f->Add(p[2], p[3], PT_BEZIERTO);
    f->Add(p[4], p[5], PT_BEZIERTO);
    f->Add(p[6], p[7], PT_BEZIERTO);
}

// An elliptical arc as beziers of at most a quarter turn each, from
// parameter t0 by sweep (radians; positive is counterclockwise on a y-down
// page).  The first point is added with `firstType`.
void ArcFigure(Figure *f, const PathXform &xf, double cx, double cy, double rx, double ry,
               double t0, double sweep, BYTE firstType) {
    auto point = [&](double t, double *x, double *y) {
        // Subtracting the sine makes growing angles run counterclockwise on a page whose y points
        // down.
        xf.ApplyExact(cx + rx * std::cos(t), cy - ry * std::sin(t), x, y);
    };
    double x, y;
    point(t0, &x, &y);
    f->Add(x, y, firstType);
    // The small allowance stops rounding noise from adding a segment: a full turn divided by a
    // quarter must give 4, not 5. A zero sweep still gets one segment.
    int segments = std::max(1, int(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
    double dt = sweep / segments;
    // The control point distance, in radii, that fits a bezier to an arc of dt; a quarter turn
    // gives about 0.5523. It takes the sign of dt, so clockwise arcs need no separate case.
    double k = 4.0 / 3.0 * std::tan(dt / 4);
    for (int i = 0; i < segments; i++) {
        double a = t0 + dt * i, b = a + dt;
        double lx0 = cx + rx * std::cos(a), ly0 = cy - ry * std::sin(a);
        double lx3 = cx + rx * std::cos(b), ly3 = cy - ry * std::sin(b);
        // The control points lie on the tangents at the two ends, which makes neighbouring
        // segments join smoothly.
        double lx1 = lx0 - k * rx * std::sin(a), ly1 = ly0 - k * ry * std::cos(a);
        double lx2 = lx3 + k * rx * std::sin(b), ly2 = ly3 + k * ry * std::cos(b);
        double p[8];
        p[0] = 0;
        p[1] = 0;
        // An affine transform of the control points gives the transformed curve, so the arc can be
        // built in logical units and stays right under rotation or shear.
        xf.ApplyExact(lx1, ly1, &p[2], &p[3]);
        xf.ApplyExact(lx2, ly2, &p[4], &p[5]);
        xf.ApplyExact(lx3, ly3, &p[6], &p[7]);
        Bezier(f, p);
    }
}

void Append(Path *path, const Figure &f, bool close) {
    // Checked for the whole figure, so that a shape is never stored in part.
    if (!Room(path, f.xs.size())) return;
    for (size_t i = 0; i < f.xs.size(); i++) {
        BYTE t = f.types[i];
        POINT p{ToDevice(f.xs[i]), ToDevice(f.ys[i])};
        if (t == PT_MOVETO) {
            // A leading move begins a new figure. A Figure that begins with PT_LINETO skips this
            // and carries on from the last point in the path.
            path->newFigure = true;
            StartFigure(path, p);
        } else {
            Add(path, p, t);
        }
    }
    if (close && !path->types.empty()) {
        // The close flag sits on the last point, and the closing line itself is not stored.
        path->types.back() |= PT_CLOSEFIGURE;
        path->newFigure = true;
    }
}

// Reverses a closed figure: it starts at the old end and runs its segments
// backwards; the closing line joins the old start to it.
Figure Reverse(const Figure &f) {
    Figure r;
    size_t n = f.xs.size();
    if (n == 0) return r;
    r.Add(f.xs[n - 1], f.ys[n - 1], PT_MOVETO);
    size_t i = n - 1;
    while (i >= 1) {
        // A segment's type is stored at its end point, so walking back reads it before its start.
        // For P0, a line to P1 and a bezier P2 P3 P4, the result is P4, a bezier P3 P2 P1, then a
        // line to P0.
        if (f.types[i] == PT_BEZIERTO && i >= 3) {
            r.Add(f.xs[i - 1], f.ys[i - 1], PT_BEZIERTO);
            r.Add(f.xs[i - 2], f.ys[i - 2], PT_BEZIERTO);
            r.Add(f.xs[i - 3], f.ys[i - 3], PT_BEZIERTO);
            i -= 3;
        } else {
            r.Add(f.xs[i - 1], f.ys[i - 1], PT_LINETO);
            i -= 1;
        }
    }
    return r;
}

RECT Normalise(RECT r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

// Walks the figures of a path, flattened.  fn(points, closed) per figure.
template <typename Fn>
void ForEachFigure(const Path &path, Fn fn) {
    BudgetVector<POINT> fig;
    bool closed = false;
    size_t n = path.points.size();
    auto flush = [&] {
        // `fn` gets a buffer that is cleared right afterwards, so it has to copy the points it
        // wants to keep.
        if (!fig.empty()) fn(fig, closed);
        fig.clear();
        closed = false;
    };
    for (size_t i = 0; i < n; i++) {
        BYTE t = path.types[i] & ~PT_CLOSEFIGURE;
        // A point that follows a closed figure without a move also begins a new one.
        if (t == PT_MOVETO || fig.empty()) {
            flush();
            fig.push_back(path.points[i]);
        } else if (t == PT_BEZIERTO && i + 2 < n) {
            POINT p0 = fig.back(), p1 = path.points[i], p2 = path.points[i + 1], p3 = path.points[i + 2];
            FlattenBezierUnits(p0, p1, p2, p3, &fig);
            // After the skip, i is at the bezier's end point, which is where the close flag is
            // tested below.
            i += 2;
        } else {
            fig.push_back(path.points[i]);
        }
        if (path.types[i] & PT_CLOSEFIGURE) {
            closed = true;
            flush();
        }
    }
    // The last figure may have been left open, with nothing after it to trigger the flush.
    flush();
}

}  // namespace

POINT PathXform::Apply(double x, double y) const {
    double ox, oy;
    ApplyExact(x, y, &ox, &oy);
    return POINT{ToDevice(ox), ToDevice(oy)};
}

// m12 carries x into y and m21 carries y into x. Nothing is rounded here, so shape code can
// combine several points before Append rounds them.
void PathXform::ApplyExact(double x, double y, double *ox, double *oy) const {
    *ox = x * m11 + y * m21 + dx;
    *oy = x * m12 + y * m22 + dy;
}

// Discards whatever the path held, in whatever state it was.
void PathBegin(Path *path) {
    path->points.clear();
    path->types.clear();
    path->state = PathState::kOpen;
    path->newFigure = true;
}

bool PathEnd(Path *path) {
    if (!Open(path)) return false;
    path->state = PathState::kClosed;
    return true;
}

void PathAbort(Path *path) {
    path->points.clear();
    path->types.clear();
    path->state = PathState::kNone;
    path->newFigure = true;
}

bool PathCloseFigure(Path *path) {
    if (!Open(path)) return false;
    // With no figure in progress there is nothing to close, which counts as success. The last
    // point then belongs to a finished figure and must not be flagged.
    if (path->types.empty() || path->newFigure) return true;
    path->types.back() |= PT_CLOSEFIGURE;
    path->newFigure = true;
    return true;
}

// The position is not stored: the next drawing call has to pass it as `current`.
bool PathMoveTo(Path *path, POINT to) {
    if (!Open(path)) return false;
    path->newFigure = true;
    // The figure starts only when something is drawn from here.
    (void)to;
    return true;
}

bool PathLineTo(Path *path, POINT current, POINT to) {
    // Two points: the possible move and the line's end.
    if (!Open(path) || !Room(path, 2)) return false;
    StartFigure(path, current);
    Add(path, to, PT_LINETO);
    return true;
}

bool PathPolylineTo(Path *path, POINT current, const POINT *pts, size_t count) {
    if (!Open(path) || !Room(path, count + 1)) return false;
    // Returns before StartFigure, so an empty call leaves no stray move behind.
    if (count == 0) return true;
    StartFigure(path, current);
    for (size_t i = 0; i < count; i++) Add(path, pts[i], PT_LINETO);
    return true;
}

bool PathPolyBezierTo(Path *path, POINT current, const POINT *pts, size_t count) {
    // Each curve takes two control points and an end point, so the count must be a multiple of
    // three.
    if (!Open(path) || count % 3 != 0 || !Room(path, count + 1)) return false;
    if (count == 0) return true;
    StartFigure(path, current);
    for (size_t i = 0; i < count; i++) Add(path, pts[i], PT_BEZIERTO);
    return true;
}

bool PathPolyline(Path *path, const POINT *pts, size_t count) {
    if (!Open(path) || count < 2 || !Room(path, count)) return false;
    // The polyline is a figure of its own. Setting the flag before and after keeps it from joining
    // what was drawn earlier or what comes next.
    path->newFigure = true;
    StartFigure(path, pts[0]);
    for (size_t i = 1; i < count; i++) Add(path, pts[i], PT_LINETO);
    path->newFigure = true;
    return true;
}

bool PathPolyBezier(Path *path, const POINT *pts, size_t count) {
    // One start point plus three for each curve: 4, 7, 10 and so on.
    if (!Open(path) || count < 4 || (count - 1) % 3 != 0 || !Room(path, count)) return false;
    path->newFigure = true;
    StartFigure(path, pts[0]);
    for (size_t i = 1; i < count; i++) Add(path, pts[i], PT_BEZIERTO);
    path->newFigure = true;
    return true;
}

bool PathPolygon(Path *path, const POINT *pts, size_t count) {
    if (!Open(path) || count < 2 || !Room(path, count)) return false;
    path->newFigure = true;
    StartFigure(path, pts[0]);
    for (size_t i = 1; i < count; i++) Add(path, pts[i], PT_LINETO);
    // The polygon is closed by the flag, so the first point is not repeated.
    path->types.back() |= PT_CLOSEFIGURE;
    path->newFigure = true;
    return true;
}

bool PathPolyDraw(Path *path, POINT current, const POINT *pts, const BYTE *types, size_t count) {
    if (!Open(path) || !Room(path, count + 1)) return false;
    // Check the whole sequence first: a bad one adds nothing.
    for (size_t i = 0; i < count; i++) {
        BYTE t = types[i] & ~PT_CLOSEFIGURE;
        if (t == PT_BEZIERTO) {
            // A bezier must come as three entries in a row, so the two after the first are checked
            // with it and then skipped.
            if (i + 2 >= count || (types[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
                (types[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO)
                return false;
            i += 2;
        } else if (t != PT_MOVETO && t != PT_LINETO) {
            return false;
        }
    }
    for (size_t i = 0; i < count; i++) {
        BYTE t = types[i] & ~PT_CLOSEFIGURE;
        if (t == PT_MOVETO) {
            path->newFigure = true;
            current = pts[i];
            // Here the move is written at once; if another move follows, StartFigure replaces it.
            StartFigure(path, current);
            continue;
        }
        // This adds a move only after a close, or at the start when no figure is in progress.
        // `current` is then the last point drawn, so drawing resumes from there.
        StartFigure(path, current);
        Add(path, pts[i], t);
        current = pts[i];
        if (types[i] & PT_CLOSEFIGURE) {
            path->types.back() |= PT_CLOSEFIGURE;
            path->newFigure = true;
        }
    }
    return true;
}

bool PathRectangle(Path *path, const PathXform &xf, RECT r, bool compatible, bool counterclockwise) {
    if (!Open(path)) return false;
    r = Normalise(r);
    if (compatible) {
        // Compatible mode leaves out the right and bottom edges: 0 to 10 becomes 0 to 9.
        r.right--;
        r.bottom--;
    }
    Figure f;
    double x, y;
    // Counterclockwise on the page: top right, top left, bottom left, bottom right.
    const double ccw[4][2] = {{double(r.right), double(r.top)}, {double(r.left), double(r.top)},
                              {double(r.left), double(r.bottom)}, {double(r.right), double(r.bottom)}};
    const double cw[4][2] = {{double(r.left), double(r.top)}, {double(r.right), double(r.top)},
                             {double(r.right), double(r.bottom)}, {double(r.left), double(r.bottom)}};
    // A mirroring transform turns the direction round, so the opposite order is chosen to come out
    // as asked on the device.
    const auto &order = counterclockwise != xf.Mirrors() ? ccw : cw;
    for (int i = 0; i < 4; i++) {
        xf.ApplyExact(order[i][0], order[i][1], &x, &y);
        f.Add(x, y, i == 0 ? PT_MOVETO : PT_LINETO);
    }
    Append(path, f, true);
    return true;
}

bool PathEllipse(Path *path, const PathXform &xf, RECT r, bool compatible, bool counterclockwise) {
    if (!Open(path)) return false;
    r = Normalise(r);
    if (compatible) {
        r.right--;
        r.bottom--;
    }
    // Doubles keep half units: a side from 0 to 9 has its centre at 4.5 and a radius of 4.5.
    double cx = (double(r.left) + r.right) / 2, cy = (double(r.top) + r.bottom) / 2;
    double rx = (double(r.right) - r.left) / 2, ry = (double(r.bottom) - r.top) / 2;
    Figure f;
    double sweep = (counterclockwise != xf.Mirrors()) ? 2 * kPi : -2 * kPi;
    ArcFigure(&f, xf, cx, cy, rx, ry, 0, sweep, PT_MOVETO);
    Append(path, f, true);
    return true;
}

bool PathRoundRect(Path *path, const PathXform &xf, RECT r, int32_t cornerW, int32_t cornerH,
                   bool compatible, bool counterclockwise) {
    if (!Open(path)) return false;
    r = Normalise(r);
    if (compatible) {
        r.right--;
        r.bottom--;
    }
    // Corners are limited to the rectangle: a corner width of 100 on a side of 40 becomes 40, so
    // the radius is 20 and the two arcs meet.
    double w = std::min(std::fabs(double(cornerW)), double(r.right) - r.left);
    double h = std::min(std::fabs(double(cornerH)), double(r.bottom) - r.top);
    // Passes false for `compatible`, because the edges have already been taken off above.
    if (w <= 0 || h <= 0) return PathRectangle(path, xf, r, false, counterclockwise);
    double rx = w / 2, ry = h / 2;
    double l = r.left, t = r.top, rr = r.right, b = r.bottom;
    // Counterclockwise on the page from the top right corner.
    Figure f;
    ArcFigure(&f, xf, rr - rx, t + ry, rx, ry, 0, kPi / 2, PT_MOVETO);
    // Starting with PT_LINETO draws the straight edge from the end of the previous corner.
    ArcFigure(&f, xf, l + rx, t + ry, rx, ry, kPi / 2, kPi / 2, PT_LINETO);
    ArcFigure(&f, xf, l + rx, b - ry, rx, ry, kPi, kPi / 2, PT_LINETO);
    ArcFigure(&f, xf, rr - rx, b - ry, rx, ry, 3 * kPi / 2, kPi / 2, PT_LINETO);
    // The four arcs run counterclockwise in logical space, so they are reversed when the other
    // direction is needed.
    if (counterclockwise == xf.Mirrors()) f = Reverse(f);
    Append(path, f, true);
    return true;
}

bool PathArc(Path *path, const PathXform &xf, RECT r, int32_t xs, int32_t ys, int32_t xe,
             int32_t ye, ArcKind kind, bool counterclockwise, POINT current, POINT *end) {
    if (!Open(path)) return false;
    r = Normalise(r);
    double cx = (double(r.left) + r.right) / 2, cy = (double(r.top) + r.bottom) / 2;
    double rx = (double(r.right) - r.left) / 2, ry = (double(r.bottom) - r.top) / 2;
    if (rx <= 0 || ry <= 0) return false;
    // Dividing by the radii gives the ellipse's parameter, not the plain angle. In a 20 by 10 box
    // at the origin, the point (20, 10) gives atan2(-1, 1), which is -45 degrees.
    double t0 = std::atan2(-(ys - cy) / ry, (xs - cx) / rx);
    double t1 = std::atan2(-(ye - cy) / ry, (xe - cx) / rx);
    bool ccw = counterclockwise != xf.Mirrors();
    // Measured in the drawing direction and then brought above zero and up to one full turn, so
    // equal start and end points draw the whole ellipse.
    double sweep = ccw ? t1 - t0 : t0 - t1;
    while (sweep <= 1e-12) sweep += 2 * kPi;
    while (sweep > 2 * kPi) sweep -= 2 * kPi;
    // ArcFigure takes a negative sweep as clockwise.
    if (!ccw) sweep = -sweep;
    Figure f;
    if (kind == ArcKind::kPie) {
        double x, y;
        xf.ApplyExact(cx, cy, &x, &y);
        // The pie starts at the centre; the arc's first point draws one side and the closing line
        // the other.
        f.Add(x, y, PT_MOVETO);
        ArcFigure(&f, xf, cx, cy, rx, ry, t0, sweep, PT_LINETO);
    } else if (kind == ArcKind::kArcTo) {
        ArcFigure(&f, xf, cx, cy, rx, ry, t0, sweep, PT_LINETO);
        // Must come before Append, as the arc begins with a line that needs a point to start from.
        StartFigure(path, current);
    } else {
        ArcFigure(&f, xf, cx, cy, rx, ry, t0, sweep, PT_MOVETO);
    }
    Append(path, f, kind == ArcKind::kChord || kind == ArcKind::kPie);
    if (end) *end = POINT{ToDevice(f.xs.back()), ToDevice(f.ys.back())};
    // A plain arc stands alone. After kArcTo the figure stays open, so the next segment continues
    // from the arc's end.
    if (kind == ArcKind::kArc) path->newFigure = true;
    return true;
}

bool PathAngleArc(Path *path, const PathXform &xf, int32_t x, int32_t y, uint32_t radius,
                  float start, float sweep, POINT current, POINT *end) {
    if (!Open(path) || !std::isfinite(start) || !std::isfinite(sweep)) return false;
    // The sweep is limited to one turn either way: 450 degrees draws 360.
    double s = start * kPi / 180, w = std::clamp(double(sweep), -360.0, 360.0) * kPi / 180;
    Figure f;
    StartFigure(path, current);
    ArcFigure(&f, xf, x, y, radius, radius, s, w, PT_LINETO);
    Append(path, f, false);
    if (end) *end = POINT{ToDevice(f.xs.back()), ToDevice(f.ys.back())};
    return true;
}

void PathFlatten(Path *path) {
    // Built apart from the source, which is still being read while points are added.
    Path flat;
    flat.state = path->state;
    ForEachFigure(*path, [&](const BudgetVector<POINT> &fig, bool closed) {
        for (size_t i = 0; i < fig.size(); i++) Add(&flat, fig[i], i == 0 ? PT_MOVETO : PT_LINETO);
        if (closed) flat.types.back() |= PT_CLOSEFIGURE;
    });
    // Carried over so that drawing after the flattening continues or begins a figure just as
    // before.
    flat.newFigure = path->newFigure;
    *path = std::move(flat);
}

PathPolygons PathToPolygons(const Path &path) {
    PathPolygons out;
    ForEachFigure(path, [&](const BudgetVector<POINT> &fig, bool) {
        out.points.insert(out.points.end(), fig.begin(), fig.end());
        // The counts divide the single point array: counts of 3 and 4 mean points 0 to 2 and 3 to
        // 6.
        out.counts.push_back(fig.size());
    });
    return out;
}

PathPolylines PathToPolylines(const Path &path) {
    PathPolylines out;
    ForEachFigure(path, [&](const BudgetVector<POINT> &fig, bool closed) {
        out.points.insert(out.points.end(), fig.begin(), fig.end());
        size_t n = fig.size();
        if (closed && n > 1) {
            // Repeating the first point makes the closing edge a segment like the others; a closed
            // triangle has a count of 4.
            out.points.push_back(fig[0]);
            n++;
        }
        out.counts.push_back(n);
        out.closed.push_back(closed);
    });
    return out;
}

void PathWiden(Path *path, const PenShape &pen) {
    // The stroke works from polylines because they keep the difference between open and closed
    // figures.
    PathPolygons outline = StrokeOutline(PathToPolylines(*path), pen);
    Path wide;
    wide.state = path->state;
    size_t at = 0;
    for (size_t n : outline.counts) {
        for (size_t i = 0; i < n; i++)
            Add(&wide, outline.points[at + i], i == 0 ? PT_MOVETO : PT_LINETO);
        // Outlines are always closed. An empty one is skipped, since back() would then reach the
        // previous outline's last point or an empty array.
        if (n) wide.types.back() |= PT_CLOSEFIGURE;
        at += n;
    }
    *path = std::move(wide);
}

}  // namespace zeph

// Wide lines as a union of polygons in 1/16 pixel.
#include "raster/wide_line.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/ellipse.h"
#include "util/limits.h"
#include "util/memory_budget.h"
#include "util/work_budget.h"

namespace zeph {

namespace {

constexpr double kSub = 1 << kSubpixelShift;

IPoint ToSub(double x, double y) {
    const double lim = double{PlatformLimits::kMaxCoordinate} * kSub;
    auto c = [&](double v) {
        if (!(v == v)) return int32_t{0};
        double s = std::floor(v * kSub + 0.5);
        if (s > lim) s = lim;
        if (s < -lim) s = -lim;
        return static_cast<int32_t>(s);
    };
    return IPoint{c(x), c(y)};
}

// A polygon piece of a wide line: at most four corners in 1/16 pixel.
struct Piece {
    IPoint p[4];
    size_t n = 0;
};

// A piece as the spans it covers relative to the whole pixel it is anchored
// at.  A wide pen along a chain of pixels (the outline of an ellipse or a
// round rectangle) repeats the same disc and the same few segment bodies at
// every step: each is scan-converted once and moved.
struct Pattern {
    struct Run {
        int32_t y, x0, x1;
    };
    bool ready = false;
    size_t corners = 0;
    BudgetVector<Run> runs;
    int64_t left = 0, top = 0, right = 0, bottom = 0;  // a polygon's corners' bounds, in 1/16 pixel
    int32_t rowTop = 0, rowBottom = 0;  // the rows its scan conversion walks
    uint64_t work = 0;                  // and what that walk charged
};

class RunRecorder : public SpanSink {
public:
    explicit RunRecorder(BudgetVector<Pattern::Run> *runs) : runs_(runs) {}
    void Span(int32_t y, int32_t x0, int32_t x1) override { runs_->push_back(Pattern::Run{y, x0, x1}); }

private:
    BudgetVector<Pattern::Run> *runs_;
};

// Disc and polygon patterns of wide lines up to this width.
constexpr double kMaxPatternWidth = 1024;
// Anchors of patterns stay this far inside the coordinate space, where
// moving a piece by whole pixels moves every corner exactly.
constexpr double kMaxPatternCoordinate = double{1 << 24};

struct Pieces {
    Pieces(const IRect &c, SpanSink *s) : clip(c), sink(s) {}
    IRect clip;  // in pixels; empty means unbounded
    SpanSink *sink;
    bool full = false;  // the clip is covered already: nothing more can change
    // The rows of the disc of one width, in a box at the origin.
    int64_t discWidth = 0;
    EllipseRows disc;

    // Whether a piece's corners' bounds miss the clip (so it adds nothing).
    bool Misses(int64_t l, int64_t t, int64_t r, int64_t b) const {
        if (clip.Empty()) return false;
        const int64_t u = int64_t{1} << kSubpixelShift;
        return r < int64_t{clip.left} * u || l > int64_t{clip.right} * u || b < int64_t{clip.top} * u ||
               t > int64_t{clip.bottom} * u;
    }
    void Polygon(const IPoint *pts, size_t n) {
        if (n < 3 || full) return;
        int32_t rowMin = INT32_MIN, rowMax = INT32_MAX;
        if (!clip.Empty()) {
            int64_t l = INT64_MAX, t = INT64_MAX, r = INT64_MIN, b = INT64_MIN;
            for (size_t i = 0; i < n; ++i) {
                l = std::min<int64_t>(l, pts[i].x);
                r = std::max<int64_t>(r, pts[i].x);
                t = std::min<int64_t>(t, pts[i].y);
                b = std::max<int64_t>(b, pts[i].y);
            }
            if (Misses(l, t, r, b)) return;
            rowMin = clip.top;
            rowMax = clip.bottom;
        }
        FillPolyPolygonSubpixel(pts, &n, 1, FillRule::kWinding, rowMin, rowMax, sink);
    }
    // The polygon piece `poly` anchored at whole pixel (ax, ay), through
    // `pattern`: made from the first piece that takes it, then moved.  A
    // piece its clip cuts rows from, and every piece once the sink is done,
    // is converted as it stands (so it charges the work budget as ever).
    // The piece is built (by build(&piece)) only where it is converted.
    template <typename Build>
    void PolygonAt(const Build &build, int32_t ax, int32_t ay, Pattern *pattern) {
        if (full) return;
        const int64_t u = int64_t{1} << kSubpixelShift;
        const int64_t ox = int64_t{ax} * u, oy = int64_t{ay} * u;
        if (!pattern->ready) {
            Piece poly;
            build(&poly);
            pattern->corners = poly.n;
            IPoint rel[4];
            int64_t l = INT64_MAX, t = INT64_MAX, r = INT64_MIN, b = INT64_MIN;
            for (size_t i = 0; i < poly.n; ++i) {
                rel[i] = IPoint{static_cast<int32_t>(poly.p[i].x - ox), static_cast<int32_t>(poly.p[i].y - oy)};
                l = std::min<int64_t>(l, rel[i].x);
                r = std::max<int64_t>(r, rel[i].x);
                t = std::min<int64_t>(t, rel[i].y);
                b = std::max<int64_t>(b, rel[i].y);
            }
            pattern->runs.clear();
            RunRecorder recorder(&pattern->runs);
            size_t n = poly.n;
            {
                WorkTally tally;
                FillPolyPolygonSubpixel(rel, &n, 1, FillRule::kWinding, INT32_MIN, INT32_MAX, &recorder);
                pattern->work = tally.Units();
            }
            pattern->left = l;
            pattern->top = t;
            pattern->right = r;
            pattern->bottom = b;
            // The rows whose sample lines (y in 1/16 pixel) the corners span.
            pattern->rowTop = static_cast<int32_t>((t + u - 1) >> kSubpixelShift);
            pattern->rowBottom = static_cast<int32_t>((b + u - 1) >> kSubpixelShift);
            pattern->ready = true;
        }
        if (pattern->corners < 3) return;
        if (Misses(pattern->left + ox, pattern->top + oy, pattern->right + ox, pattern->bottom + oy)) return;
        if (sink->Done() || (!clip.Empty() && (int64_t{ay} + pattern->rowTop < clip.top ||
                                               int64_t{ay} + pattern->rowBottom > clip.bottom))) {
            Piece poly;
            build(&poly);
            Polygon(poly.p, poly.n);
            return;
        }
        if (!ChargeWork(pattern->work)) return;
        for (const Pattern::Run &run : pattern->runs) sink->Span(run.y + ay, run.x0 + ax, run.x1 + ax);
    }
    // A disc that holds the whole clip covers everything still to come.
    bool DiscCoversClip(DevPoint c, double r) {
        if (clip.Empty()) return false;
        double far2 = 0;
        for (double x : {double(clip.left), double(clip.right)})
            for (double y : {double(clip.top), double(clip.bottom)})
                far2 = std::max(far2, (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y));
        return far2 < (r - 1) * (r - 1) && r > 1;
    }
    // Round caps and joins are the platform's ellipse of a pen-wide box
    // around the point (rounded to a pixel), as the reference draws them.
    void Disc(DevPoint c, double r) {
        if (full) return;
        if (DiscCoversClip(c, r)) {
            for (int32_t y = clip.top; y < clip.bottom; ++y) sink->Span(y, clip.left, clip.right);
            full = true;
            return;
        }
        const double lim = PlatformLimits::kMaxCoordinate;
        // Range checks before the conversions: a NaN or huge radius is no disc.
        const double width = std::floor(2 * r + 0.5);
        double cx = std::floor(c.x + 0.5), cy = std::floor(c.y + 0.5);
        if (!(std::fabs(cx) < lim && std::fabs(cy) < lim) || !(std::fabs(width) <= 2 * lim)) return;
        int64_t w = std::max<int64_t>(1, static_cast<int64_t>(width));
        int64_t left = static_cast<int64_t>(cx) - w / 2, top = static_cast<int64_t>(cy) - w / 2;
        IRect box{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
                  static_cast<int32_t>(top + w)};
        if (!clip.Empty() && IntersectRects(box, clip).Empty()) return;
        int32_t rowMin = clip.Empty() ? box.top : std::max(box.top, clip.top);
        int32_t rowMax = clip.Empty() ? box.bottom : std::min(box.bottom, clip.bottom);
        if (w > kMaxPatternWidth) {
            EllipseRows rows;
            EllipseRowsOf(box, rowMin, rowMax, &rows);
            RowsSpans(rows, sink);
            return;
        }
        // The rows of a w x w box are those of the box at the origin, moved.
        if (discWidth != w) {
            EllipseRowsOf(IRect{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(w)}, 0,
                          static_cast<int32_t>(w), &disc);
            discWidth = w;
        }
        for (int32_t y = rowMin; y < rowMax; ++y) {
            const size_t i = static_cast<size_t>(y - box.top);
            if (i >= disc.left.size() || disc.left[i] >= disc.right[i]) continue;
            sink->Span(y, box.left + disc.left[i], box.left + disc.right[i]);
        }
    }
};

// The ends of segment a-b on whole pixels and the way it runs.  Ends on the
// grid (all but a dash's ends inside a segment) are rounded to it and give
// the direction.  A dash that starts or ends inside a segment has that end
// at its exact distance along the segment: the platform cuts it to whole
// pixels toward the segment's start (against the way a-b runs, along each
// axis) and keeps the segment's own direction for the body.
struct WholeEnds {
    double x0, y0, x1, y1;  // the ends on whole pixels
    double dx, dy;          // the direction
};

bool OnGrid(double v) { return std::fabs(v - std::floor(v + 0.5)) < kDashGridTolerance; }
bool Whole(double v) { return std::floor(v) == v; }

WholeEnds Whole(DevPoint a, DevPoint b) {
    WholeEnds e{std::floor(a.x + 0.5), std::floor(a.y + 0.5), std::floor(b.x + 0.5), std::floor(b.y + 0.5), 0, 0};
    e.dx = e.x1 - e.x0;
    e.dy = e.y1 - e.y0;
    if (Whole(a.x) && Whole(a.y) && Whole(b.x) && Whole(b.y)) return e;
    e.dx = b.x - a.x;
    e.dy = b.y - a.y;
    auto cut = [](double v, double d) { return OnGrid(v) ? std::floor(v + 0.5) : d > 0 ? std::floor(v) : std::ceil(v); };
    e.x0 = cut(a.x, e.dx);
    e.y0 = cut(a.y, e.dy);
    e.x1 = cut(b.x, e.dx);
    e.y1 = cut(b.y, e.dy);
    return e;
}

// The body of a segment without cap extensions, as the platform builds it:
// the ends rounded to whole pixels, the half-width offset v = n·w/2 along
// the normal turned so that it points right (or down, for a horizontal
// segment), and the polygon's corners at the ends plus v pushed out to the
// next whole pixel on that side (a whole v goes one further) and plus −v
// rounded to nearest (halves away from zero) on the other.  Filled
// by the polygon rule, that matches the reference on slanted segments of
// every width (an exact offset band is up to a pixel off along the edges).
bool PixelBody(DevPoint a, DevPoint b, double width, bool capStart, bool capEnd, Piece *poly) {
    const double lim = PlatformLimits::kMaxCoordinate;
    if (!(std::fabs(a.x) < lim && std::fabs(a.y) < lim && std::fabs(b.x) < lim && std::fabs(b.y) < lim))
        return false;
    const WholeEnds e = Whole(a, b);
    double x0 = e.x0, y0 = e.y0, x1 = e.x1, y1 = e.y1;
    double dx = e.dx, dy = e.dy, len = std::hypot(dx, dy);
    // Axis-aligned segments keep the exact band (they match as they are),
    // unless square caps stretch them.
    if (len == 0) return false;
    if ((dx == 0 || dy == 0) && !(capStart || capEnd)) return false;
    double w = std::max(1.0, std::floor(width + 0.5));
    double vx = -dy / len * w / 2, vy = dx / len * w / 2;
    if (vx < 0 || (vx == 0 && vy < 0)) {
        vx = -vx;
        vy = -vy;
    }
    // One whole pixel out past the offset (v > 0: floor(v) + 1), none on an axis.
    auto away = [](double v) { return v > 0 ? std::floor(v) + 1 : v < 0 ? std::ceil(v) - 1 : 0.0; };
    auto nearest = [](double v) { return std::round(v); };  // halves away from zero
    double ax = away(vx), ay = away(vy), bx = nearest(-vx), by = nearest(-vy);
    double ex = dx / len * w / 2, ey = dy / len * w / 2;
    if (dx == 0 || dy == 0) {
        // Level or upright (square caps only): the exact band across, the
        // ends moved out by ⌊w/2⌋ whole pixels.
        ax = vx;
        ay = vy;
        bx = -vx;
        by = -vy;
        ex = dx == 0 ? 0 : dx > 0 ? std::floor(w / 2) : -std::floor(w / 2);
        ey = dy == 0 ? 0 : dy > 0 ? std::floor(w / 2) : -std::floor(w / 2);
        if (capStart) {
            x0 -= ex;
            y0 -= ey;
        }
        if (capEnd) {
            x1 += ex;
            y1 += ey;
        }
    } else {
        // Square caps move the ends out by e = d·w/2 along the segment,
        // rounded the same two ways as v: the one of +e (at the end) and −e
        // (at the start) that points down out to the next whole pixel, the
        // other to nearest.
        bool endAway = ey > 0;
        if (capStart) {
            x0 += endAway ? nearest(-ex) : away(-ex);
            y0 += endAway ? nearest(-ey) : away(-ey);
        }
        if (capEnd) {
            x1 += endAway ? away(ex) : nearest(ex);
            y1 += endAway ? away(ey) : nearest(ey);
        }
    }
    *poly = Piece{{ToSub(x0 + ax, y0 + ay), ToSub(x1 + ax, y1 + ay), ToSub(x1 + bx, y1 + by), ToSub(x0 + bx, y0 + by)},
                  4};
    return true;
}

// The corner at the end (`atEnd`) or start of segment a-b of its whole-pixel
// body on the side (ux, uy) points to; leaves *out alone when the segment
// keeps the exact band (axis-aligned or degenerate).
void BodyCorner(DevPoint a, DevPoint b, double width, double ux, double uy, bool atEnd, DevPoint *out) {
    const WholeEnds e = Whole(a, b);
    double dx = e.dx, dy = e.dy, len = std::hypot(dx, dy);
    if (len == 0 || dx == 0 || dy == 0) return;
    double w = std::max(1.0, std::floor(width + 0.5));
    double vx = -dy / len * w / 2, vy = dx / len * w / 2;
    if (vx < 0 || (vx == 0 && vy < 0)) {
        vx = -vx;
        vy = -vy;
    }
    double ox, oy;
    if (ux * vx + uy * vy > 0) {
        ox = vx > 0 ? std::floor(vx) + 1 : vx < 0 ? std::ceil(vx) - 1 : 0.0;
        oy = vy > 0 ? std::floor(vy) + 1 : vy < 0 ? std::ceil(vy) - 1 : 0.0;
    } else {
        ox = std::round(-vx);
        oy = std::round(-vy);
    }
    *out = atEnd ? DevPoint{e.x1 + ox, e.y1 + oy} : DevPoint{e.x0 + ox, e.y0 + oy};
}

}  // namespace

void CirclePolygon(DevPoint c, double r, BudgetVector<IPoint> *out) {
    out->clear();
    // Enough vertices that the chord error stays under 1/8 pixel.
    int n = 8;
    if (r > 0.5) n = static_cast<int>(std::ceil(M_PI / std::acos(std::max(0.0, 1 - 0.125 / r))));
    if (n < 8) n = 8;
    if (n > 1024) n = 1024;
    for (int i = 0; i < n; ++i) {
        double a = 2 * M_PI * i / n;
        out->push_back(ToSub(c.x + r * std::cos(a), c.y + r * std::sin(a)));
    }
}

namespace {

// The polyline without repeated points (they have no direction), and
// without a closed figure's repeated first point.
BudgetVector<DevPoint> DistinctPoints(const DevPoint *in, size_t count, bool closed) {
    BudgetVector<DevPoint> pts;
    pts.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (pts.empty() || pts.back().x != in[i].x || pts.back().y != in[i].y) pts.push_back(in[i]);
    if (closed && pts.size() > 2 && pts.front().x == pts.back().x && pts.front().y == pts.back().y)
        pts.pop_back();
    return pts;
}

// A single point (a dot of a dotted pen) draws its caps: a round dot, a
// square one, or nothing for flat caps.
void StrokeDot(DevPoint c, const WidePen &pen, Pieces &pieces) {
    const double hw = pen.width / 2;
    if (pen.cap == 0) {
        pieces.Disc(c, hw);
    } else if (pen.cap == 0x100) {
        const IPoint poly[4] = {ToSub(c.x - hw, c.y - hw), ToSub(c.x + hw, c.y - hw), ToSub(c.x + hw, c.y + hw),
                                ToSub(c.x - hw, c.y + hw)};
        pieces.Polygon(poly, 4);
    }
}

// Whether v·16 rounds to the same whole step wherever a whole number of
// pixels up to kMaxPatternCoordinate is added to v first (it lies clear of
// the halfway points).
bool RoundsAlike(double v) {
    const double s = v * kSub + 0.5;
    const double f = s - std::floor(s);
    return f > 1e-6 && f < 1 - 1e-6;
}

bool IsWhole(double v) { return std::floor(v) == v && std::fabs(v) < kMaxPatternCoordinate; }

// The bodies of the eight one-pixel steps of a pen of one width.
struct StepPatterns {
    Pattern step[9];
    // The pattern of segment a-b, or nullptr where it cannot take one: a
    // step to a neighbouring pixel between whole pixels, with no square cap
    // at it, whose band (level or upright) lands on the same sixteenths
    // wherever it lies.
    Pattern *For(DevPoint a, DevPoint b, double width, bool capped) {
        if (capped || !(width <= kMaxPatternWidth) || !IsWhole(a.x) || !IsWhole(a.y) || !IsWhole(b.x) ||
            !IsWhole(b.y))
            return nullptr;
        const double dx = b.x - a.x, dy = b.y - a.y;
        if (std::fabs(dx) > 1 || std::fabs(dy) > 1) return nullptr;
        if ((dx == 0 || dy == 0) && !RoundsAlike(width / 2)) return nullptr;
        return &step[static_cast<int>(dx + 1) * 3 + static_cast<int>(dy + 1)];
    }
};

// The body of segment a-b: slanted segments take the platform's whole-pixel
// bodies, others the exact band of the pen's width; square caps stretch the
// open ends of an open figure by half the width.
void SegmentBody(DevPoint a, DevPoint b, bool first, bool last, bool closed, const WidePen &pen,
                 Pieces &pieces, StepPatterns &steps) {
    const double hw = pen.width / 2;
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 && dy == 0) return;
    const bool sq = !closed && pen.cap == 0x100;
    auto build = [&](Piece *poly) {
        if (PixelBody(a, b, pen.width, sq && first, sq && last, poly)) return;
        const double len = std::hypot(dx, dy);
        double nx = -dy / len * hw, ny = dx / len * hw;
        double ex = sq ? dx / len * hw : 0, ey = sq ? dy / len * hw : 0;
        // A dash's end inside the segment goes to whole pixels as a slanted
        // body's does; ends on the grid stay as they are.
        const WholeEnds w = Whole(a, b);
        const bool grid = Whole(a.x) && Whole(a.y) && Whole(b.x) && Whole(b.y);
        const double ax = grid ? a.x : w.x0, ay = grid ? a.y : w.y0, bx = grid ? b.x : w.x1, by = grid ? b.y : w.y1;
        double sx0 = ax - ((!closed && first) ? ex : 0), sy0 = ay - ((!closed && first) ? ey : 0);
        double sx1 = bx + ((!closed && last) ? ex : 0), sy1 = by + ((!closed && last) ? ey : 0);
        *poly = Piece{{ToSub(sx0 + nx, sy0 + ny), ToSub(sx1 + nx, sy1 + ny), ToSub(sx1 - nx, sy1 - ny),
                       ToSub(sx0 - nx, sy0 - ny)},
                      4};
    };
    if (Pattern *pattern = steps.For(a, b, pen.width, sq && (first || last))) {
        pieces.PolygonAt(build, static_cast<int32_t>(a.x), static_cast<int32_t>(a.y), pattern);
        return;
    }
    Piece poly;
    build(&poly);
    pieces.Polygon(poly.p, poly.n);
}

// The corner of segment a-b's body at its end (`atEnd`) or start, on the
// side (ux, uy) points to, its ends on whole pixels.  A slanted segment takes
// its whole-pixel body's corner; a level or upright one the edge of its band
// (⌊w/2⌋ pixels above or left of the centre line and w pixels on), at the
// end one pixel back along the segment (on its last pixel), at the start on
// the point itself.  False for a segment of no length.
bool FaceCorner(DevPoint a, DevPoint b, double width, bool atEnd, double ux, double uy, DevPoint *out) {
    const WholeEnds e = Whole(a, b);
    const double x0 = e.x0, y0 = e.y0, x1 = e.x1, y1 = e.y1, dx = e.dx, dy = e.dy;
    if (dx == 0 && dy == 0) return false;
    if (dx != 0 && dy != 0) {
        BodyCorner(a, b, width, ux, uy, atEnd, out);
        return true;
    }
    const double w = std::max(1.0, std::floor(width + 0.5));
    const double px = atEnd ? x1 : x0, py = atEnd ? y1 : y0;
    if (dy == 0) {
        const double top = py - std::floor(w / 2);
        *out = DevPoint{atEnd ? px - (dx > 0 ? 1 : -1) : px, uy > 0 ? top + w : top};
    } else {
        const double left = px - std::floor(w / 2);
        *out = DevPoint{ux > 0 ? left + w : left, atEnd ? py - (dy > 0 ? 1 : -1) : py};
    }
    return true;
}

// Bevel and miter joins at p, from the corners of the two bodies on whole
// pixels (see FaceCorner): a bevel is the triangle of the first segment's end
// face (both its corners) and the second segment's outer corner at its
// start; a miter adds the tip where the outer edges through those two outer
// corners meet, rounded to a whole pixel, while the miter length (over the
// width) stays within the limit.  The platform bevels the inner side of the
// turn too (`inner`: the same triangle on that side, never a miter); it lies
// within the bodies unless a segment is shorter than the pen is wide.
bool JoinPolygon(DevPoint a, DevPoint p, DevPoint b, const WidePen &pen, bool inner, Piece *poly) {
    double d0x = p.x - a.x, d0y = p.y - a.y, d1x = b.x - p.x, d1y = b.y - p.y;
    const double l0 = std::hypot(d0x, d0y), l1 = std::hypot(d1x, d1y);
    if (l0 == 0 || l1 == 0) return false;
    d0x /= l0; d0y /= l0; d1x /= l1; d1y /= l1;
    const double cross = d0x * d1y - d0y * d1x;
    if (cross == 0) return false;
    const double outer = cross > 0 ? -1 : 1;  // the outer side of the turn
    const double side = inner ? -outer : outer;
    DevPoint in0, out0, out1;
    if (!FaceCorner(a, p, pen.width, true, d0y * side, -d0x * side, &in0) ||
        !FaceCorner(a, p, pen.width, true, -d0y * side, d0x * side, &out0) ||
        !FaceCorner(p, b, pen.width, false, -d1y * side, d1x * side, &out1))
        return false;
    if (pen.join == 0x2000 && !inner) {
        const double cosTheta = -(d0x * d1x + d0y * d1y);  // the angle between the segments
        const double sinHalf = std::sqrt(std::max(0.0, (1 - cosTheta) / 2));
        const double miter = sinHalf > 0 ? 1 / sinHalf : 1e300;
        // out0 + t·d0 = out1 − u·d1
        const double det = d0x * -d1y - d0y * -d1x;
        if (miter <= pen.miterLimit && det != 0) {
            const double rx = out1.x - out0.x, ry = out1.y - out0.y;
            const double t = (rx * -d1y - ry * -d1x) / det;
            const DevPoint tip{std::floor(out0.x + d0x * t + 0.5), std::floor(out0.y + d0y * t + 0.5)};
            // The corners' rounding moves the tip by up to a pixel over the
            // sine of half the angle (so up to the limit in pixels); a tip
            // farther out than that from nearly parallel edges bevels.
            const double reach = (pen.width / 2 + 1) * pen.miterLimit + 2;
            if (std::hypot(tip.x - p.x, tip.y - p.y) <= reach) {
                *poly = Piece{{ToSub(in0.x, in0.y), ToSub(out0.x, out0.y), ToSub(tip.x, tip.y), ToSub(out1.x, out1.y)},
                              4};
                return true;
            }
        }
    }
    *poly = Piece{{ToSub(in0.x, in0.y), ToSub(out0.x, out0.y), ToSub(out1.x, out1.y)}, 3};
    return true;
}

// The join at vertex p between segments a-p and p-b: a disc for round
// joins, else a bevel, or a miter up to the miter limit, and a bevel on the
// inner side.
void Join(DevPoint a, DevPoint p, DevPoint b, const WidePen &pen, Pieces &pieces) {
    if (pen.join == 0) {
        pieces.Disc(p, pen.width / 2);
        return;
    }
    Piece poly;
    for (bool inner : {false, true})
        if (JoinPolygon(a, p, b, pen, inner, &poly)) pieces.Polygon(poly.p, poly.n);
}

}  // namespace

void StrokeWide(const DevPoint *in, size_t count, bool closed, const WidePen &pen,
                const IRect &clip, SpanSink *sink) {
    BudgetVector<DevPoint> pts = DistinctPoints(in, count, closed);
    Pieces pieces{clip, sink};
    if (pts.size() == 1) {
        StrokeDot(pts[0], pen, pieces);
        return;
    }
    if (pts.size() < 2) return;
    const size_t n = pts.size();
    const size_t segs = closed ? n : n - 1;
    StepPatterns steps;
    for (size_t i = 0; i < segs; ++i)
        SegmentBody(pts[i], pts[(i + 1) % n], i == 0, i + 1 == segs, closed, pen, pieces, steps);
    // Joins at inner vertices (and all vertices of a closed figure); round
    // caps at the ends of an open one.
    for (size_t i = 0; i < n; ++i) {
        if (!closed && (i == 0 || i + 1 == n)) {
            if (pen.cap == 0) {
                const WholeEnds e = i == 0 ? Whole(pts[0], pts[1]) : Whole(pts[n - 2], pts[n - 1]);
                pieces.Disc(i == 0 ? DevPoint{e.x0, e.y0} : DevPoint{e.x1, e.y1}, pen.width / 2);
            }
            continue;
        }
        Join(pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n], pen, pieces);
    }
}

}  // namespace zeph

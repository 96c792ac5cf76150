// Wide lines as a union of polygons in 1/16 pixel.
#include "raster/wide_line.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/ellipse.h"
#include "util/limits.h"
#include "util/memory_budget.h"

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

struct Pieces {
    IRect clip;  // in pixels; empty means unbounded
    SpanSink *sink;
    bool full = false;  // the clip is covered already: nothing more can change
    void Polygon(const BudgetVector<IPoint> &pts) {
        if (pts.size() < 3 || full) return;
        int32_t rowMin = INT32_MIN, rowMax = INT32_MAX;
        if (!clip.Empty()) {
            // Pieces wholly outside the clip add nothing.
            int64_t l = INT64_MAX, t = INT64_MAX, r = INT64_MIN, b = INT64_MIN;
            for (const IPoint &p : pts) {
                l = std::min<int64_t>(l, p.x);
                r = std::max<int64_t>(r, p.x);
                t = std::min<int64_t>(t, p.y);
                b = std::max<int64_t>(b, p.y);
            }
            const int64_t u = int64_t{1} << kSubpixelShift;
            if (r < int64_t{clip.left} * u || l > int64_t{clip.right} * u || b < int64_t{clip.top} * u ||
                t > int64_t{clip.bottom} * u)
                return;
            rowMin = clip.top;
            rowMax = clip.bottom;
        }
        size_t n = pts.size();
        FillPolyPolygonSubpixel(pts.data(), &n, 1, FillRule::kWinding, rowMin, rowMax, sink);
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
    void Disc(DevPoint c, double r, BudgetVector<IPoint> *) {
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
        EllipseRows rows;
        int32_t rowMin = clip.Empty() ? box.top : std::max(box.top, clip.top);
        int32_t rowMax = clip.Empty() ? box.bottom : std::min(box.bottom, clip.bottom);
        EllipseRowsOf(box, rowMin, rowMax, &rows);
        RowsSpans(rows, sink);
    }
};

// The body of a segment without cap extensions, as the platform builds it:
// the ends rounded to whole pixels, the half-width offset v = n·w/2 along
// the normal turned so that it points right (or down, for a horizontal
// segment), and the polygon's corners at the ends plus v pushed out to the
// next whole pixel on that side (a whole v goes one further) and plus −v
// rounded to nearest (halves away from zero) on the other.  Filled
// by the polygon rule, that matches the reference on slanted segments of
// every width (an exact offset band is up to a pixel off along the edges).
bool PixelBody(DevPoint a, DevPoint b, double width, bool capStart, bool capEnd,
               BudgetVector<IPoint> *poly) {
    const double lim = PlatformLimits::kMaxCoordinate;
    if (!(std::fabs(a.x) < lim && std::fabs(a.y) < lim && std::fabs(b.x) < lim && std::fabs(b.y) < lim))
        return false;
    double x0 = std::floor(a.x + 0.5), y0 = std::floor(a.y + 0.5);
    double x1 = std::floor(b.x + 0.5), y1 = std::floor(b.y + 0.5);
    double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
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
    *poly = {ToSub(x0 + ax, y0 + ay), ToSub(x1 + ax, y1 + ay), ToSub(x1 + bx, y1 + by), ToSub(x0 + bx, y0 + by)};
    return true;
}

// Whether segment a-b, its ends rounded to whole pixels, is slanted (so it
// takes a whole-pixel body).
bool SlantedOnPixels(DevPoint a, DevPoint b) {
    return std::floor(a.x + 0.5) != std::floor(b.x + 0.5) && std::floor(a.y + 0.5) != std::floor(b.y + 0.5);
}

// The corner at `at` (an end of segment a-b) of the segment's whole-pixel
// body on the side (ux, uy) points to; leaves *out alone when the segment
// keeps the exact band (axis-aligned or degenerate).
void BodyCorner(DevPoint a, DevPoint b, double width, double ux, double uy, DevPoint at, DevPoint *out) {
    double x0 = std::floor(a.x + 0.5), y0 = std::floor(a.y + 0.5);
    double x1 = std::floor(b.x + 0.5), y1 = std::floor(b.y + 0.5);
    double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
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
    *out = DevPoint{std::floor(at.x + 0.5) + ox, std::floor(at.y + 0.5) + oy};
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
    BudgetVector<IPoint> poly;
    if (pen.cap == 0) {
        pieces.Disc(c, hw, &poly);
    } else if (pen.cap == 0x100) {
        poly = {ToSub(c.x - hw, c.y - hw), ToSub(c.x + hw, c.y - hw), ToSub(c.x + hw, c.y + hw),
                ToSub(c.x - hw, c.y + hw)};
        pieces.Polygon(poly);
    }
}

// The body of segment a-b: slanted segments take the platform's whole-pixel
// bodies, others the exact band of the pen's width; square caps stretch the
// open ends of an open figure by half the width.
void SegmentBody(DevPoint a, DevPoint b, bool first, bool last, bool closed, const WidePen &pen,
                 Pieces &pieces) {
    const double hw = pen.width / 2;
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len == 0) return;
    BudgetVector<IPoint> poly;
    const bool sq = !closed && pen.cap == 0x100;
    if (PixelBody(a, b, pen.width, sq && first, sq && last, &poly)) {
        pieces.Polygon(poly);
        return;
    }
    double nx = -dy / len * hw, ny = dx / len * hw;
    double ex = sq ? dx / len * hw : 0, ey = sq ? dy / len * hw : 0;
    double sx0 = a.x - ((!closed && first) ? ex : 0), sy0 = a.y - ((!closed && first) ? ey : 0);
    double sx1 = b.x + ((!closed && last) ? ex : 0), sy1 = b.y + ((!closed && last) ? ey : 0);
    poly = {ToSub(sx0 + nx, sy0 + ny), ToSub(sx1 + nx, sy1 + ny), ToSub(sx1 - nx, sy1 - ny),
            ToSub(sx0 - nx, sy0 - ny)};
    pieces.Polygon(poly);
}

// The corners of a bevel join at p between segments a-p and p-b: outer
// (o0, o1) and inner (i0, i1) corners of the two bodies, the whole-pixel
// bodies' own corners where both segments take one.
struct JoinCorners {
    DevPoint o0, o1, i0, i1;
    double d0x, d0y, d1x, d1y;  // unit directions of the two segments
    bool pixelBodies;
};

bool JoinCornersOf(DevPoint a, DevPoint p, DevPoint b, const WidePen &pen, JoinCorners *j) {
    const double hw = pen.width / 2;
    double d0x = p.x - a.x, d0y = p.y - a.y, d1x = b.x - p.x, d1y = b.y - p.y;
    double l0 = std::hypot(d0x, d0y), l1 = std::hypot(d1x, d1y);
    if (l0 == 0 || l1 == 0) return false;
    d0x /= l0; d0y /= l0; d1x /= l1; d1y /= l1;
    double cross = d0x * d1y - d0y * d1x;
    if (cross == 0) return false;
    // The outer side of the turn.
    double side = cross > 0 ? -1 : 1;
    j->o0 = DevPoint{p.x - d0y * hw * side, p.y + d0x * hw * side};
    j->o1 = DevPoint{p.x - d1y * hw * side, p.y + d1x * hw * side};
    // The inner corners close the join against the bodies.
    j->i0 = DevPoint{p.x + d0y * hw * side, p.y - d0x * hw * side};
    j->i1 = DevPoint{p.x + d1y * hw * side, p.y - d1x * hw * side};
    j->pixelBodies = SlantedOnPixels(a, p) && SlantedOnPixels(p, b);
    if (j->pixelBodies) {
        // Where both segments take whole-pixel bodies the join meets
        // their corners.
        BodyCorner(a, p, pen.width, -d0y * side, d0x * side, p, &j->o0);
        BodyCorner(p, b, pen.width, -d1y * side, d1x * side, p, &j->o1);
        BodyCorner(a, p, pen.width, d0y * side, -d0x * side, p, &j->i0);
        BodyCorner(p, b, pen.width, d1y * side, -d1x * side, p, &j->i1);
    }
    j->d0x = d0x; j->d0y = d0y; j->d1x = d1x; j->d1y = d1y;
    return true;
}

// A miter join's tip, where the two outer edges meet (o0 + t·d0 = o1 − u·d1);
// false when the miter is longer than the limit allows (the join bevels).
bool MiterTip(const JoinCorners &j, DevPoint p, const WidePen &pen, DevPoint *tip) {
    const double hw = pen.width / 2;
    double cosTheta = -(j.d0x * j.d1x + j.d0y * j.d1y);  // angle between the segments
    double sinHalf = std::sqrt(std::max(0.0, (1 - cosTheta) / 2));
    double miter = sinHalf > 0 ? 1 / sinHalf : 1e9;  // miter length / width
    if (miter > pen.miterLimit) return false;
    double det = j.d0x * (-j.d1y) - j.d0y * (-j.d1x);
    if (det == 0) return false;
    double rx = j.o1.x - j.o0.x, ry = j.o1.y - j.o0.y;
    double t = (rx * (-j.d1y) - ry * (-j.d1x)) / det;
    *tip = DevPoint{j.o0.x + j.d0x * t, j.o0.y + j.d0y * t};
    if (j.pixelBodies) *tip = DevPoint{std::floor(tip->x + 0.5), std::floor(tip->y + 0.5)};
    // Corners moved to whole pixels can make nearly parallel edges meet far
    // out: keep the tip within its miter length (plus the rounding), else
    // bevel.
    if (std::hypot(tip->x - p.x, tip->y - p.y) > hw * miter + 2) *tip = j.o0;
    return true;
}

// The join at vertex p between segments a-p and p-b: a disc for round
// joins, else a bevel, or a miter up to the miter limit.
void Join(DevPoint a, DevPoint p, DevPoint b, const WidePen &pen, Pieces &pieces) {
    BudgetVector<IPoint> poly;
    if (pen.join == 0) {
        pieces.Disc(p, pen.width / 2, &poly);
        return;
    }
    JoinCorners j;
    if (!JoinCornersOf(a, p, b, pen, &j)) return;
    DevPoint tip;
    if (pen.join == 0x2000 && MiterTip(j, p, pen, &tip))
        poly = {ToSub(j.i0.x, j.i0.y), ToSub(j.o0.x, j.o0.y), ToSub(tip.x, tip.y), ToSub(j.o1.x, j.o1.y),
                ToSub(j.i1.x, j.i1.y)};
    else
        poly = {ToSub(j.i0.x, j.i0.y), ToSub(j.o0.x, j.o0.y), ToSub(j.o1.x, j.o1.y), ToSub(j.i1.x, j.i1.y)};
    pieces.Polygon(poly);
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
    for (size_t i = 0; i < segs; ++i)
        SegmentBody(pts[i], pts[(i + 1) % n], i == 0, i + 1 == segs, closed, pen, pieces);
    // Joins at inner vertices (and all vertices of a closed figure); round
    // caps at the ends of an open one.
    for (size_t i = 0; i < n; ++i) {
        if (!closed && (i == 0 || i + 1 == n)) {
            BudgetVector<IPoint> poly;
            if (pen.cap == 0) pieces.Disc(pts[i], pen.width / 2, &poly);
            continue;
        }
        Join(pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n], pen, pieces);
    }
}

}  // namespace zeph

// Recursive subdivision with a flatness test on the control points.
#include "raster/bezier.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include "util/memory_budget.h"
#include "util/work_budget.h"

namespace zeph {

namespace {

// Curves of whole units, kept in sixteenths of a unit while they are split.
constexpr int kSubBits = 4;
constexpr int64_t kUnit = int64_t(1) << kSubBits;
constexpr int kMaxHalvings = 8;

struct Sub {
    int64_t x, y;
};

// A sixteenth-unit value back to whole units, halves rounded up.
LONG Whole(int64_t v) { return LONG((v + kUnit / 2) >> kSubBits); }

// The midpoint as integer division leaves it: (a + b + 1) / 2, cut toward zero.
Sub Mid(Sub a, Sub b) { return Sub{(a.x + b.x + 1) / 2, (a.y + b.y + 1) / 2}; }

// Along one axis (a) the control points lie between the ends, and across it
// (c) within one unit of the chord as its slope in whole steps puts it.
bool FlatAlong(const int64_t a[4], const int64_t c[4]) {
    for (int i : {1, 2})
        if (a[i] < a[0] ? a[i] < a[3] : a[i] > a[3]) return false;
    int64_t run = (a[3] - a[0] + kUnit / 2) >> kSubBits;
    if (run == 0) return true;
    int64_t slope = (c[3] - c[0]) / run;
    for (int i : {1, 2}) {
        int64_t steps = (a[i] - a[0] + kUnit / 2) >> kSubBits;
        if (std::llabs(c[i] - c[0] - slope * steps) > kUnit) return false;
    }
    return true;
}

// Measured along the chord's longer axis (x where they are equal).
bool FlatEnough(const Sub q[4]) {
    const int64_t xs[4] = {q[0].x, q[1].x, q[2].x, q[3].x}, ys[4] = {q[0].y, q[1].y, q[2].y, q[3].y};
    return std::llabs(q[3].y - q[0].y) <= std::llabs(q[3].x - q[0].x) ? FlatAlong(xs, ys) : FlatAlong(ys, xs);
}

void Halve(const Sub q[4], int halvingsLeft, BudgetVector<POINT> *out) {
    if (halvingsLeft == 0 || FlatEnough(q)) {
        out->push_back(POINT{Whole(q[3].x), Whole(q[3].y)});
        return;
    }
    Sub c12 = Mid(q[1], q[2]), c23 = Mid(q[2], q[3]);
    Sub right1 = Mid(c12, c23);
    Sub c01 = Mid(q[0], q[1]);
    Sub left2 = Mid(c01, c12);
    Sub m = Mid(left2, right1);
    const Sub left[4] = {q[0], c01, left2, m};
    const Sub right[4] = {m, right1, c23, q[3]};
    Halve(left, halvingsLeft - 1, out);
    Halve(right, halvingsLeft - 1, out);
}

void Flatten(DevPoint p0, DevPoint p1, DevPoint p2, DevPoint p3, int depth, BudgetVector<DevPoint> *out) {
    // Distance of the control points from the chord, bounded cheaply.
    double ux = 3 * p1.x - 2 * p0.x - p3.x, uy = 3 * p1.y - 2 * p0.y - p3.y;
    double vx = 3 * p2.x - 2 * p3.x - p0.x, vy = 3 * p2.y - 2 * p3.y - p0.y;
    double flat = std::max(ux * ux, vx * vx) + std::max(uy * uy, vy * vy);
    // flat / 16 is the squared maximal deviation; a tenth of a pixel.
    if (depth >= 16 || !(flat > 16 * 0.01)) {
        out->push_back(p3);
        return;
    }
    DevPoint a{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2}, b{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2},
        c{(p2.x + p3.x) / 2, (p2.y + p3.y) / 2};
    DevPoint d{(a.x + b.x) / 2, (a.y + b.y) / 2}, e{(b.x + c.x) / 2, (b.y + c.y) / 2};
    DevPoint m{(d.x + e.x) / 2, (d.y + e.y) / 2};
    Flatten(p0, a, d, m, depth + 1, out);
    Flatten(m, e, c, p3, depth + 1, out);
}

}  // namespace

// Flattening costs the points it makes.
void FlattenBezier(DevPoint p0, DevPoint p1, DevPoint p2, DevPoint p3, BudgetVector<DevPoint> *out) {
    const size_t before = out->size();
    Flatten(p0, p1, p2, p3, 0, out);
    ChargeWork(out->size() - before);
}

void FlattenBezierUnits(POINT p0, POINT p1, POINT p2, POINT p3, BudgetVector<POINT> *out) {
    const Sub q[4] = {{int64_t(p0.x) * kUnit, int64_t(p0.y) * kUnit},
                      {int64_t(p1.x) * kUnit, int64_t(p1.y) * kUnit},
                      {int64_t(p2.x) * kUnit, int64_t(p2.y) * kUnit},
                      {int64_t(p3.x) * kUnit, int64_t(p3.y) * kUnit}};
    const size_t before = out->size();
    Halve(q, kMaxHalvings, out);
    ChargeWork(out->size() - before);
}

void EllipsePolygon(double l, double t, double r, double b, BudgetVector<DevPoint> *out) {
    out->clear();
    double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    const double k = 0.5522847498307936;  // 4/3 (sqrt 2 - 1): a quarter circle as one cubic
    DevPoint start{cx + rx, cy};
    out->push_back(start);
    FlattenBezier(start, {cx + rx, cy - k * ry}, {cx + k * rx, cy - ry}, {cx, cy - ry}, out);
    FlattenBezier({cx, cy - ry}, {cx - k * rx, cy - ry}, {cx - rx, cy - k * ry}, {cx - rx, cy}, out);
    FlattenBezier({cx - rx, cy}, {cx - rx, cy + k * ry}, {cx - k * rx, cy + ry}, {cx, cy + ry}, out);
    FlattenBezier({cx, cy + ry}, {cx + k * rx, cy + ry}, {cx + rx, cy + k * ry}, start, out);
    out->pop_back();  // the start again
}

void RoundRectPolygon(double l, double t, double r, double b, double rx, double ry,
                      BudgetVector<DevPoint> *out) {
    BudgetVector<DevPoint> q;
    EllipsePolygon(0, 0, 2 * rx, 2 * ry, &q);
    out->clear();
    for (const DevPoint &p : q) {
        double x = p.x - rx, y = p.y - ry;
        x += x >= 0 ? r - rx : l + rx;
        y += y >= 0 ? b - ry : t + ry;
        out->push_back(DevPoint{x, y});
    }
}

}  // namespace zeph

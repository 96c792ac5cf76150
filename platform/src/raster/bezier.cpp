// Recursive subdivision with a flatness test on the control points.
#include "raster/bezier.h"

#include <cmath>

namespace zeph {

namespace {

void Flatten(DevPoint p0, DevPoint p1, DevPoint p2, DevPoint p3, int depth, std::vector<DevPoint> *out) {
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

void FlattenBezier(DevPoint p0, DevPoint p1, DevPoint p2, DevPoint p3, std::vector<DevPoint> *out) {
    Flatten(p0, p1, p2, p3, 0, out);
}

void EllipsePolygon(double l, double t, double r, double b, std::vector<DevPoint> *out) {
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
                      std::vector<DevPoint> *out) {
    std::vector<DevPoint> q;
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

// Gradient rectangles and triangles.
#include "raster/gradient.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "util/memory_budget.h"
#include "util/work_budget.h"

namespace zeph {
namespace {

inline uint32_t Pack(int64_t r, int64_t g, int64_t b) {
    // Clamping before the shift keeps a value out of range from spilling into the neighbouring
    // channel; the high byte is kept, so 0x80FF becomes 0x80.
    auto c = [](int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 0xFFFF) >> 8); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

// Smallest integer >= num/den (den > 0).
inline int64_t CeilDiv(int64_t num, int64_t den) {
    // Integer division truncates toward zero, which already rounds a negative quotient up; a
    // positive one with a remainder needs the extra step: 7/2 gives 4, -7/2 gives -3.
    int64_t q = num / den;
    if (num % den != 0 && num > 0) ++q;
    return q;
}

// Largest integer <= num/den (den of either sign).
inline int64_t FloorDiv(int64_t num, int64_t den) {
    // Moving the sign into the numerator leaves one case to correct: 7/-2 becomes -7/2, truncates
    // to -3 and steps down to -4.
    if (den < 0) num = -num, den = -den;
    int64_t q = num / den;
    if (num % den != 0 && num < 0) --q;
    return q;
}

}  // namespace

void GradientFillRect(const GradientVertex &a, const GradientVertex &b, bool vertical,
                      const GradientBounds &bounds, const GradientSpan &span) {
    const GradientVertex &lo = vertical ? (a.y <= b.y ? a : b) : (a.x <= b.x ? a : b);
    const GradientVertex &hi = &lo == &a ? b : a;
    int32_t left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    int32_t top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    int32_t x0 = std::max(left, bounds.left), x1 = std::min(right, bounds.right);
    int32_t y0 = std::max(top, bounds.top), y1 = std::min(bottom, bounds.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    // The whole clipped area is charged before the first row, so a refusal draws nothing.
    if (!ChargeWork(uint64_t(int64_t{x1} - x0) * uint64_t(int64_t{y1} - y0))) return;
    // Measured on the unclipped rectangle, so clipping does not shift the colours. It is at least
    // 1 here, since a rectangle without extent has already returned, and can be divided by.
    const int64_t extent = vertical ? int64_t{bottom} - top : int64_t{right} - left;
    const int64_t origin = vertical ? top : left;
    // The interpolated value is rounded down, also where the colour falls.
    auto colour = [&](int64_t at) {
        int64_t t = at - origin;
        // From red 0 to 0xFF00 over 4 pixels the values are 0, 16320, 32640 and 48960, packed as
        // 0, 63, 127 and 191: the end colour itself falls one pixel past the last.
        return Pack(lo.red + FloorDiv((int64_t{hi.red} - lo.red) * t, extent),
                    lo.green + FloorDiv((int64_t{hi.green} - lo.green) * t, extent),
                    lo.blue + FloorDiv((int64_t{hi.blue} - lo.blue) * t, extent));
    };
    BudgetVector<uint32_t> row(static_cast<size_t>(x1 - x0));
    if (!vertical)
        for (int32_t x = x0; x < x1; ++x) row[x - x0] = colour(x);
    for (int32_t y = y0; y < y1; ++y) {
        if (vertical) std::fill(row.begin(), row.end(), colour(y));
        span(y, x0, x1 - x0, row.data());
    }
}

void GradientFillTriangle(const GradientVertex &a, const GradientVertex &b,
                          const GradientVertex &c, const GradientBounds &bounds,
                          const GradientSpan &span) {
    const int64_t ax = a.x, ay = a.y;
    const int64_t e1x = int64_t{b.x} - ax, e1y = int64_t{b.y} - ay;
    const int64_t e2x = int64_t{c.x} - ax, e2y = int64_t{c.y} - ay;
    // Twice the signed area; its sign follows the order of the vertices, and the weights below
    // carry the same sign. For (0,0), (4,0), (0,4) it is 16, and pixel (1,1) gets wb = wc = 4, a
    // quarter each of b and c.
    const int64_t area = e1x * e2y - e1y * e2x;
    if (area == 0) return;
    // Below 2^40 the weights times a 16-bit colour difference stay inside 64 bits.
    const bool exact = (area < 0 ? -area : area) < (int64_t{1} << 40);
    const GradientVertex *v[3] = {&a, &b, &c};
    int32_t top = std::max(std::min({a.y, b.y, c.y}), bounds.top);
    int32_t bottom = std::min(std::max({a.y, b.y, c.y}), bounds.bottom);
    BudgetVector<uint32_t> row;
    for (int32_t y = top; y < bottom; ++y) {
        // Crossings of the row with the edges that span it (upper end in, lower out).
        int64_t xs[3];
        int found = 0;
        for (int i = 0; i < 3 && found < 3; ++i) {
            const GradientVertex *p = v[i], *q = v[(i + 1) % 3];
            if (p->y == q->y) continue;
            if (p->y > q->y) std::swap(p, q);
            // Half-open in y, so a vertex shared by two edges is counted once: with vertices at y
            // 0, 4 and 8, row 4 crosses the edges 4..8 and 0..8 but not 0..4.
            if (y < p->y || y >= q->y) continue;
            int64_t dy = int64_t{q->y} - p->y;
            int64_t num = (int64_t{y} - p->y) * (int64_t{q->x} - p->x);
            // x = p.x + num/dy; the first pixel at or right of it.
            xs[found++] = p->x + CeilDiv(num, dy);
        }
        if (found < 2) continue;
        // Both ends are rounded up and the right one is exclusive: crossings at 2.5 and 6.25 give
        // pixels 3 to 6, and triangles sharing an edge neither overlap nor leave a gap along it.
        int64_t xl = std::min(xs[0], xs[1]), xr = std::max(xs[0], xs[1]);
        xl = std::max<int64_t>(xl, bounds.left);
        xr = std::min<int64_t>(xr, bounds.right);
        if (xl >= xr) continue;
        // Charged row by row, so a refusal here leaves the rows above already drawn.
        if (!ChargeWork(uint64_t(xr - xl))) return;
        row.resize(static_cast<size_t>(xr - xl));
        for (int64_t x = xl; x < xr; ++x) {
            int64_t px = x - ax, py = int64_t{y} - ay;
            // Barycentric weights of b and c, over the doubled area.
            int64_t wb = px * e2y - py * e2x;
            int64_t wc = e1x * py - e1y * px;
            auto lerp = [&](uint16_t ca, uint16_t cb, uint16_t cc) -> int64_t {
                // The interpolated value is rounded down (toward lower values).
                if (exact)
                    return ca + FloorDiv((int64_t{cb} - ca) * wb + (int64_t{cc} - ca) * wc, area);
                // Weights of huge triangles would overflow the products above.
                double v = (static_cast<double>(int64_t{cb} - ca) * static_cast<double>(wb) +
                            static_cast<double>(int64_t{cc} - ca) * static_cast<double>(wc)) /
                           static_cast<double>(area);
                return ca + static_cast<int64_t>(std::floor(std::clamp(v, -65536.0, 65536.0)));
            };
            row[x - xl] = Pack(lerp(a.red, b.red, c.red), lerp(a.green, b.green, c.green),
                               lerp(a.blue, b.blue, c.blue));
        }
        span(y, static_cast<int32_t>(xl), static_cast<int32_t>(xr - xl), row.data());
    }
}

namespace {

GradientBounds TargetBounds(const RasterTarget &t) {
    // These bounds merely box the clip; its exact shape is applied in TargetSpan.
    if (t.clip) return GradientBounds{t.clip->bounds.left, t.clip->bounds.top, t.clip->bounds.right,
                                      t.clip->bounds.bottom};
    return GradientBounds{0, 0, t.surface->width, t.surface->height};
}

// The returned callback refers to t, so it must not outlive the target.
GradientSpan TargetSpan(const RasterTarget &t) {
    return [&t](int32_t y, int32_t x0, int32_t n, const uint32_t *rgb) {
        // The first colour belongs to x0: with x0 = 10, a clip piece 14..18 reads from rgb + 4.
        ForEachClipSpan(t, y, x0, x0 + n, [&](int32_t a, int32_t b) {
            WriteRgbRow(*t.surface, y, a, b - a, rgb + (a - x0), nullptr);
        });
    };
}

}  // namespace

void GradientFillRect(const RasterTarget &t, const GradientVertex &a, const GradientVertex &b,
                      bool vertical) {
    if (!t.surface) return;
    GradientFillRect(a, b, vertical, TargetBounds(t), TargetSpan(t));
}

void GradientFillTriangle(const RasterTarget &t, const GradientVertex &a, const GradientVertex &b,
                          const GradientVertex &c) {
    if (!t.surface) return;
    GradientFillTriangle(a, b, c, TargetBounds(t), TargetSpan(t));
}

}  // namespace zeph

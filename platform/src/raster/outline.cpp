#include "raster/outline.h"

#include <algorithm>
#include <cmath>

#include "raster/ellipse.h"
#include "util/memory_budget.h"

namespace zeph {

IRect InsideFrameBox(const IRect &box, int32_t w) {
    IRect b = box;
    if (w <= 1) return b;
    b.left += w / 2;
    b.top += w / 2;
    b.right -= (w - 1) / 2;
    b.bottom -= (w - 1) / 2;
    return b;
}

// The pixels of the ellipse's outline (exactly the pixels Ellipse draws)
// that make up an arc, in order from its start to its end.
//
// Each outline pixel stands for the point where it touches the curve's
// inner side: its centre moved half a pixel towards the centre of the box
// along each axis where the box's extent is even (so that point lies on the
// lattice of pixel corners), or not moved where it is odd.  The angle of
// that point (y up) orders the pixels counter-clockwise, each quadrant
// walked outwards from the start of its quarter; on the axes a pixel takes
// the angle at the boundary of its own quadrant.  The rays of the start and
// end points are taken from the box's centre rounded down to whole pixels.
// The arc is the pixels from the first whose angle is at or past the start
// ray, onwards while they stay short of the end ray (the whole outline when
// both rays coincide); a pixel exactly on a ray counts as past it above the
// centre and short of it below.  The direction is counter-clockwise on the
// device whatever the mapping; a clockwise arc is the counter-clockwise one
// with its rays exchanged.
bool ArcPixelRun(const IRect &box, IPoint s, IPoint e, bool clockwise, BudgetVector<IPoint> *out,
                 IPoint *centre, bool *whole) {
    out->clear();
    EllipseRows rows;
    RoundRectRowsOf(box, int64_t{box.right} - box.left, int64_t{box.bottom} - box.top, box.top, box.bottom, &rows);
    BudgetVector<IPoint> pixels = RowsOutlinePixels(rows);
    if (pixels.empty()) return false;
    const int64_t sx = int64_t{box.left} + box.right, sy = int64_t{box.top} + box.bottom;
    struct Item {
        double angle;
        int quad;  // 0..3 counter-clockwise from the top right; 2 and 3 are below the centre
        int64_t k0, k1;  // walk order inside the quadrant
        IPoint p;
        bool rightAxis;  // on the centre row, right of the centre (angle 0)
    };
    BudgetVector<Item> items;
    items.reserve(pixels.size());
    const double kTwoPi = 2 * M_PI;
    for (const IPoint &p : pixels) {
        int64_t dx = 2 * int64_t{p.x} + 1 - sx, dy = 2 * int64_t{p.y} + 1 - sy;  // doubled, y down
        bool right = dx >= 0, top = dy <= 0;
        int64_t qx = (dx & 1) ? dx - (dx > 0 ? 1 : -1) : dx;
        int64_t qy = (dy & 1) ? dy - (dy > 0 ? 1 : -1) : dy;
        double a = std::atan2(-static_cast<double>(qy), static_cast<double>(qx));
        if (a < 0) a += kTwoPi;
        if (qy == 0 && qx > 0) a = top ? 0 : kTwoPi;
        if (qy == 0 && qx < 0) a = M_PI;
        int quad = right ? (top ? 0 : 3) : (top ? 1 : 2);
        int64_t k0, k1;
        switch (quad) {
        case 0: k0 = -int64_t{p.y}; k1 = -int64_t{p.x}; break;
        case 1: k0 = -int64_t{p.x}; k1 = p.y; break;
        case 2: k0 = p.y; k1 = p.x; break;
        default: k0 = p.x; k1 = -int64_t{p.y}; break;
        }
        items.push_back(Item{a, quad, k0, k1, p, dy == 0 && qx > 0});
    }
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        if (a.angle != b.angle) return a.angle < b.angle;
        if (a.quad != b.quad) return a.quad < b.quad;
        if (a.k0 != b.k0) return a.k0 < b.k0;
        return a.k1 < b.k1;
    });
    // Centre rounded down (floor of the half sum).
    auto halfFloor = [](int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    int64_t icx = halfFloor(sx), icy = halfFloor(sy);
    *centre = IPoint{static_cast<int32_t>(icx), static_cast<int32_t>(icy)};
    if (clockwise) std::swap(s, e);
    auto rayAngle = [&](IPoint q) {
        double a = std::atan2(-static_cast<double>(q.y - icy), static_cast<double>(q.x - icx));
        return a < 0 ? a + kTwoPi : a;
    };
    double sa = rayAngle(s), ea = rayAngle(e);
    double sweep = ea - sa;
    if (sweep < 0) sweep += kTwoPi;
    *whole = sweep == 0;
    // A pixel exactly on a ray counts as past it above the centre and short
    // of it below; the one at angle 0 on the centre row (of an odd height) is
    // past the start ray and, counter-clockwise, short of the end ray (of a
    // clockwise arc, whose rays were exchanged above, it is past its start).
    size_t n = items.size(), k = n;
    for (size_t i = 0; i < n; ++i)
        if (items[i].quad < 2 ? items[i].angle >= sa : items[i].angle > sa) {
            k = i;
            break;
        }
    for (size_t j = 0; j < n; ++j) {
        size_t idx = (k + j) % n;
        double off = items[idx].angle - sa + (k + j >= n ? kTwoPi : 0);
        bool inside = off < sweep || ((items[idx].quad >= 2 || (items[idx].rightAxis && !clockwise)) && off == sweep);
        if (!*whole && !inside) break;
        out->push_back(items[idx].p);
    }
    if (clockwise) std::reverse(out->begin(), out->end());
    return true;
}

// The outline pixels of the ellipse of `box` counter-clockwise from its
// rightmost point on the middle row, the order an arc walks them.
bool EllipsePixelRing(const IRect &box, BudgetVector<IPoint> *out) {
    const int64_t sx = int64_t{box.left} + box.right, sy = int64_t{box.top} + box.bottom;
    auto halfFloor = [](int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    IPoint c{static_cast<int32_t>(halfFloor(sx)), static_cast<int32_t>(halfFloor(sy))};
    IPoint ray{c.x + 1, c.y}, centre{};
    bool whole = false;
    return ArcPixelRun(box, ray, ray, false, out, &centre, &whole);
}

// The outline pixels of a round rectangle counter-clockwise (by their angle
// around the box's centre, y up), from the rightmost pixel of the top right
// corner's middle row: the order a styled pen walks them.
bool RoundRectPixelRing(const IRect &box, int64_t cw, int64_t ch, BudgetVector<IPoint> *out) {
    EllipseRows rows;
    RoundRectRowsOf(box, cw, ch, box.top, box.bottom, &rows);
    BudgetVector<IPoint> pixels = RowsOutlinePixels(rows);
    if (pixels.empty()) return false;
    const int64_t sx = int64_t{box.left} + box.right - 1, sy = int64_t{box.top} + box.bottom - 1;
    struct Item {
        double angle;
        IPoint p;
    };
    BudgetVector<Item> items;
    items.reserve(pixels.size());
    for (const IPoint &q : pixels) {
        double a = std::atan2(-double(2 * int64_t{q.y} - sy), double(2 * int64_t{q.x} - sx));
        if (a < 0) a += 2 * M_PI;
        items.push_back(Item{a, q});
    }
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        if (a.angle != b.angle) return a.angle < b.angle;
        if (a.p.y != b.p.y) return a.p.y < b.p.y;
        return a.p.x < b.p.x;
    });
    int64_t h = int64_t{box.bottom} - box.top;
    IPoint start{box.right - 1, static_cast<int32_t>(box.top + (std::min(ch, h) - 1) / 2)};
    size_t k = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].p.x == start.x && items[i].p.y == start.y) {
            k = i;
            break;
        }
    out->clear();
    out->reserve(items.size());
    for (size_t j = 0; j < items.size(); ++j) out->push_back(items[(k + j) % items.size()].p);
    return true;
}

BudgetVector<DevPoint> OutlinePixelCentres(const IRect &box, int64_t cornerW, int64_t cornerH) {
    EllipseRows rows;
    RoundRectRowsOf(box, cornerW, cornerH, box.top, box.bottom, &rows);
    const double cx = (double(box.left) + box.right) / 2, cy = (double(box.top) + box.bottom) / 2;
    // By angle around the centre, each angle worked out once (sorting the
    // angles makes the moves sorting the points by them would make).
    struct Item {
        double angle;
        DevPoint p;
    };
    BudgetVector<Item> items;
    for (const IPoint &q : RowsOutlinePixels(rows)) {
        const DevPoint p{q.x + 0.5, q.y + 0.5};
        items.push_back(Item{std::atan2(-(p.y - cy), p.x - cx), p});
    }
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.angle < b.angle; });
    BudgetVector<DevPoint> centres;
    centres.reserve(items.size());
    for (const Item &i : items) centres.push_back(i.p);
    return centres;
}

}  // namespace zeph

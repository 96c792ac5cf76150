// The outline of a stroke with a geometric pen: dashes, segment bodies,
// joins and caps, each as a polygon of the same orientation so that filling
// them together with the winding rule gives their union.
#include <algorithm>
#include <cmath>

#include "dc/path.h"
#include "util/memory_budget.h"

namespace zeph {

namespace {

// Each polyline is copied into doubles, cut up by the pen's dash pattern if it has one, and
// stroked piece by piece. A piece becomes overlapping polygons: one quad per segment, plus
// whatever joins and caps fill the gaps between and beyond them. All of them collect in one shared
// Outline, which rounds to device pixels only at the end, after the geometry is worked out. When
// its point limit is reached it takes nothing more, so a huge stroke comes back partial.
constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxCoord = double((1 << 27) - 1);
constexpr size_t kMaxOutlinePoints = size_t(1) << 22;

struct Pt {
    double x, y;
};

// Halves round upward, also below zero: 2.5 gives 3 and -2.5 gives -2. NaN must be caught first,
// since it passes through the clamp and has no defined integer conversion.
LONG Round(double v) {
    if (!(v == v)) return 0;
    return LONG(std::clamp(std::floor(v + 0.5), -kMaxCoord, kMaxCoord));
}

struct Outline {
    PathPolygons out;
    bool full = false;
    // A polygon goes in whole or not at all, so the counts keep adding up to the number of points.
    void Polygon(const BudgetVector<Pt> &poly) {
        if (poly.size() < 3 || full) return;
        if (out.points.size() + poly.size() > kMaxOutlinePoints) {
            full = true;
            return;
        }
        // One orientation for every piece: positive area on a y-down page.
        double area = 0;
        // Shoelace sum, twice the signed area; only the sign matters. Mixed signs would cancel to
        // winding zero where pieces overlap and leave holes.
        for (size_t i = 0; i < poly.size(); i++) {
            const Pt &a = poly[i], &b = poly[(i + 1) % poly.size()];
            area += a.x * b.y - b.x * a.y;
        }
        if (area == 0) return;
        size_t start = out.points.size();
        for (const Pt &p : poly) out.points.push_back(POINT{Round(p.x), Round(p.y)});
        if (area < 0) std::reverse(out.points.begin() + long(start), out.points.end());
        out.counts.push_back(poly.size());
    }
    void Circle(Pt c, double r) {
        if (r <= 0) return;
        // About one vertex per two units of circumference: radius 10 gives 32.
        int n = std::clamp(int(std::ceil(2 * kPi * r / 2)), 8, 256);
        BudgetVector<Pt> poly(static_cast<size_t>(n));
        for (int i = 0; i < n; i++) {
            double a = 2 * kPi * i / n;
            poly[size_t(i)] = Pt{c.x + r * std::cos(a), c.y + r * std::sin(a)};
        }
        Polygon(poly);
    }
};

// Splits a polyline into its dashes (open pieces); the pattern runs on
// across the vertices.
void Dash(const BudgetVector<Pt> &line, const BudgetVector<double> &dashes,
          BudgetVector<BudgetVector<Pt>> *pieces) {
    double total = 0;
    for (double d : dashes) total += d;
    // A pattern of no length would never advance along the line, so the line stays whole.
    if (total <= 0) {
        pieces->push_back(line);
        return;
    }
    size_t k = 0;
    double left = dashes[0];
    bool on = true;
    BudgetVector<Pt> cur{line[0]};
    for (size_t i = 1; i < line.size(); i++) {
        Pt a = line[i - 1], b = line[i];
        double len = std::hypot(b.x - a.x, b.y - a.y), done = 0;
        // With dashes {3, 2} a segment of length 10 gives 0-3 and 5-8, and the last gap is used up
        // exactly at the vertex. The next segment then starts with zero left and switches on at
        // its first point.
        while (len - done > left) {
            done += left;
            Pt p{a.x + (b.x - a.x) * done / len, a.y + (b.y - a.y) * done / len};
            if (on) {
                cur.push_back(p);
                pieces->push_back(cur);
                cur.clear();
            } else {
                cur = {p};
            }
            on = !on;
            // The on/off state flips apart from the index, so an odd pattern swaps dashes and gaps
            // on each pass.
            k = (k + 1) % dashes.size();
            left = dashes[k];
            if (pieces->size() > (size_t(1) << 20)) return;
        }
        left -= len - done;
        if (on) cur.push_back(b);
    }
    if (on && cur.size() > 1) pieces->push_back(cur);
}

void StrokePiece(Outline *o, BudgetVector<Pt> line, bool closed, const PenShape &pen) {
    // Repeated points carry no direction.
    BudgetVector<Pt> pts;
    // The divisions by segment length below rely on this.
    for (const Pt &p : line)
        if (pts.empty() || p.x != pts.back().x || p.y != pts.back().y) pts.push_back(p);
    double hw = pen.width / 2;
    if (hw <= 0) return;
    // The repeated start is dropped because indices wrap around; otherwise the closing segment
    // would have zero length.
    if (closed && pts.size() > 2 && pts.front().x == pts.back().x && pts.front().y == pts.back().y)
        pts.pop_back();
    else
        closed = closed && pts.size() > 2;
    // A lone point shows only through its cap; a flat cap draws nothing.
    if (pts.size() == 1) {
        if (pen.endCap == PS_ENDCAP_ROUND) o->Circle(pts[0], hw);
        else if (pen.endCap == PS_ENDCAP_SQUARE)
            o->Polygon({{pts[0].x - hw, pts[0].y - hw}, {pts[0].x + hw, pts[0].y - hw},
                        {pts[0].x + hw, pts[0].y + hw}, {pts[0].x - hw, pts[0].y + hw}});
        return;
    }
    size_t n = pts.size();
    size_t segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; i++) {
        Pt a = pts[i], b = pts[(i + 1) % n];
        double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        double ux = dx / len, uy = dy / len;
        double nx = -uy * hw, ny = ux * hw;
        // Square caps lengthen the end segments by half the width.
        if (!closed && pen.endCap == PS_ENDCAP_SQUARE) {
            if (i == 0) a = Pt{a.x - ux * hw, a.y - uy * hw};
            if (i == segs - 1) b = Pt{b.x + ux * hw, b.y + uy * hw};
        }
        o->Polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
    }
    // Joins at the inner vertices, and at every vertex of a closed figure.
    for (size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); i++) {
        Pt p = pts[i], prev = pts[(i + n - 1) % n], next = pts[(i + 1) % n];
        if (pen.join == PS_JOIN_ROUND) {
            o->Circle(p, hw);
            continue;
        }
        double ax = p.x - prev.x, ay = p.y - prev.y, bx = next.x - p.x, by = next.y - p.y;
        double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        ax /= la, ay /= la, bx /= lb, by /= lb;
        double cross = ax * by - ay * bx;
        // A full reversal also has a cross product near zero, but its dot product is negative, so
        // it still gets a join.
        if (std::fabs(cross) < 1e-12 && ax * bx + ay * by > 0) continue;  // straight on
        // The outer side of the turn.
        double side = cross > 0 ? -1 : 1;
        Pt o1{p.x - ay * hw * side, p.y + ax * hw * side};
        Pt o2{p.x - by * hw * side, p.y + bx * hw * side};
        double cosTurn = std::clamp(ax * bx + ay * by, -1.0, 1.0);
        double halfInner = (kPi - std::acos(cosTurn)) / 2;  // half the angle between the segments
        double miterRatio = halfInner > 1e-9 ? 1 / std::sin(halfInner) : 1e300;
        if (pen.join == PS_JOIN_MITER && miterRatio <= pen.miterLimit) {
            double mx = -ay * side + -by * side, my = ax * side + bx * side;
            double ml = std::hypot(mx, my);
            double reach = hw * miterRatio;
            Pt tip{p.x + mx / ml * reach, p.y + my / ml * reach};
            o->Polygon({p, o1, tip, o2});
        } else {
            // Bevel, also used for a miter beyond the limit.
            o->Polygon({p, o1, o2});
        }
    }
    if (!closed && pen.endCap == PS_ENDCAP_ROUND) {
        o->Circle(pts.front(), hw);
        o->Circle(pts.back(), hw);
    }
}

}  // namespace

PathPolygons StrokeOutline(const PathPolylines &lines, const PenShape &pen) {
    Outline o;
    size_t at = 0;
    for (size_t f = 0; f < lines.counts.size(); f++) {
        size_t n = lines.counts[f];
        BudgetVector<Pt> line;
        for (size_t i = 0; i < n; i++) line.push_back(Pt{double(lines.points[at + i].x), double(lines.points[at + i].y)});
        at += n;
        if (line.empty()) continue;
        bool closed = f < lines.closed.size() && lines.closed[f];
        if (pen.dashes.empty()) {
            StrokePiece(&o, line, closed, pen);
        } else {
            BudgetVector<BudgetVector<Pt>> pieces;
            Dash(line, pen.dashes, &pieces);
            // Dashes are open even in a closed figure, so each gets its own caps; the repeated
            // start point already brings in the closing edge.
            for (auto &piece : pieces) StrokePiece(&o, piece, false, pen);
        }
        if (o.full) break;
    }
    return o.out;
}

}  // namespace zeph

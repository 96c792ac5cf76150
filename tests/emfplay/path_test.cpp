// Path geometry: figures as the drawing calls add them, flattening, and
// stroke outlines of geometric pens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dc/path.h"

namespace zeph {
namespace {

// Starts inverted so that the first point sets all four sides; with no points it stays inverted.
// The right and bottom values are the largest coordinates found, not one past them.
struct Box {
    LONG left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
};
Box BoundsOf(const BudgetVector<POINT> &pts) {
    Box b;
    for (const POINT &p : pts) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    return b;
}

// Winding number of the polygons around (x, y), sampled at pixel centres.
int Winding(const PathPolygons &polys, double x, double y) {
    int w = 0;
    size_t at = 0;
    for (size_t n : polys.counts) {
        for (size_t i = 0; i < n; i++) {
            POINT a = polys.points[at + i], b = polys.points[at + (i + 1) % n];
            // The half-open test counts a vertex on the ray once and skips horizontal edges, so
            // the division below never has a zero divisor. Crossings right of x count +1 going
            // down and -1 going up: for a square from 0 to 10 run clockwise on the page, (5.5,
            // 5.5) meets just the right side and gets 1.
            if ((a.y <= y) != (b.y <= y)) {
                double cx = a.x + (y - a.y) * (b.x - a.x) / double(b.y - a.y);
                if (cx > x) w += b.y > a.y ? 1 : -1;
            }
        }
        at += n;
    }
    return w;
}

TEST(PathBuild, DrawingOutsideAnOpenPathIsRefused) {
    Path path;
    POINT p{1, 1};
    EXPECT_FALSE(PathLineTo(&path, POINT{0, 0}, p));
    EXPECT_FALSE(PathEnd(&path));
    PathBegin(&path);
    // The caller passes the current position, and the first line of a figure stores it as a
    // PT_MOVETO before its own end point. Hence two types for one line.
    EXPECT_TRUE(PathLineTo(&path, POINT{0, 0}, p));
    EXPECT_TRUE(PathEnd(&path));
    EXPECT_FALSE(PathLineTo(&path, p, POINT{2, 2}));
    ASSERT_EQ(path.types.size(), 2u);
    EXPECT_EQ(path.types[0], PT_MOVETO);
    EXPECT_EQ(path.types[1], PT_LINETO);
}

TEST(PathBuild, LinesAfterCloseFigureStartANewFigureAtTheCurrentPosition) {
    Path path;
    PathBegin(&path);
    PathLineTo(&path, POINT{0, 0}, POINT{10, 0});
    PathLineTo(&path, POINT{10, 0}, POINT{10, 10});
    ASSERT_TRUE(PathCloseFigure(&path));
    // A closed figure can't be extended, so this line gets a PT_MOVETO of its own at (10, 10), the
    // fourth stored point.
    PathLineTo(&path, POINT{10, 10}, POINT{20, 20});
    BudgetVector<BYTE> want{PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO, PT_LINETO};
    EXPECT_EQ(path.types, want);
    EXPECT_EQ(path.points[3].x, 10);
    EXPECT_EQ(path.points[3].y, 10);
}

TEST(PathBuild, RectangleIsOneClosedFigureCounterclockwiseOnThePage) {
    Path path;
    PathBegin(&path);
    PathXform identity;
    ASSERT_TRUE(PathRectangle(&path, identity, RECT{10, 20, 30, 40}, false, true));
    ASSERT_EQ(path.points.size(), 4u);
    const LONG want[4][2] = {{30, 20}, {10, 20}, {10, 40}, {30, 40}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(path.points[size_t(i)].x, want[i][0]);
        EXPECT_EQ(path.points[size_t(i)].y, want[i][1]);
    }
    EXPECT_EQ(path.types.back(), PT_LINETO | PT_CLOSEFIGURE);
    // The compatible graphics mode leaves out the right and bottom edge.
    PathBegin(&path);
    // The corners are given swapped and must be put in order first, giving 30 and 40 less one. The
    // first rectangle reached 30, so 29 also shows that PathBegin emptied the path.
    PathRectangle(&path, identity, RECT{30, 40, 10, 20}, true, true);
    Box b = BoundsOf(path.points);
    EXPECT_EQ(b.right, 29);
    EXPECT_EQ(b.bottom, 39);
}

TEST(PathBuild, EllipseFlattensOntoItsOutline) {
    Path path;
    PathBegin(&path);
    PathXform scale{2, 0, 0, 2, 100, 50};  // logical to device: double size, then offset
    ASSERT_TRUE(PathEllipse(&path, scale, RECT{0, 0, 100, 60}, false, true));
    PathFlatten(&path);
    ASSERT_GT(path.points.size(), 16u);
    for (BYTE t : path.types) EXPECT_NE(t & ~PT_CLOSEFIGURE, PT_BEZIERTO);
    for (const POINT &p : path.points) {
        // The transform puts the centre (50, 30) at (200, 110) and doubles the radii to 100 and
        // 60. The tolerance leaves room for rounding: half a unit at the top shifts the sum by
        // about 0.017.
        double ex = (p.x - 200.0) / 100.0, ey = (p.y - 110.0) / 60.0;
        EXPECT_NEAR(ex * ex + ey * ey, 1.0, 0.03) << p.x << "," << p.y;
    }
    Box b = BoundsOf(path.points);
    EXPECT_EQ(b.left, 100);
    EXPECT_EQ(b.right, 300);
    EXPECT_EQ(b.top, 50);
    EXPECT_EQ(b.bottom, 170);
}

// The pie opens at the centre (50, 50), not at the (0, 0) passed in, then goes to the arc's start
// (100, 50). The arc's end (50, 0) comes back through the last argument, and closing the figure
// returns to the centre.
TEST(PathBuild, PieRunsFromTheCentreAlongTheArc) {
    Path path;
    PathBegin(&path);
    POINT end;
    // A quarter from the ray to the right to the ray upwards, counterclockwise.
    ASSERT_TRUE(PathArc(&path, PathXform{}, RECT{0, 0, 100, 100}, 100, 50, 50, 0, ArcKind::kPie,
                        true, POINT{0, 0}, &end));
    EXPECT_EQ(path.points[0].x, 50);
    EXPECT_EQ(path.points[0].y, 50);
    EXPECT_EQ(path.points[1].x, 100);
    EXPECT_EQ(path.points[1].y, 50);
    EXPECT_EQ(end.x, 50);
    EXPECT_EQ(end.y, 0);
    EXPECT_TRUE(path.types.back() & PT_CLOSEFIGURE);
}

TEST(PathBuild, PolyDrawWithABrokenCurveAddsNothing) {
    Path path;
    PathBegin(&path);
    const POINT pts[3] = {{0, 0}, {5, 5}, {9, 9}};
    const BYTE types[3] = {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO};
    EXPECT_FALSE(PathPolyDraw(&path, POINT{0, 0}, pts, types, 3));
    EXPECT_TRUE(path.points.empty());
    const BYTE good[3] = {PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE};
    EXPECT_TRUE(PathPolyDraw(&path, POINT{0, 0}, pts, good, 3));
    EXPECT_EQ(path.types.back(), PT_LINETO | PT_CLOSEFIGURE);
}

TEST(PathBuild, PolygonsCloseEveryFigure) {
    Path path;
    PathBegin(&path);
    const POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    PathPolygon(&path, tri, 3);
    PathPolyline(&path, tri, 2);
    PathPolygons polys = PathToPolygons(path);
    ASSERT_EQ(polys.counts.size(), 2u);
    EXPECT_EQ(polys.counts[0], 3u);
    EXPECT_EQ(polys.counts[1], 2u);
    PathPolylines lines = PathToPolylines(path);
    ASSERT_EQ(lines.counts.size(), 2u);
    EXPECT_EQ(lines.counts[0], 4u);  // the closed figure returns to its start
    EXPECT_TRUE(lines.closed[0]);
    EXPECT_FALSE(lines.closed[1]);
}

PathPolylines Line(std::initializer_list<POINT> pts, bool closed = false) {
    PathPolylines l;
    l.points = pts;
    l.counts = {l.points.size()};
    l.closed = {closed};
    return l;
}

struct CapCase {
    DWORD cap;
    bool coversBeyondEnd;   // (x1 + 2.5, y) inside
    bool coversCorner;      // (x1 + 2.5, y + 2.5) inside
};

TEST(StrokeOutline, EndCaps) {
    const CapCase cases[] = {
        {PS_ENDCAP_FLAT, false, false},
        {PS_ENDCAP_SQUARE, true, true},
        {PS_ENDCAP_ROUND, true, false},
    };
    for (const CapCase &c : cases) {
        PenShape pen;
        pen.width = 8;
        pen.endCap = c.cap;
        PathPolygons o = StrokeOutline(Line({{10, 20}, {50, 20}}), pen);
        EXPECT_NE(Winding(o, 30.5, 20.5), 0) << c.cap;
        EXPECT_NE(Winding(o, 30.5, 23.5), 0) << c.cap;
        EXPECT_EQ(Winding(o, 30.5, 24.5), 0) << c.cap;
        EXPECT_EQ(Winding(o, 52.5, 20.5) != 0, c.coversBeyondEnd) << c.cap;
        EXPECT_EQ(Winding(o, 53.5, 23.5) != 0, c.coversCorner) << c.cap;
    }
}

TEST(StrokeOutline, MiterJoinReachesTheCornerAndBevelCutsIt) {
    PenShape pen;
    pen.width = 10;
    pen.endCap = PS_ENDCAP_FLAT;
    pen.join = PS_JOIN_MITER;
    PathPolylines corner = Line({{10, 50}, {50, 50}, {50, 10}});
    // The outer corner of the turn is at (55, 55).
    EXPECT_NE(Winding(StrokeOutline(corner, pen), 54.5, 54.5), 0);
    pen.join = PS_JOIN_BEVEL;
    // The bevel edge runs from (55, 50) to (50, 55), where x + y is 105: 54.5 twice gives 109,
    // outside, and 51.5 twice gives 103, inside.
    EXPECT_EQ(Winding(StrokeOutline(corner, pen), 54.5, 54.5), 0);
    EXPECT_NE(Winding(StrokeOutline(corner, pen), 51.5, 51.5), 0);
    // A miter beyond the limit falls back to a bevel.
    pen.join = PS_JOIN_MITER;
    // A right-angle miter is about 1.41 pen widths long, so a limit of 1.2 rejects it, while the
    // default limit let it through above.
    pen.miterLimit = 1.2;
    EXPECT_EQ(Winding(StrokeOutline(corner, pen), 54.5, 54.5), 0);
}

// The samples run along the top side up to both corners, where pieces overlap. If one piece ran
// the other way, +1 and -1 could cancel there and leave a hole under the winding rule.
TEST(StrokeOutline, OverlappingPiecesAddUpUnderTheWindingRule) {
    PenShape pen;
    pen.width = 6;
    PathPolygons o = StrokeOutline(Line({{0, 0}, {40, 0}, {40, 40}, {0, 40}}, true), pen);
    // Every piece has the same orientation, so no covered point winds to zero.
    for (double x = 0.5; x < 40; x += 3) EXPECT_NE(Winding(o, x, 0.5), 0) << x;
    EXPECT_EQ(Winding(o, 20.5, 20.5), 0);
}

TEST(StrokeOutline, DashesLeaveGaps) {
    PenShape pen;
    pen.width = 2;
    pen.endCap = PS_ENDCAP_FLAT;
    // Dash and gap lengths are in path units, not multiples of the width: doubled, the first dash
    // would reach 12 and cover 7.5. The period of 10 fits four times in 40, and each flat-capped
    // dash is one polygon, which gives the count of 4.
    pen.dashes = {6, 4};
    PathPolygons o = StrokeOutline(Line({{0, 10}, {40, 10}}), pen);
    EXPECT_NE(Winding(o, 2.5, 10.5), 0);
    EXPECT_EQ(Winding(o, 7.5, 10.5), 0);
    EXPECT_NE(Winding(o, 12.5, 10.5), 0);
    EXPECT_EQ(o.counts.size(), 4u);
}

}  // namespace
}  // namespace zeph

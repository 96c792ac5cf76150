// The path of a device context: figures of lines and bezier curves kept in
// device coordinates, as the platform keeps them (points are transformed
// when they are added, so a later change of mapping does not move them).
//
// While a path is open (between BeginPath and EndPath) the drawing calls
// add to it instead of drawing; the DC hands each call's geometry here, in
// logical units together with its logical-to-device transform.  The
// functions below are pure geometry: they neither draw nor know the DC.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zephwin.h"
#include "util/memory_budget.h"

namespace zeph {

enum class PathState : uint8_t { kNone, kOpen, kClosed };

struct Path {
    PathState state = PathState::kNone;
    BudgetVector<POINT> points;   // device coordinates
    BudgetVector<BYTE> types;     // PT_MOVETO, PT_LINETO, PT_BEZIERTO, each maybe | PT_CLOSEFIGURE
    // The next line or curve starts a new figure at the current position
    // (after BeginPath, MoveToEx and CloseFigure).
    bool newFigure = true;
};

// Logical to device: p' = (x * m11 + y * m21 + dx, x * m12 + y * m22 + dy),
// the world transform followed by the window-to-viewport mapping.
struct PathXform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    POINT Apply(double x, double y) const;
    void ApplyExact(double x, double y, double *ox, double *oy) const;
    // A mirror (negative determinant) turns the arc direction around on the device.
    bool Mirrors() const { return m11 * m22 - m12 * m21 < 0; }
};

// BeginPath: discards any path and opens a new one.
void PathBegin(Path *path);
// EndPath: false when no path is open.
bool PathEnd(Path *path);
// AbortPath: discards the path, open or closed.
void PathAbort(Path *path);
// CloseFigure: false when no path is open or no figure is under way.
bool PathCloseFigure(Path *path);

// Geometry added to an open path.  `current` is the DC's current position
// in device coordinates (where a figure begun by a line starts).  Each
// returns false when the path is not open or the input is not drawable.
bool PathMoveTo(Path *path, POINT to);
bool PathLineTo(Path *path, POINT current, POINT to);
bool PathPolylineTo(Path *path, POINT current, const POINT *pts, size_t count);
bool PathPolyBezierTo(Path *path, POINT current, const POINT *pts, size_t count);
// Polyline and PolyBezier: a figure of their own, the current position untouched.
bool PathPolyline(Path *path, const POINT *pts, size_t count);
bool PathPolyBezier(Path *path, const POINT *pts, size_t count);
// Polygon and PolyPolygon: closed figures.
bool PathPolygon(Path *path, const POINT *pts, size_t count);
// PolyDraw: points with PT_ types; false (and nothing added) on a bad type sequence.
bool PathPolyDraw(Path *path, POINT current, const POINT *pts, const BYTE *types, size_t count);

// Shapes in logical units.  `compatible` is GM_COMPATIBLE, where the
// platform leaves out the right and bottom edge of rectangles.
// `counterclockwise` is the DC's arc direction.
bool PathRectangle(Path *path, const PathXform &xf, RECT r, bool compatible, bool counterclockwise);
bool PathRoundRect(Path *path, const PathXform &xf, RECT r, int32_t cornerW, int32_t cornerH,
                   bool compatible, bool counterclockwise);
bool PathEllipse(Path *path, const PathXform &xf, RECT r, bool compatible, bool counterclockwise);

enum class ArcKind { kArc, kArcTo, kChord, kPie };
// Arc, ArcTo, Chord, Pie: the part of the ellipse in `r` from the ray to
// (xs, ys) to the ray to (xe, ye).  ArcTo first draws a line from `current`
// to the arc's start; `*end` gets the arc's end in device coordinates.
bool PathArc(Path *path, const PathXform &xf, RECT r, int32_t xs, int32_t ys, int32_t xe,
             int32_t ye, ArcKind kind, bool counterclockwise, POINT current, POINT *end);
// AngleArc: a line from `current` to the start, then `sweep` degrees from
// `start` on a circle of `radius` about (x, y), counterclockwise for positive sweep.
bool PathAngleArc(Path *path, const PathXform &xf, int32_t x, int32_t y, uint32_t radius,
                  float start, float sweep, POINT current, POINT *end);

// FlattenPath: every bezier turned into lines.
void PathFlatten(Path *path);

// The figures of a path as polygons (beziers flattened), for filling and
// for regions: each figure is one polygon, closed or not.
struct PathPolygons {
    BudgetVector<POINT> points;
    BudgetVector<size_t> counts;
};
PathPolygons PathToPolygons(const Path &path);

// The figures as polylines for stroking: open figures as they are, closed
// ones with their first point repeated at the end.  `closed[i]` tells which.
struct PathPolylines {
    BudgetVector<POINT> points;
    BudgetVector<size_t> counts;
    BudgetVector<bool> closed;
};
PathPolylines PathToPolylines(const Path &path);

// The shape of a geometric pen, in device units.
struct PenShape {
    double width = 1;
    DWORD endCap = PS_ENDCAP_ROUND;  // PS_ENDCAP_*
    DWORD join = PS_JOIN_ROUND;      // PS_JOIN_*
    double miterLimit = 10;
    // Dash and gap lengths in device units; empty for a solid pen.
    BudgetVector<double> dashes;
};

// WidenPath: replaces the path by the outline of its stroke with `pen`, as
// closed figures to be filled with the winding rule.
void PathWiden(Path *path, const PenShape &pen);

// The outline of stroking `lines` with `pen`, as polygons to fill with the
// winding rule (what WidenPath adds, also what a wide pen draws).
PathPolygons StrokeOutline(const PathPolylines &lines, const PenShape &pen);

}  // namespace zeph

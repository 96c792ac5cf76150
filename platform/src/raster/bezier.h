// Cubic Bezier flattening.
#pragma once
#include <vector>

#include "zephwin.h"

#include "raster/wide_line.h"
#include "util/memory_budget.h"

namespace zeph {

// Appends the points of the curve p0..p3 after p0 (p0 itself not added),
// split until each piece is flat to within a tenth of a pixel.
void FlattenBezier(DevPoint p0, DevPoint p1, DevPoint p2, DevPoint p3, BudgetVector<DevPoint> *out);

// Appends the points of the curve p0..p3 after p0 (p0 itself not added) as
// the platform flattens curves of whole units: in sixteenths of a unit, each
// half split off at midpoints rounded up, at most eight times over, until both
// control points lie between the ends along the chord's longer axis and
// within one unit of the chord across it; the points rounded to whole units.
void FlattenBezierUnits(POINT p0, POINT p1, POINT p2, POINT p3, BudgetVector<POINT> *out);

// The closed outline of the ellipse inscribed in a box (corner coordinates
// in device space, not rounded), as four Bezier quarters flattened.
void EllipsePolygon(double left, double top, double right, double bottom, BudgetVector<DevPoint> *out);

// The closed outline of a round rectangle in a box: four quarter ellipses of
// radii rx, ry in its corners joined by the straight sides.
void RoundRectPolygon(double left, double top, double right, double bottom, double rx, double ry,
                      BudgetVector<DevPoint> *out);

}  // namespace zeph

// Cubic Bezier flattening in device space.
#pragma once
#include <vector>

#include "raster/wide_line.h"

namespace zeph {

// Appends the points of the curve p0..p3 after p0 (p0 itself not added),
// split until each piece is flat to within a tenth of a pixel.
void FlattenBezier(DevPoint p0, DevPoint p1, DevPoint p2, DevPoint p3, std::vector<DevPoint> *out);

// The closed outline of the ellipse inscribed in a box (corner coordinates
// in device space, not rounded), as four Bezier quarters flattened.
void EllipsePolygon(double left, double top, double right, double bottom, std::vector<DevPoint> *out);

// The closed outline of a round rectangle in a box: four quarter ellipses of
// radii rx, ry in its corners joined by the straight sides.
void RoundRectPolygon(double left, double top, double right, double bottom, double rx, double ry,
                      std::vector<DevPoint> *out);

}  // namespace zeph

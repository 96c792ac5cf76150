// Polygon scan conversion in device space, aliased.
//
// Pixel (x, y) is sampled at the point (x, y): rows y with top <= y < bottom
// of an edge cross it, and on a row the pixels x with ceil(xa) <= x < ceil(xb)
// between two crossings are inside.  So a polygon whose corners are whole
// numbers includes its left and top edges and excludes its right and bottom
// ones, and shapes that share an edge neither overlap nor leave a gap.
#pragma once
#include <cstddef>
#include <cstdint>

#include "raster/paint.h"

namespace zeph {

struct IPoint {
    int32_t x = 0, y = 0;
};

enum class FillRule { kAlternate = 1, kWinding = 2 };

// Scan-converts closed polygons (each closed implicitly).  Only rows
// rowMin <= y < rowMax are produced (pass the clip's band to bound the work).
void FillPolyPolygon(const IPoint *points, const size_t *counts, size_t polygons, FillRule rule,
                     int32_t rowMin, int32_t rowMax, SpanSink *sink);
// The same for points in units of 1/16 pixel (the sample points stay the
// pixels' whole-number corners).
constexpr int kSubpixelShift = 4;
void FillPolyPolygonSubpixel(const IPoint *points, const size_t *counts, size_t polygons,
                             FillRule rule, int32_t rowMin, int32_t rowMax, SpanSink *sink);

}  // namespace zeph

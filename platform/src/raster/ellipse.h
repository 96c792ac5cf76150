// Ellipses in device space, as rows of pixels.
//
// The ellipse of a box [left, right) x [top, bottom) is the set of pixels an
// integer midpoint walk over the box's outermost pixels encloses (see
// ellipse.cpp); each row of it is one span.  Its outline (what a one-pixel
// pen draws) is the set of its pixels that have a 4-neighbour outside it,
// an 8-connected ring, which is exactly the walk's pixels.  Boxes (or round
// rectangle corners) less than 3 pixels wide or high make rectangles.
#pragma once
#include <cstdint>
#include <vector>

#include "raster/paint.h"
#include "raster/polygon.h"
#include "util/memory_budget.h"

namespace zeph {

struct EllipseRows {
    int32_t top = 0;                  // first row
    BudgetVector<int32_t> left, right;  // per row: pixels left <= x < right (may be empty)
    // Per row: 1 where the row belongs to the brush only (the straight top
    // or bottom side beside the empty tip rows of narrow corners).
    BudgetVector<uint8_t> bare;
};

// True when the shape of the box and corner size is a plain rectangle
// (corners under 3 pixels): drawn as Rectangle draws it.
bool RoundRectIsRectangle(const IRect &box, int64_t cornerW, int64_t cornerH);

// Rows of the filled ellipse of a box; rows outside [rowMin, rowMax) are
// left empty (pass the clip's rows to bound the work).
void EllipseRowsOf(const IRect &box, int32_t rowMin, int32_t rowMax, EllipseRows *out);
// Rows of a round rectangle whose corners are quarter ellipses of a
// cornerW x cornerH box.
void RoundRectRowsOf(const IRect &box, int64_t cornerW, int64_t cornerH, int32_t rowMin,
                     int32_t rowMax, EllipseRows *out);

// Spans of a shape's rows, and spans of its outline / interior.
void RowsSpans(const EllipseRows &rows, SpanSink *sink);
void RowsOutlineSpans(const EllipseRows &rows, SpanSink *sink);
// The same outline as single pixels, row by row from the top.
BudgetVector<IPoint> RowsOutlinePixels(const EllipseRows &rows);
void RowsInteriorSpans(const EllipseRows &rows, SpanSink *sink);

// Whole filled shapes (for regions).
void EllipseSpans(const IRect &box, SpanSink *sink);
void RoundRectSpans(const IRect &box, int64_t cornerW, int64_t cornerH, SpanSink *sink);

}  // namespace zeph

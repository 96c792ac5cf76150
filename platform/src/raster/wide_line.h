// Geometric (wide) pens in device space: each segment is a rectangle of the
// pen's width around its centre line; joins (round, bevel, miter up to the
// miter limit) and end caps (round, square, flat) are added as polygons, and
// the union of all pieces is what the pen covers (so no pixel is painted twice).
#pragma once
#include <cstddef>
#include <cstdint>

#include "raster/paint.h"
#include "raster/polygon.h"
#include "util/memory_budget.h"

namespace zeph {

struct DevPoint {
    double x = 0, y = 0;
};

// Points of a wide line off the pixel grid are the ends of dashes inside a
// segment: the pen cuts them to whole pixels toward the segment's start and
// keeps the segment's direction.  Within this of a whole pixel a point is on
// it.
constexpr double kDashGridTolerance = 1.0 / (1 << 13);

struct WidePen {
    double width = 1;
    uint32_t cap = 0;   // PS_ENDCAP_ROUND (0), PS_ENDCAP_SQUARE (0x100), PS_ENDCAP_FLAT (0x200)
    uint32_t join = 0;  // PS_JOIN_ROUND (0), PS_JOIN_BEVEL (0x1000), PS_JOIN_MITER (0x2000)
    double miterLimit = 10;
};

// Sends the covered spans to `sink` (spans of different pieces may overlap;
// use a RegionSink).  `clip` (when not empty) bounds the rows produced.
template <typename P>
void StrokeWidePolyline(const P *points, size_t count, bool closed, const WidePen &pen,
                        const IRect &clip, SpanSink *sink);

// The same over plain coordinates.
void StrokeWide(const DevPoint *points, size_t count, bool closed, const WidePen &pen,
                const IRect &clip, SpanSink *sink);

template <typename P>
void StrokeWidePolyline(const P *points, size_t count, bool closed, const WidePen &pen,
                        const IRect &clip, SpanSink *sink) {
    static_assert(sizeof(P) == sizeof(DevPoint), "points of two doubles");
    StrokeWide(reinterpret_cast<const DevPoint *>(points), count, closed, pen, clip, sink);
}

// A polygon approximating the circle of radius r around c (for round joins,
// caps and pens), in 1/16 pixels.
void CirclePolygon(DevPoint c, double r, BudgetVector<IPoint> *out);

}  // namespace zeph

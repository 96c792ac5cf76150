// Walks along shapes' outline pixels: the pixels a one-pixel pen draws
// round an ellipse or round rectangle (see ellipse.h), in the order arcs,
// dash patterns and wide pens visit them.  All in device pixels.
#pragma once
#include <cstdint>
#include <vector>

#include "raster/polygon.h"
#include "raster/region.h"
#include "raster/wide_line.h"
#include "util/memory_budget.h"

namespace zeph {

// The box whose outline pixels a PS_INSIDEFRAME pen of width w runs through
// so that it stays inside `box`: in by floor(w/2) at the left and top and by
// floor((w-1)/2) at the right and bottom.
IRect InsideFrameBox(const IRect &box, int32_t w);

// The pixels of the outline of the ellipse of `box` (exactly the pixels
// Ellipse draws) that make up the arc from the ray through `s` to the ray
// through `e`, in order from its start to its end; `centre` is the box's
// centre rounded down and `whole` tells an arc whose rays coincide (the
// whole outline).  False when the box has no outline.
bool ArcPixelRun(const IRect &box, IPoint s, IPoint e, bool clockwise, BudgetVector<IPoint> *out,
                 IPoint *centre, bool *whole);

// The outline pixels of the ellipse of `box` counter-clockwise from its
// rightmost point on the middle row, the order an arc walks them.
bool EllipsePixelRing(const IRect &box, BudgetVector<IPoint> *out);

// The outline pixels of a round rectangle counter-clockwise (by their angle
// around the box's centre, y up), from the rightmost pixel of the top right
// corner's middle row: the order a styled pen walks them.
bool RoundRectPixelRing(const IRect &box, int64_t cornerW, int64_t cornerH,
                        BudgetVector<IPoint> *out);

// The centres of a round rectangle's outline pixels (an ellipse when the
// corners are the whole box) in order of their angle round the box's
// centre: the line a wide pen's centre follows.
BudgetVector<DevPoint> OutlinePixelCentres(const IRect &box, int64_t cornerW, int64_t cornerH);

}  // namespace zeph

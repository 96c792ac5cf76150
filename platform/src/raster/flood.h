// Flood fills in device pixels: the area a seed pixel reaches.
#pragma once
#include <cstdint>

#include "raster/paint.h"
#include "raster/region.h"

namespace zeph {

// The pixels 4-connected to (x, y) through the target's clip that are of the
// pixel value `value` (`surface` true, FLOODFILLSURFACE) or of any other
// (`surface` false, FLOODFILLBORDER), gathered by a scan-line seed fill.
// False when the seed itself is not such a pixel, or the clip's bounds hold
// more pixels than a flood may visit.
bool FloodArea(const RasterTarget &t, int32_t x, int32_t y, uint32_t value, bool surface, Region *out);

}  // namespace zeph

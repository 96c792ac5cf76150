// GradientFill in device space: rectangles shaded along x or y and Gouraud
// triangles.  Vertex colours are 16 bits per channel; a pixel shows the top
// 8 bits of the interpolated value.  Pixels are sampled at their integer
// coordinates: left and top edges are in, right and bottom edges out.
#pragma once
#include <cstdint>
#include <functional>

#include "raster/paint.h"

namespace zeph {

struct GradientVertex {
    int32_t x = 0, y = 0;
    uint16_t red = 0, green = 0, blue = 0, alpha = 0;
};

struct GradientBounds {  // the area that may be drawn (device pixels, right/bottom exclusive)
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Receives one row of colours (0x00RRGGBB): pixels x0 .. x0+n-1 of row y.
using GradientSpan = std::function<void(int32_t y, int32_t x0, int32_t n, const uint32_t *rgb)>;

void GradientFillRect(const GradientVertex &a, const GradientVertex &b, bool vertical,
                      const GradientBounds &bounds, const GradientSpan &span);
void GradientFillTriangle(const GradientVertex &a, const GradientVertex &b,
                          const GradientVertex &c, const GradientBounds &bounds,
                          const GradientSpan &span);

// The same drawn into a target, through its clip.
void GradientFillRect(const RasterTarget &t, const GradientVertex &a, const GradientVertex &b,
                      bool vertical);
void GradientFillTriangle(const RasterTarget &t, const GradientVertex &a, const GradientVertex &b,
                          const GradientVertex &c);

}  // namespace zeph

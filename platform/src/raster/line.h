// Cosmetic (one-pixel) lines in device space.
//
// A line from (x0, y0) to (x1, y1) steps one pixel at a time along its major
// axis (the longer of |dx|, |dy|); at step i the minor coordinate is the
// exact one rounded, a tie going to the smaller coordinate.  The last point is not drawn, so
// a polyline draws every shared vertex once.  Pixels are only computed for
// steps that can fall inside `bounds`, so a huge line costs what its visible
// part costs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "raster/paint.h"
#include "raster/polygon.h"

namespace zeph {

// On/off pattern of a styled cosmetic line, in pixels (even entries draw,
// odd ones are gaps); position carries over from segment to segment.
struct LineStyle {
    const uint32_t *dashes = nullptr;  // null: solid
    int count = 0;
    uint32_t total = 0;  // sum of dashes
    uint64_t position = 0;
    // Whether the pixel at the current position is in a dash.
    bool On() const;
};

// Which pixels a cosmetic line covers; fn(x, y, on) is called per pixel in
// order, `on` false for pixels in the gaps of a styled line.
struct LinePixels {
    virtual ~LinePixels() = default;
    virtual void Pixel(int32_t x, int32_t y, bool on) = 0;
    // Pixels x0 <= x < x1 of row y, all on (an unstyled horizontal line):
    // true when taken as one run, false to have them come one by one.
    virtual bool Row(int32_t y, int32_t x0, int32_t x1) {
        (void)y, (void)x0, (void)x1;
        return false;
    }
    // Pixels y0 <= y < y1 of column x, all on (an unstyled upright line),
    // likewise.
    virtual bool Column(int32_t x, int32_t y0, int32_t y1) {
        (void)x, (void)y0, (void)y1;
        return false;
    }
};

void TraceCosmeticLine(IPoint a, IPoint b, const IRect &bounds, LineStyle *style,
                       LinePixels *out);

// Draws with `pen` (and `gap`, when non-null, in the gaps).
void DrawCosmeticLine(const RasterTarget &t, IPoint a, IPoint b, LineStyle *style,
                      const Paint &pen, const Paint *gap);

// Paints pixels given in order (an outline walk) with `pen`; with a style,
// one step of its pattern per pixel, the gaps in `gap` when non-null.
void PaintPixelRun(const RasterTarget &t, const IPoint *pixels, size_t count, LineStyle *style,
                 const Paint &pen, const Paint *gap);

}  // namespace zeph

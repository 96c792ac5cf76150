// Glyph masks: a glyph's coverage, one level 0..16 per pixel, drawn in one
// colour through the target's clip.  How a level mixes the colour with the
// background (the text layer's gamma) comes from the caller.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/paint.h"
#include "util/memory_budget.h"

namespace zeph {

// A mask of width * height levels, row 0 at the top, placed with its top
// left pixel at (x, y) of the device.
struct GlyphMask {
    const uint8_t *levels = nullptr;
    int32_t width = 0, height = 0;
    int64_t x = 0, y = 0;
    // Optional: per row the first covered column and one past the last
    // (equal for a blank row), so rows need not be searched for them.
    const int32_t *rowSpans = nullptr;
};

// The colour of `fg` over `bg` at coverage `level` (1..16; 16 is full
// coverage, which gives `fg` itself).
using LevelBlend = uint32_t (*)(uint32_t fg, uint32_t bg, unsigned level);

// Draws masks in one colour.  Text mostly lies on one background colour, so
// each level's blend over the background met last is worked out once.
class GlyphPainter {
public:
    GlyphPainter(const RasterTarget &t, uint32_t rgb, LevelBlend blend)
        : t_(t), fg_(rgb), blend_(blend) {}
    void Draw(const GlyphMask &m);

private:
    uint32_t Blend(uint32_t back, unsigned level);
    // Row y, pixels x0 .. x0 + n (inside the surface and clip) of a 24-bit
    // surface, blended in place: the pixels the plain path writes.
    void Draw24(int32_t y, int32_t x0, int32_t n, const uint8_t *levels);

    RasterTarget t_;
    uint32_t fg_;
    LevelBlend blend_;
    uint32_t bg_ = 0;
    bool valid_ = false;
    uint32_t have_ = 0;  // bit per level
    uint32_t out_[17] = {};
    BudgetVector<uint32_t> row_;
};

}  // namespace zeph

// AlphaBlend, TransparentBlt and GradientFill pixels, as the reference draws them.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "raster/blend.h"
#include "raster/gradient.h"

namespace zeph {
namespace {

// Each case blends one source pixel over one destination pixel. The source colour is added as
// already multiplied by its alpha: 0x40201040 over white keeps 255 - 0x40 = 0xBF of each channel,
// and adding 0x20, 0x10 and 0x40 gives 0xDFCFFF. A channel that passes 255 loses its carry instead
// of clamping or spilling into its neighbour: 0x80 + 0xBF = 0x13F leaves 0x3F.
TEST(AlphaBlend, SourceOverWithConstantAndPixelAlpha) {
    struct Case {
        const char *name;
        uint32_t src, dst;
        uint8_t constant;
        // When false, the source's top byte is ignored and the constant alone weighs both pixels:
        // 0x20 * 128/255 + 0x40 * 127/255 rounds to 16 + 32 = 0x30.
        bool perPixel;
        uint32_t expected;  // low 24 bits compared
    };
    const Case cases[] = {
        {"transparent pixel", 0x00000000, 0xFFFFFF, 255, true, 0xFFFFFF},
        {"quarter alpha over white", 0x40201040, 0xFFFFFF, 255, true, 0xDFCFFF},
        {"opaque pixel", 0xFF123456, 0x4080C0, 255, true, 0x123456},
        {"half constant alpha, per pixel", 0x99336699, 0xFFFFFF, 128, true, 0xCCE5FF},
        {"half constant alpha, per pixel, opaque", 0xFF123456, 0xFFFFFF, 128, true, 0x8899AA},
        {"quarter alpha over colour", 0x40201040, 0x4080C0, 255, true, 0x5070D0},
        {"not premultiplied wraps", 0x40808080, 0xFFFFFF, 255, true, 0x3F3F3F},
        {"constant alpha only", 0x00201040, 0x4080C0, 128, false, 0x304880},
        {"constant alpha 200", 0x00000000, 0x4080C0, 200, false, 0x0E1C29},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t d = c.dst;
        AlphaBlendRow(&d, &c.src, nullptr, 1, c.constant, c.perPixel);
        EXPECT_EQ(d & 0xFFFFFF, c.expected) << std::hex << d;
    }
    // The mask has one byte per pixel; a zero keeps the destination even under an opaque source.
    uint32_t d[2] = {1, 2}, s[2] = {0xFF000000, 0xFF000000};
    uint8_t mask[2] = {0, 1};
    AlphaBlendRow(d, s, mask, 2, 255, true);
    EXPECT_EQ(d[0], 1u);
    EXPECT_EQ(d[1] & 0xFFFFFF, 0u);
}

TEST(TransparentBlt, SkipsTheTransparentColour) {
    uint32_t src[3] = {0x00FF00, 0xFF00FF00, 0x00FF01};
    uint32_t dst[3] = {7, 7, 7};
    TransparentRow(dst, src, nullptr, 3, 0x00FF00);
    EXPECT_EQ(dst[0], 7u);
    EXPECT_EQ(dst[1], 7u);  // the alpha byte plays no part
    EXPECT_EQ(dst[2], 0x00FF01u);
}

using Picture = std::map<std::pair<int, int>, uint32_t>;

// An unpainted pixel reads as 0xDEADBEEF, which no 24-bit colour equals, so a gap cannot pass for
// black.
uint32_t At(const Picture &p, int x, int y) {
    auto it = p.find({x, y});
    return it == p.end() ? 0xDEADBEEFu : it->second;
}
size_t Has(const Picture &p, int x, int y) { return p.count({x, y}); }

// The callback writes through p, so the map must outlive the fill. A pixel painted twice still
// counts once in size().
GradientSpan Collect(Picture *p) {
    return [p](int32_t y, int32_t x0, int32_t n, const uint32_t *rgb) {
        for (int32_t i = 0; i < n; ++i) (*p)[{x0 + i, y}] = rgb[i];
    };
}

// Channels are 16 bits wide, interpolated and then cut to their high byte. The right and bottom
// edges are left out, so 16 x 2 gives 32 pixels. One column in, red is 0xFF00 * 15/16 = 0xEF10 and
// blue is 0x0FF0, hence 0xEF000F.
TEST(GradientFill, RectanglesRunFromTheLeftOrTopVertex) {
    GradientBounds all{-100, -100, 100, 100};
    Picture h;
    // Given right-to-left: the left vertex's colour still starts the run.
    GradientFillRect({16, 2, 0, 0, 0xFF00, 0}, {0, 0, 0xFF00, 0, 0, 0}, false, all, Collect(&h));
    EXPECT_EQ(h.size(), 32u);
    EXPECT_EQ(At(h, 0, 0), 0xFF0000u);
    EXPECT_EQ(At(h, 1, 1), 0xEF000Fu);
    EXPECT_EQ(At(h, 15, 0), 0x0F00EFu);
    EXPECT_EQ(Has(h, 16, 0), 0u);
    Picture v;
    GradientFillRect({0, 3, 0xFF00, 0x1000, 0, 0}, {2, 13, 0, 0x8000, 0xFFFF, 0}, true, all,
                     Collect(&v));
    EXPECT_EQ(v.size(), 20u);
    EXPECT_EQ(At(v, 0, 3), 0xFF1000u);
    // One row of ten down, green is 0x1000 + 0x7000/10 = 0x1B33 and blue is 0xFFFF/10 = 0x1999.
    EXPECT_EQ(At(v, 1, 4), 0xE51B19u);
    EXPECT_EQ(At(v, 0, 12), 0x1974E6u);
    // A falling channel rounds down too: 0xFFFF less 15/16 of it is 0xEFFF, not 0xF000.
    Picture falling;
    GradientFillRect({0, 0, 0xFFFF, 0, 0x7FFF, 0}, {1, 16, 0, 0xFFFF, 0x7FFF, 0}, true, all,
                     Collect(&falling));
    EXPECT_EQ(At(falling, 0, 1), 0xEF0F7Fu);
    EXPECT_EQ(At(falling, 0, 15), 0x0FEF7Fu);
    Picture clipped;
    GradientFillRect({0, 0, 0, 0, 0, 0}, {50, 50, 0, 0, 0, 0}, false, {10, 10, 12, 11},
                     Collect(&clipped));
    EXPECT_EQ(clipped.size(), 2u);
}

TEST(GradientFill, TrianglesShadeAtIntegerPoints) {
    GradientBounds all{-100, -100, 100, 100};
    Picture t;
    GradientFillTriangle({0, 14, 0xFF00, 0, 0, 0}, {15, 14, 0, 0xFF00, 0, 0},
                         {0, 29, 0, 0, 0xFF00, 0}, all, Collect(&t));
    EXPECT_EQ(t.size(), 120u);  // rows 14..28 hold 15, 14, ..., 1 pixels
    EXPECT_EQ(At(t, 0, 14), 0xFF0000u);
    // One step of 15 to the right: red 0xFF00 * 14/15 = 0xEE00, green 0x1100.
    EXPECT_EQ(At(t, 1, 14), 0xEE1100u);
    EXPECT_EQ(At(t, 14, 14), 0x11EE00u);
    EXPECT_EQ(Has(t, 15, 14), 0u);
    EXPECT_EQ(At(t, 0, 15), 0xEE0011u);
    EXPECT_EQ(At(t, 0, 28), 0x1100EEu);
    EXPECT_EQ(Has(t, 1, 28), 0u);
    Picture u;
    // The slanted edge moves one column per row, so row 14 has no width and row 28 stops before
    // column 34.
    GradientFillTriangle({20, 14, 0xFF00, 0xFF00, 0xFF00, 0}, {35, 29, 0, 0, 0, 0},
                         {20, 29, 0x8000, 0x8000, 0x8000, 0}, all, Collect(&u));
    EXPECT_EQ(Has(u, 20, 14), 0u);
    EXPECT_EQ(At(u, 20, 15), 0xF6F6F6u);
    EXPECT_EQ(At(u, 21, 16), 0xE5E5E5u);
    EXPECT_EQ(At(u, 33, 28), 0x191919u);
    EXPECT_EQ(Has(u, 34, 28), 0u);
    Picture flat;
    // Three points on one line enclose no area, so no span is reported.
    GradientFillTriangle({0, 0, 0, 0, 0, 0}, {5, 5, 0, 0, 0, 0}, {10, 10, 0, 0, 0, 0}, all,
                         Collect(&flat));
    EXPECT_TRUE(flat.empty());
}

}  // namespace
}  // namespace zeph

// The grey rasteriser of glyph outlines: exact areas, the two fill rules,
// the oversampling of overlapping contours, and quadratic arcs flattened by
// halving (levels as the 32-bit FreeType renders the same outline).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "text/glyph_coverage.h"

namespace {

using zeph::GlyphCoverage;

struct Contour {
    std::vector<FT_Vector> points;  // 26.6
    std::vector<char> tags;         // FT_CURVE_TAG_ON or FT_CURVE_TAG_CONIC
};

// The outline of the contours, rendered; `flags` as FT_Outline's.
GlyphCoverage Render(const std::vector<Contour> &contours, int flags = 0) {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
    for (const Contour &c : contours) {
        points.insert(points.end(), c.points.begin(), c.points.end());
        tags.insert(tags.end(), c.tags.begin(), c.tags.end());
        ends.push_back(short(points.size() - 1));
    }
    FT_Outline o;
    std::memset(&o, 0, sizeof o);
    o.n_points = short(points.size());
    o.n_contours = short(ends.size());
    o.points = points.data();
    o.tags = tags.data();
    o.contours = ends.data();
    o.flags = flags;
    GlyphCoverage g;
    EXPECT_TRUE(zeph::CoverageBox(o, &g));
    EXPECT_TRUE(zeph::RenderCoverage(o, &g));
    return g;
}

// Clockwise (y up), as TrueType contours run; the other way round the
// levels come out one less (FreeType's rounding of negative areas).
Contour Square(FT_Pos x0, FT_Pos y0, FT_Pos x1, FT_Pos y1) {
    return Contour{{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, {1, 1, 1, 1}};
}

TEST(GlyphCoverage, SquaresCoverTheirAreaUnderEitherRuleAndWhenOversampled) {
    struct Case {
        const char *name;
        std::vector<Contour> contours;
        int flags;
        int32_t left, top, width, rows;
        std::vector<uint8_t> values;
    };
    // Half-pixel edges: quarter, half and whole pixels.
    const std::vector<uint8_t> halfPixel = {64, 128, 64, 128, 255, 128, 64, 128, 64};
    // Two squares overlapping in the middle column.
    const std::vector<Contour> two = {Square(0, 0, 128, 64), Square(64, 0, 192, 64)};
    const Case cases[] = {
        {"half-pixel square", {Square(32, 32, 160, 160)}, 0, 0, 3, 3, 3, halfPixel},
        {"oversampled", {Square(32, 32, 160, 160)}, FT_OUTLINE_OVERLAP, 0, 3, 3, 3, halfPixel},
        {"non-zero", two, 0, 0, 1, 3, 1, {255, 255, 255}},
        {"even-odd", two, FT_OUTLINE_EVEN_ODD_FILL, 0, 1, 3, 1, {255, 0, 255}},
        {"below and left of the origin", {Square(-96, -96, -32, -32)}, 0, -2, 0, 2, 2, {64, 64, 64, 64}},
    };
    for (const Case &c : cases) {
        GlyphCoverage g = Render(c.contours, c.flags);
        EXPECT_EQ(g.left, c.left) << c.name;
        EXPECT_EQ(g.top, c.top) << c.name;
        EXPECT_EQ(g.width, c.width) << c.name;
        EXPECT_EQ(g.rows, c.rows) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(g.values.begin(), g.values.end()), c.values) << c.name;
    }
}

TEST(GlyphCoverage, QuadraticArcsAreHalvedAsThe32BitRasteriserDoes) {
    // FreeType built for 32-bit x86 renders exactly these levels; the 64-bit
    // build gives 72, 188, 12 and 151 for the four marked pixels.
    Contour arc{{{7, 40}, {611, 14}, {683, 649}, {5, 669}}, {1, 1, 0, 1}};
    GlyphCoverage g = Render({arc});
    ASSERT_EQ(g.width, 11);
    ASSERT_EQ(g.rows, 11);
    EXPECT_EQ(g.left, 0);
    EXPECT_EQ(g.top, 11);
    const std::vector<uint8_t> expected = {
        96,  80,  53,  5,   0,   0,   0,   0,   0,   0,   0,
        235, 255, 255, 245, 183, 71,  0,   0,   0,   0,   0,  // 71
        234, 255, 255, 255, 255, 255, 187, 18,  0,   0,   0,  // 187
        234, 255, 255, 255, 255, 255, 255, 215, 11,  0,   0,  // 11
        233, 255, 255, 255, 255, 255, 255, 255, 150, 0,   0,  // 150
        232, 255, 255, 255, 255, 255, 255, 255, 248, 16,  0,
        231, 255, 255, 255, 255, 255, 255, 255, 255, 93,  0,
        230, 255, 255, 255, 255, 255, 255, 255, 255, 131, 0,
        229, 255, 255, 255, 255, 255, 255, 255, 255, 159, 0,
        229, 255, 255, 255, 255, 255, 255, 255, 255, 153, 0,
        90,  111, 122, 133, 144, 155, 166, 177, 188, 110, 0,
    };
    EXPECT_EQ(std::vector<uint8_t>(g.values.begin(), g.values.end()), expected);
}

TEST(GlyphCoverage, BoxesBeyondSixteenBitPixelsAreRefused) {
    FT_Vector points[4] = {{0, 0}, {64 * 0x9000, 0}, {64 * 0x9000, 64}, {0, 64}};
    char tags[4] = {1, 1, 1, 1};
    short ends[1] = {3};
    FT_Outline o;
    std::memset(&o, 0, sizeof o);
    o.n_points = 4;
    o.n_contours = 1;
    o.points = points;
    o.tags = tags;
    o.contours = ends;
    GlyphCoverage g;
    EXPECT_FALSE(zeph::CoverageBox(o, &g));
}

}  // namespace

// Stretch mapping: which source pixels land on each destination pixel, per
// stretch mode, including mirrored extents.  The expected picks are what the
// reference renderer draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/paint.h"
#include "raster/stretch.h"

namespace zeph {
namespace {

// Source picks of a horizontal row of `src` pixels (values 0..src-1) drawn
// `dst` wide in `mode`.
std::vector<uint32_t> Row(int32_t dst, int32_t src, int mode, int32_t dstOrg = 0,
                          int32_t srcOrg = 0) {
    std::vector<uint32_t> pixels(16);
    for (uint32_t i = 0; i < 16; ++i) pixels[i] = i;
    SourceImage img{pixels.data(), 16, 1, 16, nullptr};
    StretchAxis ax, ay;
    EXPECT_TRUE(NormaliseStretchAxis(dstOrg, dst, srcOrg, src, &ax));
    EXPECT_TRUE(NormaliseStretchAxis(0, 1, 0, 1, &ay));
    AxisMap mx, my;
    BuildAxisMap(ax, &mx);
    BuildAxisMap(ay, &my);
    std::vector<uint32_t> out(ax.dstCount);
    std::vector<uint8_t> mask(ax.dstCount);
    SampleStretchRow(img, ax, mx, ay, my, mode, 0, 0, ax.dstCount, out.data(), mask.data());
    return out;
}

// Same for a vertical column of `src` pixels.
std::vector<uint32_t> Column(int32_t dst, int32_t src, int mode) {
    std::vector<uint32_t> pixels(16);
    for (uint32_t i = 0; i < 16; ++i) pixels[i] = i;
    SourceImage img{pixels.data(), 1, 16, 1, nullptr};
    StretchAxis ax, ay;
    EXPECT_TRUE(NormaliseStretchAxis(0, 1, 0, 1, &ax));
    EXPECT_TRUE(NormaliseStretchAxis(0, dst, 0, src, &ay));
    AxisMap mx, my;
    BuildAxisMap(ax, &mx);
    BuildAxisMap(ay, &my);
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < ay.dstCount; ++y) {
        uint32_t v;
        uint8_t m;
        SampleStretchRow(img, ax, mx, ay, my, mode, y, 0, 1, &v, &m);
        out.push_back(v);
    }
    return out;
}

using V = std::vector<uint32_t>;

TEST(Stretch, ColorOnColorPicks) {
    struct Case {
        int32_t src, dst;
        V row, column;
    };
    const Case cases[] = {
        {5, 1, {4}, {0}},
        {5, 2, {2, 4}, {0, 3}},
        {5, 3, {1, 2, 4}, {0, 2, 3}},
        {5, 4, {0, 2, 3, 4}, {0, 1, 3, 4}},
        {5, 5, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {5, 7, {0, 1, 1, 2, 3, 3, 4}, {0, 1, 1, 2, 3, 3, 4}},
        {5, 13, {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4}, {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4}},
        {16, 5, {2, 5, 9, 12, 15}, {0, 3, 6, 10, 13}},
        {11, 7, {1, 2, 4, 5, 7, 8, 10}, {0, 2, 3, 5, 6, 8, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.src << " -> " << c.dst);
        EXPECT_EQ(Row(c.dst, c.src, kStretchColorOnColor), c.row);
        EXPECT_EQ(Column(c.dst, c.src, kStretchColorOnColor), c.column);
    }
}

// The closed form of the shrinking groups against their definition (source
// pixel s lands on floor(((2s+1)*dst - 1) / (2*src))), and a partial map
// against the same slice of the whole one.
TEST(Stretch, AxisMapMatchesTheLandingRule) {
    for (int32_t m = 1; m <= 40; ++m)
        for (int32_t n = 1; n <= 40; ++n) {
            StretchAxis a;
            ASSERT_TRUE(NormaliseStretchAxis(0, n, 3, m, &a));
            AxisMap full, part;
            BuildAxisMap(a, &full);
            BuildAxisMap(a, n / 3, n - n / 4, &part);
            for (int32_t i = 0; i < n; ++i) {
                int32_t lo, hi;
                if (m <= n) {
                    lo = hi = ((2 * i + 1) * m - 1) / (2 * n);
                } else {
                    lo = m, hi = -1;
                    for (int32_t s = 0; s < m; ++s)
                        if (((2 * s + 1) * n - 1) / (2 * m) == i) lo = std::min(lo, s), hi = std::max(hi, s);
                }
                ASSERT_EQ(full.Lo(i), lo + 3) << m << " -> " << n << " at " << i;
                ASSERT_EQ(full.Hi(i), hi + 3) << m << " -> " << n << " at " << i;
                if (i >= n / 3 && i < n - n / 4) {
                    ASSERT_EQ(part.Lo(i), full.Lo(i));
                    ASSERT_EQ(part.Hi(i), full.Hi(i));
                }
            }
        }
}

TEST(Stretch, AndOrCombineWhatLandsTogether) {
    // 5 -> 3: groups {0,1} {2} {3,4}.
    EXPECT_EQ(Row(3, 5, kStretchBlackOnWhite), (V{0 & 1, 2, 3 & 4}));
    EXPECT_EQ(Row(3, 5, kStretchWhiteOnBlack), (V{0 | 1, 2, 3 | 4}));
    // 5 -> 4: groups {0} {1,2} {3} {4}.
    EXPECT_EQ(Row(4, 5, kStretchBlackOnWhite), (V{0, 1 & 2, 3, 4}));
    EXPECT_EQ(Row(1, 5, kStretchWhiteOnBlack), (V{1 | 2 | 3 | 4}));
}

TEST(Stretch, AndOrCombineBlocksOfRowsAndColumns) {
    // A 5 x 5 picture whose pixel i = 5y + x holds bit i (WHITEONBLACK) or
    // all bits but i (BLACKONWHITE), so each result names the pixels it
    // combined.  Pixels 6, 18, 19, 23 and 24 are not covered.
    const uint8_t holes[] = {6, 18, 19, 23, 24};
    struct Case {
        int32_t srcX, srcW;  // both axes
        int mode;
        std::vector<std::vector<int>> combined;  // per destination pixel, row by row; {} draws nothing
    };
    const Case cases[] = {
        // 5 -> 3: groups {0,1} {2} {3,4} on both axes.
        {0, 5, kStretchWhiteOnBlack, {{0, 1, 5}, {2, 7}, {3, 4, 8, 9},
                                      {10, 11}, {12}, {13, 14},
                                      {15, 16, 20, 21}, {17, 22}, {}}},
        {0, 5, kStretchBlackOnWhite, {{0, 1, 5}, {2, 7}, {3, 4, 8, 9},
                                      {10, 11}, {12}, {13, 14},
                                      {15, 16, 20, 21}, {17, 22}, {}}},
        // From -1, 6 -> 3: groups {-1,0} {1,2} {3,4}, cut to the picture.
        {-1, 6, kStretchWhiteOnBlack, {{0}, {1, 2}, {3, 4},
                                       {5, 10}, {7, 11, 12}, {8, 9, 13, 14},
                                       {15, 20}, {16, 17, 21, 22}, {}}},
    };
    for (const Case &c : cases) {
        const bool isAnd = c.mode == kStretchBlackOnWhite;
        std::vector<uint32_t> pixels(25);
        std::vector<uint8_t> coverage(25, 1);
        for (uint32_t i = 0; i < 25; ++i) pixels[i] = isAnd ? ~(1u << i) : 1u << i;
        for (uint8_t h : holes) coverage[h] = 0;
        SourceImage img{pixels.data(), 5, 5, 5, coverage.data()};
        StretchAxis ax, ay;
        ASSERT_TRUE(NormaliseStretchAxis(0, 3, c.srcX, c.srcW, &ax));
        ASSERT_TRUE(NormaliseStretchAxis(0, 3, c.srcX, c.srcW, &ay));
        AxisMap mx, my;
        BuildAxisMap(ax, &mx);
        BuildAxisMap(ay, &my);
        for (int32_t y = 0; y < 3; ++y) {
            uint32_t out[3];
            uint8_t mask[3];
            SampleStretchRow(img, ax, mx, ay, my, c.mode, y, 0, 3, out, mask);
            for (int32_t x = 0; x < 3; ++x) {
                const std::vector<int> &want = c.combined[size_t(3 * y + x)];
                uint32_t bits = 0;
                for (int i : want) bits |= 1u << i;
                EXPECT_EQ(mask[x], want.empty() ? 0 : 1) << x << "," << y;
                if (!want.empty()) {
                    EXPECT_EQ(out[x], isAnd ? ~bits : bits) << x << "," << y;
                }
            }
        }
    }
}

TEST(Stretch, NegativeExtentsMirrorAroundTheOrigin) {
    StretchAxis a;
    ASSERT_TRUE(NormaliseStretchAxis(24, -4, 0, 5, &a));
    EXPECT_EQ(a.dstStart, 21);  // covers 21..24
    EXPECT_EQ(a.dstCount, 4);
    EXPECT_TRUE(a.mirror);
    EXPECT_EQ(Row(-4, 5, kStretchBlackOnWhite, 24), (V{4, 3, 1 & 2, 0}));
    // A negative source extent walks the source from its origin down.
    EXPECT_EQ(Row(5, -5, kStretchColorOnColor, 0, 4), (V{4, 3, 2, 1, 0}));
    EXPECT_EQ(Row(3, -5, kStretchBlackOnWhite, 0, 4), (V{4 & 3, 2, 1 & 0}));
    // Both negative: upright again.
    ASSERT_TRUE(NormaliseStretchAxis(4, -5, 4, -5, &a));
    EXPECT_FALSE(a.mirror);
    EXPECT_FALSE(NormaliseStretchAxis(0, 0, 0, 5, &a));
    EXPECT_FALSE(NormaliseStretchAxis(0, 5, 0, INT32_MIN, &a));
}

TEST(Stretch, HalftoneSamplesBilinearly) {
    // Values 10 + 40 * k on a 5-pixel row, as the reference draws them at 5 -> 3 and 5 -> 6.
    std::vector<uint32_t> pixels;
    for (uint32_t k = 0; k < 5; ++k) pixels.push_back(10 + 40 * k);
    SourceImage img{pixels.data(), 5, 1, 5, nullptr};
    auto run = [&](int32_t dst) {
        StretchAxis ax, ay;
        NormaliseStretchAxis(0, dst, 0, 5, &ax);
        NormaliseStretchAxis(0, 1, 0, 1, &ay);
        AxisMap mx, my;
        BuildAxisMap(ax, &mx);
        BuildAxisMap(ay, &my);
        V out(dst);
        std::vector<uint8_t> mask(dst);
        SampleStretchRow(img, ax, mx, ay, my, kStretchHalftone, 0, 0, dst, out.data(), mask.data());
        return out;
    };
    EXPECT_EQ(run(3), (V{0x0A, 0x4D, 0x8F}));
    EXPECT_EQ(run(6), (V{0x0A, 0x2B, 0x4D, 0x6E, 0x8F, 0xAA}));
}

TEST(Stretch, HalftoneRowsSampleTheFloatSumBeforeItIsRounded) {
    // Each row samples at the float sum of the rows above plus the scale,
    // taken before that sum is rounded to float.  These rows land where the
    // blend of the two source rows around them is half-way between two
    // levels, so the bits the rounding drops decide the level the reference
    // draws (a rounded sum gives the other one).
    struct Case {
        int32_t src, dst, row;
        uint32_t above, below, drawn;
    } cases[] = {
        {105, 208, 39, 160, 232, 209},  // rounded sum 19.6875 exactly: 209.5
        {99, 108, 42, 35, 116, 75},     // rounded sum 38.5 exactly: 75.5
        {99, 108, 22, 135, 162, 140},   // rounded sum a hair short of 20 1/6
        {20, 96, 12, 237, 84, 160},     // rounded sum 2.5 exactly: 160.5
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        StretchAxis ax, ay;
        ASSERT_TRUE(NormaliseStretchAxis(0, 1, 0, 1, &ax));
        ASSERT_TRUE(NormaliseStretchAxis(0, c.dst, 0, c.src, &ay));
        ay.rows = true;
        AxisMap mx, my, part;
        BuildAxisMap(ax, &mx);
        BuildAxisMap(ay, &my);
        const int32_t top = my.near0[size_t(c.row)];
        std::vector<uint32_t> pixels(size_t(c.src), 0);
        pixels[size_t(top)] = c.above;
        pixels[size_t(top) + 1] = c.below;
        SourceImage img{pixels.data(), 1, c.src, 1, nullptr};
        uint32_t out = 0;
        uint8_t mask = 0;
        SampleStretchRow(img, ax, mx, ay, my, kStretchHalftone, c.row, 0, 1, &out, &mask);
        EXPECT_EQ(out, c.drawn);
        // A map of a band of rows (a clipped blit) sums the rows above it alike.
        BuildAxisMap(ay, c.row - 3, c.row + 2, &part);
        SampleStretchRow(img, ax, mx, ay, part, kStretchHalftone, c.row, 0, 1, &out, &mask);
        EXPECT_EQ(out, c.drawn);
    }
}

TEST(Stretch, PixelsOutsideTheSourceDrawNothing) {
    std::vector<uint32_t> pixels{7, 8};
    std::vector<uint8_t> coverage{1, 0};
    SourceImage img{pixels.data(), 2, 1, 2, coverage.data()};
    StretchAxis ax, ay;
    ASSERT_TRUE(NormaliseStretchAxis(0, 4, -1, 4, &ax));
    ASSERT_TRUE(NormaliseStretchAxis(0, 1, 0, 1, &ay));
    AxisMap mx, my;
    BuildAxisMap(ax, &mx);
    BuildAxisMap(ay, &my);
    uint32_t out[4];
    uint8_t mask[4];
    SampleStretchRow(img, ax, mx, ay, my, kStretchColorOnColor, 0, 0, 4, out, mask);
    EXPECT_EQ(mask[0], 0);  // x = -1
    EXPECT_EQ(mask[1], 1);
    EXPECT_EQ(out[1], 7u);
    EXPECT_EQ(mask[2], 0);  // not covered
    EXPECT_EQ(mask[3], 0);  // x = 2
}

}  // namespace
}  // namespace zeph

namespace zeph {
namespace {

// A 1:1 copy takes the shortcut past the sampler; every stretch mode must
// still show exactly what the sampler shows, over and past the picture's
// edges and through an RLE picture's holes.
TEST(Stretch, OneToOneCopiesMatchTheSamplerInEveryMode) {
    const int32_t w = 7, h = 5;
    std::vector<uint32_t> pixels(w * h);
    std::vector<uint8_t> coverage(w * h);
    for (int32_t i = 0; i < w * h; ++i) {
        pixels[i] = 0x01000000u * (i % 3) + 0x00102030u * i;
        coverage[i] = (i % 4) != 1;
    }
    for (bool covered : {false, true}) {
        SourceImage img{pixels.data(), w, h, size_t(w), covered ? coverage.data() : nullptr};
        for (int mode : {kStretchBlackOnWhite, kStretchWhiteOnBlack, kStretchColorOnColor, kStretchHalftone}) {
            for (int32_t srcX : {-3, 0, 2}) {
                for (int32_t srcY : {-2, 0, 3}) {
                    StretchAxis ax, ay;
                    ASSERT_TRUE(NormaliseStretchAxis(10, 9, srcX, 9, &ax));
                    ASSERT_TRUE(NormaliseStretchAxis(4, 6, srcY, 6, &ay));
                    std::vector<uint32_t> got[2];
                    std::vector<uint8_t> on[2];
                    for (int fast = 0; fast < 2; ++fast) {
                        SetFastPaths(fast != 0);
                        AxisMap mx, my;
                        BuildAxisMap(ax, 1, 8, &mx);  // part of the row, as a clip cuts it
                        BuildAxisMap(ay, &my);
                        for (int32_t y = 0; y < ay.dstCount; ++y) {
                            std::vector<uint32_t> out(7, 0xDEADBEEF);
                            std::vector<uint8_t> mask(7, 9);
                            SampleStretchRow(img, ax, mx, ay, my, mode, y, 1, 8, out.data(), mask.data());
                            for (size_t i = 0; i < out.size(); ++i)
                                if (!mask[i]) out[i] = 0;  // undefined where nothing shows
                            got[fast].insert(got[fast].end(), out.begin(), out.end());
                            on[fast].insert(on[fast].end(), mask.begin(), mask.end());
                        }
                    }
                    SetFastPaths(true);
                    EXPECT_EQ(got[0], got[1]) << mode << " " << srcX << "," << srcY << " " << covered;
                    EXPECT_EQ(on[0], on[1]) << mode << " " << srcX << "," << srcY << " " << covered;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zeph

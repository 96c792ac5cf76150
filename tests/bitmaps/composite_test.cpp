// The blit pipeline of the rasteriser: every fast path writes the plain
// path's pixels, on every storage depth, through a clip of several bands.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/composite.h"
#include "raster/paint.h"
#include "raster/surface.h"
#include "util/limits.h"
#include "util/work_budget.h"

namespace zeph {
namespace {

// Runs each blit twice, through CompositeBlitPlain and CompositeBlit, on two canvases filled with
// the same pseudo-random bytes, and expects both buffers to end up equal byte for byte. A canvas
// owns its buffer and its Surface points into it, so the two must stay together. The first test
// walks a table of operations over six depths; the second stretches one source pixel under varying
// operations, modes, mirroring and work limits. Both normalise their axes before either blit and
// draw through a clip with a hole in it.
struct Canvas {
    std::vector<uint8_t> bits;
    Surface s;
    Canvas(int bpp, uint32_t seed) {
        const int w = 41, h = 29;
        s.width = w;
        s.height = h;
        s.bpp = bpp;
        s.stride = DibStride(w, bpp);
        s.topDown = false;
        SetDefaultMasks(&s);
        // The mask drops what overflows 24 bits: entry 16 is 0x1020300, kept as 0x020300.
        if (bpp <= 8)
            for (int i = 0; i < (1 << bpp); ++i) s.colors.push_back(0x102030u * i & 0xFFFFFF);
        std::mt19937 rng(seed);
        // Sized by stride, so any padding at the end of a row is random too and takes part in the
        // comparison.
        bits.resize(static_cast<size_t>(s.stride) * h);
        for (uint8_t &b : bits) b = static_cast<uint8_t>(rng());
        s.bits = bits.data();
    }
};

Picture RandomPicture(int32_t w, int32_t h, int32_t ox, int32_t oy, bool covered, uint32_t seed) {
    std::mt19937 rng(seed);
    Picture p;
    p.width = w;
    p.height = h;
    p.originX = ox;
    p.originY = oy;
    // Pixels are drawn before coverage, so one seed gives the same colours whether or not the
    // picture is covered. Coverage stays empty when it is not; otherwise about a third of its
    // entries are 0.
    for (int32_t i = 0; i < w * h; ++i) p.pixels.push_back(rng());
    if (covered)
        for (int32_t i = 0; i < w * h; ++i) p.coverage.push_back(rng() % 3 != 0);
    return p;
}

struct Case {
    const char *what;
    // The byte is a truth table: bit 4P+2S+D holds the result for those brush, source and
    // destination bits. 0xCC sets bits 2, 3, 6 and 7, which is the source alone.
    uint8_t rop;
    int32_t dx, dw, sx, sw;  // horizontal axis; the vertical one is derived
    bool pattern;            // a tiled brush rather than a solid one
    bool covered;            // source with skipped pixels
    int stretchMode;
};

TEST(Composite, FastPathsWriteThePlainPathsPixels) {
    const Case cases[] = {
        {"copy at its own size", 0xCC, 3, 30, 2, 30, false, false, kStretchColorOnColor},
        {"copy past the picture's edges", 0xCC, -5, 50, -4, 50, false, false, kStretchBlackOnWhite},
        {"copy mirrored", 0xCC, 33, -30, 2, 30, false, false, kStretchColorOnColor},
        {"copy stretched", 0xCC, 3, 37, 2, 20, false, false, kStretchColorOnColor},
        {"copy shrunk", 0xCC, 3, 17, 2, 31, false, false, kStretchColorOnColor},
        {"copy enlarged past the picture's edges, mirrored", 0xCC, 45, -50, -3, 12, false, false,
         kStretchBlackOnWhite},
        {"copy shrunk, combining what lands together", 0xCC, 3, 17, 2, 31, false, false, kStretchWhiteOnBlack},
        {"copy stretched over skipped pixels", 0xCC, 3, 37, 2, 20, false, true, kStretchColorOnColor},
        {"copy with skipped pixels", 0xCC, 3, 30, 2, 30, false, true, kStretchColorOnColor},
        {"copy halftone", 0xCC, 3, 30, 2, 30, false, false, kStretchHalftone},
        {"solid brush", 0xF0, -2, 60, 0, 60, false, false, kStretchColorOnColor},
        {"tiled brush", 0xF0, 1, 30, 0, 30, true, false, kStretchColorOnColor},
        {"xor with the source", 0x66, 3, 30, 2, 30, false, false, kStretchColorOnColor},
        {"halftone past the picture's edges", 0xCC, -5, 50, -4, 50, false, false, kStretchHalftone},
        {"tiled brush xor the destination", 0x5A, 1, 30, 0, 30, true, false, kStretchColorOnColor},
        {"solid brush and the destination", 0xA0, -2, 60, 0, 60, false, false, kStretchColorOnColor},
        {"destination inverted", 0x55, 1, 30, 0, 30, false, false, kStretchColorOnColor},
        {"whiteness", 0xFF, 1, 30, 0, 30, false, false, kStretchColorOnColor},
    };
    Region clip = RectRegion(IRect{2, 1, 38, 27});
    // Cutting the inner rectangle out leaves a hole, so a row that crosses it is drawn as two
    // separate spans.
    clip = CombineRegions(clip, RectRegion(IRect{10, 8, 20, 14}), RegionOp::kDiff);
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        for (const Case &c : cases) {
            Canvas plain(bpp, 11), fast(bpp, 11);
            Picture src = RandomPicture(34, 25, 1, 2, c.covered, 5);
            Paint brush = SolidPaint(plain.s, 0x3366CC, 13 /* R2_COPYPEN */);
            if (c.pattern) {
                brush.pattern = true;
                brush.patWidth = 3;
                brush.patHeight = 2;
                brush.patPixels = {1, 2, 3, 4, 5, 6};
            }
            BlitParams bp;
            bp.rop = c.rop;
            bp.stretchMode = c.stretchMode;
            bp.pattern = &brush;
            StretchAxis ax, ay;
            ASSERT_TRUE(NormaliseStretchAxis(c.dx, c.dw, c.sx, c.sw, &ax));
            // Subtracting 4 also acts on negative extents: the mirrored copy goes from -30 to -34
            // while its source shrinks from 30 to 26, so vertically it is flipped and stretched at
            // once.
            ASSERT_TRUE(NormaliseStretchAxis(c.dx - 1, c.dw - 4, c.sx + 1, c.sw - 4, &ay));
            ASSERT_TRUE(CompositeBlitPlain(RasterTarget{&plain.s, &clip}, ax, ay, &src, bp));
            ASSERT_TRUE(CompositeBlit(RasterTarget{&fast.s, &clip}, ax, ay, &src, bp));
            // The whole buffer is compared, so a write outside the clip by one path alone also
            // fails.
            EXPECT_EQ(plain.bits, fast.bits) << c.what << " at " << bpp << " bits";
        }
    }
}

// A source of one pixel stretched over the destination, by operations that
// read it with the destination, the brush or neither, in every stretch mode,
// mirrored or not, with the pixel in the picture, past it or skipped, and
// under a budget that HALFTONE's samples run out part way.
TEST(Composite, OneSourcePixelWritesThePlainPathsPixels) {
    Region clip = RectRegion(IRect{2, 1, 38, 27});
    clip = CombineRegions(clip, RectRegion(IRect{10, 8, 20, 14}), RegionOp::kDiff);
    // Each round copies these limits afresh and puts them back after its two blits, so changes do
    // not build up.
    const PlaybackLimits before = CurrentPlaybackLimits();
    for (uint8_t rop : {0xCC, 0xEE, 0x88, 0x66, 0xB8, 0xC0})
        for (int mode = kStretchBlackOnWhite; mode <= kStretchHalftone; ++mode)
            for (int where = 0; where < 3; ++where)
                for (int turn = 0; turn < 4; ++turn) {
                    // Turn 0 is neither, 1 mirrored, 2 budgeted, 3 both.
                    const bool mirrored = turn & 1, budgeted = turn & 2;
                    Canvas plain(24, 11), fast(24, 11);
                    Picture src = RandomPicture(3, 2, 1, 2, where == 2, 5);
                    // Source (2, 3) less the origin (1, 2) is (1, 1), and 1 * 3 + 1 is index 4.
                    // Setting it to 0 forces the skip whatever the generator drew.
                    if (where == 2) src.coverage[4] = 0;  // the pixel at (1, 1)
                    Paint brush = SolidPaint(plain.s, 0x3366CC, 13);
                    BlitParams bp;
                    bp.rop = rop;
                    bp.stretchMode = mode;
                    bp.pattern = &brush;
                    StretchAxis ax, ay;
                    // Source column 9 less the origin of 1 is 8, past the picture's three columns.
                    ASSERT_TRUE(NormaliseStretchAxis(mirrored ? 38 : 1, mirrored ? -37 : 37, where == 1 ? 9 : 2, 1, &ax));
                    ASSERT_TRUE(NormaliseStretchAxis(0, 28, 3, 1, &ay));
                    PlaybackLimits limits = before;
                    limits.workPerPixel = 0;
                    limits.workBase = budgeted ? 16 * 36 * 9 : 0;
                    SetPlaybackLimits(limits);
                    {
                        // The limits are already set here, and this scope closes before the fast
                        // run opens its own, so both runs start with new work objects built alike.
                        PlaybackWork work(0);
                        ASSERT_TRUE(CompositeBlitPlain(RasterTarget{&plain.s, &clip}, ax, ay, &src, bp));
                    }
                    {
                        PlaybackWork work(0);
                        ASSERT_TRUE(CompositeBlit(RasterTarget{&fast.s, &clip}, ax, ay, &src, bp));
                    }
                    SetPlaybackLimits(before);
                    // The cast prints the operation as a number; a uint8_t would be streamed as a
                    // character.
                    EXPECT_EQ(plain.bits, fast.bits) << "rop " << int(rop) << " mode " << mode << " where " << where
                                                     << " turn " << turn;
                }
}

}  // namespace
}  // namespace zeph

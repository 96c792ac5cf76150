// Which source pixels a stretched blit draws at each destination pixel.
//
// Both axes follow the same rule.  A negative extent covers the pixels
// origin+extent+1 .. origin, walked backwards, so a negative destination or
// source extent mirrors the picture.  Enlarging (or 1:1), destination pixel
// i shows source pixel floor(((2i+1)*src - 1) / (2*dst)).  Shrinking, source
// pixel s lands on destination pixel floor(((2s+1)*dst - 1) / (2*src)) and
// the pixels that land together are combined by the stretch mode:
// BLACKONWHITE ANDs them, WHITEONBLACK ORs them, COLORONCOLOR keeps one (the
// last of a horizontal group, the first of a vertical one, which is what the
// reference draws).  HALFTONE samples bilinearly at i*src/dst instead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "util/memory_budget.h"

namespace zeph {

// One axis of a stretched blit after negative extents are taken apart.
struct StretchAxis {
    int32_t dstStart = 0;  // first destination pixel (lowest coordinate)
    int32_t dstCount = 0;
    int32_t srcStart = 0;  // first source pixel (lowest coordinate)
    int32_t srcCount = 0;
    bool mirror = false;   // destination runs backwards over the source
    // HALFTONE: the destination pixels that can show (indices from the
    // lowest coordinate; visCount < 0: all of them).  A blit cut by the clip
    // is stretched from the source pixels under the part that shows, one
    // pixel more at each cut edge, onto that part alone.
    int32_t visStart = 0;
    int32_t visCount = -1;
    // HALFTONE: the vertical axis, whose sample positions are summed row by
    // row (in float) where columns multiply theirs out.
    bool rows = false;
    // HALFTONE rows: the sum starts at the frame's first source row (as
    // counted from the source's first) instead of at 0, which decides how it
    // rounds when the blit is cut; the platform does so for 24-bit sources.
    bool rowsFromFrame = false;
    // Where the picture's first pixel lies in the bitmap it was read from
    // (srcStart counts from the picture's): the frame's first row as
    // `rowsFromFrame` counts it is the bitmap's.
    int32_t srcOrigin = 0;
    // HALFTONE: the picture's pixels along this axis (-1: not known), for
    // source rectangles that reach past it.
    int32_t picCount = -1;
};

// An axis that copies its pixels 1:1, unmirrored and not cut down for
// HALFTONE: every stretch mode shows destination pixel i the source pixel
// srcStart + i.
inline bool IsIdentityAxis(const StretchAxis &a) {
    return a.srcCount == a.dstCount && !a.mirror && a.visCount < 0;
}

// False when an extent is 0 (nothing is drawn), an extent is larger than the
// platform's coordinate space, or the span overflows 32 bits.
bool NormaliseStretchAxis(int32_t dst, int32_t dstExtent, int32_t src, int32_t srcExtent,
                          StretchAxis *out);

// For destination pixels from .. to-1 of an axis (indices from the lowest
// coordinate, 0 .. dstCount-1), the first and last source pixels (absolute
// coordinates) that land on each, and with `halftone` the HALFTONE samples.
// Only the range asked for is built, so a huge extent cut down by the clip
// costs nothing.
struct AxisMap {
    int32_t from = 0;
    BudgetVector<int32_t> lo, hi;
    // HALFTONE: the two source pixels each destination pixel blends and the
    // weight of the second (0 <= weight < 1).
    BudgetVector<int32_t> near0, near1;
    BudgetVector<double> weight;
    int32_t Lo(int32_t i) const { return lo[static_cast<size_t>(i - from)]; }
    int32_t Hi(int32_t i) const { return hi[static_cast<size_t>(i - from)]; }
};
void BuildAxisMap(const StretchAxis &axis, int32_t from, int32_t to, AxisMap *out, bool halftone = true);
inline void BuildAxisMap(const StretchAxis &axis, AxisMap *out) {
    BuildAxisMap(axis, 0, axis.dstCount, out);
}

// Cuts the groups of source pixels of a shrinking, unmirrored axis that
// reach past the picture's pixels 0 .. size-1 to their part inside it, as
// only those count: a group across the right edge shows its last column
// inside, one across the top its first row inside.  Groups wholly outside
// stay so (they draw nothing); mirrored axes are left as they are.
void CutGroupsToPicture(const StretchAxis &axis, int32_t size, AxisMap *map);

// A 32-bit source picture, row 0 at the top.  `coverage`, when given, marks
// the pixels that exist (an RLE picture's skipped pixels draw nothing).
struct SourceImage {
    const uint32_t *pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    size_t pitch = 0;  // pixels per row
    const uint8_t *coverage = nullptr;
};

// Stretch modes as SetStretchBltMode numbers them.
constexpr int kStretchBlackOnWhite = 1;
constexpr int kStretchWhiteOnBlack = 2;
constexpr int kStretchColorOnColor = 3;
constexpr int kStretchHalftone = 4;

// Fills out[0 .. dx1-dx0) with the source colours of destination row `dy`
// (an index into the y axis' destination pixels) and columns dx0..dx1-1
// (indices into the x axis' destination pixels).  mask[i] is 0 where no
// source pixel exists (outside the picture or not covered).
void SampleStretchRow(const SourceImage &src, const StretchAxis &ax, const AxisMap &mx,
                      const StretchAxis &ay, const AxisMap &my, int mode, int32_t dy,
                      int32_t dx0, int32_t dx1, uint32_t *out, uint8_t *mask);

}  // namespace zeph

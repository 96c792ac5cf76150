// Compositing pictures onto a surface: the pixel pipeline of every blit.
//
// For each destination row inside the clip the pipeline reads the source
// row through the stretch mapping, the pattern row and the destination row,
// combines them by a ternary raster operation (MaskBlt's mask choosing
// between two), by source-over alpha or by a transparent colour, and writes
// the result.  Everything here is in device pixels: the device context
// resolves coordinates, colours and the brush before it calls in.
//
// One plain path does every case.  Fast paths for common cases sit in a
// table in front of it, each for the cases its test accepts, and must write
// the pixels the plain path writes (the span fills' switch turns them off).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/dib_decode.h"
#include "raster/paint.h"
#include "raster/region.h"
#include "raster/stretch.h"
#include "raster/surface.h"
#include "raster/wide_line.h"
#include "util/memory_budget.h"

namespace zeph {

// A picture to blit from: 0xAARRGGBB, row 0 at the top.  Its pixel (0, 0)
// sits at (originX, originY) of the source's coordinates, so a window of a
// large surface can stand for the whole.  `coverage` (empty, or one byte
// per pixel) marks the pixels that exist.
struct Picture {
    int32_t width = 0, height = 0;
    int32_t originX = 0, originY = 0;
    BudgetVector<uint32_t> pixels;
    BudgetVector<uint8_t> coverage;
    bool hasAlpha = false;
    int32_t bitCount = 0;  // the bits per pixel of the bitmap it was read from (0: not known)
    SourceImage Image() const {
        return SourceImage{pixels.data(), width, height, static_cast<size_t>(width),
                           coverage.empty() ? nullptr : coverage.data()};
    }
};

// Reads `area` (device pixels, inside the surface) of a surface.  A
// monochrome device bitmap (`monoDdb`) shows its 0 bits in `fg` and its 1
// bits in `bg`; plain 32-bit storage keeps its alpha byte.
void PictureFromSurface(const Surface &s, const IRect &area, bool monoDdb, uint32_t fg,
                        uint32_t bg, Picture *out);

enum class BlitMode { kRop, kAlpha, kTransparent };

// How source, pattern and destination combine.
struct BlitParams {
    BlitMode mode = BlitMode::kRop;
    uint8_t rop = 0xCC;  // ternary raster operation (kRop)
    int stretchMode = kStretchColorOnColor;  // kRop only; the others sample COLORONCOLOR
    uint8_t constantAlpha = 255;  // kAlpha
    bool perPixelAlpha = false;   // kAlpha
    uint32_t transparent = 0;     // kTransparent: the colour (0x00RRGGBB) that is left out
    // MaskBlt: where the mask picture is 0 (black), backRop replaces rop.
    const Picture *mask = nullptr;
    int32_t maskDx = 0, maskDy = 0;  // mask coordinate = source coordinate + offset
    uint8_t backRop = 0xAA;
    // The brush, for operations that read a pattern; an operation that
    // needs one draws nothing without it.
    const Paint *pattern = nullptr;
};

// Which inputs the operation reads.
bool BlitReadsSource(const BlitParams &bp);
bool BlitReadsPattern(const BlitParams &bp);

// Composites the destination pixels of the two axes (see NormaliseStretchAxis)
// from the source pixels the stretch mapping picks.  False when the
// operation reads a source and none is given.
bool CompositeBlit(const RasterTarget &t, const StretchAxis &ax, const StretchAxis &ay,
                   const Picture *src, const BlitParams &bp);

// The rows of a source picture `width` x `height` (top row 0, at the
// source's origin, every pixel present) that CompositeBlit reads for the
// blit, for a caller that can then make fewer of them: one flag a row in
// `rows`.  False when the blit may read any row (`rows` is left alone).
bool BlitSourceRows(const RasterTarget &t, const StretchAxis &ax, const StretchAxis &ay,
                    int32_t width, int32_t height, const BlitParams &bp,
                    BudgetVector<uint8_t> *rows);

// SRCCOPY of a DIB at its own size, unmirrored: every destination pixel
// shows the source pixel under it, so rows can be decoded straight into
// the surface instead of into a picture first.  (A fast path: false when
// fast paths are off.)
bool TakesDibCopy(const StretchAxis &ax, const StretchAxis &ay, const BlitParams &bp);
// Draws such a blit from the rows of an uncompressed DIB: the pixels
// CompositeBlit draws from the DIB's picture.
void CompositeDibCopy(const RasterTarget &t, const StretchAxis &ax, const StretchAxis &ay,
                      const DibRowDecoder &dib);

// The plain path alone (tests compare the fast paths with it).
bool CompositeBlitPlain(const RasterTarget &t, const StretchAxis &ax, const StretchAxis &ay,
                        const Picture *src, const BlitParams &bp);

// Parallelogram blit: destination pixels whose centre lies inside the
// parallelogram spanned by p[0] (upper left), p[1] (upper right) and p[2]
// (lower left) take the source pixel of rectangle (sx, sy, sw, sh) it maps
// back to, combined by `rop` with `pattern` (when the operation reads one).
// Where `mask` is given, its 0 (black) pixels, at source coordinate plus
// (mdx, mdy), leave the destination alone.  False when the parallelogram
// is degenerate.
bool CompositeParallelogram(const RasterTarget &t, const DevPoint p[3], const Picture &src,
                            double sx, double sy, double sw, double sh, uint8_t rop,
                            const Paint *pattern, const Picture *mask, double mdx, double mdy);

}  // namespace zeph

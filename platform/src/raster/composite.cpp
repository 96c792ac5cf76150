// The blit pipeline: the plain path, the table of fast paths in front of it,
// and the parallelogram blit of rotated and PlgBlt destinations.
#include "raster/composite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/blend.h"
#include "raster/rop3.h"
#include "util/memory_budget.h"
#include "util/work_budget.h"

namespace zeph {
namespace {

inline int32_t Mod(int64_t a, int32_t m) {
    int64_t r = a % m;
    return static_cast<int32_t>(r < 0 ? r + m : r);
}

inline IRect SurfaceRect(const Surface &s) { return IRect{0, 0, s.width, s.height}; }

// Colours of the brush along part of a row.
void PatternRow(const Surface &s, const Paint &p, int32_t y, int32_t x0, int32_t n,
                uint32_t *out) {
    if (!p.pattern || p.patWidth <= 0 || p.patHeight <= 0) {
        std::fill(out, out + n, PixelToRgb(s, p.pixel));
        return;
    }
    int32_t py = Mod(int64_t{y} - p.originY, p.patHeight);
    const uint32_t *prow = p.patPixels.data() + static_cast<size_t>(py) * p.patWidth;
    int32_t px = Mod(int64_t{x0} - p.originX, p.patWidth);
    for (int32_t i = 0; i < n; ++i) {
        out[i] = PixelToRgb(s, prow[px]);
        if (++px == p.patWidth) px = 0;
    }
}

// Calls fn(rect) for every part of `r` inside the target's clip.
template <typename Fn>
void ForEachClipRect(const RasterTarget &t, const IRect &r, Fn fn) {
    if (!t.clip) {
        IRect c = IntersectRects(r, SurfaceRect(*t.surface));
        if (!c.Empty()) fn(c);
        return;
    }
    if (IntersectRects(t.clip->bounds, r).Empty()) return;
    for (const IRect &rect : t.clip->rects) {
        IRect c = IntersectRects(rect, r);
        if (!c.Empty()) fn(c);
    }
}

IRect AxesRect(const StretchAxis &ax, const StretchAxis &ay) {
    auto clampAdd = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(std::min<int64_t>(int64_t{a} + b, INT32_MAX));
    };
    return IRect{ax.dstStart, ay.dstStart, clampAdd(ax.dstStart, ax.dstCount),
                 clampAdd(ay.dstStart, ay.dstCount)};
}

bool Stretched(const StretchAxis &ax, const StretchAxis &ay) {
    return ax.mirror || ay.mirror || ax.srcCount != ax.dstCount || ay.srcCount != ay.dstCount;
}

// ---- Fast paths ------------------------------------------------------------------

// A fast path: whether it draws a blit, and its pixels inside one rectangle
// of the clip (source axes already moved to the picture's own coordinates).
struct FastBlit {
    const char *name;
    bool (*takes)(const Surface &s, const StretchAxis &ax, const StretchAxis &ay,
                  const Picture *src, const BlitParams &bp);
    void (*run)(const Surface &s, const IRect &c, const StretchAxis &sx, const StretchAxis &sy,
                const Picture *src, const BlitParams &bp);
};

// SRCCOPY of every existing source pixel at its own size: destination pixel
// i of an axis shows source pixel srcStart + i, so rows are written straight
// from the picture.
bool TakesPlainCopy(const Surface &, const StretchAxis &ax, const StretchAxis &ay,
                    const Picture *src, const BlitParams &bp) {
    // At its own size every stretch mode shows the pixel under each
    // destination pixel (HALFTONE's bilinear sample has weight 0).
    return bp.mode == BlitMode::kRop && bp.rop == 0xCC && !bp.mask && src &&
           src->coverage.empty() && !Stretched(ax, ay);
}

void RunPlainCopy(const Surface &s, const IRect &c, const StretchAxis &sx, const StretchAxis &sy,
                  const Picture *src, const BlitParams &) {
    // The columns of the rectangle whose source pixel lies in the picture.
    int64_t first = int64_t{sx.srcStart} + (c.left - sx.dstStart);
    int64_t lo = std::max<int64_t>(first, 0), hi = std::min<int64_t>(first + (c.right - c.left), src->width);
    if (lo >= hi) return;
    const int32_t x = static_cast<int32_t>(c.left + (lo - first)), n = static_cast<int32_t>(hi - lo);
    for (int32_t y = c.top; y < c.bottom; ++y) {
        int64_t row = int64_t{sy.srcStart} + (y - sy.dstStart);
        if (row < 0 || row >= src->height) continue;
        WriteRgbRow(s, y, x, n, src->pixels.data() + static_cast<size_t>(row) * src->width + lo,
                    nullptr);
    }
}

// A solid brush, as the pattern rows read one.
inline bool SolidBrush(const Paint &p) { return !p.pattern || p.patWidth <= 0 || p.patHeight <= 0; }

// An operation that reads a source of one pixel (a 1 x 1 source rectangle),
// with a solid brush or none, onto 24 bits: every stretch mode shows that
// pixel at every destination pixel (HALFTONE blends it with itself), so each
// stored bit becomes the operation's bit over the destination's, set,
// cleared, kept or inverted alike across the blit.
bool TakesOneSourcePixel(const Surface &s, const StretchAxis &ax, const StretchAxis &ay, const Picture *src,
                         const BlitParams &bp) {
    return bp.mode == BlitMode::kRop && !bp.mask && src && s.bpp == 24 && Rop3UsesSource(bp.rop) &&
           ax.srcCount == 1 && ay.srcCount == 1 && (!Rop3UsesPattern(bp.rop) || SolidBrush(*bp.pattern));
}

void RunOneSourcePixel(const Surface &s, const IRect &c, const StretchAxis &sx, const StretchAxis &sy,
                       const Picture *src, const BlitParams &bp) {
    const SourceImage img = src->Image();
    const int32_t x = sx.srcStart, y = sy.srcStart;
    const bool exists = x >= 0 && y >= 0 && x < img.width && y < img.height &&
                        (!img.coverage || img.coverage[static_cast<size_t>(y) * img.pitch + x]);
    const uint32_t sp = exists ? img.pixels[static_cast<size_t>(y) * img.pitch + x] : 0;
    const uint32_t pp = Rop3UsesPattern(bp.rop) ? PixelToRgb(s, bp.pattern->pixel) : 0;
    const uint32_t f = Rop3General(bp.rop, pp, sp, 0), k = Rop3General(bp.rop, pp, sp, 0xFFFFFFFFu);
    const BitRun24 run(f, (f ^ k) & 0xFFFFFF);
    // HALFTONE charges its samples row by row, as the sampler does, and
    // draws no row the budget refuses; every row counts as written, as the
    // plain path's rows do.
    const bool charged = bp.stretchMode == kStretchHalftone && !(IsIdentityAxis(sx) && IsIdentityAxis(sy));
    const int32_t n = c.right - c.left;
    for (int32_t row = c.top; row < c.bottom; ++row) {
        NoteWritten(s, row, c.left, c.right);
        if ((charged && !ChargeWork(16 * uint64_t(n))) || !exists) continue;
        run.Apply(s.Row(row) + 3 * static_cast<int64_t>(c.left), n);
    }
}

// SRCCOPY of a stretched (or mirrored) picture onto 24 bits where each
// destination pixel shows one source pixel: every mode but HALFTONE, and
// BLACKONWHITE and WHITEONBLACK only when neither axis shrinks (nothing to
// combine).  Destination row y shows source row Lo, column i source column
// Hi, as the plain path picks them; rows that show the same source row as
// the one above are copied from it.
bool TakesStretchedCopy(const Surface &s, const StretchAxis &ax, const StretchAxis &ay,
                        const Picture *src, const BlitParams &bp) {
    const bool combine = bp.stretchMode == kStretchBlackOnWhite || bp.stretchMode == kStretchWhiteOnBlack;
    return bp.mode == BlitMode::kRop && bp.rop == 0xCC && !bp.mask && src && src->coverage.empty() &&
           s.bpp == 24 && bp.stretchMode != kStretchHalftone &&
           (!combine || (ax.srcCount <= ax.dstCount && ay.srcCount <= ay.dstCount));
}

void RunStretchedCopy(const Surface &s, const IRect &c, const StretchAxis &sx, const StretchAxis &sy,
                      const Picture *src, const BlitParams &) {
    const int32_t i0 = c.left - sx.dstStart, i1 = c.right - sx.dstStart;
    AxisMap mx, my;
    BuildAxisMap(sx, i0, i1, &mx, false);
    BuildAxisMap(sy, c.top - sy.dstStart, c.bottom - sy.dstStart, &my, false);
    CutGroupsToPicture(sx, src->width, &mx);
    CutGroupsToPicture(sy, src->height, &my);
    // The source columns run one way along the row, so the columns inside
    // the picture are one stretch [a, b) of it.
    int32_t a = i0, b = i1;
    while (a < b && (mx.Hi(a) < 0 || mx.Hi(a) >= src->width)) ++a;
    while (b > a && (mx.Hi(b - 1) < 0 || mx.Hi(b - 1) >= src->width)) --b;
    const int32_t *cols = mx.hi.data() + (a - mx.from);
    const int32_t n = b - a;
    const int64_t left = 3 * (int64_t{c.left} + (a - i0));
    int64_t lastRow = -1;
    const uint8_t *lastOut = nullptr;
    for (int32_t y = c.top; y < c.bottom; ++y) {
        NoteWritten(s, y, c.left, c.right);
        const int64_t row = my.Lo(y - sy.dstStart);
        if (row < 0 || row >= src->height || n <= 0) continue;
        uint8_t *q = s.Row(y) + left;
        if (row == lastRow) {
            std::memcpy(q, lastOut, 3 * static_cast<size_t>(n));
        } else {
            const uint32_t *line = src->pixels.data() + static_cast<size_t>(row) * src->width;
            int32_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            // Each pixel but the last as one word: its fourth byte is the
            // next pixel's first, which that pixel writes over.
            for (; i + 1 < n; ++i) std::memcpy(q + 3 * i, &line[cols[i]], 4);
#endif
            for (; i < n; ++i) {
                const uint32_t v = line[cols[i]];
                q[3 * i] = static_cast<uint8_t>(v);
                q[3 * i + 1] = static_cast<uint8_t>(v >> 8);
                q[3 * i + 2] = static_cast<uint8_t>(v >> 16);
            }
        }
        lastRow = row;
        lastOut = q;
    }
}

// PATCOPY with a solid brush: one colour over the rectangle.
bool TakesSolidPatternCopy(const Surface &, const StretchAxis &, const StretchAxis &,
                           const Picture *, const BlitParams &bp) {
    const Paint *p = bp.pattern;
    return bp.mode == BlitMode::kRop && bp.rop == 0xF0 && !bp.mask && p && SolidBrush(*p);
}

void RunSolidPatternCopy(const Surface &s, const IRect &c, const StretchAxis &, const StretchAxis &,
                         const Picture *, const BlitParams &bp) {
    const int32_t n = c.right - c.left;
    BudgetVector<uint32_t> row(static_cast<size_t>(n), PixelToRgb(s, bp.pattern->pixel));
    for (int32_t y = c.top; y < c.bottom; ++y) WriteRgbRow(s, y, c.left, n, row.data(), nullptr);
}

// An operation of brush and destination alone on 24 bits: the brush's
// binary operation on the stored pixels, bit for bit, through the span
// filler (a hatched brush with see-through parts is left to the plain path,
// which paints both of its colours).
bool TakesBrushFill(const Surface &s, const StretchAxis &, const StretchAxis &, const Picture *,
                    const BlitParams &bp) {
    return bp.mode == BlitMode::kRop && !bp.mask && !Rop3UsesSource(bp.rop) && s.bpp == 24 &&
           (!Rop3UsesPattern(bp.rop) || (bp.pattern && bp.pattern->patMask.empty()));
}

void RunBrushFill(const Surface &s, const IRect &c, const StretchAxis &, const StretchAxis &,
                  const Picture *, const BlitParams &bp) {
    Paint fill = Rop3UsesPattern(bp.rop) ? *bp.pattern : Paint{};
    fill.rop2 = Rop3ToRop2(bp.rop);
    if (fill.patWidth <= 0 || fill.patHeight <= 0) fill.pattern = false;  // as the pattern rows read it
    FillRectangle(RasterTarget{&s, nullptr}, c, fill);
}

const FastBlit kFastBlits[] = {
    {"plain copy", TakesPlainCopy, RunPlainCopy},
    {"one source pixel", TakesOneSourcePixel, RunOneSourcePixel},
    {"stretched copy", TakesStretchedCopy, RunStretchedCopy},
    {"brush fill", TakesBrushFill, RunBrushFill},
    {"solid pattern copy", TakesSolidPatternCopy, RunSolidPatternCopy},
};

// ---- The plain path --------------------------------------------------------------

// What one blit reads, and the state its rows share.
struct BlitRun {
    const Surface &s;
    const BlitParams &bp;
    bool usesS, usesP, usesD;
    StretchAxis ax, ay;  // destination axes, source in the source's coordinates
    StretchAxis sx, sy;  // the same with the source moved to the picture's own
    StretchAxis mxAxis, myAxis;  // the mask's axes
    SourceImage img, maskImg;
};

// Rows of one rectangle of the clip through the plain pipeline.
void CompositeRect(const BlitRun &r, const IRect &c) {
    const Surface &s = r.s;
    const BlitParams &bp = r.bp;
    const bool maskBlt = bp.mask != nullptr;
    const int32_t n = c.right - c.left;
    const int32_t i0 = c.left - r.ax.dstStart, i1 = c.right - r.ax.dstStart;
    AxisMap mx, my, mmx, mmy;
    const int mode = bp.mode == BlitMode::kRop ? bp.stretchMode : kStretchColorOnColor;
    const bool halftone = r.usesS && mode == kStretchHalftone;
    BuildAxisMap(r.sx, i0, i1, &mx, halftone);
    BuildAxisMap(r.sy, c.top - r.ay.dstStart, c.bottom - r.ay.dstStart, &my, halftone);
    CutGroupsToPicture(r.sx, r.img.width, &mx);
    CutGroupsToPicture(r.sy, r.img.height, &my);
    if (maskBlt) {
        BuildAxisMap(r.mxAxis, i0, i1, &mmx, false);
        BuildAxisMap(r.myAxis, c.top - r.ay.dstStart, c.bottom - r.ay.dstStart, &mmy, false);
    }
    BudgetVector<uint32_t> srow(n, 0), prow(n, 0), drow(n, 0), out(n), back, mrow;
    BudgetVector<uint8_t> smask(n, 1), mmask;
    for (int32_t y = c.top; y < c.bottom; ++y) {
        const int32_t dy = y - r.ay.dstStart;
        if (r.usesS) {
            SampleStretchRow(r.img, r.sx, mx, r.sy, my, mode, dy, i0, i1, srow.data(), smask.data());
        }
        // Operations that do not read the destination need not fetch it.
        if (r.usesD) ReadRgbRow(s, y, c.left, n, drow.data());
        switch (bp.mode) {
        case BlitMode::kRop: {
            if (r.usesP) PatternRow(s, *bp.pattern, y, c.left, n, prow.data());
            out = drow;
            Rop3Row(bp.rop, out.data(), srow.data(), prow.data(), n);
            if (maskBlt) {
                back = drow;
                Rop3Row(bp.backRop, back.data(), srow.data(), prow.data(), n);
                mrow.assign(n, 0);
                mmask.assign(n, 0);
                SampleStretchRow(r.maskImg, r.mxAxis, mmx, r.myAxis, mmy, kStretchColorOnColor, dy,
                                 i0, i1, mrow.data(), mmask.data());
                // Mask pixels that are set (white) take the foreground operation.
                for (int32_t i = 0; i < n; ++i)
                    if (!(mmask[i] && (mrow[i] & 0xFFFFFF))) out[i] = back[i];
            }
            WriteRgbRow(s, y, c.left, n, out.data(), r.usesS ? smask.data() : nullptr);
            break;
        }
        case BlitMode::kAlpha:
            AlphaBlendRow(drow.data(), srow.data(), smask.data(), n, bp.constantAlpha,
                          bp.perPixelAlpha);
            WriteRgbRow(s, y, c.left, n, drow.data(), smask.data());
            break;
        case BlitMode::kTransparent:
            TransparentRow(drow.data(), srow.data(), smask.data(), n, bp.transparent);
            WriteRgbRow(s, y, c.left, n, drow.data(), smask.data());
            break;
        }
    }
}

bool Composite(const RasterTarget &t, const StretchAxis &ax, const StretchAxis &ay,
               const Picture *src, const BlitParams &bp, bool fast) {
    if (!t.surface) return true;
    const Surface &s = *t.surface;
    const bool usesS = BlitReadsSource(bp);
    if (usesS && !src) return false;
    const bool usesP = BlitReadsPattern(bp);
    if (usesP && !bp.pattern) return true;
    BlitRun r{s, bp, usesS, usesP,
              bp.mode != BlitMode::kRop || Rop3UsesDest(bp.rop) || bp.mask != nullptr,
              ax, ay, ax, ay, ax, ay, SourceImage{}, SourceImage{}};
    if (src) {
        r.sx.srcStart -= src->originX;
        r.sy.srcStart -= src->originY;
        r.img = src->Image();
    }
    r.mxAxis = r.sx;
    r.myAxis = r.sy;
    if (bp.mask) {
        r.maskImg = bp.mask->Image();
        r.mxAxis.srcStart = ax.srcStart + bp.maskDx - bp.mask->originX;
        r.myAxis.srcStart = ay.srcStart + bp.maskDy - bp.mask->originY;
    }
    // HALFTONE stretches onto the part of the destination the clip leaves
    // (a blit of the source's own size, unmirrored, is not stretched).
    IRect vis = IntersectRects(AxesRect(ax, ay), t.clip ? t.clip->bounds : SurfaceRect(s));
    if (vis.Empty()) return true;
    if (Stretched(ax, ay)) {
        r.sx.visStart = vis.left - ax.dstStart;
        r.sx.visCount = vis.right - vis.left;
        r.sy.visStart = vis.top - ay.dstStart;
        r.sy.visCount = vis.bottom - vis.top;
        r.sy.rows = true;
        r.sy.rowsFromFrame = src && src->bitCount == 24;
        if (src) r.sy.srcOrigin = src->originY;
        if (src) r.sx.picCount = src->width, r.sy.picCount = src->height;
    }
    const FastBlit *path = nullptr;
    if (fast)
        for (const FastBlit &f : kFastBlits)
            if (f.takes(s, ax, ay, src, bp)) {
                path = &f;
                break;
            }
    ForEachClipRect(t, AxesRect(ax, ay), [&](const IRect &c) {
        if (path)
            path->run(s, c, r.sx, r.sy, src, bp);
        else
            CompositeRect(r, c);
    });
    return true;
}

}  // namespace

void PictureFromSurface(const Surface &s, const IRect &area, bool monoDdb, uint32_t fg,
                        uint32_t bg, Picture *out) {
    out->originX = area.left;
    out->originY = area.top;
    out->width = area.right - area.left;
    out->height = area.bottom - area.top;
    out->pixels.assign(static_cast<size_t>(out->width) * out->height, 0);
    out->coverage.clear();
    out->hasAlpha = s.bpp == 32;
    out->bitCount = s.bpp;
    for (int32_t y = 0; y < out->height; ++y) {
        uint32_t *row = out->pixels.data() + static_cast<size_t>(y) * out->width;
        if (monoDdb) {
            for (int32_t x = 0; x < out->width; ++x)
                row[x] = (ReadPixelValue(s, area.left + x, area.top + y) & 1) ? bg : fg;
        } else if (s.bpp == 32 && s.redMask == 0xFF0000 && s.greenMask == 0xFF00 &&
                   s.blueMask == 0xFF) {
            // Plain 32-bit storage keeps its alpha byte for AlphaBlend.
            const uint8_t *p = s.Row(area.top + y) + 4 * static_cast<int64_t>(area.left);
            for (int32_t x = 0; x < out->width; ++x, p += 4)
                row[x] = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        } else {
            ReadRgbRow(s, area.top + y, area.left, out->width, row);
        }
    }
}

bool BlitReadsSource(const BlitParams &bp) {
    return bp.mode != BlitMode::kRop || Rop3UsesSource(bp.rop) ||
           (bp.mask && Rop3UsesSource(bp.backRop));
}

bool BlitReadsPattern(const BlitParams &bp) {
    return bp.mode == BlitMode::kRop &&
           (Rop3UsesPattern(bp.rop) || (bp.mask && Rop3UsesPattern(bp.backRop)));
}

bool CompositeBlit(const RasterTarget &t, const StretchAxis &ax, const StretchAxis &ay,
                   const Picture *src, const BlitParams &bp) {
    return Composite(t, ax, ay, src, bp, FastPaths());
}

bool BlitSourceRows(const RasterTarget &t, const StretchAxis &ax, const StretchAxis &ay,
                    int32_t width, int32_t height, const BlitParams &bp,
                    BudgetVector<uint8_t> *rows) {
    if (!t.surface || !FastPaths() || height <= 0) return false;
    const Surface &s = *t.surface;
    Picture shape;
    shape.width = width;
    shape.height = height;
    // Only the copies that show one source pixel at each destination pixel
    // say which rows they read: destination row i shows source row Lo(i).
    if (!TakesPlainCopy(s, ax, ay, &shape, bp) && !TakesStretchedCopy(s, ax, ay, &shape, bp))
        return false;
    rows->assign(static_cast<size_t>(height), 0);
    IRect vis = IntersectRects(AxesRect(ax, ay), t.clip ? t.clip->bounds : SurfaceRect(s));
    if (vis.Empty()) return true;
    AxisMap my;
    BuildAxisMap(ay, vis.top - ay.dstStart, vis.bottom - ay.dstStart, &my, false);
    CutGroupsToPicture(ay, height, &my);
    for (int32_t row : my.lo)
        if (row >= 0 && row < height) (*rows)[static_cast<size_t>(row)] = 1;
    return true;
}

bool TakesDibCopy(const StretchAxis &ax, const StretchAxis &ay, const BlitParams &bp) {
    return FastPaths() && bp.mode == BlitMode::kRop && bp.rop == 0xCC && !bp.mask && !Stretched(ax, ay);
}

void CompositeDibCopy(const RasterTarget &t, const StretchAxis &ax, const StretchAxis &ay,
                      const DibRowDecoder &dib) {
    if (!t.surface) return;
    const Surface &s = *t.surface;
    const int32_t width = dib.Format().width, height = dib.Format().height;
    BudgetVector<uint32_t> row;
    // As the plain copy draws a picture of the DIB: in each rectangle of the
    // clip, the columns and rows whose source pixel lies in the DIB.
    ForEachClipRect(t, AxesRect(ax, ay), [&](const IRect &c) {
        const int64_t first = int64_t{ax.srcStart} + (c.left - ax.dstStart);
        const int64_t lo = std::max<int64_t>(first, 0), hi = std::min<int64_t>(first + (c.right - c.left), width);
        if (lo >= hi) return;
        const int32_t x = static_cast<int32_t>(c.left + (lo - first)), n = static_cast<int32_t>(hi - lo);
        for (int32_t y = c.top; y < c.bottom; ++y) {
            const int64_t pictureRow = int64_t{ay.srcStart} + (y - ay.dstStart);
            if (pictureRow < 0 || pictureRow >= height) continue;
            const int32_t stored = dib.StoredRow(static_cast<int32_t>(pictureRow));
            // 24 bits onto 24 bits: the stored bytes are the pixels.
            if (const uint8_t *bytes = s.bpp == 24 ? dib.Row24(stored) : nullptr) {
                NoteWritten(s, y, x, x + n);
                std::memcpy(s.Row(y) + 3 * static_cast<int64_t>(x), bytes + 3 * lo, 3 * static_cast<size_t>(n));
                continue;
            }
            // 8 bits onto 24 bits: each index through the colour table.
            if (s.bpp == 24 && dib.Write8To24(stored, static_cast<int32_t>(lo), n, s.Row(y) + 3 * static_cast<int64_t>(x))) {
                NoteWritten(s, y, x, x + n);
                continue;
            }
            row.resize(static_cast<size_t>(n));
            dib.Read(stored, static_cast<int32_t>(lo), n, row.data());
            WriteRgbRow(s, y, x, n, row.data(), nullptr);
        }
    });
}

bool CompositeBlitPlain(const RasterTarget &t, const StretchAxis &ax, const StretchAxis &ay,
                        const Picture *src, const BlitParams &bp) {
    return Composite(t, ax, ay, src, bp, false);
}

bool CompositeParallelogram(const RasterTarget &t, const DevPoint p[3], const Picture &src,
                            double sx, double sy, double sw, double sh, uint8_t rop,
                            const Paint *pattern, const Picture *mask, double mdx, double mdy) {
    if (!t.surface) return true;
    const Surface &s = *t.surface;
    // Source (u, v) -> device: p0 + (u/sw) * (p1 - p0) + (v/sh) * (p2 - p0).
    double ax = (p[1].x - p[0].x) / sw, ay = (p[1].y - p[0].y) / sw;
    double bx = (p[2].x - p[0].x) / sh, by = (p[2].y - p[0].y) / sh;
    double det = ax * by - ay * bx;
    if (det == 0 || !std::isfinite(det)) return false;
    double minX = std::min({p[0].x, p[1].x, p[2].x, p[1].x + p[2].x - p[0].x});
    double maxX = std::max({p[0].x, p[1].x, p[2].x, p[1].x + p[2].x - p[0].x});
    double minY = std::min({p[0].y, p[1].y, p[2].y, p[1].y + p[2].y - p[0].y});
    double maxY = std::max({p[0].y, p[1].y, p[2].y, p[1].y + p[2].y - p[0].y});
    IRect box{static_cast<int32_t>(std::clamp(std::floor(minX), -1e9, 1e9)),
              static_cast<int32_t>(std::clamp(std::floor(minY), -1e9, 1e9)),
              static_cast<int32_t>(std::clamp(std::ceil(maxX), -1e9, 1e9)),
              static_cast<int32_t>(std::clamp(std::ceil(maxY), -1e9, 1e9))};
    const bool usesP = Rop3UsesPattern(rop);
    if (usesP && !pattern) return true;
    SourceImage img = src.Image();
    SourceImage mimg = mask ? mask->Image() : SourceImage{};
    BudgetVector<uint32_t> row, srow, prow;
    BudgetVector<uint8_t> on;
    ForEachClipRect(t, box, [&](const IRect &c) {
        const int32_t n = c.right - c.left;
        row.resize(n);
        srow.assign(n, 0);
        prow.assign(n, 0);
        on.assign(n, 0);
        for (int32_t y = c.top; y < c.bottom; ++y) {
            for (int32_t i = 0; i < n; ++i) {
                double qx = c.left + i + 0.5 - p[0].x, qy = y + 0.5 - p[0].y;
                double u = (qx * by - qy * bx) / det, v = (ax * qy - ay * qx) / det;
                on[i] = 0;
                if (u < 0 || v < 0 || u >= sw || v >= sh) continue;
                int32_t px = static_cast<int32_t>(std::floor(sx + u)) - src.originX;
                int32_t py = static_cast<int32_t>(std::floor(sy + v)) - src.originY;
                if (px < 0 || py < 0 || px >= img.width || py >= img.height) continue;
                if (img.coverage && !img.coverage[static_cast<size_t>(py) * img.pitch + px]) continue;
                if (mask) {
                    int32_t mx = static_cast<int32_t>(std::floor(sx + u + mdx)) - mask->originX;
                    int32_t my = static_cast<int32_t>(std::floor(sy + v + mdy)) - mask->originY;
                    if (mx < 0 || my < 0 || mx >= mimg.width || my >= mimg.height) continue;
                    if (!(mimg.pixels[static_cast<size_t>(my) * mimg.pitch + mx] & 0xFFFFFF)) continue;
                }
                srow[i] = img.pixels[static_cast<size_t>(py) * img.pitch + px];
                on[i] = 1;
            }
            ReadRgbRow(s, y, c.left, n, row.data());
            if (usesP) PatternRow(s, *pattern, y, c.left, n, prow.data());
            Rop3Row(rop, row.data(), srow.data(), prow.data(), n);
            WriteRgbRow(s, y, c.left, n, row.data(), on.data());
        }
    });
    return true;
}

}  // namespace zeph

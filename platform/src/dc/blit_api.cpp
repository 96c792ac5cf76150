// The blit functions of the drawing API: PatBlt, BitBlt, StretchBlt, MaskBlt,
// PlgBlt, StretchDIBits, SetDIBitsToDevice, AlphaBlend, TransparentBlt,
// GradientFill, and the DIB transfers GetDIBits, SetDIBits, CreateDIBitmap.
//
// Destination rectangles go through the DC's logical-to-device transform;
// a negative device extent (given, or made by a mirroring mapping) covers
// the pixels origin+extent+1 .. origin and mirrors the picture.  Pixels are
// combined as colours (0x00RRGGBB) and written through the DC's clip.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dc/blit.h"
#include "dc/dc.h"
#include "raster/composite.h"
#include "raster/dib_decode.h"
#include "raster/gradient.h"
#include "raster/rop3.h"
#include "raster/stretch.h"
#include "util/limits.h"
#include "util/work_budget.h"
#include "util/memory_budget.h"

namespace zeph {
namespace {

DibPalette DcPalette(DeviceContext *dc, BudgetVector<uint32_t> *store) {
    if (dc && dc->s.palette && !dc->s.palette->entries.empty()) {
        store->clear();
        for (const PALETTEENTRY &e : dc->s.palette->entries)
            store->push_back((uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue);
        return DibPalette{store->data(), static_cast<uint32_t>(store->size())};
    }
    return DefaultDibPalette();
}

// `rows`, when given, flags the only rows (top row 0) the caller reads.
bool PictureFromDib(DeviceContext *dc, const DibView &dib, Picture *out, const uint8_t *rows = nullptr) {
    BudgetVector<uint32_t> store;
    DibPalette pal = DcPalette(dc, &store);
    DecodedDib d;
    if (DecodeDib(dib.info, dib.bits, dib.usage, &pal, &d, rows) != DibStatus::kOk) return false;
    out->width = d.width;
    out->height = d.height;
    out->originX = out->originY = 0;
    out->pixels = std::move(d.pixels);
    out->coverage = std::move(d.coverage);
    out->hasAlpha = d.hasAlpha;
    out->bitCount = d.bitCount;
    return true;
}

inline IRect SurfaceRect(const Surface &s) { return IRect{0, 0, s.width, s.height}; }

// Charges a blit's visible destination pixels (two units each: a blit reads
// as well as writes) to the playback's budget: false once it is spent (the
// blit then draws nothing).
bool ChargeBlit(const RasterTarget &t, IRect box) {
    box = IntersectRects(box, t.clip ? t.clip->bounds : SurfaceRect(*t.surface));
    const uint64_t w = uint64_t(int64_t{box.right} - box.left), h = uint64_t(int64_t{box.bottom} - box.top);
    return ChargeWork(16 + 2 * w * h);
}

// The core of every rectangular blit: the brush resolved for operations
// that read a pattern, then the rasteriser's compositing.
bool RunBlit(DeviceContext &dc, const StretchAxis &ax, const StretchAxis &ay, const Picture *src,
             BlitParams bp) {
    RasterTarget t = DcTarget(dc);
    if (!t.surface) return true;
    if (BlitReadsSource(bp) && !src) return false;
    auto end = [](int32_t start, int32_t count) {
        return static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{start} + count));
    };
    if (!ChargeBlit(t, IRect{ax.dstStart, ay.dstStart, end(ax.dstStart, ax.dstCount), end(ay.dstStart, ay.dstCount)}))
        return true;
    Paint paint;
    if (BlitReadsPattern(bp)) {
        // A null brush gives no pattern: operations that need one draw nothing.
        if (!DcSelectedBrushPaint(dc, &paint)) return true;
        bp.pattern = &paint;
    }
    return CompositeBlit(t, ax, ay, src, bp);
}

// A blit that TakesDibCopy accepts, drawn from the rows of an uncompressed
// DIB as RunBlit draws it from the DIB's picture.  False when the DIB
// cannot be read.
bool RunDibCopy(DeviceContext &dc, const StretchAxis &ax, const StretchAxis &ay, const DibView &dib) {
    BudgetVector<uint32_t> store;
    DibPalette pal = DcPalette(&dc, &store);
    DibRowDecoder rows;
    if (!rows.Open(dib.info, dib.bits, dib.usage, &pal)) return false;
    RasterTarget t = DcTarget(dc);
    if (!t.surface) return true;
    auto end = [](int32_t start, int32_t count) {
        return static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{start} + count));
    };
    if (!ChargeBlit(t, IRect{ax.dstStart, ay.dstStart, end(ax.dstStart, ax.dstCount), end(ay.dstStart, ay.dstCount)}))
        return true;
    CompositeDibCopy(t, ax, ay, rows);
    return true;
}

// Device pixels of a logical rectangle's corners (x, y) and (x + w, y + h)
// through the whole transform, as (origin, extent) per axis; false when the
// result leaves 32 bits.  Under a rotating or shearing transform the blit
// still covers the upright box between the two corners (mirrored where an
// extent comes out negative), as the reference draws it.
bool DeviceBox(DeviceContext &dc, int x, int y, int w, int h, int32_t *dx, int32_t *dw,
               int32_t *dy, int32_t *dh) {
    POINT a = DcToDevicePoint(dc, x, y);
    POINT b = DcToDevicePoint(dc, static_cast<double>(x) + w, static_cast<double>(y) + h);
    int64_t ew = int64_t{b.x} - a.x, eh = int64_t{b.y} - a.y;
    if (ew < INT32_MIN + 1 || ew > INT32_MAX || eh < INT32_MIN + 1 || eh > INT32_MAX) return false;
    *dx = a.x;
    *dy = a.y;
    *dw = static_cast<int32_t>(ew);
    *dh = static_cast<int32_t>(eh);
    return true;
}

// The same for a source DC, whose rotating or shearing transform the caller
// takes apart itself (false then).
bool DeviceExtents(DeviceContext &dc, int x, int y, int w, int h, int32_t *dx, int32_t *dw,
                   int32_t *dy, int32_t *dh) {
    if (!DcToDevice(dc).IsScaleTranslate()) return false;
    return DeviceBox(dc, x, y, w, h, dx, dw, dy, dh);
}

// Parallelogram blit (PlgBlt): the brush resolved when the operation reads a
// pattern.
bool RunParallelogram(DeviceContext &dc, const DPoint p[3], const Picture &src, double sx,
                      double sy, double sw, double sh, uint8_t rop, const Picture *mask,
                      double mdx, double mdy) {
    RasterTarget t = DcTarget(dc);
    if (!t.surface) return true;
    double l = p[0].x, r = p[0].x, tp = p[0].y, b = p[0].y;
    for (DPoint q : {p[1], p[2], DPoint{p[1].x + p[2].x - p[0].x, p[1].y + p[2].y - p[0].y}}) {
        l = std::min(l, q.x);
        r = std::max(r, q.x);
        tp = std::min(tp, q.y);
        b = std::max(b, q.y);
    }
    if (!ChargeBlit(t, IRect{RoundCoord(l), RoundCoord(tp), RoundCoord(r) + 1, RoundCoord(b) + 1})) return true;
    Paint paint;
    const Paint *pattern = nullptr;
    if (Rop3UsesPattern(rop)) {
        if (!DcSelectedBrushPaint(dc, &paint)) return true;
        pattern = &paint;
    }
    DevPoint d[3] = {{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}};
    return CompositeParallelogram(t, d, src, sx, sy, sw, sh, rop, pattern, mask, mdx, mdy);
}

// Draws a source picture into a logical destination rectangle.  The source
// rectangle is in the picture's coordinates (top row 0) after `srcOrigin`.
// The stretch axes of a logical destination rectangle and a source one in
// the picture's coordinates; false when nothing is drawn.
bool BlitAxes(DeviceContext &dc, int x, int y, int w, int h, int32_t xs, int32_t ys, int32_t ws,
              int32_t hs, StretchAxis *ax, StretchAxis *ay) {
    int32_t dx, dw, dy, dh;
    if (!DeviceBox(dc, x, y, w, h, &dx, &dw, &dy, &dh)) return false;
    // An empty rectangle draws nothing.
    return NormaliseStretchAxis(dx, dw, xs, ws, ax) && NormaliseStretchAxis(dy, dh, ys, hs, ay);
}

bool BlitPicture(DeviceContext &dc, int x, int y, int w, int h, const Picture *src, int32_t xs,
                 int32_t ys, int32_t ws, int32_t hs, BlitParams bp) {
    StretchAxis ax, ay;
    if (!BlitAxes(dc, x, y, w, h, xs, ys, ws, hs, &ax, &ay)) return true;
    return RunBlit(dc, ax, ay, src, bp);
}

// The source rectangle of a DC (logical, through its own transform) in
// device pixels, and the picture of the part of its surface it covers.
bool SourceFromDc(DeviceContext &dst, DeviceContext &srcDc, int xs, int ys, int ws, int hs,
                  int32_t *sx, int32_t *sy, int32_t *sw, int32_t *sh, Picture *pic) {
    int32_t a, b, c, d;
    if (!DeviceExtents(srcDc, xs, ys, ws, hs, &a, &b, &c, &d)) {
        // A rotated source transform: take its offset and scale only.
        POINT p = DcToDevicePoint(srcDc, xs, ys);
        a = p.x, c = p.y, b = ws, d = hs;
    }
    *sx = a, *sw = b, *sy = c, *sh = d;
    const Surface *s = DcSurface(srcDc);
    if (!s || !s->Valid()) return false;
    StretchAxis h, v;
    if (!NormaliseStretchAxis(0, 1, a, b, &h) || !NormaliseStretchAxis(0, 1, c, d, &v)) return false;
    IRect want{h.srcStart, v.srcStart,
               static_cast<int32_t>(std::min<int64_t>(int64_t{h.srcStart} + h.srcCount, INT32_MAX)),
               static_cast<int32_t>(std::min<int64_t>(int64_t{v.srcStart} + v.srcCount, INT32_MAX))};
    IRect area = IntersectRects(want, SurfaceRect(*s));
    if (area.Empty()) area = IRect{0, 0, 0, 0};
    const Surface *ds = DcSurface(dst);
    bool srcMono = s->bpp == 1 && !(srcDc.s.bitmap && srcDc.s.bitmap->dibSection);
    bool dstMono = ds && ds->bpp == 1 && !(dst.s.bitmap && dst.s.bitmap->dibSection);
    // A monochrome device bitmap onto a colour device shows 0 bits in the
    // destination's text colour and 1 bits in its background colour.
    bool mapMono = srcMono && !dstMono;
    uint32_t fg = DcResolveColor(dst, dst.s.textColor), bg = DcResolveColor(dst, dst.s.bkColor);
    PictureFromSurface(*s, area, mapMono, fg, bg, pic);
    if (dstMono && !srcMono) {
        // Colour onto monochrome: the source's background colour turns white, all else black.
        uint32_t key = DcResolveColor(srcDc, srcDc.s.bkColor);
        for (uint32_t &p : pic->pixels) p = (p & 0xFFFFFF) == key ? 0xFFFFFF : 0;
    }
    return true;
}

BlitParams RopParams(DeviceContext &dc, DWORD rop) {
    BlitParams bp;
    bp.rop = Rop3Index(rop);
    bp.stretchMode = dc.s.stretchMode;
    return bp;
}

// The metafile form of a BitBlt-like source: its DIB through a memory DC's
// eyes (top row 0), with the source transform's scale and offset.
bool SourceFromDibBlit(DeviceContext &dc, const DibBlitSource &src, int xs, int ys, int ws, int hs,
                       int32_t *sx, int32_t *sy, int32_t *sw, int32_t *sh, Picture *pic) {
    if (!PictureFromDib(&dc, src.dib, pic)) return false;
    double x0 = xs, y0 = ys, x1 = static_cast<double>(xs) + ws, y1 = static_cast<double>(ys) + hs;
    if (src.srcXform) {
        const XFORM &m = *src.srcXform;
        double ax = m.eM11 * x0 + m.eDx, ay = m.eM22 * y0 + m.eDy;
        double bx = m.eM11 * x1 + m.eDx, by = m.eM22 * y1 + m.eDy;
        x0 = ax, y0 = ay, x1 = bx, y1 = by;
    }
    int32_t a = RoundCoord(x0), c = RoundCoord(y0);
    *sx = a;
    *sy = c;
    *sw = RoundCoord(x1) - a;
    *sh = RoundCoord(y1) - c;
    return true;
}

BudgetVector<uint8_t> PatchedHeight(ByteView info, const DibFormat &f, int32_t rows) {
    BudgetVector<uint8_t> copy(info.data, info.data + info.size);
    if (f.core) {
        copy[6] = static_cast<uint8_t>(rows);
        copy[7] = static_cast<uint8_t>(rows >> 8);
    } else {
        uint32_t v = static_cast<uint32_t>(f.topDown ? -rows : rows);
        for (int i = 0; i < 4; ++i) copy[8 + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    return copy;
}

}  // namespace

// ---- Internal entry points -----------------------------------------------------

bool SplitPackedDib(ByteView packed, uint32_t usage, DibView *out) {
    DibFormat f;
    if (ParseDibHeader(packed, usage, &f) != DibStatus::kOk) return false;
    if (f.infoBytes > packed.size) return false;
    out->info = SubView(packed, 0, f.infoBytes);
    out->bits = SubView(packed, f.infoBytes, f.bitsBytes);
    out->usage = usage;
    return true;
}

int StretchDibView(HDC hdc, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc,
                   int hSrc, const DibView &dib, DWORD rop) {
    auto dc = LookupDc(hdc);
    if (!dc) return 0;
    DibFormat f;
    if (ParseDibHeader(dib.info, dib.usage, &f) != DibStatus::kOk) return 0;
    BlitParams bp = RopParams(*dc, rop);
    // ySrc counts from the picture's bottom row, whatever its row order.
    int64_t top = hSrc >= 0 ? int64_t{f.height} - ySrc - hSrc : int64_t{f.height} - 2 - ySrc - hSrc;
    const bool usesS = Rop3UsesSource(bp.rop);
    const bool inRange = top >= INT32_MIN && top <= INT32_MAX;
    StretchAxis ax, ay;
    const bool drawn = inRange && BlitAxes(*dc, xDst, yDst, wDst, hDst, xSrc, static_cast<int32_t>(top),
                                           wSrc, hSrc, &ax, &ay);
    // An uncompressed DIB copied at its own size goes straight onto the surface.
    if (usesS && drawn && !f.IsRle() && TakesDibCopy(ax, ay, bp)) return RunDibCopy(*dc, ax, ay, dib) ? f.height : 0;
    Picture pic;
    if (usesS) {
        // A copy that shows one source pixel at each destination pixel
        // needs only the rows it shows (a picture it shrinks, a few).
        BudgetVector<uint8_t> rows;
        const bool some = drawn && BlitSourceRows(DcTarget(*dc), ax, ay, f.width, f.height, bp, &rows);
        if (!PictureFromDib(dc.get(), dib, &pic, some ? rows.data() : nullptr)) return 0;
    }
    if (!inRange) return 0;
    if (drawn) RunBlit(*dc, ax, ay, usesS ? &pic : nullptr, bp);
    return f.height;
}

int SetDibViewToDevice(HDC hdc, int xDst, int yDst, DWORD width, DWORD height, int xSrc, int ySrc,
                       UINT startScan, UINT scanLines, const DibView &dib) {
    auto dc = LookupDc(hdc);
    if (!dc) return 0;
    DibFormat f;
    if (ParseDibHeader(dib.info, dib.usage, &f) != DibStatus::kOk) return 0;
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return 0;
    if (startScan >= static_cast<UINT>(f.height)) return 0;
    uint32_t lines = std::min<uint32_t>(scanLines, static_cast<uint32_t>(f.height) - startScan);
    if (lines == 0) return 0;
    // The bits hold only `lines` rows from startScan, counted from the
    // picture's bottom row whatever its row order (as the reference places
    // them; a top-down chunk is still stored top row first).
    Picture pic;
    DibView chunk = dib;
    BudgetVector<uint8_t> patched;
    if (lines != static_cast<uint32_t>(f.height) && !f.IsRle()) {
        patched = PatchedHeight(dib.info, f, static_cast<int32_t>(lines));
        chunk.info = MakeByteView(patched.data(), patched.size());
    }
    // An uncompressed DIB is drawn from its rows (the copy is at its own
    // size), unless fast paths are off; its header is checked here as the
    // picture's decoding checks it.
    BlitParams bp;
    bp.rop = 0xCC;
    const bool direct = !f.IsRle() && FastPaths();
    DibFormat chunkFormat;
    if (direct ? ParseDibHeader(chunk.info, chunk.usage, &chunkFormat) != DibStatus::kOk
               : !PictureFromDib(dc.get(), chunk, &pic))
        return 0;
    int64_t top;  // top row of the source rectangle in the chunk's rows
    if (f.IsRle() || lines == static_cast<uint32_t>(f.height)) {
        top = int64_t{f.height} - ySrc - int64_t{height};
    } else {
        top = int64_t{startScan} + lines - ySrc - int64_t{height};
    }
    if (top < INT32_MIN || top > INT32_MAX) return 0;
    POINT o = DcToDevicePoint(*dc, xDst, yDst);
    StretchAxis ax, ay;
    int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    if (!NormaliseStretchAxis(o.x, w, xSrc, w, &ax) ||
        !NormaliseStretchAxis(o.y, h, static_cast<int32_t>(top), h, &ay))
        return 0;
    if (direct && TakesDibCopy(ax, ay, bp)) {
        if (!RunDibCopy(*dc, ax, ay, chunk)) return 0;
    } else {
        if (direct && !PictureFromDib(dc.get(), chunk, &pic)) return 0;
        RunBlit(*dc, ax, ay, &pic, bp);
    }
    return static_cast<int>(lines);
}

BOOL StretchBltDib(HDC hdc, int x, int y, int w, int h, const DibBlitSource &src, int xSrc,
                   int ySrc, int wSrc, int hSrc, DWORD rop) {
    auto dc = LookupDc(hdc);
    if (!dc) return FALSE;
    BlitParams bp = RopParams(*dc, rop);
    if (!Rop3UsesSource(bp.rop) || src.dib.info.size == 0) {
        if (Rop3UsesSource(bp.rop)) return FALSE;
        return BlitPicture(*dc, x, y, w, h, nullptr, 0, 0, w, h, bp);
    }
    Picture pic;
    int32_t sx, sy, sw, sh;
    if (!SourceFromDibBlit(*dc, src, xSrc, ySrc, wSrc, hSrc, &sx, &sy, &sw, &sh, &pic)) return FALSE;
    return BlitPicture(*dc, x, y, w, h, &pic, sx, sy, sw, sh, bp);
}

BOOL AlphaBlendDib(HDC hdc, int x, int y, int w, int h, const DibBlitSource &src, int xSrc,
                   int ySrc, int wSrc, int hSrc, BLENDFUNCTION blend) {
    auto dc = LookupDc(hdc);
    if (!dc || w < 0 || h < 0 || wSrc < 0 || hSrc < 0) return FALSE;
    Picture pic;
    int32_t sx, sy, sw, sh;
    if (!SourceFromDibBlit(*dc, src, xSrc, ySrc, wSrc, hSrc, &sx, &sy, &sw, &sh, &pic)) return FALSE;
    BlitParams bp;
    bp.mode = BlitMode::kAlpha;
    bp.constantAlpha = blend.SourceConstantAlpha;
    bp.perPixelAlpha = (blend.AlphaFormat & AC_SRC_ALPHA) && pic.hasAlpha;
    return BlitPicture(*dc, x, y, w, h, &pic, sx, sy, sw, sh, bp);
}

BOOL TransparentBltDib(HDC hdc, int x, int y, int w, int h, const DibBlitSource &src, int xSrc,
                       int ySrc, int wSrc, int hSrc, UINT transparent) {
    auto dc = LookupDc(hdc);
    if (!dc || w < 0 || h < 0 || wSrc < 0 || hSrc < 0) return FALSE;
    Picture pic;
    int32_t sx, sy, sw, sh;
    if (!SourceFromDibBlit(*dc, src, xSrc, ySrc, wSrc, hSrc, &sx, &sy, &sw, &sh, &pic)) return FALSE;
    BlitParams bp;
    bp.mode = BlitMode::kTransparent;
    bp.transparent = DcResolveColor(*dc, transparent);
    return BlitPicture(*dc, x, y, w, h, &pic, sx, sy, sw, sh, bp);
}

BOOL MaskBltDib(HDC hdc, int x, int y, int w, int h, const DibBlitSource &src, int xSrc, int ySrc,
                const DibView &mask, int xMask, int yMask, DWORD rop) {
    auto dc = LookupDc(hdc);
    if (!dc) return FALSE;
    BlitParams bp = RopParams(*dc, rop);
    bp.backRop = static_cast<uint8_t>(rop >> 24);
    Picture pic, maskPic;
    int32_t sx = 0, sy = 0, sw = w, sh = h;
    bool haveSrc = src.dib.info.size != 0;
    if (haveSrc && !SourceFromDibBlit(*dc, src, xSrc, ySrc, w, h, &sx, &sy, &sw, &sh, &pic))
        return FALSE;
    if (mask.info.size == 0 || !PictureFromDib(dc.get(), mask, &maskPic)) {
        // Without a mask MaskBlt is a BitBlt with the foreground operation.
        return BlitPicture(*dc, x, y, w, h, haveSrc ? &pic : nullptr, sx, sy, sw, sh, bp);
    }
    bp.mask = &maskPic;
    bp.maskDx = xMask - sx;
    bp.maskDy = yMask - sy;
    return BlitPicture(*dc, x, y, w, h, haveSrc ? &pic : nullptr, sx, sy, sw, sh, bp);
}

BOOL PlgBltDib(HDC hdc, const POINT points[3], const DibBlitSource &src, int xSrc, int ySrc, int w,
               int h, const DibView &mask, int xMask, int yMask) {
    auto dc = LookupDc(hdc);
    if (!dc || !points || w == 0 || h == 0) return FALSE;
    Picture pic, maskPic;
    int32_t sx, sy, sw, sh;
    if (!SourceFromDibBlit(*dc, src, xSrc, ySrc, w, h, &sx, &sy, &sw, &sh, &pic)) return FALSE;
    bool haveMask = mask.info.size != 0 && PictureFromDib(dc.get(), mask, &maskPic);
    DPoint p[3];
    for (int i = 0; i < 3; ++i) p[i] = DcTransform(*dc, points[i].x, points[i].y);
    return RunParallelogram(*dc, p, pic, sx, sy, sw, sh, 0xCC, haveMask ? &maskPic : nullptr,
                            static_cast<double>(xMask) - sx, static_cast<double>(yMask) - sy);
}

bool DecodeDibPatternBrush(ByteView packed, uint32_t usage, BrushPattern *out) {
    DibView v;
    if (!SplitPackedDib(packed, usage, &v)) return false;
    DecodedDib d;
    DibStatus st;
    if (usage == DIB_PAL_COLORS) {
        // Keep the indices: they select from the palette of the DC that draws.
        DibPalette pal;
        pal.keepIndices = true;
        st = DecodeDib(v.info, v.bits, usage, &pal, &d);
    } else {
        st = DecodeDib(v.info, v.bits, usage, nullptr, &d);
    }
    if (st != DibStatus::kOk) return false;
    out->width = d.width;
    out->height = d.height;
    out->rgb = std::move(d.pixels);
    for (uint32_t &p : out->rgb) p &= usage == DIB_PAL_COLORS ? 0xFFFFu : 0xFFFFFFu;
    // A DIB's colours come from its own table, even at 1 bit per pixel.
    out->bits.clear();
    out->mono = false;
    out->palIndices = usage == DIB_PAL_COLORS;
    return true;
}

}  // namespace zeph

using namespace zeph;

namespace {

std::shared_ptr<DeviceContext> SourceDc(HDC src) { return src ? LookupDc(src) : nullptr; }

// The DibView of a BITMAPINFO the caller hands over by pointer: its header
// says how long it is, as the platform trusts it.
bool ViewOfInfo(const BITMAPINFO *info, const void *bits, UINT usage, DibView *out) {
    if (!info) return false;
    const uint8_t *raw = reinterpret_cast<const uint8_t *>(info);
    // The header's own size says how far it reaches (plus the masks that may
    // follow a 40-byte header); the parse reads no further than it needs.
    uint32_t size = raw[0] | (raw[1] << 8) | (raw[2] << 16) | (static_cast<uint32_t>(raw[3]) << 24);
    if (size != 12 && (size < 40 || size > 124)) return false;
    DibFormat f;
    if (ParseDibHeader(MakeByteView(raw, size + 16), usage, &f) != DibStatus::kOk) return false;
    out->info = MakeByteView(raw, static_cast<size_t>(f.infoBytes));
    out->bits = MakeByteView(bits, bits ? static_cast<size_t>(f.bitsBytes) : 0);
    out->usage = usage;
    return true;
}

}  // namespace

bool zeph::DecodeDibPatternBrushAt(const void *packed, uint32_t usage, BrushPattern *out) {
    DibView v;
    if (!ViewOfInfo(static_cast<const BITMAPINFO *>(packed), nullptr, usage, &v)) return false;
    DibFormat f;
    if (ParseDibHeader(v.info, usage, &f) != DibStatus::kOk) return false;
    uint64_t total = f.infoBytes + f.bitsBytes;
    if (total > SIZE_MAX) return false;
    return DecodeDibPatternBrush(MakeByteView(packed, static_cast<size_t>(total)), usage, out);
}

extern "C" {

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    auto dc = LookupDc(hdc);
    if (!dc) return FALSE;
    BlitParams bp = RopParams(*dc, rop);
    if (Rop3UsesSource(bp.rop)) return FALSE;
    return BlitPicture(*dc, x, y, width, height, nullptr, 0, 0, width, height, bp);
}

BOOL WINAPI StretchBlt(HDC hdc, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                       int wSrc, int hSrc, DWORD rop) {
    auto dc = LookupDc(hdc);
    if (!dc) return FALSE;
    BlitParams bp = RopParams(*dc, rop);
    if (!Rop3UsesSource(bp.rop))
        return BlitPicture(*dc, x, y, width, height, nullptr, 0, 0, width, height, bp);
    auto sdc = SourceDc(src);
    if (!sdc) return FALSE;
    Picture pic;
    int32_t sx, sy, sw, sh;
    if (!SourceFromDc(*dc, *sdc, xSrc, ySrc, wSrc, hSrc, &sx, &sy, &sw, &sh, &pic)) return FALSE;
    return BlitPicture(*dc, x, y, width, height, &pic, sx, sy, sw, sh, bp);
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                   DWORD rop) {
    return StretchBlt(hdc, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL WINAPI MaskBlt(HDC hdc, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                    HBITMAP mask, int xMask, int yMask, DWORD rop) {
    auto dc = LookupDc(hdc);
    if (!dc) return FALSE;
    BlitParams bp = RopParams(*dc, rop);
    bp.backRop = static_cast<uint8_t>(rop >> 24);
    Picture pic, maskPic;
    int32_t sx = 0, sy = 0, sw = width, sh = height;
    auto sdc = SourceDc(src);
    bool haveSrc = false;
    if (sdc) haveSrc = SourceFromDc(*dc, *sdc, xSrc, ySrc, width, height, &sx, &sy, &sw, &sh, &pic);
    if ((Rop3UsesSource(bp.rop) || Rop3UsesSource(bp.backRop)) && !haveSrc) return FALSE;
    auto mb = mask ? LookupAs<BitmapObject>(mask, OBJ_BITMAP) : nullptr;
    if (!mb) return BlitPicture(*dc, x, y, width, height, haveSrc ? &pic : nullptr, sx, sy, sw, sh, bp);
    const Surface &ms = mb->surface;
    if (!ms.Valid()) return FALSE;
    // The mask's bits, 1 (white) selecting the foreground operation.
    PictureFromSurface(ms, SurfaceRect(ms), ms.bpp == 1, 0, 0xFFFFFF, &maskPic);
    bp.mask = &maskPic;
    bp.maskDx = xMask - sx;
    bp.maskDy = yMask - sy;
    return BlitPicture(*dc, x, y, width, height, haveSrc ? &pic : nullptr, sx, sy, sw, sh, bp);
}

BOOL WINAPI PlgBlt(HDC hdc, const POINT *points, HDC src, int xSrc, int ySrc, int width,
                   int height, HBITMAP mask, int xMask, int yMask) {
    auto dc = LookupDc(hdc);
    auto sdc = SourceDc(src);
    if (!dc || !sdc || !points || width == 0 || height == 0) return FALSE;
    Picture pic, maskPic;
    int32_t sx, sy, sw, sh;
    if (!SourceFromDc(*dc, *sdc, xSrc, ySrc, width, height, &sx, &sy, &sw, &sh, &pic)) return FALSE;
    auto mb = mask ? LookupAs<BitmapObject>(mask, OBJ_BITMAP) : nullptr;
    if (mb && mb->surface.Valid())
        PictureFromSurface(mb->surface, SurfaceRect(mb->surface), mb->surface.bpp == 1, 0, 0xFFFFFF,
                           &maskPic);
    DPoint p[3];
    for (int i = 0; i < 3; ++i) p[i] = DcTransform(*dc, points[i].x, points[i].y);
    return RunParallelogram(*dc, p, pic, sx, sy, sw, sh, 0xCC, mb ? &maskPic : nullptr,
                            static_cast<double>(xMask) - sx, static_cast<double>(yMask) - sy);
}

int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc,
                         int wSrc, int hSrc, const void *bits, const BITMAPINFO *info, UINT usage,
                         DWORD rop) {
    DibView v;
    if (!ViewOfInfo(info, bits, usage, &v)) return 0;
    return StretchDibView(hdc, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc, v, rop);
}

int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc,
                             int ySrc, UINT startScan, UINT scanLines, const void *bits,
                             const BITMAPINFO *info, UINT usage) {
    DibView v;
    if (!ViewOfInfo(info, bits, usage, &v)) return 0;
    DibFormat f;
    ParseDibHeader(v.info, usage, &f);
    // The bits hold scanLines rows, not the whole picture.
    if (!f.IsRle() && bits) {
        uint64_t rows = std::min<uint64_t>(scanLines, static_cast<uint64_t>(f.height));
        v.bits.size = static_cast<size_t>(f.stride * rows);
    }
    return SetDibViewToDevice(hdc, xDest, yDest, width, height, xSrc, ySrc, startScan, scanLines, v);
}

BOOL WINAPI AlphaBlend(HDC hdc, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                       int wSrc, int hSrc, BLENDFUNCTION blend) {
    auto dc = LookupDc(hdc);
    auto sdc = SourceDc(src);
    if (!dc || !sdc || width < 0 || height < 0 || wSrc < 0 || hSrc < 0) return FALSE;
    if (blend.BlendOp != AC_SRC_OVER) return FALSE;
    Picture pic;
    int32_t sx, sy, sw, sh;
    if (!SourceFromDc(*dc, *sdc, xSrc, ySrc, wSrc, hSrc, &sx, &sy, &sw, &sh, &pic)) return FALSE;
    // The source rectangle must lie inside the source surface.
    const Surface *ss = DcSurface(*sdc);
    if (sx < 0 || sy < 0 || int64_t{sx} + sw > ss->width || int64_t{sy} + sh > ss->height) return FALSE;
    BlitParams bp;
    bp.mode = BlitMode::kAlpha;
    bp.constantAlpha = blend.SourceConstantAlpha;
    bp.perPixelAlpha = (blend.AlphaFormat & AC_SRC_ALPHA) && pic.hasAlpha;
    return BlitPicture(*dc, x, y, width, height, &pic, sx, sy, sw, sh, bp);
}

BOOL WINAPI TransparentBlt(HDC hdc, int x, int y, int width, int height, HDC src, int xSrc,
                           int ySrc, int wSrc, int hSrc, UINT transparent) {
    auto dc = LookupDc(hdc);
    auto sdc = SourceDc(src);
    if (!dc || !sdc || width <= 0 || height <= 0 || wSrc <= 0 || hSrc <= 0) return FALSE;
    Picture pic;
    int32_t sx, sy, sw, sh;
    if (!SourceFromDc(*dc, *sdc, xSrc, ySrc, wSrc, hSrc, &sx, &sy, &sw, &sh, &pic)) return FALSE;
    BlitParams bp;
    bp.mode = BlitMode::kTransparent;
    bp.transparent = DcResolveColor(*sdc, transparent);
    return BlitPicture(*dc, x, y, width, height, &pic, sx, sy, sw, sh, bp);
}

BOOL WINAPI GradientFill(HDC hdc, TRIVERTEX *vertices, ULONG count, void *mesh, ULONG meshCount,
                         ULONG mode) {
    auto dc = LookupDc(hdc);
    if (!dc || !vertices || !mesh) return FALSE;
    if (mode > GRADIENT_FILL_TRIANGLE) return FALSE;
    if (count > PlatformLimits::kMaxGradientVertices || meshCount > PlatformLimits::kMaxGradientVertices)
        return FALSE;
    RasterTarget t = DcTarget(*dc);
    if (!t.surface) return TRUE;
    BudgetVector<GradientVertex> v(count);
    for (ULONG i = 0; i < count; ++i) {
        POINT p = DcToDevicePoint(*dc, vertices[i].x, vertices[i].y);
        v[i] = GradientVertex{p.x, p.y, vertices[i].Red, vertices[i].Green, vertices[i].Blue,
                              vertices[i].Alpha};
    }
    for (ULONG m = 0; m < meshCount; ++m) {
        if (mode == GRADIENT_FILL_TRIANGLE) {
            const GRADIENT_TRIANGLE &tri = static_cast<const GRADIENT_TRIANGLE *>(mesh)[m];
            if (tri.Vertex1 >= count || tri.Vertex2 >= count || tri.Vertex3 >= count) continue;
            GradientFillTriangle(t, v[tri.Vertex1], v[tri.Vertex2], v[tri.Vertex3]);
        } else {
            const GRADIENT_RECT &r = static_cast<const GRADIENT_RECT *>(mesh)[m];
            if (r.UpperLeft >= count || r.LowerRight >= count) continue;
            GradientFillRect(t, v[r.UpperLeft], v[r.LowerRight], mode == GRADIENT_FILL_RECT_V);
        }
    }
    return TRUE;
}

}  // extern "C"

// ---- DIB transfers ---------------------------------------------------------------

namespace {

// Writes DIB rows start .. start+lines-1 (counted from the bottom of a
// bottom-up DIB, from the top of a top-down one) into a bitmap.
int PutDibRows(DeviceContext *dc, BitmapObject &b, UINT start, UINT lines, const DibView &dib) {
    DibFormat f;
    if (ParseDibHeader(dib.info, dib.usage, &f) != DibStatus::kOk) return 0;
    const Surface &s = b.surface;
    if (!s.Valid()) return 0;
    if (start >= static_cast<UINT>(f.height)) return 0;
    uint32_t n = std::min<uint32_t>(lines, static_cast<uint32_t>(f.height) - start);
    if (n == 0) return 0;
    DibView chunk = dib;
    BudgetVector<uint8_t> patched;
    if (n != static_cast<uint32_t>(f.height) && !f.IsRle()) {
        patched = PatchedHeight(dib.info, f, static_cast<int32_t>(n));
        chunk.info = MakeByteView(patched.data(), patched.size());
    } else {
        n = static_cast<uint32_t>(f.height);
        start = 0;
    }
    Picture pic;
    if (!PictureFromDib(dc, chunk, &pic)) return 0;
    const int32_t w = std::min(pic.width, s.width);
    for (int32_t t = 0; t < pic.height; ++t) {
        // A bottom-up DIB's row b (from the bottom) lands on the bitmap's row
        // height-1-b, so both pictures share their bottom edge.
        int64_t y = f.topDown ? int64_t{start} + t : int64_t{s.height} - 1 - (start + (pic.height - 1 - t));
        if (y < 0 || y >= s.height) continue;
        const size_t at = static_cast<size_t>(t) * pic.width;
        WriteRgbRow(s, static_cast<int32_t>(y), 0, w, pic.pixels.data() + at,
                    pic.coverage.empty() ? nullptr : pic.coverage.data() + at);
    }
    return static_cast<int>(n);
}

// The colour table GetDIBits hands out for a depth of 8 bits or less.
BudgetVector<uint32_t> TableFor(const Surface &s, int bpp) {
    if (s.bpp == bpp && !s.colors.empty()) {
        BudgetVector<uint32_t> t = s.colors;
        t.resize(size_t{1} << bpp, 0);
        return t;
    }
    if (bpp == 1) return {0x000000, 0xFFFFFF};
    const std::vector<PALETTEENTRY> &pal = DefaultPaletteEntries();
    auto rgb = [&](size_t i) {
        return (uint32_t{pal[i].peRed} << 16) | (uint32_t{pal[i].peGreen} << 8) | pal[i].peBlue;
    };
    BudgetVector<uint32_t> t(size_t{1} << bpp, 0);
    // The default palette's static colours, the first half at the start and
    // the second half at the end of the table.
    size_t half = std::min<size_t>(t.size() / 2, 10);
    for (size_t i = 0; i < half; ++i) t[i] = rgb(i);
    for (size_t i = 0; i < half; ++i) t[t.size() - half + i] = rgb(20 - half + i);
    return t;
}

}  // namespace

extern "C" {

int WINAPI SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void *bits,
                     const BITMAPINFO *info, UINT usage) {
    auto b = LookupAs<BitmapObject>(bitmap, OBJ_BITMAP);
    if (!b || !bits) return 0;
    DibView v;
    if (!ViewOfInfo(info, bits, usage, &v)) return 0;
    DibFormat f;
    ParseDibHeader(v.info, usage, &f);
    if (!f.IsRle()) {
        uint64_t rows = std::min<uint64_t>(lines, static_cast<uint64_t>(f.height));
        v.bits.size = static_cast<size_t>(f.stride * rows);
    }
    auto dc = hdc ? LookupDc(hdc) : nullptr;
    return PutDibRows(dc.get(), *b, start, lines, v);
}

HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *header, DWORD init, const void *bits,
                              const BITMAPINFO *info, UINT usage) {
    if (!header) return nullptr;
    int32_t width, height;
    if (header->biSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, header, sizeof(core));
        width = core.bcWidth;
        height = core.bcHeight;
    } else if (header->biSize >= sizeof(BITMAPINFOHEADER)) {
        width = header->biWidth;
        height = header->biHeight;
    } else {
        return nullptr;
    }
    if (width <= 0 || height == 0 || height == INT32_MIN) return nullptr;
    if (height < 0) height = -height;
    // A device bitmap in the format of the DC: monochrome on a memory DC that
    // holds a monochrome bitmap, colour everywhere else.
    auto dc = hdc ? LookupDc(hdc) : nullptr;
    const Surface *ds = dc ? DcSurface(*dc) : nullptr;
    int bpp = ds && ds->bpp == 1 ? 1 : 32;
    auto b = NewBitmap(width, height, bpp, true);
    if (!b) return nullptr;
    if ((init & CBM_INIT) && bits && info) {
        DibView v;
        if (ViewOfInfo(info, bits, usage, &v)) PutDibRows(dc.get(), *b, 0, static_cast<UINT>(height), v);
    }
    return static_cast<HBITMAP>(RegisterObject(b));
}

int WINAPI GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO *info,
                     UINT usage) {
    auto b = LookupAs<BitmapObject>(bitmap, OBJ_BITMAP);
    if (!b || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    const Surface &s = b->surface;
    if (!s.Valid()) return 0;
    BITMAPINFOHEADER &h = info->bmiHeader;
    if (!bits && h.biBitCount == 0) {
        // Describe the bitmap as it is stored.
        h.biWidth = s.width;
        h.biHeight = s.topDown ? -s.height : s.height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(s.bpp);
        h.biCompression = (s.bpp == 16 || s.bpp == 32) && !(s.redMask == 0xFF0000 || s.redMask == 0x7C00)
                              ? BI_BITFIELDS : BI_RGB;
        h.biSizeImage = static_cast<DWORD>(DibStride(s.width, s.bpp) * s.height);
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        return s.height;
    }
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
    if (h.biCompression != BI_RGB) return 0;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return 0;
    const bool topDown = h.biHeight < 0;
    const int32_t dibHeight = topDown ? -h.biHeight : h.biHeight;
    const int64_t stride = DibStride(h.biWidth, bpp);
    if (stride <= 0) return 0;
    BudgetVector<uint32_t> table;
    if (bpp <= 8) {
        table = TableFor(s, bpp);
        if (usage == DIB_RGB_COLORS) {
            for (size_t i = 0; i < table.size(); ++i) {
                RGBQUAD q{static_cast<BYTE>(table[i]), static_cast<BYTE>(table[i] >> 8),
                          static_cast<BYTE>(table[i] >> 16), 0};
                std::memcpy(reinterpret_cast<uint8_t *>(info->bmiColors) + 4 * i, &q, 4);
            }
        }
    }
    h.biSizeImage = static_cast<DWORD>(stride * dibHeight);
    if (!bits) return static_cast<int>(std::min<uint32_t>(lines, dibHeight));
    if (start >= static_cast<UINT>(dibHeight)) return 0;
    const uint32_t n = std::min<uint32_t>(lines, static_cast<uint32_t>(dibHeight) - start);
    const int32_t w = std::min(h.biWidth, s.width);
    BudgetVector<uint32_t> row(static_cast<size_t>(w));
    uint8_t *out = static_cast<uint8_t *>(bits);
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t dibRow = start + k;  // as stored: from the bottom, or from the top when top-down
        int64_t y = topDown ? dibRow : int64_t{s.height} - 1 - dibRow;
        uint8_t *q = out + static_cast<size_t>(k) * stride;
        std::memset(q, 0, static_cast<size_t>(stride));
        if (y < 0 || y >= s.height) continue;
        ReadRgbRow(s, static_cast<int32_t>(y), 0, w, row.data());
        PackDibRow(row.data(), w, bpp, table.data(), table.size(), q);
    }
    return static_cast<int>(n);
}

}  // extern "C"

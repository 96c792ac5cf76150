// Pens and brushes.
#include <cstdlib>

#include "dc/dc.h"
#include "raster/dib_decode.h"
#include "util/limits.h"
#include "zephwin.h"
#include "util/memory_budget.h"

using namespace zeph;

namespace zeph {

// The pattern of a bitmap as a brush holds it: monochrome bitmaps keep their
// bits (drawn in the text and background colours), others their colours.
std::shared_ptr<BrushPattern> PatternFromBitmap(const BitmapObject &b) {
    const Surface &s = b.surface;
    if (!s.Valid()) return nullptr;
    auto p = std::make_shared<BrushPattern>();
    p->width = s.width;
    p->height = s.height;
    size_t n = static_cast<size_t>(s.width) * s.height;
    // A monochrome bitmap is drawn in the DC's text and background colours.
    p->mono = s.bpp == 1;
    if (p->mono) p->bits.resize(n);
    else p->rgb.resize(n);
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x) {
            uint32_t v = ReadPixelValue(s, x, y);
            size_t i = static_cast<size_t>(y) * s.width + x;
            if (p->mono) p->bits[i] = static_cast<uint8_t>(v & 1);
            else p->rgb[i] = PixelToRgb(s, v);
        }
    return p;
}

// The pattern of a packed DIB (header, colour table, pixels).  The API
// gives no size: it is worked out from the header, which is read first on
// its own.  DIB_PAL_COLORS patterns keep their palette indices, to be looked
// up in the palette of the DC they are drawn on.
std::shared_ptr<BrushPattern> PatternFromPackedDib(const void *packed, UINT usage) {
    const uint8_t *p = static_cast<const uint8_t *>(packed);
    uint32_t headerSize = static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (uint32_t{p[3]} << 24);
    if (headerSize != 12 && (headerSize < 40 || headerSize > 124)) return nullptr;
    DibFormat f;
    DibStatus st = ParseDibHeader(MakeByteView(p, headerSize), usage, &f);
    // A 40-byte header with bit fields keeps its masks after it.
    if (st == DibStatus::kTruncated) st = ParseDibHeader(MakeByteView(p, headerSize + 16), usage, &f);
    if (st != DibStatus::kOk) return nullptr;
    uint64_t total = 0;
    if (!CheckedAdd(f.infoBytes, f.IsRle() ? f.sizeImage : f.bitsBytes, &total) || total > SIZE_MAX)
        return nullptr;
    static const std::vector<uint32_t> identity = [] {
        std::vector<uint32_t> v(65536);
        for (uint32_t i = 0; i < v.size(); ++i) v[i] = i;
        return v;
    }();
    DibPalette indices{identity.data(), static_cast<uint32_t>(identity.size())};
    DecodedDib dib;
    if (DecodePackedDib(MakeByteView(p, static_cast<size_t>(total)), usage,
                        usage == DIB_PAL_COLORS ? &indices : nullptr, &dib) != DibStatus::kOk)
        return nullptr;
    auto pat = std::make_shared<BrushPattern>();
    pat->width = dib.width;
    pat->height = dib.height;
    // A 1-bit DIB pattern keeps the two colours of its own table, black and
    // white too: only a pattern made from a monochrome bitmap draws in the
    // DC's text and background colours.
    pat->palIndices = usage == DIB_PAL_COLORS;
    pat->rgb.resize(dib.pixels.size());
    for (size_t i = 0; i < dib.pixels.size(); ++i) pat->rgb[i] = dib.pixels[i] & 0xFFFFFF;
    return pat;
}

}  // namespace zeph

namespace {

HPEN RegisterPen(std::shared_ptr<PenObject> p) { return static_cast<HPEN>(RegisterObject(std::move(p))); }
HBRUSH RegisterBrush(std::shared_ptr<BrushObject> b) {
    return static_cast<HBRUSH>(RegisterObject(std::move(b)));
}

int32_t AbsWidth(int64_t w) {
    if (w < 0) w = -w;
    return w > INT32_MAX ? INT32_MAX : static_cast<int32_t>(w);
}

}  // namespace

extern "C" {

HPEN WINAPI CreatePen(int style, int width, COLORREF colour) {
    auto p = std::make_shared<PenObject>();
    p->type = OBJ_PEN;
    // Styles past PS_INSIDEFRAME mean nothing to a plain pen: it draws solid.
    p->style = (style >= PS_SOLID && style <= PS_INSIDEFRAME) ? static_cast<DWORD>(style) : PS_SOLID;
    p->width = AbsWidth(width);
    p->color = colour;
    return RegisterPen(p);
}

HPEN WINAPI CreatePenIndirect(const LOGPEN *pen) {
    if (!pen) return nullptr;
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH *brush, DWORD styleCount,
                         const DWORD *styles) {
    if (!brush) return nullptr;
    DWORD kind = style & PS_STYLE_MASK;
    bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    if ((style & PS_TYPE_MASK) > PS_GEOMETRIC || kind > PS_ALTERNATE) return nullptr;
    if ((style & PS_ENDCAP_MASK) > PS_ENDCAP_FLAT || (style & PS_JOIN_MASK) > PS_JOIN_MITER)
        return nullptr;
    if (kind == PS_USERSTYLE) {
        if (styleCount == 0 || styleCount > PlatformLimits::kMaxStyleEntries || !styles) return nullptr;
    } else if (styleCount != 0 || styles) {
        return nullptr;
    }
    if (kind == PS_NULL) {
        // A null pen draws nothing whatever its width or brush (metafiles
        // write cosmetic null pens of width 0).
    } else if (!geometric) {
        // Cosmetic pens are one pixel wide and solid-coloured.
        if (width != 1 || brush->lbStyle != BS_SOLID) return nullptr;
        if (kind == PS_INSIDEFRAME) return nullptr;
    } else {
        if (kind == PS_ALTERNATE) return nullptr;
        if (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL && brush->lbStyle != BS_HATCHED &&
            brush->lbStyle != BS_PATTERN && brush->lbStyle != BS_DIBPATTERN &&
            brush->lbStyle != BS_DIBPATTERNPT)
            return nullptr;
    }
    auto p = std::make_shared<PenObject>();
    p->type = OBJ_EXTPEN;
    p->extended = true;
    p->style = style;
    p->width = width > INT32_MAX ? INT32_MAX : static_cast<int32_t>(width);
    p->color = brush->lbColor;
    p->brushStyle = brush->lbStyle;
    p->hatch = brush->lbHatch;
    if (kind == PS_USERSTYLE) p->userStyle.assign(styles, styles + styleCount);
    if (geometric && brush->lbStyle == BS_PATTERN) {
        auto bmp = LookupAs<BitmapObject>(reinterpret_cast<HGDIOBJ>(brush->lbHatch), OBJ_BITMAP);
        if (bmp) p->pattern = PatternFromBitmap(*bmp);
    } else if (geometric && brush->lbStyle == BS_DIBPATTERNPT && brush->lbHatch) {
        p->pattern = PatternFromPackedDib(reinterpret_cast<const void *>(brush->lbHatch), brush->lbColor);
    }
    // A pattern that cannot be read leaves a pen of the brush colour.
    if ((brush->lbStyle == BS_PATTERN || brush->lbStyle == BS_DIBPATTERN ||
         brush->lbStyle == BS_DIBPATTERNPT) && !p->pattern)
        p->brushStyle = BS_SOLID;
    if (brush->lbStyle == BS_NULL) p->style = (style & ~PS_STYLE_MASK) | PS_NULL;
    return RegisterPen(p);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
    auto b = std::make_shared<BrushObject>();
    b->type = OBJ_BRUSH;
    b->style = BS_SOLID;
    b->color = colour;
    return RegisterBrush(b);
}

HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF colour) {
    // A hatch index past HS_DIAGCROSS (the metafile formats' HS_SOLIDCLR and
    // its kin, or garbage) still makes a brush: it paints solid in its colour,
    // as the reference draws it.
    auto b = std::make_shared<BrushObject>();
    b->type = OBJ_BRUSH;
    b->style = BS_HATCHED;
    b->color = colour;
    b->hatch = static_cast<ULONG_PTR>(hatch);
    return RegisterBrush(b);
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) {
    auto bmp = LookupAs<BitmapObject>(bitmap, OBJ_BITMAP);
    if (!bmp) return nullptr;
    auto pattern = PatternFromBitmap(*bmp);
    if (!pattern) return nullptr;
    auto b = std::make_shared<BrushObject>();
    b->type = OBJ_BRUSH;
    b->style = BS_PATTERN;
    b->hatch = reinterpret_cast<ULONG_PTR>(bitmap);
    b->pattern = std::move(pattern);
    return RegisterBrush(b);
}

HBRUSH WINAPI CreateDIBPatternBrushPt(const void *packedDib, UINT usage) {
    if (!packedDib || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return nullptr;
    auto pattern = PatternFromPackedDib(packedDib, usage);
    if (!pattern) return nullptr;
    auto b = std::make_shared<BrushObject>();
    b->type = OBJ_BRUSH;
    b->style = BS_DIBPATTERN;
    b->color = usage;
    b->pattern = std::move(pattern);
    return RegisterBrush(b);
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *brush) {
    if (!brush) return nullptr;
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_NULL: {
        auto b = std::make_shared<BrushObject>();
        b->type = OBJ_BRUSH;
        b->style = BS_NULL;
        return RegisterBrush(b);
    }
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    case BS_DIBPATTERNPT:
        return CreateDIBPatternBrushPt(reinterpret_cast<const void *>(brush->lbHatch), brush->lbColor);
    default: return nullptr;
    }
}

}  // extern "C"

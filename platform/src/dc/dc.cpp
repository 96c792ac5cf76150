// Device-context core: lookup, transforms, clip, colours and paints.
#include "dc/dc.h"

#include <cmath>
#include <initializer_list>

#include "util/limits.h"

namespace zeph {

// Turns the state held in a DC into what drawing code consumes: a logical-to-device matrix and its
// inverse, an effective clip, resolved colours, filled-in paints and recorded path points.
// Matrices act on row vectors, so Compose(a, b) applies a first and then b. The matrices and the
// effective clip are computed on demand and cached behind xformValid and clipValid, so a change to
// the state beneath them must drop the flag before the next read. Paint builders return false when
// there is nothing to draw on or with. Path functions take device points and share newFigure,
// which carries the need for a fresh move between calls.
Affine Compose(const Affine &a, const Affine &b) {
    Affine r;
    r.m11 = a.m11 * b.m11 + a.m12 * b.m21;
    r.m12 = a.m11 * b.m12 + a.m12 * b.m22;
    r.m21 = a.m21 * b.m11 + a.m22 * b.m21;
    r.m22 = a.m21 * b.m12 + a.m22 * b.m22;
    r.dx = a.dx * b.m11 + a.dy * b.m21 + b.dx;
    r.dy = a.dx * b.m12 + a.dy * b.m22 + b.dy;
    return r;
}

bool Invert(const Affine &a, Affine *out) {
    double det = a.m11 * a.m22 - a.m12 * a.m21;
    // Only an exact zero counts as singular; the finite test also catches NaN and overflow. On
    // failure *out is left untouched.
    if (det == 0 || !std::isfinite(det)) return false;
    Affine r;
    r.m11 = a.m22 / det;
    r.m12 = -a.m12 / det;
    r.m21 = -a.m21 / det;
    r.m22 = a.m11 / det;
    // The offset is undone through the inverted linear part: scale 2 with dx 10 gives m11 0.5 and
    // dx -5, so device 10 maps back to 0.
    r.dx = -(a.dx * r.m11 + a.dy * r.m21);
    r.dy = -(a.dx * r.m12 + a.dy * r.m22);
    *out = r;
    return true;
}

std::shared_ptr<DeviceContext> LookupDc(HDC dc) {
    std::shared_ptr<GdiObject> o = LookupObject(dc);
    // The unchecked cast below relies on this type test; a handle to another kind of object gives
    // null, as an unknown one does.
    if (!o || (o->type != OBJ_DC && o->type != OBJ_MEMDC)) return nullptr;
    return std::static_pointer_cast<DeviceContext>(o);
}

// The pointer refers into the selected bitmap, so it must not outlive that bitmap.
const Surface *DcSurface(DeviceContext &dc) {
    if (!dc.s.bitmap || !dc.s.bitmap->surface.Valid()) return nullptr;
    return &dc.s.bitmap->surface;
}

Affine DcPageTransform(const DcState &s) {
    Affine p;
    // The cast keeps fractions (1 over 2 is 0.5), and a zero window extent divides as 1. A zero
    // viewport extent still gives a zero scale, which leaves the transform without an inverse.
    p.m11 = static_cast<double>(s.viewportExt.cx) / (s.windowExt.cx ? s.windowExt.cx : 1);
    p.m22 = static_cast<double>(s.viewportExt.cy) / (s.windowExt.cy ? s.windowExt.cy : 1);
    // Maps the window origin onto the viewport origin: with scale 2, window origin 10 and viewport
    // origin 5, dx is -15 and logical 10 lands on 5.
    p.dx = s.viewportOrg.x - s.windowOrg.x * p.m11;
    p.dy = s.viewportOrg.y - s.windowOrg.y * p.m22;
    return p;
}

namespace {

void UpdateXform(DeviceContext &dc) {
    if (dc.xformValid) return;
    Affine page = DcPageTransform(dc.s);
    // The world transform runs before the page transform, and counts only in GM_ADVANCED mode.
    dc.toDevice = dc.s.graphicsMode == GM_ADVANCED ? Compose(dc.s.world, page) : page;
    // The platform keeps the logical-to-device transform in single precision
    // (an XFORM of FLOATs): a point that maps to a half pixel exactly can land
    // a hair below it and round down.  Each value goes through a float in
    // memory: GCC 12's vectoriser converted only the first four of the six
    // (the offsets kept their double values) when this was a plain cast.
    auto single = [](double v) {
        volatile float f = static_cast<float>(v);
        return static_cast<double>(f);
    };
    dc.toDevice.m11 = single(dc.toDevice.m11);
    dc.toDevice.m12 = single(dc.toDevice.m12);
    dc.toDevice.m21 = single(dc.toDevice.m21);
    dc.toDevice.m22 = single(dc.toDevice.m22);
    dc.toDevice.dx = single(dc.toDevice.dx);
    dc.toDevice.dy = single(dc.toDevice.dy);
    // Inverted after the narrowing to float, so toLogical undoes the matrix that is really used
    // for drawing.
    dc.xformInvertible = Invert(dc.toDevice, &dc.toLogical);
    // Resets to a default Affine so that no inverse from an earlier state survives;
    // xformInvertible tells the two cases apart.
    if (!dc.xformInvertible) dc.toLogical = Affine{};
    dc.xformValid = true;
}

}  // namespace

const Affine &DcToDevice(DeviceContext &dc) {
    UpdateXform(dc);
    return dc.toDevice;
}

const Affine &DcToLogical(DeviceContext &dc) {
    UpdateXform(dc);
    return dc.toLogical;
}

DPoint DcTransform(DeviceContext &dc, double x, double y) { return Apply(DcToDevice(dc), x, y); }

int32_t RoundCoord(double v) {
    if (!(v == v)) return 0;  // NaN
    // Halves round up, not away from zero: 2.5 becomes 3 and -2.5 becomes -2. Clamping comes
    // before the cast because converting an out-of-range double to an integer is undefined;
    // infinities end at the limits.
    double r = std::floor(v + 0.5);
    const double lim = PlatformLimits::kMaxCoordinate;
    if (r > lim) return static_cast<int32_t>(lim);
    if (r < -lim) return static_cast<int32_t>(-lim);
    return static_cast<int32_t>(r);
}

POINT DcToDevicePoint(DeviceContext &dc, double x, double y) {
    DPoint p = DcTransform(dc, x, y);
    return POINT{RoundCoord(p.x), RoundCoord(p.y)};
}

// Returns a reference to the cache inside the DC, rebuilt in place after InvalidateClip. Unlike
// DeviceBounds in clip_api.cpp, it does not fall back to the display size when there is no
// surface.
const Region &DcEffectiveClip(DeviceContext &dc) {
    if (dc.clipValid) return dc.effectiveClip;
    const Surface *s = DcSurface(dc);
    Region r = RectRegion(s ? IRect{0, 0, s->width, s->height} : IRect{});
    if (dc.s.hasClip) r = CombineRegions(r, dc.s.clip, RegionOp::kAnd);
    if (dc.s.hasMeta) r = CombineRegions(r, dc.s.meta, RegionOp::kAnd);
    dc.effectiveClip = std::move(r);
    dc.clipValid = true;
    return dc.effectiveClip;
}

RasterTarget DcTarget(DeviceContext &dc) {
    RasterTarget t;
    t.surface = DcSurface(dc);
    // Points into the DC's cached clip, so the target is meant for use before the clip changes or
    // the DC goes away.
    if (t.surface) t.clip = &DcEffectiveClip(dc);
    return t;
}

// Combines only clip and meta, without cutting them to the surface. When neither is set it returns
// false and leaves *out alone, which GetClipRgn reports as 0.
bool DcClipRegion(DeviceContext &dc, Region *out) {
    if (!dc.s.hasClip && !dc.s.hasMeta) return false;
    if (dc.s.hasClip && dc.s.hasMeta) *out = CombineRegions(dc.s.clip, dc.s.meta, RegionOp::kAnd);
    else *out = dc.s.hasClip ? dc.s.clip : dc.s.meta;
    return true;
}

// Null removes the clip, while an empty region is still a clip and lets nothing through; hasClip
// keeps the two apart.
void DcSetClip(DeviceContext &dc, const Region *clip) {
    if (clip) {
        dc.s.clip = *clip;
        dc.s.hasClip = true;
    } else {
        dc.s.clip.Clear();
        dc.s.hasClip = false;
    }
    // Without this, DcEffectiveClip would go on returning the region cached for the old clip.
    dc.InvalidateClip();
}

uint32_t DcResolveColor(DeviceContext &dc, COLORREF color) {
    // The top byte selects how the rest is read. The result is ordered 0xRRGGBB, the reverse of a
    // COLORREF: an entry with red 0x10, green 0x20 and blue 0x30 gives 0x102030.
    uint32_t kind = color >> 24;
    if (kind == 0x01) {
        // PALETTEINDEX: an entry of the selected palette; out of range is entry 0.
        uint32_t index = color & 0xFFFF;
        const std::vector<PALETTEENTRY> &e =
            dc.s.palette ? dc.s.palette->entries : DefaultPaletteEntries();
        if (e.empty()) return 0;
        const PALETTEENTRY &pe = e[index < e.size() ? index : 0];
        return (uint32_t{pe.peRed} << 16) | (uint32_t{pe.peGreen} << 8) | pe.peBlue;
    }
    // RGB and PALETTERGB both stand for the colour itself on a true-colour
    // device; other flag bytes are ignored, as the platform does.
    return ColorRefToRgb(color & 0xFFFFFF);
}

uint32_t DcPenColor(DeviceContext &dc) {
    if (!dc.s.pen) return 0;
    // A pen marked dcPen has its colour read from the DC on each call, so a change of dcPenColor
    // shows in the next paint.
    return DcResolveColor(dc, dc.s.pen->dcPen ? dc.s.dcPenColor : dc.s.pen->color);
}

bool DcPenPaint(DeviceContext &dc, Paint *out) {
    const Surface *s = DcSurface(dc);
    if (!s || !dc.s.pen || dc.s.pen->Style() == PS_NULL) return false;
    *out = SolidPaint(*s, DcPenColor(dc), dc.s.rop2);
    return true;
}

namespace {

// 8x8 hatch patterns, one byte per row, bit 7 the leftmost pixel, placed
// on the brush origin as the platform places them.
const uint8_t kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

}  // namespace

// The index is unsigned, so one comparison covers the whole range; null makes BrushPaint fall back
// to a solid colour.
const uint8_t *HatchRows(ULONG_PTR hatch) { return hatch < 6 ? kHatches[hatch] : nullptr; }

namespace {

// The background colour and mode are parameters because hatched brushes may pass remembered values
// instead of the DC's current ones. Only the hatch case uses them, and *out is written only on
// success.
bool BrushPaint(DeviceContext &dc, const BrushObject &brush, COLORREF bkColor, int bkMode, Paint *out) {
    const Surface *s = DcSurface(dc);
    if (!s) return false;
    Paint p;
    p.rop2 = dc.s.rop2;
    p.originX = dc.s.brushOrg.x;
    p.originY = dc.s.brushOrg.y;
    switch (brush.style) {
    case BS_SOLID: {
        COLORREF c = brush.dcBrush ? dc.s.dcBrushColor : brush.color;
        p.pixel = RgbToPixel(*s, DcResolveColor(dc, c));
        *out = std::move(p);
        return true;
    }
    case BS_HATCHED: {
        const uint8_t *rows = HatchRows(brush.hatch);
        if (!rows) {
            // An unknown hatch draws as a solid brush of its colour.
            p.pixel = RgbToPixel(*s, DcResolveColor(dc, brush.color));
            *out = std::move(p);
            return true;
        }
        uint32_t fg = RgbToPixel(*s, DcResolveColor(dc, brush.color));
        uint32_t bg = RgbToPixel(*s, DcResolveColor(dc, bkColor));
        bool opaque = bkMode != TRANSPARENT;
        p.pattern = true;
        p.patWidth = p.patHeight = 8;
        p.patPixels.resize(64);
        // The mask exists only for a transparent background, where it marks the hatch lines as the
        // pixels to draw; an opaque hatch leaves it empty.
        if (!opaque) p.patMask.resize(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Bit 7 is column 0: for a row of 0x80, x = 0 shifts by 7 and gives 1, while x = 1
                // shifts by 6 and gives 0.
                bool on = (rows[y] >> (7 - x)) & 1;
                p.patPixels[y * 8 + x] = on ? fg : bg;
                if (!opaque) p.patMask[y * 8 + x] = on ? 1 : 0;
            }
        *out = std::move(p);
        return true;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
    case BS_PATTERN8X8:
    case BS_DIBPATTERN8X8: {
        const BrushPattern *pat = brush.pattern.get();
        if (!pat || pat->width <= 0 || pat->height <= 0) return false;
        p.pattern = true;
        p.patWidth = pat->width;
        p.patHeight = pat->height;
        // Widened before multiplying, so large patterns do not overflow int.
        size_t n = static_cast<size_t>(pat->width) * pat->height;
        p.patPixels.resize(n);
        if (pat->mono) {
            uint32_t fg = RgbToPixel(*s, DcResolveColor(dc, dc.s.textColor));
            uint32_t bg = RgbToPixel(*s, DcResolveColor(dc, dc.s.bkColor));
            // A set bit takes the background colour and a clear one the text colour, both read
            // from the DC at paint time.
            for (size_t i = 0; i < n; ++i) p.patPixels[i] = pat->bits[i] ? bg : fg;
        } else if (pat->palIndices) {
            for (size_t i = 0; i < n; ++i)
                p.patPixels[i] = RgbToPixel(*s, DcResolveColor(dc, PALETTEINDEX(pat->rgb[i])));
        } else {
            for (size_t i = 0; i < n; ++i) p.patPixels[i] = RgbToPixel(*s, pat->rgb[i]);
        }
        *out = std::move(p);
        return true;
    }
    default: return false;  // BS_NULL and anything unknown draw nothing
    }
}

}  // namespace

bool DcBrushPaint(DeviceContext &dc, const BrushObject &brush, Paint *out) {
    return BrushPaint(dc, brush, dc.s.bkColor, dc.s.bkMode, out);
}

bool DcPenBrushPaint(DeviceContext &dc, const BrushObject &brush, Paint *out) {
    if (brush.style != BS_HATCHED) return DcBrushPaint(dc, brush, out);
    DcState &st = dc.s;
    // The background is captured at the first hatched use and kept until the flag is cleared or
    // rop2 changes. Changing bkColor alone between two strokes therefore leaves the hatch
    // background as it was.
    if (!st.penHatchBkFixed || st.penHatchRop != st.rop2) {
        st.penHatchBkFixed = true;
        st.penHatchRop = st.rop2;
        st.penHatchBkColor = st.bkColor;
        st.penHatchBkMode = st.bkMode;
    }
    return BrushPaint(dc, brush, st.penHatchBkColor, st.penHatchBkMode, out);
}

bool DcSelectedBrushPaint(DeviceContext &dc, Paint *out) {
    if (!dc.s.brush) return false;
    DcState &st = dc.s;
    // Same capture as for pens, but in separate fields, so filling and stroking fix their
    // backgrounds independently.
    if (st.brush->style == BS_HATCHED && (!st.hatchBkFixed || st.hatchRop != st.rop2)) {
        st.hatchBkFixed = true;
        st.hatchRop = st.rop2;
        st.hatchBkColor = st.bkColor;
        st.hatchBkMode = st.bkMode;
    }
    if (st.brush->style == BS_HATCHED) return BrushPaint(dc, *st.brush, st.hatchBkColor, st.hatchBkMode, out);
    return DcBrushPaint(dc, *st.brush, out);
}

// ---- Path recording ---------------------------------------------------------

void DcPathMoveTo(DeviceContext &dc, DPoint p) {
    PathData &path = dc.s.path;
    // A move after a move replaces it: an empty figure leaves nothing behind.
    if (!path.types.empty() && path.types.back() == PT_MOVETO) {
        path.points.back() = p;
        return;
    }
    // Points and types grow together, one type per point; code that appends to one must append to
    // the other.
    path.points.push_back(p);
    path.types.push_back(PT_MOVETO);
    path.newFigure = false;
}

namespace {

void StartFigureIfNeeded(DeviceContext &dc) {
    PathData &path = dc.s.path;
    if (path.newFigure || path.types.empty()) {
        // curPos is logical while the path stores device points, so it is converted with the
        // transform in force now.
        DcPathMoveTo(dc, DcTransform(dc, dc.s.curPos.x, dc.s.curPos.y));
        // DcPathMoveTo returns early when it replaces a trailing move and leaves newFigure as it
        // was, so the flag is cleared here as well.
        path.newFigure = false;
    }
}

bool PathFull(const PathData &path) { return path.points.size() >= PlatformLimits::kMaxPoints; }

}  // namespace

void DcPathLineTo(DeviceContext &dc, DPoint p) {
    if (PathFull(dc.s.path)) return;
    StartFigureIfNeeded(dc);
    dc.s.path.points.push_back(p);
    dc.s.path.types.push_back(PT_LINETO);
}

void DcPathBezierTo(DeviceContext &dc, DPoint c1, DPoint c2, DPoint end) {
    // Tested once for the whole curve, so its three points are recorded together or not at all; a
    // full path drops the call silently.
    if (PathFull(dc.s.path)) return;
    StartFigureIfNeeded(dc);
    for (DPoint q : {c1, c2, end}) {
        dc.s.path.points.push_back(q);
        dc.s.path.types.push_back(PT_BEZIERTO);
    }
}

void DcPathCloseFigure(DeviceContext &dc) {
    PathData &path = dc.s.path;
    // Closing is a flag on the last point's type, so a line end becomes PT_LINETO |
    // PT_CLOSEFIGURE. A figure that is only a move gets no flag.
    if (!path.types.empty() && path.types.back() != PT_MOVETO) path.types.back() |= PT_CLOSEFIGURE;
    // Makes the next line or curve begin with its own move from the current position.
    path.newFigure = true;
}

void DcPathPolygon(DeviceContext &dc, const DPoint *points, size_t count) {
    if (count == 0) return;
    DcPathMoveTo(dc, points[0]);
    for (size_t i = 1; i < count; ++i) DcPathLineTo(dc, points[i]);
    DcPathCloseFigure(dc);
}

}  // namespace zeph

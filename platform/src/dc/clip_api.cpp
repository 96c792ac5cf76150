// Clipping: the clip region and the meta region, both in device units.
#include <algorithm>
#include <cmath>

#include "dc/dc.h"
#include "util/limits.h"
#include "zephwin.h"

using namespace zeph;

namespace {

// The area a DC can draw on: its surface, or the display for a screen DC.
IRect DeviceBounds(DeviceContext &dc) {
    const Surface *s = DcSurface(dc);
    if (s) return IRect{0, 0, s->width, s->height};
    return IRect{0, 0, DisplayCaps::kHorzRes, DisplayCaps::kVertRes};
}

// The current clip, or the whole device when there is none.
Region CurrentClip(DeviceContext &dc) {
    return dc.s.hasClip ? dc.s.clip : RectRegion(DeviceBounds(dc));
}

// The kind of what the DC now clips to (clip ∩ meta ∩ device).
int ClipKind(DeviceContext &dc) {
    const IRect device = DeviceBounds(dc);
    if (!dc.s.hasMeta && (!dc.s.hasClip || dc.s.clip.Empty() ||
                          IntersectRects(dc.s.clip.bounds, device) == dc.s.clip.bounds)) {
        // A clip inside the device is its own answer.
        if (!dc.s.hasClip) return static_cast<int>(device.Empty() ? RegionKind::kNull : RegionKind::kSimple);
        return static_cast<int>(dc.s.clip.Kind());
    }
    Region r = RectRegion(device);
    if (dc.s.hasClip) r = CombineRegions(r, dc.s.clip, RegionOp::kAnd);
    if (dc.s.hasMeta) r = CombineRegions(r, dc.s.meta, RegionOp::kAnd);
    return static_cast<int>(r.Kind());
}

// A logical rectangle in device units (its corners transformed and ordered).
IRect DeviceRect(DeviceContext &dc, int left, int top, int right, int bottom) {
    POINT a = DcToDevicePoint(dc, left, top), b = DcToDevicePoint(dc, right, bottom);
    return NormalRect(a.x, a.y, b.x, b.y);
}

int Combine(DeviceContext &dc, const Region &r, RegionOp op) {
    if (!dc.s.hasClip) {
        Region result = CombineRegions(CurrentClip(dc), r, op);
        if (result.rects.size() > PlatformLimits::kMaxRegionRects) return ERROR;
        DcSetClip(dc, &result);
        return ClipKind(dc);
    }
    // In place: a run of small clip rectangles costs what each one touches.
    // One rectangle adds at most one per band and two bands: only a bigger
    // operand needs a copy to fall back on when the result is too large.
    const bool fits = r.rects.size() <= 1 && 2 * dc.s.clip.rects.size() + 2 <= PlatformLimits::kMaxRegionRects;
    Region kept;
    if (!fits) kept = dc.s.clip;
    CombineInPlace(&dc.s.clip, r, op);
    if (dc.s.clip.rects.size() > PlatformLimits::kMaxRegionRects) {
        dc.s.clip = std::move(kept);
        return ERROR;
    }
    dc.InvalidateClip();
    return ClipKind(dc);
}

}  // namespace

extern "C" {

int WINAPI SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

int WINAPI ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
    auto d = LookupDc(dc);
    if (!d) return ERROR;
    if (!region) {
        if (mode != RGN_COPY) return ERROR;
        DcSetClip(*d, nullptr);
        return ClipKind(*d);
    }
    auto r = LookupAs<RegionObject>(region, OBJ_REGION);
    if (!r) return ERROR;
    switch (mode) {
    case RGN_COPY: DcSetClip(*d, &r->region); return ClipKind(*d);
    case RGN_AND: return Combine(*d, r->region, RegionOp::kAnd);
    case RGN_OR: return Combine(*d, r->region, RegionOp::kOr);
    case RGN_XOR: return Combine(*d, r->region, RegionOp::kXor);
    case RGN_DIFF: return Combine(*d, r->region, RegionOp::kDiff);
    default: return ERROR;
    }
}

int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    auto d = LookupDc(dc);
    if (!d) return ERROR;
    return Combine(*d, RectRegion(DeviceRect(*d, left, top, right, bottom)), RegionOp::kAnd);
}

int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    auto d = LookupDc(dc);
    if (!d) return ERROR;
    return Combine(*d, RectRegion(DeviceRect(*d, left, top, right, bottom)), RegionOp::kDiff);
}

int WINAPI OffsetClipRgn(HDC dc, int x, int y) {
    auto d = LookupDc(dc);
    if (!d) return ERROR;
    if (!d->s.hasClip) return ClipKind(*d);
    // The offset is in logical units: scaled (not moved) by the page transform.
    Affine page = DcPageTransform(d->s);
    int64_t dx = std::llround(x * page.m11), dy = std::llround(y * page.m22);
    Region moved = d->s.clip;
    if (!OffsetRegion(&moved, dx, dy)) return ERROR;
    DcSetClip(*d, &moved);
    return ClipKind(*d);
}

int WINAPI SetMetaRgn(HDC dc) {
    auto d = LookupDc(dc);
    if (!d) return ERROR;
    if (d->s.hasClip) {
        d->s.meta = d->s.hasMeta ? CombineRegions(d->s.meta, d->s.clip, RegionOp::kAnd) : d->s.clip;
        d->s.hasMeta = true;
        DcSetClip(*d, nullptr);
    }
    d->InvalidateClip();
    return ClipKind(*d);
}

int WINAPI GetClipBox(HDC dc, LPRECT out) {
    auto d = LookupDc(dc);
    if (!d || !out) return ERROR;
    Region r = RectRegion(DeviceBounds(*d));
    if (d->s.hasClip) r = CombineRegions(r, d->s.clip, RegionOp::kAnd);
    if (d->s.hasMeta) r = CombineRegions(r, d->s.meta, RegionOp::kAnd);
    if (r.Empty()) {
        *out = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // Reported in logical units.
    const Affine &inv = DcToLogical(*d);
    DPoint a = Apply(inv, r.bounds.left, r.bounds.top), b = Apply(inv, r.bounds.right, r.bounds.bottom);
    IRect lr = NormalRect(RoundCoord(a.x), RoundCoord(a.y), RoundCoord(b.x), RoundCoord(b.y));
    *out = RECT{lr.left, lr.top, lr.right, lr.bottom};
    return static_cast<int>(r.Kind());
}

int WINAPI GetClipRgn(HDC dc, HRGN out) {
    auto d = LookupDc(dc);
    auto r = LookupAs<RegionObject>(out, OBJ_REGION);
    if (!d || !r) return -1;
    Region clip;
    if (!DcClipRegion(*d, &clip)) return 0;
    r->region = std::move(clip);
    return 1;
}

}  // extern "C"

// Region objects and drawing with regions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dc/dc.h"
#include "device/device.h"
#include "raster/ellipse.h"
#include "util/limits.h"
#include "zephwin.h"
#include "util/memory_budget.h"
#include "util/work_budget.h"

using namespace zeph;

namespace zeph {

// Creates region objects from rectangles, ellipses, polygons and stored rectangle lists, then
// combines, moves, measures, exports and draws them. Creation brings coordinates into the
// platform's range, builds a Region value directly or by collecting spans in a RegionSink, and
// registers it to get a handle. Later calls look the object up by handle and read its region or
// replace it in place. The drawing calls treat the region as logical units, so RegionToDevice must
// map it through the DC's transform before a device fills it with a Paint.
IRect NormalRect(int64_t l, int64_t t, int64_t r, int64_t b) {
    const int64_t lim = PlatformLimits::kMaxCoordinate;
    auto c = [&](int64_t v) { return static_cast<int32_t>(std::clamp(v, -lim, lim)); };
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return IRect{c(l), c(t), c(r), c(b)};
}

HRGN RegisterRegion(Region r) {
    auto o = std::make_shared<RegionObject>();
    o->type = OBJ_REGION;
    o->region = std::move(r);
    return static_cast<HRGN>(RegisterObject(o));
}

// The vertical limits are the whole int32 range, so no rows are cut off here. A sink that
// overflowed gives an empty region instead of a partly built one.
Region PolygonRegion(const IPoint *pts, const size_t *counts, size_t polys, FillRule rule) {
    RegionSink sink;
    FillPolyPolygon(pts, counts, polys, rule, INT32_MIN, INT32_MAX, &sink);
    if (sink.Overflowed()) return Region{};
    return sink.Finish();
}

// A region given in logical units, in device units under the DC's transform.
Region RegionToDevice(DeviceContext &dc, const Region &r) {
    const Affine &m = DcToDevice(dc);
    if (m.IsIdentity()) return r;
    if (m.IsScaleTranslate()) {
        // Each rectangle maps to a rectangle, and rounding keeps the order of
        // the bands and of the spans in a band (reversed under a flip), so
        // the region is rebuilt band by band; spans that rounding makes
        // touch are merged.
        struct Band {
            int32_t top, bottom;
            const IRect *first;
            size_t count;
        };
        // Bands hold pointers to the rectangles ForEachBand hands out, not copies, so r has to
        // stay unchanged until the loop below is done.
        BudgetVector<Band> bands;
        ForEachBand(r, [&](int32_t top, int32_t bottom, const IRect *first, size_t count) {
            bands.push_back(Band{top, bottom, first, count});
        });
        // A negative vertical scale puts the lowest band on top, so the list is reversed to keep
        // feeding the builder from top to bottom.
        if (m.m22 < 0) std::reverse(bands.begin(), bands.end());
        RegionBuilder out;
        BudgetVector<int32_t> xs;
        for (const Band &band : bands) {
            // Work is charged per band by its number of spans; when the charge is refused, the
            // whole result is empty, not cut short.
            if (!ChargeWork(band.count)) return Region{};
            xs.clear();
            int32_t top = 0, bottom = 0;
            for (size_t k = 0; k < band.count; ++k) {
                // Under a mirror the spans are taken from right to left so that their mapped edges
                // still ascend. With x mapped to -x, spans 0..10 and 20..30 are visited as 20..30
                // then 0..10, giving -30..-20 and then -10..0.
                const IRect &x = band.first[m.m11 < 0 ? band.count - 1 - k : k];
                DPoint a = Apply(m, x.left, x.top), b = Apply(m, x.right, x.bottom);
                IRect d = NormalRect(RoundCoord(a.x), RoundCoord(a.y), RoundCoord(b.x), RoundCoord(b.y));
                // The spans of a band share their top and bottom, so each one sets the same
                // values. They are set before the width test so that a band whose spans all vanish
                // still has its rows.
                top = d.top;
                bottom = d.bottom;
                if (d.left >= d.right) continue;
                // Spans arrive in ascending order, so comparing with the last right edge is
                // enough. At a scale of 0.1, 0..9 and 10..20 round to 0..1 and 1..2, which become
                // the single span 0..2.
                if (!xs.empty() && d.left <= xs.back()) {
                    xs.back() = std::max(xs.back(), d.right);
                } else {
                    xs.push_back(d.left);
                    xs.push_back(d.right);
                }
            }
            // xs holds left and right edges in pairs, hence half its size as the span count.
            out.AddBand(top, bottom, xs.data(), xs.size() / 2);
        }
        return out.Finish();
    }
    // Under a turn or shear a rectangle becomes a general four-sided polygon, so its corners are
    // mapped one by one and the shape is scanned into a sink shared by all the rectangles.
    RegionSink sink;
    for (const IRect &x : r.rects) {
        DPoint c[4] = {Apply(m, x.left, x.top), Apply(m, x.right, x.top), Apply(m, x.right, x.bottom),
                       Apply(m, x.left, x.bottom)};
        IPoint ip[4];
        for (int i = 0; i < 4; ++i) ip[i] = IPoint{RoundCoord(c[i].x), RoundCoord(c[i].y)};
        size_t four = 4;
        FillPolyPolygon(ip, &four, 1, FillRule::kAlternate, INT32_MIN, INT32_MAX, &sink);
        if (sink.Overflowed()) return Region{};
    }
    return sink.Finish();
}

}  // namespace zeph

namespace {

// Gives null when the handle is not a region. The shared pointer keeps the object alive while a
// call works on it.
std::shared_ptr<RegionObject> GetRgn(HRGN h) { return LookupAs<RegionObject>(h, OBJ_REGION); }

int KindOf(const Region &r) { return static_cast<int>(r.Kind()); }

// Region coordinates stay inside the platform's coordinate space.
IPoint ClampPoint(const POINT &p) {
    const int32_t lim = PlatformLimits::kMaxCoordinate;
    return IPoint{std::clamp<int32_t>(p.x, -lim, lim), std::clamp<int32_t>(p.y, -lim, lim)};
}

// Draws nothing, and reports nothing, when the DC has no surface or the brush gives no paint;
// FillRgn and PaintRgn return TRUE in those cases too.
void FillRegionWithBrush(DeviceContext &d, const Region &logical, const BrushObject &brush) {
    RasterTarget t = DcTarget(d);
    if (!t.surface) return;
    Paint p;
    if (!DcBrushPaint(d, brush, &p)) return;
    TargetDevices(t).FillRegion(RegionToDevice(d, logical), p);
}

}  // namespace

extern "C" {

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
    return RegisterRegion(RectRegion(NormalRect(left, top, right, bottom)));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT *rect) {
    if (!rect) return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom) {
    IRect r = NormalRect(left, top, right, bottom);
    RegionSink sink;
    EllipseSpans(r, &sink);
    if (sink.Overflowed()) return nullptr;
    return RegisterRegion(sink.Finish());
}

HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    IRect r = NormalRect(left, top, right, bottom);
    RegionSink sink;
    // The corner sizes are widened before taking the absolute value, because the absolute value of
    // INT_MIN does not fit in an int.
    RoundRectSpans(r, std::abs(static_cast<int64_t>(width)), std::abs(static_cast<int64_t>(height)), &sink);
    if (sink.Overflowed()) return nullptr;
    return RegisterRegion(sink.Finish());
}

HRGN WINAPI CreatePolygonRgn(const POINT *points, int count, int mode) {
    // The sign is tested before the cast, which would turn a negative count into a huge unsigned
    // one.
    if (!points || count < 0 || static_cast<uint64_t>(count) > PlatformLimits::kMaxPoints) return nullptr;
    if (mode != ALTERNATE && mode != WINDING) return nullptr;
    BudgetVector<IPoint> ip(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) ip[static_cast<size_t>(i)] = ClampPoint(points[i]);
    size_t n = ip.size();
    // Fewer than three vertices enclose no area; the caller still gets a valid handle, to an empty
    // region.
    if (n < 3) return RegisterRegion(Region{});
    return RegisterRegion(PolygonRegion(ip.data(), &n, 1,
                                        mode == WINDING ? FillRule::kWinding : FillRule::kAlternate));
}

HRGN WINAPI CreatePolyPolygonRgn(const POINT *points, const INT *counts, int polys, int mode) {
    if (!points || !counts || polys <= 0 || static_cast<uint64_t>(polys) > PlatformLimits::kMaxPolygons)
        return nullptr;
    if (mode != ALTERNATE && mode != WINDING) return nullptr;
    uint64_t total = 0;
    BudgetVector<size_t> cs(static_cast<size_t>(polys));
    for (int i = 0; i < polys; ++i) {
        if (counts[i] < 0) return nullptr;
        total += static_cast<uint64_t>(counts[i]);
        // Checked inside the loop, so the sum stays bounded and the point array below is not
        // allocated for an excessive total.
        if (total > PlatformLimits::kMaxPoints) return nullptr;
        cs[static_cast<size_t>(i)] = static_cast<size_t>(counts[i]);
    }
    BudgetVector<IPoint> ip(static_cast<size_t>(total));
    for (size_t i = 0; i < ip.size(); ++i) ip[i] = ClampPoint(points[i]);
    return RegisterRegion(PolygonRegion(ip.data(), cs.data(), cs.size(),
                                        mode == WINDING ? FillRule::kWinding : FillRule::kAlternate));
}

HRGN WINAPI ExtCreateRegion(const XFORM *xform, DWORD count, const RGNDATA *data) {
    if (!data || count < sizeof(RGNDATAHEADER)) return nullptr;
    RGNDATAHEADER h;
    // The header is copied out by bytes, so the caller's data needs no particular alignment; the
    // rectangles below are read the same way.
    std::memcpy(&h, data, sizeof(h));
    if (h.dwSize < sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES) return nullptr;
    uint64_t need = 0;
    // Both steps are checked for overflow before the total is compared with the bytes supplied.
    // Three 16-byte rectangles after a 32-byte header need 80 bytes, so a count of 79 is refused.
    if (!CheckedMul(h.nCount, sizeof(RECT), &need) || !CheckedAdd(need, h.dwSize, &need) || need > count)
        return nullptr;
    if (h.nCount > PlatformLimits::kMaxRegionRects) return nullptr;
    // The rectangles start where dwSize says, which lets a header longer than RGNDATAHEADER be
    // skipped over.
    const uint8_t *rects = reinterpret_cast<const uint8_t *>(data) + h.dwSize;
    Affine m;
    if (xform) m = Affine{xform->eM11, xform->eM12, xform->eM21, xform->eM22, xform->eDx, xform->eDy};
    if (m.IsScaleTranslate()) {
        // Rectangles stay rectangles: united directly (pairwise, so n of them
        // cost n log n), not scanned row by row, which a damaged metafile's
        // rectangle of enormous height would make slow.
        BudgetVector<Region> parts;
        for (DWORD i = 0; i < h.nCount; ++i) {
            RECT r;
            std::memcpy(&r, rects + i * sizeof(RECT), sizeof(RECT));
            // This test has to come before the mapping: NormalRect swaps reversed edges, so an
            // inverted rectangle would otherwise turn into a real one.
            if (r.left >= r.right || r.top >= r.bottom) continue;
            DPoint a = Apply(m, r.left, r.top), b = Apply(m, r.right, r.bottom);
            IRect q = NormalRect(RoundCoord(a.x), RoundCoord(a.y), RoundCoord(b.x), RoundCoord(b.y));
            if (!q.Empty()) parts.push_back(RectRegion(q));
        }
        // Each round unites neighbours and carries an odd last part over unchanged, so five parts
        // become three, then two, then one.
        while (parts.size() > 1) {
            BudgetVector<Region> next;
            for (size_t i = 0; i + 1 < parts.size(); i += 2)
                next.push_back(CombineRegions(parts[i], parts[i + 1], RegionOp::kOr));
            if (parts.size() & 1) next.push_back(std::move(parts.back()));
            parts = std::move(next);
        }
        return RegisterRegion(parts.empty() ? Region{} : std::move(parts[0]));
    }
    RegionSink sink;
    for (DWORD i = 0; i < h.nCount; ++i) {
        RECT r;
        std::memcpy(&r, rects + i * sizeof(RECT), sizeof(RECT));
        if (r.left >= r.right || r.top >= r.bottom) continue;  // empty or inverted rectangles add nothing
        DPoint c[4] = {Apply(m, r.left, r.top), Apply(m, r.right, r.top), Apply(m, r.right, r.bottom),
                       Apply(m, r.left, r.bottom)};
        IPoint ip[4];
        for (int k = 0; k < 4; ++k) ip[k] = IPoint{RoundCoord(c[k].x), RoundCoord(c[k].y)};
        size_t four = 4;
        FillPolyPolygon(ip, &four, 1, FillRule::kAlternate, INT32_MIN, INT32_MAX, &sink);
        // Unlike RegionToDevice, an overflow here fails the call instead of giving an empty
        // region.
        if (sink.Overflowed()) return nullptr;
    }
    return RegisterRegion(sink.Finish());
}

int WINAPI CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    auto d = GetRgn(dest), ra = GetRgn(a);
    if (!d || !ra) return ERROR;
    // A copy returns before b is looked up, so b may be null or invalid in this mode.
    if (mode == RGN_COPY) {
        d->region = ra->region;
        return KindOf(d->region);
    }
    auto rb = GetRgn(b);
    if (!rb) return ERROR;
    RegionOp op;
    switch (mode) {
    case RGN_AND: op = RegionOp::kAnd; break;
    case RGN_OR: op = RegionOp::kOr; break;
    case RGN_XOR: op = RegionOp::kXor; break;
    case RGN_DIFF: op = RegionOp::kDiff; break;
    default: return ERROR;
    }
    // The result is built apart from the operands, so dest may be the same region as a or b, and a
    // result with too many rectangles leaves dest as it was.
    Region result = CombineRegions(ra->region, rb->region, op);
    if (result.rects.size() > PlatformLimits::kMaxRegionRects) return ERROR;
    d->region = std::move(result);
    return KindOf(d->region);
}

int WINAPI OffsetRgn(HRGN region, int x, int y) {
    auto r = GetRgn(region);
    if (!r) return ERROR;
    if (!OffsetRegion(&r->region, x, y)) return ERROR;
    return KindOf(r->region);
}

BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    auto r = GetRgn(region);
    if (!r) return FALSE;
    r->region.SetRect(NormalRect(left, top, right, bottom));
    return TRUE;
}

int WINAPI GetRgnBox(HRGN region, LPRECT out) {
    auto r = GetRgn(region);
    if (!r || !out) return ERROR;
    const IRect &b = r->region.bounds;
    *out = RECT{b.left, b.top, b.right, b.bottom};
    return KindOf(r->region);
}

DWORD WINAPI GetRegionData(HRGN region, DWORD size, RGNDATA *out) {
    auto r = GetRgn(region);
    if (!r) return 0;
    // Computed in 64 bits, then refused if it does not fit the DWORD result. Two rectangles need
    // 32 + 2 * 16 = 64 bytes.
    uint64_t need = sizeof(RGNDATAHEADER) + uint64_t{sizeof(RECT)} * r->region.rects.size();
    if (need > UINT32_MAX) return 0;
    // A null buffer asks only for the size; a buffer that is too small gets 0 and is not written
    // to.
    if (!out) return static_cast<DWORD>(need);
    if (size < need) return 0;
    RGNDATAHEADER h{};
    h.dwSize = sizeof(RGNDATAHEADER);
    h.iType = RDH_RECTANGLES;
    h.nCount = static_cast<DWORD>(r->region.rects.size());
    h.nRgnSize = static_cast<DWORD>(sizeof(RECT) * r->region.rects.size());
    const IRect &b = r->region.bounds;
    h.rcBound = RECT{b.left, b.top, b.right, b.bottom};
    std::memcpy(out, &h, sizeof(h));
    uint8_t *p = reinterpret_cast<uint8_t *>(out) + sizeof(h);
    for (const IRect &x : r->region.rects) {
        RECT rc{x.left, x.top, x.right, x.bottom};
        std::memcpy(p, &rc, sizeof(rc));
        p += sizeof(rc);
    }
    // On success the result is the buffer size passed in, not the bytes used: a 100-byte buffer
    // for a 64-byte region returns 100.
    return size;
}

BOOL WINAPI PtInRegion(HRGN region, int x, int y) {
    auto r = GetRgn(region);
    // The point is tested in the region's own coordinates; no DC or transform takes part.
    return r && r->region.Contains(x, y);
}

BOOL WINAPI FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    auto b = LookupAs<BrushObject>(brush, OBJ_BRUSH);
    if (!b) return FALSE;
    auto d = LookupDc(dc);
    auto r = GetRgn(region);
    if (!d || !r) return FALSE;
    FillRegionWithBrush(*d, r->region, *b);
    return TRUE;
}

BOOL WINAPI PaintRgn(HDC dc, HRGN region) {
    auto d = LookupDc(dc);
    auto r = GetRgn(region);
    if (!d || !r) return FALSE;
    // Without a selected brush nothing is painted, and the call still succeeds.
    if (d->s.brush) FillRegionWithBrush(*d, r->region, *d->s.brush);
    return TRUE;
}

BOOL WINAPI InvertRgn(HDC dc, HRGN region) {
    auto d = LookupDc(dc);
    auto r = GetRgn(region);
    if (!d || !r) return FALSE;
    RasterTarget t = DcTarget(*d);
    if (!t.surface) return TRUE;
    Paint p;
    // R2_NOT flips the destination pixels whatever the pen or brush colour, so the paint needs no
    // colour set.
    p.rop2 = R2_NOT;
    TargetDevices(t).FillRegion(RegionToDevice(*d, r->region), p);
    return TRUE;
}

BOOL WINAPI FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
    auto d = LookupDc(dc);
    auto r = GetRgn(region);
    auto b = LookupAs<BrushObject>(brush, OBJ_BRUSH);
    if (!d || !r || !b) return FALSE;
    RasterTarget t = DcTarget(*d);
    if (!t.surface) return TRUE;
    Region dev = RegionToDevice(*d, r->region);
    // The frame's thickness in device units.
    const Affine &m = DcToDevice(*d);
    // Clamped before the conversions: a huge scale makes a frame wider than
    // any region, no more.
    const double lim = PlatformLimits::kMaxCoordinate;
    // The width is scaled by the length that a horizontal logical unit has on the device, which
    // also holds under a turn: width 2 at scale 1.5 gives 3. The height uses the vertical unit in
    // the same way, and fabs makes a negative size count as positive.
    int64_t w = std::llround(std::min(lim, std::fabs(width * std::hypot(m.m11, m.m12))));
    int64_t h = std::llround(std::min(lim, std::fabs(height * std::hypot(m.m21, m.m22))));
    // A frame that rounds to nothing is still drawn one pixel thick.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    // The frame is the region less the region shrunk by w and h: a pixel
    // stays inside the shrunk region when the pixels w away left and right
    // and h away above and below are in the region too.
    Region shrunk = dev;
    // The four passes shift the region right, left, down and up, and keep what all the copies
    // share. For a 10 by 10 square at the origin with w and h of 1, that leaves 1..9 both ways,
    // and the frame is the one-pixel ring around it.
    for (int k = 0; k < 4; ++k) {
        Region moved = dev;
        int64_t dx = k == 0 ? w : k == 1 ? -w : 0, dy = k == 2 ? h : k == 3 ? -h : 0;
        // When the shift fails the copy counts as empty, which empties the shrunk region too and
        // makes the frame the whole region.
        if (!OffsetRegion(&moved, dx, dy)) moved.Clear();
        shrunk = CombineRegions(shrunk, moved, RegionOp::kAnd);
    }
    Region frame = CombineRegions(dev, shrunk, RegionOp::kDiff);
    Paint p;
    if (!DcBrushPaint(*d, *b, &p)) return TRUE;
    TargetDevices(t).FillRegion(frame, p);
    return TRUE;
}

}  // extern "C"

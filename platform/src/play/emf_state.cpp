// EMF records that change DC state: attributes, the metafile's mapping and
// world transform, saved states.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "play/emf_internal.h"

namespace zeph::emf {

namespace {

bool Scalable(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

// Extents of a fixed mapping mode on the playback device: window in the
// mode's units, viewport in device pixels, y growing upwards.
void FixedExtents(const Playback &pb, int mode, MapState *m) {
    double wx = pb.millimeters.cx, wy = pb.millimeters.cy;
    switch (mode) {
        case MM_LOMETRIC: wx *= 10; wy *= 10; break;
        case MM_HIMETRIC: wx *= 100; wy *= 100; break;
        case MM_LOENGLISH: wx = wx * 1000 / 254; wy = wy * 1000 / 254; break;
        case MM_HIENGLISH: wx = wx * 10000 / 254; wy = wy * 10000 / 254; break;
        case MM_TWIPS: wx = wx * 14400 / 254; wy = wy * 14400 / 254; break;
        default: return;
    }
    m->windowExt = SIZE{LONG(std::lround(wx)), LONG(std::lround(wy))};
    m->viewportExt = SIZE{pb.deviceSize.cx, -pb.deviceSize.cy};
}

// MM_ISOTROPIC keeps one unit equally long on both axes, measured on the
// playback device: the viewport extent of the longer axis is shrunk.
void FixIsotropic(const Playback &pb, MapState *m) {
    if (m->mode != MM_ISOTROPIC) return;
    if (!m->windowExt.cx || !m->windowExt.cy || !pb.deviceSize.cx || !pb.deviceSize.cy) return;
    double xdim = double(m->viewportExt.cx) * pb.millimeters.cx /
                  (double(pb.deviceSize.cx) * m->windowExt.cx);
    double ydim = double(m->viewportExt.cy) * pb.millimeters.cy /
                  (double(pb.deviceSize.cy) * m->windowExt.cy);
    if (xdim == 0 || ydim == 0) return;
    if (std::fabs(xdim) > std::fabs(ydim)) {
        double v = std::floor(m->viewportExt.cx * std::fabs(ydim / xdim) + 0.5);
        m->viewportExt.cx = v != 0 ? LONG(v) : (m->viewportExt.cx < 0 ? -1 : 1);
    } else {
        double v = std::floor(m->viewportExt.cy * std::fabs(xdim / ydim) + 0.5);
        m->viewportExt.cy = v != 0 ? LONG(v) : (m->viewportExt.cy < 0 ? -1 : 1);
    }
}

void SetMode(Playback &pb, int mode) {
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return;
    MapState &m = pb.map;
    if (mode == MM_TEXT) {
        m.windowExt = SIZE{1, 1};
        m.viewportExt = SIZE{1, 1};
    } else if (mode == MM_ISOTROPIC) {
        FixedExtents(pb, MM_LOMETRIC, &m);
    } else if (mode != MM_ANISOTROPIC) {
        FixedExtents(pb, mode, &m);
    }
    // MM_ANISOTROPIC keeps the extents of the mode before it.
    m.mode = mode;
    FixIsotropic(pb, &m);
    UpdateTransform(pb);
}

// a * num / den for the Scale*ExtEx records, rounded to the nearest whole
// unit with halves away from zero, as MulDiv rounds (553 * 867 / 3456 is
// 139, not 138); false when the result is not usable.  The META_ records of
// a WMF go through the DC's own calls, which cut toward zero.
bool ScaleExtent(LONG *value, int32_t num, int32_t den) {
    if (num == 0 || den == 0) return false;
    int64_t product = int64_t(*value) * num;  // |product| <= 2^62
    int64_t divisor = den;
    bool negative = (product < 0) != (divisor < 0);
    int64_t magnitude = (std::llabs(product) + std::llabs(divisor) / 2) / std::llabs(divisor);
    int64_t v = negative ? -magnitude : magnitude;
    if (v == 0 || v > INT32_MAX || v < INT32_MIN) return false;
    *value = LONG(v);
    return true;
}

bool SaneTransform(const XFORM &x) {
    const float v[] = {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
    for (float f : v)
        if (!std::isfinite(f)) return false;
    return double(x.eM11) * x.eM22 - double(x.eM12) * x.eM21 != 0;
}

}  // namespace

namespace {

// EMR_SETWINDOWEXTEX, EMR_SETVIEWPORTEXTEX: szlExtent.
void SetExtent(Playback &pb, const Record &r, SIZE MapState::*which) {
    LeCursor c = r.at(kRecordParams);
    int32_t x = c.i32le(), y = c.i32le();
    if (!Scalable(pb.map.mode) || x == 0 || y == 0) return;
    pb.map.*which = SIZE{x, y};
    FixIsotropic(pb, &pb.map);
    UpdateTransform(pb);
}

// EMR_SETWINDOWORGEX, EMR_SETVIEWPORTORGEX: ptlOrigin.
void SetOrigin(Playback &pb, const Record &r, POINT MapState::*which) {
    LeCursor c = r.at(kRecordParams);
    int32_t x = c.i32le(), y = c.i32le();
    pb.map.*which = POINT{x, y};
    UpdateTransform(pb);
}

// EMR_SCALEVIEWPORTEXTEX, EMR_SCALEWINDOWEXTEX: xNum, xDenom, yNum, yDenom.
void ScaleExtents(Playback &pb, const Record &r, SIZE MapState::*which) {
    LeCursor c = r.at(kRecordParams);
    int32_t xn = c.i32le(), xd = c.i32le(), yn = c.i32le(), yd = c.i32le();
    if (!Scalable(pb.map.mode)) return;
    SIZE e = pb.map.*which;
    if (!ScaleExtent(&e.cx, xn, xd) || !ScaleExtent(&e.cy, yn, yd)) return;
    pb.map.*which = e;
    FixIsotropic(pb, &pb.map);
    UpdateTransform(pb);
}

// Records of one 32-bit value (iMode, crColor, dwFlags, ...) handed to a
// setter of the DC.
template <typename T, typename R, R(WINAPI *Set)(HDC, T)>
void SetValue(Playback &pb, const Record &r) {
    Set(pb.dc, T(r.view.u32(kRecordParams)));
}

}  // namespace

void Play_SETMAPMODE(Playback &pb, const Record &r) { SetMode(pb, r.view.i32(kRecordParams)); }
void Play_SETWINDOWEXTEX(Playback &pb, const Record &r) { SetExtent(pb, r, &MapState::windowExt); }
void Play_SETVIEWPORTEXTEX(Playback &pb, const Record &r) { SetExtent(pb, r, &MapState::viewportExt); }
void Play_SETWINDOWORGEX(Playback &pb, const Record &r) { SetOrigin(pb, r, &MapState::windowOrg); }
void Play_SETVIEWPORTORGEX(Playback &pb, const Record &r) { SetOrigin(pb, r, &MapState::viewportOrg); }
void Play_SCALEWINDOWEXTEX(Playback &pb, const Record &r) { ScaleExtents(pb, r, &MapState::windowExt); }
void Play_SCALEVIEWPORTEXTEX(Playback &pb, const Record &r) { ScaleExtents(pb, r, &MapState::viewportExt); }

// xform.
void Play_SETWORLDTRANSFORM(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    XFORM x = ReadXform(c);
    if (!SaneTransform(x)) return;
    pb.map.world = x;
    UpdateTransform(pb);
}

// xform, iMode.
void Play_MODIFYWORLDTRANSFORM(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    XFORM x = ReadXform(c);
    uint32_t mode = c.u32le();
    MapState &m = pb.map;
    if (mode == MWT_IDENTITY) {
        m.world = XFORM{1, 0, 0, 1, 0, 0};
    } else if (mode != MWT_LEFTMULTIPLY && mode != MWT_RIGHTMULTIPLY && mode != MWT_SET) {
        return;
    } else if (!SaneTransform(x)) {
        return;
    } else if (mode == MWT_LEFTMULTIPLY) {
        // The platform multiplies the DC's own transform, the frame and the
        // mapping in it, and keeps the product in floats: that rounds
        // otherwise than the world alone multiplied and placed again (a
        // translation of 500 under a frame of 1.185 comes to 592.49994, not
        // 592.5).
        m.world = Combine(x, m.world);
        m.placed = Combine(x, m.placed);
        SetWorldTransform(pb.dc, &m.placed);
        return;
    } else {
        m.world = mode == MWT_RIGHTMULTIPLY ? Combine(m.world, x) : x;
    }
    UpdateTransform(pb);
}

void Play_SAVEDC(Playback &pb, const Record &) {
    if (!SaveDC(pb.dc)) return;
    pb.saved.push_back(pb.map);
}

// iRelative.
void Play_RESTOREDC(Playback &pb, const Record &r) {
    int32_t which = r.view.i32(kRecordParams);
    int64_t depth = int64_t(pb.saved.size());
    // Negative: that many states back.  Positive: the state saved at
    // that depth, counted from the start of this playback.
    int64_t pop = which < 0 ? -int64_t(which) : depth - which + 1;
    if (which == 0 || pop <= 0 || pop > depth) return;
    if (!RestoreDC(pb.dc, int(-pop))) return;
    pb.map = pb.saved[size_t(depth - pop)];
    pb.saved.resize(size_t(depth - pop));
    SetWorldTransform(pb.dc, &pb.map.placed);
}

// ptlOrigin.
void Play_SETBRUSHORGEX(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    int32_t x = c.i32le(), y = c.i32le();
    SetBrushOrgEx(pb.dc, x, y, nullptr);
}

void Play_SETMAPPERFLAGS(Playback &pb, const Record &r) { SetValue<DWORD, DWORD, SetMapperFlags>(pb, r); }
void Play_SETBKMODE(Playback &pb, const Record &r) { SetValue<int, int, SetBkMode>(pb, r); }
void Play_SETPOLYFILLMODE(Playback &pb, const Record &r) { SetValue<int, int, SetPolyFillMode>(pb, r); }
void Play_SETROP2(Playback &pb, const Record &r) { SetValue<int, int, SetROP2>(pb, r); }
void Play_SETSTRETCHBLTMODE(Playback &pb, const Record &r) { SetValue<int, int, SetStretchBltMode>(pb, r); }
void Play_SETTEXTALIGN(Playback &pb, const Record &r) { SetValue<UINT, UINT, SetTextAlign>(pb, r); }
void Play_SETTEXTCOLOR(Playback &pb, const Record &r) { SetValue<COLORREF, COLORREF, SetTextColor>(pb, r); }
void Play_SETBKCOLOR(Playback &pb, const Record &r) { SetValue<COLORREF, COLORREF, SetBkColor>(pb, r); }
void Play_SETARCDIRECTION(Playback &pb, const Record &r) { SetValue<int, int, SetArcDirection>(pb, r); }
void Play_SETLAYOUT(Playback &pb, const Record &r) { SetValue<DWORD, DWORD, SetLayout>(pb, r); }

// eMiterLimit.
void Play_SETMITERLIMIT(Playback &pb, const Record &r) {
    // The field is a FLOAT.  Writers that store an integer there (Office's
    // pictures store 10 or 4) get a denormal limit: the platform takes it
    // as it reads, and every miter join then bevels.
    uint32_t raw = r.view.u32(kRecordParams);
    float limit;
    std::memcpy(&limit, &raw, sizeof limit);
    if (!std::isfinite(limit)) return;
    SetMiterLimit(pb.dc, limit, nullptr);
}

// nBreakExtra, nBreakCount.
void Play_SETTEXTJUSTIFICATION(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    int32_t extra = c.i32le(), count = c.i32le();
    SetTextJustification(pb.dc, extra, count);
}

}  // namespace zeph::emf

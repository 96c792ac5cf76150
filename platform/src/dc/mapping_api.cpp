// Mapping modes, window and viewport, world transform, point conversion.
#include <cmath>

#include "dc/dc.h"
#include "zephwin.h"

using namespace zeph;

namespace {

// Keeps the mapping state of a device context and converts points with it. The setters here look
// up the DC, change its DcState and call InvalidateXform, so that conversions do not go on using a
// transform built from old values. LPtoDP and DPtoLP are the consumers: one maps through the DC,
// the other through its inverse. Callers may change extents in just the two modes accepted by this
// test; in the other modes the extent setters report success and change nothing.
bool Scalable(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

// In MM_ISOTROPIC a logical unit has the same physical size on both axes:
// the viewport extent of the longer axis shrinks to match, keeping its sign.
void FixIsotropic(DcState &s) {
    if (s.mapMode != MM_ISOTROPIC) return;
    // Millimetres covered by one logical unit: viewport over window gives pixels per unit, and
    // size over resolution gives millimetres per pixel. Doubles keep the fraction that integer
    // division would lose.
    double xdim = std::fabs(static_cast<double>(s.viewportExt.cx) * DisplayCaps::kHorzSize /
                            (static_cast<double>(DisplayCaps::kHorzRes) * s.windowExt.cx));
    double ydim = std::fabs(static_cast<double>(s.viewportExt.cy) * DisplayCaps::kVertSize /
                            (static_cast<double>(DisplayCaps::kVertRes) * s.windowExt.cy));
    // A zero scale would shrink the other axis to a single pixel, so the extents stay as they are.
    if (xdim == 0 || ydim == 0) return;
    if (xdim > ydim) {
        // With xdim 0.5, ydim 0.25 and a viewport extent of 300, the new extent is 300 * 0.5 =
        // 150, rounded to the nearest pixel.
        LONG cx = static_cast<LONG>(std::floor(s.viewportExt.cx * (ydim / xdim) + 0.5));
        // An extent that rounds to zero becomes one pixel in its old direction, since the mapping
        // needs extents other than zero.
        s.viewportExt.cx = cx ? cx : (s.viewportExt.cx < 0 ? -1 : 1);
    } else if (ydim > xdim) {
        LONG cy = static_cast<LONG>(std::floor(s.viewportExt.cy * (xdim / ydim) + 0.5));
        s.viewportExt.cy = cy ? cy : (s.viewportExt.cy < 0 ? -1 : 1);
    }
}

Affine FromXform(const XFORM &x) {
    return Affine{x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
}

// A transform with a zero determinant has no inverse, which DPtoLP needs. For example, the rows
// (1, 2) and (2, 4) give 1 * 4 - 2 * 2 = 0 and are refused. The products are taken in double,
// where the product of two floats is exact.
bool UsableXform(const XFORM &x) {
    double v[6] = {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
    for (double d : v)
        if (!std::isfinite(d)) return false;
    return static_cast<double>(x.eM11) * x.eM22 - static_cast<double>(x.eM12) * x.eM21 != 0;
}

LONG ClampLong(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<LONG>(v);
}

}  // namespace

extern "C" {

// Returns the previous mode, or 0 on failure, which is no valid mode. The origins are left alone;
// only the extents follow the mode.
int WINAPI SetMapMode(HDC dc, int mode) {
    auto d = LookupDc(dc);
    if (!d || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    DcState &s = d->s;
    int previous = s.mapMode;
    // Extents in device terms: pixels per millimetre of the display.
    const LONG hs = DisplayCaps::kHorzSize, vs = DisplayCaps::kVertSize;
    const LONG hr = DisplayCaps::kHorzRes, vr = DisplayCaps::kVertRes;
    switch (mode) {
    case MM_TEXT:
        s.windowExt = SIZE{1, 1};
        s.viewportExt = SIZE{1, 1};
        break;
    case MM_LOMETRIC:
    case MM_ISOTROPIC:
        // One unit is 0.1 mm, so a display hs millimetres wide spans hs * 10 units. MM_ISOTROPIC
        // can start from the same values without FixIsotropic, because the unit is already equal
        // on both axes.
        s.windowExt = SIZE{hs * 10, vs * 10};
        // The negative height makes logical y grow upwards, against the device's y.
        s.viewportExt = SIZE{hr, -vr};
        break;
    case MM_HIMETRIC:
        s.windowExt = SIZE{hs * 100, vs * 100};
        s.viewportExt = SIZE{hr, -vr};
        break;
    case MM_LOENGLISH:
        // An inch is 25.4 mm, so hundredths of an inch are mm * 1000 / 254: a width of 254 mm
        // gives 1000 units. MulDiv rounds to the nearest unit.
        s.windowExt = SIZE{MulDiv(hs, 1000, 254), MulDiv(vs, 1000, 254)};
        s.viewportExt = SIZE{hr, -vr};
        break;
    case MM_HIENGLISH:
        s.windowExt = SIZE{MulDiv(hs, 10000, 254), MulDiv(vs, 10000, 254)};
        s.viewportExt = SIZE{hr, -vr};
        break;
    case MM_TWIPS:
        // There are 1440 twips to the inch, hence mm * 14400 / 254.
        s.windowExt = SIZE{MulDiv(hs, 14400, 254), MulDiv(vs, 14400, 254)};
        s.viewportExt = SIZE{hr, -vr};
        break;
    // The extents of the previous mode stay in force until the caller sets new ones.
    case MM_ANISOTROPIC: break;
    }
    s.mapMode = mode;
    d->InvalidateXform();
    return previous;
}

int WINAPI GetMapMode(HDC dc) {
    auto d = LookupDc(dc);
    return d ? d->s.mapMode : 0;
}

BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->s.windowOrg;
    d->s.windowOrg = POINT{x, y};
    d->InvalidateXform();
    return TRUE;
}

BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->s.viewportOrg;
    d->s.viewportOrg = POINT{x, y};
    d->InvalidateXform();
    return TRUE;
}

BOOL WINAPI OffsetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->s.windowOrg;
    // The sum is formed in 64 bits and then saturated, so 2147483647 plus 1 stays at 2147483647
    // instead of overflowing.
    d->s.windowOrg.x = ClampLong(int64_t{d->s.windowOrg.x} + x);
    d->s.windowOrg.y = ClampLong(int64_t{d->s.windowOrg.y} + y);
    d->InvalidateXform();
    return TRUE;
}

BOOL WINAPI OffsetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->s.viewportOrg;
    d->s.viewportOrg.x = ClampLong(int64_t{d->s.viewportOrg.x} + x);
    d->s.viewportOrg.y = ClampLong(int64_t{d->s.viewportOrg.y} + y);
    d->InvalidateXform();
    return TRUE;
}

// `previous` is filled before the checks on mode and zero, so the caller gets the current extent
// even when nothing is changed.
BOOL WINAPI SetWindowExtEx(HDC dc, int x, int y, LPSIZE previous) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->s.windowExt;
    // Fixed mapping modes keep their extents; the call still succeeds.
    if (!Scalable(d->s.mapMode)) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    d->s.windowExt = SIZE{x, y};
    // The trimming falls on the viewport extent, never on the window extent the caller has just
    // given.
    FixIsotropic(d->s);
    d->InvalidateXform();
    return TRUE;
}

BOOL WINAPI SetViewportExtEx(HDC dc, int x, int y, LPSIZE previous) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->s.viewportExt;
    if (!Scalable(d->s.mapMode)) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    d->s.viewportExt = SIZE{x, y};
    // In MM_ISOTROPIC the given extent acts as a box to fit into: the stored one may be smaller,
    // and a later change of the window extent can trim it again.
    FixIsotropic(d->s);
    d->InvalidateXform();
    return TRUE;
}

BOOL WINAPI ScaleWindowExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, LPSIZE previous) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->s.windowExt;
    if (!Scalable(d->s.mapMode)) return TRUE;
    if (xNum == 0 || xDenom == 0 || yNum == 0 || yDenom == 0) return FALSE;
    // Multiplying before dividing keeps precision, and 64 bits hold the product of two 32-bit
    // values. The division truncates towards zero: 5 * 1 / 2 gives 2.
    LONG cx = ClampLong(int64_t{d->s.windowExt.cx} * xNum / xDenom);
    LONG cy = ClampLong(int64_t{d->s.windowExt.cy} * yNum / yDenom);
    // Truncation can reach zero, as in 1 * 1 / 2. The call is then refused before any state has
    // changed.
    if (cx == 0 || cy == 0) return FALSE;
    d->s.windowExt = SIZE{cx, cy};
    FixIsotropic(d->s);
    d->InvalidateXform();
    return TRUE;
}

BOOL WINAPI ScaleViewportExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom,
                               LPSIZE previous) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->s.viewportExt;
    if (!Scalable(d->s.mapMode)) return TRUE;
    if (xNum == 0 || xDenom == 0 || yNum == 0 || yDenom == 0) return FALSE;
    LONG cx = ClampLong(int64_t{d->s.viewportExt.cx} * xNum / xDenom);
    LONG cy = ClampLong(int64_t{d->s.viewportExt.cy} * yNum / yDenom);
    // Both axes are checked before either is stored, so a refused call leaves the old pair whole.
    if (cx == 0 || cy == 0) return FALSE;
    d->s.viewportExt = SIZE{cx, cy};
    FixIsotropic(d->s);
    d->InvalidateXform();
    return TRUE;
}

BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT out) {
    auto d = LookupDc(dc);
    if (!d || !out) return FALSE;
    *out = d->s.windowOrg;
    return TRUE;
}

BOOL WINAPI GetWindowExtEx(HDC dc, LPSIZE out) {
    auto d = LookupDc(dc);
    if (!d || !out) return FALSE;
    *out = d->s.windowExt;
    return TRUE;
}

BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT out) {
    auto d = LookupDc(dc);
    if (!d || !out) return FALSE;
    *out = d->s.viewportOrg;
    return TRUE;
}

// In MM_ISOTROPIC this answers the extent after FixIsotropic, which can differ from the one passed
// to SetViewportExtEx.
BOOL WINAPI GetViewportExtEx(HDC dc, LPSIZE out) {
    auto d = LookupDc(dc);
    if (!d || !out) return FALSE;
    *out = d->s.viewportExt;
    return TRUE;
}

int WINAPI SetGraphicsMode(HDC dc, int mode) {
    auto d = LookupDc(dc);
    if (!d || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
    int previous = d->s.graphicsMode;
    // Going back to the compatible mode drops the world transform, as that
    // mode has none.
    if (mode == GM_COMPATIBLE) d->s.world = Affine{};
    d->s.graphicsMode = mode;
    d->InvalidateXform();
    return previous;
}

int WINAPI GetGraphicsMode(HDC dc) {
    auto d = LookupDc(dc);
    return d ? d->s.graphicsMode : 0;
}

BOOL WINAPI SetWorldTransform(HDC dc, const XFORM *xform) {
    auto d = LookupDc(dc);
    // A world transform is accepted only in GM_ADVANCED; SetGraphicsMode resets it on the way
    // back.
    if (!d || !xform || d->s.graphicsMode != GM_ADVANCED || !UsableXform(*xform)) return FALSE;
    d->s.world = FromXform(*xform);
    d->InvalidateXform();
    return TRUE;
}

BOOL WINAPI ModifyWorldTransform(HDC dc, const XFORM *xform, DWORD mode) {
    auto d = LookupDc(dc);
    if (!d || d->s.graphicsMode != GM_ADVANCED) return FALSE;
    switch (mode) {
    // `xform` is not read for this mode and may be null.
    case MWT_IDENTITY: d->s.world = Affine{}; break;
    case MWT_LEFTMULTIPLY:
        if (!xform || !UsableXform(*xform)) return FALSE;
        // The operand order matters, as matrix products do not commute. Doubling and then adding
        // 10 takes 1 to 12, while adding 10 first takes it to 22.
        d->s.world = Compose(FromXform(*xform), d->s.world);
        break;
    case MWT_RIGHTMULTIPLY:
        if (!xform || !UsableXform(*xform)) return FALSE;
        d->s.world = Compose(d->s.world, FromXform(*xform));
        break;
    case MWT_SET:
        if (!xform || !UsableXform(*xform)) return FALSE;
        d->s.world = FromXform(*xform);
        break;
    default: return FALSE;
    }
    d->InvalidateXform();
    return TRUE;
}

// Unlike the setters, this works in either graphics mode.
BOOL WINAPI GetWorldTransform(HDC dc, LPXFORM out) {
    auto d = LookupDc(dc);
    if (!d || !out) return FALSE;
    const Affine &w = d->s.world;
    *out = XFORM{static_cast<FLOAT>(w.m11), static_cast<FLOAT>(w.m12), static_cast<FLOAT>(w.m21),
                 static_cast<FLOAT>(w.m22), static_cast<FLOAT>(w.dx), static_cast<FLOAT>(w.dy)};
    return TRUE;
}

// Converts in place. A count of zero succeeds even with a null array.
BOOL WINAPI LPtoDP(HDC dc, LPPOINT points, int count) {
    auto d = LookupDc(dc);
    if (!d || count < 0 || (count > 0 && !points)) return FALSE;
    for (int i = 0; i < count; ++i) points[i] = DcToDevicePoint(*d, points[i].x, points[i].y);
    return TRUE;
}

BOOL WINAPI DPtoLP(HDC dc, LPPOINT points, int count) {
    auto d = LookupDc(dc);
    if (!d || count < 0 || (count > 0 && !points)) return FALSE;
    // The inverse is fetched before xformInvertible is read, and that order should stay, as the
    // flag tells whether this inverse can be used. Without one the call fails with the points
    // untouched.
    const Affine &inv = DcToLogical(*d);
    if (!d->xformInvertible) return FALSE;
    for (int i = 0; i < count; ++i) {
        DPoint p = Apply(inv, points[i].x, points[i].y);
        points[i] = POINT{RoundCoord(p.x), RoundCoord(p.y)};
    }
    return TRUE;
}

}  // extern "C"

// DC attributes: colours, modes, text settings, brush origin, current position.
#include <cmath>

#include "dc/dc.h"
#include "zephwin.h"

using namespace zeph;

// Keeps the drawing attributes of a DC as plain fields of its current state, which the drawing
// calls read later; nothing is painted here. Each entry point first runs this macro, which looks
// the handle up, declares `d` for the rest of the body and returns the given failure value when
// there is no such DC. Setters hand back the value they replace, directly or through an optional
// pointer, so a caller can restore it. Modes with a fixed set of values are checked and a bad one
// leaves the state untouched, while colours, alignment and layout are stored as given.
#define ZEPH_DC_OR(ret)     \
    auto d = LookupDc(dc);  \
    if (!d) return ret;

extern "C" {

COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) {
    ZEPH_DC_OR(CLR_INVALID);
    COLORREF previous = d->s.bkColor;
    d->s.bkColor = colour;
    return previous;
}

COLORREF WINAPI GetBkColor(HDC dc) {
    ZEPH_DC_OR(CLR_INVALID);
    return d->s.bkColor;
}

int WINAPI SetBkMode(HDC dc, int mode) {
    ZEPH_DC_OR(0);
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    int previous = d->s.bkMode;
    d->s.bkMode = mode;
    return previous;
}

int WINAPI GetBkMode(HDC dc) {
    ZEPH_DC_OR(0);
    return d->s.bkMode;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
    ZEPH_DC_OR(CLR_INVALID);
    COLORREF previous = d->s.textColor;
    d->s.textColor = colour;
    return previous;
}

COLORREF WINAPI GetTextColor(HDC dc) {
    ZEPH_DC_OR(CLR_INVALID);
    return d->s.textColor;
}

int WINAPI SetROP2(HDC dc, int rop2) {
    ZEPH_DC_OR(0);
    // The R2_ codes run without gaps from R2_BLACK (1) to R2_WHITE (16), so two comparisons cover
    // them. Since 0 is no valid code, it can serve as the failure result.
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
    int previous = d->s.rop2;
    d->s.rop2 = rop2;
    return previous;
}

int WINAPI GetROP2(HDC dc) {
    ZEPH_DC_OR(0);
    return d->s.rop2;
}

int WINAPI SetPolyFillMode(HDC dc, int mode) {
    ZEPH_DC_OR(0);
    if (mode != ALTERNATE && mode != WINDING) return 0;
    int previous = d->s.polyFillMode;
    d->s.polyFillMode = mode;
    return previous;
}

int WINAPI GetPolyFillMode(HDC dc) {
    ZEPH_DC_OR(0);
    return d->s.polyFillMode;
}

int WINAPI SetStretchBltMode(HDC dc, int mode) {
    ZEPH_DC_OR(0);
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    int previous = d->s.stretchMode;
    d->s.stretchMode = mode;
    return previous;
}

int WINAPI GetStretchBltMode(HDC dc) {
    ZEPH_DC_OR(0);
    return d->s.stretchMode;
}

UINT WINAPI SetTextAlign(HDC dc, UINT align) {
    ZEPH_DC_OR(0xFFFFFFFFu);  // GDI_ERROR
    UINT previous = d->s.textAlign;
    d->s.textAlign = align;
    return previous;
}

UINT WINAPI GetTextAlign(HDC dc) {
    ZEPH_DC_OR(0xFFFFFFFFu);
    return d->s.textAlign;
}

int WINAPI SetTextCharacterExtra(HDC dc, int extra) {
    // Negative spacing is legal, so failure needs a value no caller would set: as an int this is
    // the smallest one.
    ZEPH_DC_OR(0x80000000);
    int previous = d->s.charExtra;
    d->s.charExtra = extra;
    return previous;
}

BOOL WINAPI SetTextJustification(HDC dc, int extra, int count) {
    ZEPH_DC_OR(FALSE);
    // A count of zero or less switches justification off and clears both fields, so extra 7 with
    // count 0 stores 0 and 0, not a leftover 7.
    d->s.breakExtra = count > 0 ? extra : 0;
    d->s.breakCount = count > 0 ? count : 0;
    return TRUE;
}

DWORD WINAPI SetMapperFlags(HDC dc, DWORD flags) {
    ZEPH_DC_OR(0xFFFFFFFFu);
    DWORD previous = d->s.mapperFlags;
    d->s.mapperFlags = flags;
    return previous;
}

DWORD WINAPI SetLayout(HDC dc, DWORD layout) {
    ZEPH_DC_OR(0xFFFFFFFFu);
    DWORD previous = d->s.layout;
    d->s.layout = layout;
    return previous;
}

int WINAPI SetArcDirection(HDC dc, int direction) {
    ZEPH_DC_OR(0);
    if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) return 0;
    int previous = d->s.arcDirection;
    // AngleArc overwrites this same field while it draws and then puts the old value back.
    d->s.arcDirection = direction;
    return previous;
}

int WINAPI GetArcDirection(HDC dc) {
    ZEPH_DC_OR(0);
    return d->s.arcDirection;
}

BOOL WINAPI SetMiterLimit(HDC dc, FLOAT limit, FLOAT *previous) {
    ZEPH_DC_OR(FALSE);
    // A limit below 1 (down to a denormal) is kept: every miter join bevels.
    if (!(limit > 0.0f) || !std::isfinite(limit)) return FALSE;
    // Written only after the limit has passed its check, so a refused call leaves the caller's
    // variable alone.
    if (previous) *previous = d->s.miterLimit;
    d->s.miterLimit = limit;
    return TRUE;
}

BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    ZEPH_DC_OR(FALSE);
    if (previous) *previous = d->s.brushOrg;
    d->s.brushOrg = POINT{x, y};
    return TRUE;
}

BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    ZEPH_DC_OR(FALSE);
    if (previous) *previous = d->s.curPos;
    d->s.curPos = POINT{x, y};
    // The move itself adds no point to an open path; it only marks that a new figure is due.
    // Outside path recording the flag is not touched.
    if (d->s.path.state == PathData::kOpen) d->s.path.newFigure = true;
    return TRUE;
}

BOOL WINAPI GetCurrentPositionEx(HDC dc, LPPOINT out) {
    ZEPH_DC_OR(FALSE);
    if (!out) return FALSE;
    *out = d->s.curPos;
    return TRUE;
}

COLORREF WINAPI SetDCBrushColor(HDC dc, COLORREF colour) {
    ZEPH_DC_OR(CLR_INVALID);
    COLORREF previous = d->s.dcBrushColor;
    d->s.dcBrushColor = colour;
    return previous;
}

COLORREF WINAPI SetDCPenColor(HDC dc, COLORREF colour) {
    ZEPH_DC_OR(CLR_INVALID);
    COLORREF previous = d->s.dcPenColor;
    d->s.dcPenColor = colour;
    return previous;
}

}  // extern "C"

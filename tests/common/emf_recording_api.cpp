// A recording stand-in of the drawing API for tests of the EMF player: each
// call appends one line, "Name(arg,arg,...)", to a log, and succeeds.  The
// player is built into the test with this file instead of the platform, so
// the tests see exactly what a metafile asks of a device context.
#include "emf_recording_api.h"
#include "zephwin_play.h"

#include <cstdio>
#include <map>

#include "metafile/handles.h"
#include "util/work_budget.h"

namespace rec {

// One entry per logged call, in call order. The query functions below (GetMapMode, GetDeviceCaps,
// GetObjectType and the like) add nothing, so a test sees only the calls that go through Log.
std::vector<std::string> calls;
// Set by the test and lent out by GetEmfBytes as a bare pointer, so it must not be resized while a
// player still holds that pointer. Reset leaves it as it is.
std::vector<uint8_t> emfBytes;
// Counts up from 0x1000, the bottom of the range that Ptr prints as "h" plus a number.
static uintptr_t nextHandle = 0x1000;
// What GetObjectType answers from. DeleteObject does not erase entries, and stock objects are not
// entered.
static std::map<uintptr_t, DWORD> objectTypes;
// Raised by SaveDC and left alone by RestoreDC, so it counts the saves since Reset.
static int saveLevel = 0;
// The one DC setting that can be read back here; the other setters only log.
static int graphicsMode = GM_COMPATIBLE;

// A token, not an address: it must not be dereferenced. Ptr knows the value 0x10 and prints it as
// "dc", which Log then drops from the front of a call.
HDC TestDc() { return reinterpret_cast<HDC>(uintptr_t(0x10)); }

// Call before each playback whose log is to be compared: restarting nextHandle makes the first
// object "h0" again, so expected lines do not depend on what ran earlier.
void Reset() {
    calls.clear();
    objectTypes.clear();
    nextHandle = 0x1000;
    saveLevel = 0;
    graphicsMode = GM_COMPATIBLE;
}

// Objects and memory DCs share this one counter, so a number names a single thing until Reset.
// Callers that pass no type get the header's default, OBJ_BRUSH.
uintptr_t NewHandle(DWORD type) {
    uintptr_t h = nextHandle++;
    objectTypes[h] = type;
    return h;
}

// With overloads for int64_t and double only, a plain int would be ambiguous; that is why callers
// cast every argument.
std::string Num(int64_t v) { return std::to_string(v); }
std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}
// Turns a handle or pointer into text that is the same on every run. 0x1002 gives "h2" and
// 0x800005 gives "stock5"; a real address, which changes between runs, gives just "ptr".
std::string Ptr(const void *p) {
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    if (!v) return "null";
    if (v == 0x10) return "dc";
    if (v >= 0x1000 && v < 0x100000) return "h" + std::to_string(v - 0x1000);
    if (v >= 0x800000 && v < 0x800100) return "stock" + std::to_string(v - 0x800000);
    return "ptr";
}

// Builds the log line. {"dc","3","4"} for LineTo becomes "LineTo(3,4)". Only a "dc" in first place
// is dropped: a memory DC there stays as "h0", and a "dc" further along, such as a blit source, is
// kept.
void Log(const char *name, std::initializer_list<std::string> args) {
    std::string s = name;
    s += "(";
    bool leading = true, any = false;
    for (const std::string &a : args) {
        // The DC is always the test's: leave it out.
        if (leading && a == "dc") {
            leading = false;
            continue;
        }
        leading = false;
        // Tracks whether something was written, not the position, so a dropped DC leaves no stray
        // comma. An empty argument still counts and shows as nothing between two commas.
        if (any) s += ",";
        s += a;
        any = true;
    }
    s += ")";
    calls.push_back(s);
}

// Despite the parameter name, a whole call name must match: the next character has to be "(", so
// "Polyline" does not pick up "PolylineTo(...)". A name shorter or longer than the call's own
// therefore selects nothing.
std::vector<std::string> Only(const std::vector<std::string> &prefixes) {
    std::vector<std::string> out;
    for (const std::string &c : calls)
        for (const std::string &p : prefixes)
            if (c.compare(0, p.size(), p) == 0 && (c.size() == p.size() || c[p.size()] == '(')) {
                out.push_back(c);
                // One match is enough; going on would add the call twice if a name were listed
                // twice.
                break;
            }
    return out;
}

// Writes {1,2},{3,4} as "1:2 3:4". With n at 0 the result is empty and p is not read. Callers
// holding an int count cast it to size_t, so it must not be negative.
static std::string Points(const POINT *p, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; i++) s += (i ? " " : "") + std::to_string(p[i].x) + ":" + std::to_string(p[i].y);
    return s;
}

}  // namespace rec

using rec::Log;
using rec::NewHandle;
using rec::Num;
using rec::Ptr;

namespace zeph {
// Any non-null handle yields the same bytes, whatever its value. On null, out is left untouched.
// The caller borrows the data and must not free it.
bool GetEmfBytes(HENHMETAFILE metafile, MetafileBytes *out) {
    if (!metafile) return false;
    out->data = rec::emfBytes.data();
    out->size = rec::emfBytes.size();
    return true;
}
// No surface here: a playback gets the base budget.
uint64_t SurfacePixelsOf(HDC) { return 0; }
}  // namespace zeph

extern "C" {

// The DC is not logged here, so a playback onto another DC gives the same line. The same holds for
// the other functions whose HDC parameter has no name.
BOOL WINAPI Polygon(HDC, const POINT *p, int n) { Log("Polygon", {rec::Points(p, size_t(n))}); return 1; }
BOOL WINAPI Polyline(HDC, const POINT *p, int n) { Log("Polyline", {rec::Points(p, size_t(n))}); return 1; }
BOOL WINAPI PolyBezier(HDC, const POINT *p, DWORD n) { Log("PolyBezier", {rec::Points(p, n)}); return 1; }
BOOL WINAPI PolyBezierTo(HDC, const POINT *p, DWORD n) { Log("PolyBezierTo", {rec::Points(p, n)}); return 1; }
BOOL WINAPI PolylineTo(HDC, const POINT *p, DWORD n) { Log("PolylineTo", {rec::Points(p, n)}); return 1; }
// Logs the points and their type bytes as two parallel lists, the types in decimal: a move to 0:0
// and a line to 5:5 give "PolyDraw(0:0 5:5,6 2)".
BOOL WINAPI PolyDraw(HDC, const POINT *p, const BYTE *t, int n) {
    std::string types;
    for (int i = 0; i < n; i++) types += (i ? " " : "") + std::to_string(t[i]);
    Log("PolyDraw", {rec::Points(p, size_t(n)), types});
    return 1;
}
// The points of all polygons lie end to end in p, and c holds how many belong to each. Counts
// {3,2} take p[0] to p[2], then p[3] and p[4], with "|" between the groups.
BOOL WINAPI PolyPolygon(HDC, const POINT *p, const INT *c, int n) {
    std::string s;
    size_t at = 0;
    for (int i = 0; i < n; i++) {
        s += (i ? "|" : "") + rec::Points(p + at, size_t(c[i]));
        // Must follow the Points call, which needs the start of this polygon and not of the next.
        at += size_t(c[i]);
    }
    Log("PolyPolygon", {s});
    return 1;
}
// Same layout as PolyPolygon, but the counts are unsigned here, so no casts are needed.
BOOL WINAPI PolyPolyline(HDC, const POINT *p, const DWORD *c, DWORD n) {
    std::string s;
    size_t at = 0;
    for (DWORD i = 0; i < n; i++) {
        s += (i ? "|" : "") + rec::Points(p + at, c[i]);
        at += c[i];
    }
    Log("PolyPolyline", {s});
    return 1;
}
// The matrix is logged in field order, the identity as "SetWorldTransform(1,0,0,1,0,0)". It is not
// stored: GetWorldTransform goes on returning the identity.
BOOL WINAPI SetWorldTransform(HDC dc, const XFORM *x) {
    Log("SetWorldTransform", {Ptr(dc), Num(double(x->eM11)), Num(double(x->eM12)), Num(double(x->eM21)),
                              Num(double(x->eM22)), Num(double(x->eDx)), Num(double(x->eDy))});
    return 1;
}
BOOL WINAPI ExtTextOutW(HDC, int x, int y, UINT o, const RECT *r, LPCWSTR s, UINT n, const INT *dx) {
    std::string text;
    for (UINT i = 0; i < n; i++) text += char(s[i] < 128 ? s[i] : '?');
    std::string spacing;
    // ETO_PDY means dx holds an x and a y step per character, so 3 characters have 6 values. A
    // null dx leaves the field empty.
    for (UINT i = 0; dx && i < n * ((o & ETO_PDY) ? 2 : 1); i++) spacing += (i ? " " : "") + std::to_string(dx[i]);
    Log("ExtTextOutW", {Num(int64_t(x)), Num(int64_t(y)), Num(int64_t(o)), r ? "rect" : "null", text, spacing});
    return 1;
}
// Takes n bytes as they are, without needing a terminator, and notes only whether a spacing array
// came along, not its values.
BOOL WINAPI ExtTextOutA(HDC, int x, int y, UINT o, const RECT *r, LPCSTR s, UINT n, const INT *dx) {
    Log("ExtTextOutA", {Num(int64_t(x)), Num(int64_t(y)), Num(int64_t(o)), r ? "rect" : "null",
                        std::string(s, n), dx ? "dx" : "nodx"});
    return 1;
}
// Not logged. The handle is the index plus 0x800000, which Ptr turns back into "stock" and the
// index; indexes outside 0 to DC_PEN give null.
HGDIOBJ WINAPI GetStockObject(int i) {
    if (i < 0 || i > DC_PEN) return nullptr;
    return reinterpret_cast<HGDIOBJ>(uintptr_t(0x800000) + uintptr_t(i));
}
// Returns 1 for the first save after Reset, 2 for the next, so a player can pass the number to
// RestoreDC and the test can find it in the log.
int WINAPI SaveDC(HDC) { Log("SaveDC", {}); return ++rec::saveLevel; }
int WINAPI GetMapMode(HDC) { return MM_TEXT; }
// A display of 4 pixels per millimetre.
int WINAPI GetDeviceCaps(HDC, int index) {
    switch (index) {
        case HORZRES: return 2000;
        case VERTRES: return 1000;
        case HORZSIZE: return 500;
        case VERTSIZE: return 250;
        // Other capabilities read as 0, so a player that starts to query a new index needs a case
        // for it here.
        default: return 0;
    }
}
// This and the next four answers are constants: origins at 0, extents of 1 and an identity
// transform, so one logical unit is one pixel whatever has been set before.
BOOL WINAPI GetWindowOrgEx(HDC, LPPOINT p) { *p = POINT{0, 0}; return 1; }
BOOL WINAPI GetViewportOrgEx(HDC, LPPOINT p) { *p = POINT{0, 0}; return 1; }
BOOL WINAPI GetWindowExtEx(HDC, LPSIZE s) { *s = SIZE{1, 1}; return 1; }
BOOL WINAPI GetViewportExtEx(HDC, LPSIZE s) { *s = SIZE{1, 1}; return 1; }
BOOL WINAPI GetWorldTransform(HDC, LPXFORM x) { *x = XFORM{1, 0, 0, 1, 0, 0}; return 1; }
int WINAPI GetGraphicsMode(HDC) { return rec::graphicsMode; }
// Returns the earlier mode, as callers that restore it later expect. After Reset, a change to
// GM_ADVANCED logs "SetGraphicsMode(2)" and returns GM_COMPATIBLE. The mode is not checked.
int WINAPI SetGraphicsMode(HDC, int m) {
    Log("SetGraphicsMode", {Num(int64_t(m))});
    // Read before the next line overwrites it.
    int old = rec::graphicsMode;
    rec::graphicsMode = m;
    return old;
}
// Gives 0 for null, for stock objects and for any handle NewHandle did not issue.
DWORD WINAPI GetObjectType(HGDIOBJ h) {
    auto it = rec::objectTypes.find(reinterpret_cast<uintptr_t>(h));
    return it == rec::objectTypes.end() ? 0 : it->second;
}
// Only the entry count reaches the log; the colours do not.
HPALETTE WINAPI CreatePalette(const LOGPALETTE *p) {
    Log("CreatePalette", {Num(int64_t(p->palNumEntries))});
    return reinterpret_cast<HPALETTE>(NewHandle(OBJ_PAL));
}
// Succeeds for any handle, null and stock objects included, so it is the log that shows what a
// player deleted and in what order.
BOOL WINAPI DeleteObject(HGDIOBJ h) {
    Log("DeleteObject", {Ptr(h)});
    return 1;
}
// The byte count is ignored and nCount is trusted, so the caller must have made sure that the
// buffer holds that many RECTs. Each is logged as left:top:right:bottom; a transform shows only as
// "xform".
HRGN WINAPI ExtCreateRegion(const XFORM *x, DWORD, const RGNDATA *d) {
    std::string rects;
    const RECT *r = reinterpret_cast<const RECT *>(d->Buffer);
    for (DWORD i = 0; i < d->rdh.nCount; i++)
        rects += (i ? " " : "") + std::to_string(r[i].left) + ":" + std::to_string(r[i].top) + ":" +
                 std::to_string(r[i].right) + ":" + std::to_string(r[i].bottom);
    Log("ExtCreateRegion", {x ? "xform" : "null", rects});
    return reinterpret_cast<HRGN>(NewHandle(OBJ_REGION));
}
// Unlike the other creators this one hands back real memory, because the caller writes pixels
// through *bits. Both info and bits must be non-null.
HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO *info, UINT usage, void **bits, HANDLE, DWORD) {
    const BITMAPINFOHEADER &h = info->bmiHeader;
    Log("CreateDIBSection", {Num(int64_t(h.biWidth)), Num(int64_t(h.biHeight)), Num(int64_t(h.biBitCount)),
                             Num(int64_t(usage))});
    // One buffer serves every section: the next call refills it and may move it, so a pointer from
    // an earlier call must not be used after that.
    static std::vector<uint8_t> store;
    // Rows are rounded up to 4 bytes: 3 pixels of 24 bits are 72 bits, (72+31)/32 is 3, so 12
    // bytes. The width is widened to 64 bits before multiplying so the product does not overflow
    // 32.
    uint64_t stride = ((uint64_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    // A negative height marks a top-down bitmap, and its size counts: -2 rows of 12 bytes take 24
    // bytes.
    store.assign(size_t(stride * uint64_t(h.biHeight < 0 ? -h.biHeight : h.biHeight)), 0);
    *bits = store.data();
    return reinterpret_cast<HBITMAP>(NewHandle(OBJ_BITMAP));
}
// Besides the rectangles it logs the bit count and image size from the header, so info must be
// valid. The pixel pointer is not logged.
int WINAPI StretchDIBits(HDC, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void *,
                         const BITMAPINFO *info, UINT usage, DWORD rop) {
    Log("StretchDIBits", {Num(int64_t(x)), Num(int64_t(y)), Num(int64_t(w)), Num(int64_t(h)), Num(int64_t(xs)),
                          Num(int64_t(ys)), Num(int64_t(ws)), Num(int64_t(hs)),
                          Num(int64_t(info->bmiHeader.biBitCount)), Num(int64_t(info->bmiHeader.biSizeImage)),
                          Num(int64_t(usage)), Num(int64_t(rop))});
    // The result of this call is a number of scan lines, so the destination height is returned
    // instead of a bare 1.
    return h;
}
// The dash lengths are joined by spaces into one field, empty when n is 0, in which case st is not
// read. The brush must be non-null, as its style and colour are logged.
HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH *b, DWORD n, const DWORD *st) {
    std::string dashes;
    for (DWORD i = 0; i < n; i++) dashes += (i ? " " : "") + std::to_string(st[i]);
    Log("ExtCreatePen", {Num(int64_t(style)), Num(int64_t(width)), Num(int64_t(b->lbStyle)), Num(int64_t(b->lbColor)), dashes});
    return reinterpret_cast<HPEN>(NewHandle(OBJ_EXTPEN));
}
HFONT WINAPI CreateFontIndirectW(const LOGFONTW *f) {
    std::string face;
    // Stops at the terminator or at LF_FACESIZE, so a name that fills the whole array is not read
    // past its end.
    for (int i = 0; i < LF_FACESIZE && f->lfFaceName[i]; i++) face += char(f->lfFaceName[i]);
    Log("CreateFontIndirectW", {Num(int64_t(f->lfHeight)), Num(int64_t(f->lfWeight)), face});
    return reinterpret_cast<HFONT>(NewHandle(OBJ_FONT));
}

// For the test's DC this logs "CreateCompatibleDC()". The new DC takes the next handle number and
// appears under it in later calls.
HDC WINAPI CreateCompatibleDC(HDC dc) {
    Log("CreateCompatibleDC", {Ptr(dc)});
    return reinterpret_cast<HDC>(NewHandle());
}

BOOL WINAPI DeleteDC(HDC dc) {
    Log("DeleteDC", {Ptr(dc)});
    return BOOL(1);
}

BOOL WINAPI RestoreDC(HDC dc, int saved) {
    Log("RestoreDC", {Ptr(dc), Num(int64_t(saved))});
    return BOOL(1);
}

// Does not track selections: the object handed back as the previous one is stock object 0, so a
// player that puts it back logs "stock0".
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    Log("SelectObject", {Ptr(dc), Ptr(object)});
    return GetStockObject(0);
}

// Shows whether initial bits were given, as "ptr" or "null", but not what they hold.
HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void *bits) {
    Log("CreateBitmap", {Num(int64_t(width)), Num(int64_t(height)), Num(int64_t(planes)), Num(int64_t(bitCount)), Ptr(bits)});
    return reinterpret_cast<HBITMAP>(NewHandle());
}

// Returns 1 however many lines were asked for.
int WINAPI SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void *bits, const BITMAPINFO *info, UINT usage) {
    Log("SetDIBits", {Ptr(dc), Ptr(bitmap), Num(int64_t(start)), Num(int64_t(lines)), Ptr(bits), Ptr(info), Num(int64_t(usage))});
    return int(1);
}

// The setters from here on keep no state and return a fixed 1 as the previous value. A player that
// restores what it was given will log a 1.
COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) {
    Log("SetBkColor", {Ptr(dc), Num(int64_t(colour))});
    return COLORREF(1);
}

int WINAPI SetBkMode(HDC dc, int mode) {
    Log("SetBkMode", {Ptr(dc), Num(int64_t(mode))});
    return int(1);
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
    Log("SetTextColor", {Ptr(dc), Num(int64_t(colour))});
    return COLORREF(1);
}

int WINAPI SetROP2(HDC dc, int rop2) {
    Log("SetROP2", {Ptr(dc), Num(int64_t(rop2))});
    return int(1);
}

int WINAPI SetPolyFillMode(HDC dc, int mode) {
    Log("SetPolyFillMode", {Ptr(dc), Num(int64_t(mode))});
    return int(1);
}

int WINAPI SetStretchBltMode(HDC dc, int mode) {
    Log("SetStretchBltMode", {Ptr(dc), Num(int64_t(mode))});
    return int(1);
}

UINT WINAPI SetTextAlign(HDC dc, UINT align) {
    Log("SetTextAlign", {Ptr(dc), Num(int64_t(align))});
    return UINT(1);
}

BOOL WINAPI SetTextJustification(HDC dc, int extra, int count) {
    Log("SetTextJustification", {Ptr(dc), Num(int64_t(extra)), Num(int64_t(count))});
    return BOOL(1);
}

DWORD WINAPI SetMapperFlags(HDC dc, DWORD flags) {
    Log("SetMapperFlags", {Ptr(dc), Num(int64_t(flags))});
    return DWORD(1);
}

DWORD WINAPI SetLayout(HDC dc, DWORD layout) {
    Log("SetLayout", {Ptr(dc), Num(int64_t(layout))});
    return DWORD(1);
}

int WINAPI SetArcDirection(HDC dc, int direction) {
    Log("SetArcDirection", {Ptr(dc), Num(int64_t(direction))});
    return int(1);
}

// The previous pointer is logged as "null" or "ptr" and not written through; SetBrushOrgEx and
// MoveToEx treat theirs the same way.
BOOL WINAPI SetMiterLimit(HDC dc, FLOAT limit, FLOAT *previous) {
    Log("SetMiterLimit", {Ptr(dc), Num(double(limit)), Ptr(previous)});
    return BOOL(1);
}

BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    Log("SetBrushOrgEx", {Ptr(dc), Num(int64_t(x)), Num(int64_t(y)), Ptr(previous)});
    return BOOL(1);
}

BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    Log("MoveToEx", {Ptr(dc), Num(int64_t(x)), Num(int64_t(y)), Ptr(previous)});
    return BOOL(1);
}

// Logs just "ptr", so a test cannot see the pen's style, width or colour here; ExtCreatePen does
// log them.
HPEN WINAPI CreatePenIndirect(const LOGPEN *pen) {
    Log("CreatePenIndirect", {Ptr(pen)});
    return reinterpret_cast<HPEN>(NewHandle());
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) {
    Log("CreatePatternBrush", {Ptr(bitmap)});
    return reinterpret_cast<HBRUSH>(NewHandle());
}

HBRUSH WINAPI CreateDIBPatternBrushPt(const void *packedDib, UINT usage) {
    Log("CreateDIBPatternBrushPt", {Ptr(packedDib), Num(int64_t(usage))});
    return reinterpret_cast<HBRUSH>(NewHandle());
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *brush) {
    Log("CreateBrushIndirect", {Ptr(brush)});
    return reinterpret_cast<HBRUSH>(NewHandle());
}

// Returns a fresh handle as the previous palette, which uses up a number: with the palette at h0,
// this returns h1 and the next object created is h2.
HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL background) {
    Log("SelectPalette", {Ptr(dc), Ptr(palette), Num(int64_t(background))});
    return reinterpret_cast<HPALETTE>(NewHandle());
}

UINT WINAPI RealizePalette(HDC dc) {
    Log("RealizePalette", {Ptr(dc)});
    return UINT(1);
}

UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY *entries) {
    Log("SetPaletteEntries", {Ptr(palette), Num(int64_t(start)), Num(int64_t(count)), Ptr(entries)});
    return UINT(1);
}

BOOL WINAPI ResizePalette(HPALETTE palette, UINT count) {
    Log("ResizePalette", {Ptr(palette), Num(int64_t(count))});
    return BOOL(1);
}

BOOL WINAPI LineTo(HDC dc, int x, int y) {
    Log("LineTo", {Ptr(dc), Num(int64_t(x)), Num(int64_t(y))});
    return BOOL(1);
}

BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    Log("RoundRect", {Ptr(dc), Num(int64_t(left)), Num(int64_t(top)), Num(int64_t(right)), Num(int64_t(bottom)), Num(int64_t(width)), Num(int64_t(height))});
    return BOOL(1);
}

BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom) {
    Log("Ellipse", {Ptr(dc), Num(int64_t(left)), Num(int64_t(top)), Num(int64_t(right)), Num(int64_t(bottom))});
    return BOOL(1);
}

BOOL WINAPI Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    Log("Arc", {Ptr(dc), Num(int64_t(left)), Num(int64_t(top)), Num(int64_t(right)), Num(int64_t(bottom)), Num(int64_t(xStart)), Num(int64_t(yStart)), Num(int64_t(xEnd)), Num(int64_t(yEnd))});
    return BOOL(1);
}

BOOL WINAPI ArcTo(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    Log("ArcTo", {Ptr(dc), Num(int64_t(left)), Num(int64_t(top)), Num(int64_t(right)), Num(int64_t(bottom)), Num(int64_t(xStart)), Num(int64_t(yStart)), Num(int64_t(xEnd)), Num(int64_t(yEnd))});
    return BOOL(1);
}

BOOL WINAPI Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    Log("Chord", {Ptr(dc), Num(int64_t(left)), Num(int64_t(top)), Num(int64_t(right)), Num(int64_t(bottom)), Num(int64_t(xStart)), Num(int64_t(yStart)), Num(int64_t(xEnd)), Num(int64_t(yEnd))});
    return BOOL(1);
}

BOOL WINAPI Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    Log("Pie", {Ptr(dc), Num(int64_t(left)), Num(int64_t(top)), Num(int64_t(right)), Num(int64_t(bottom)), Num(int64_t(xStart)), Num(int64_t(yStart)), Num(int64_t(xEnd)), Num(int64_t(yEnd))});
    return BOOL(1);
}

// The angles are floats and go through the double overload, so 22.5 is logged as "22.5".
BOOL WINAPI AngleArc(HDC dc, int x, int y, DWORD radius, FLOAT start, FLOAT sweep) {
    Log("AngleArc", {Ptr(dc), Num(int64_t(x)), Num(int64_t(y)), Num(int64_t(radius)), Num(double(start)), Num(double(sweep))});
    return BOOL(1);
}

// Colours are logged as decimal COLORREFs, with red in the low byte: pure red is 255.
BOOL WINAPI SetPixelV(HDC dc, int x, int y, COLORREF colour) {
    Log("SetPixelV", {Ptr(dc), Num(int64_t(x)), Num(int64_t(y)), Num(int64_t(colour))});
    return BOOL(1);
}

BOOL WINAPI ExtFloodFill(HDC dc, int x, int y, COLORREF colour, UINT type) {
    Log("ExtFloodFill", {Ptr(dc), Num(int64_t(x)), Num(int64_t(y)), Num(int64_t(colour)), Num(int64_t(type))});
    return BOOL(1);
}

// No path is kept, so the path calls succeed in any order. Whether they were properly paired has
// to be checked in the log.
BOOL WINAPI BeginPath(HDC dc) {
    Log("BeginPath", {Ptr(dc)});
    return BOOL(1);
}

BOOL WINAPI EndPath(HDC dc) {
    Log("EndPath", {Ptr(dc)});
    return BOOL(1);
}

BOOL WINAPI CloseFigure(HDC dc) {
    Log("CloseFigure", {Ptr(dc)});
    return BOOL(1);
}

BOOL WINAPI AbortPath(HDC dc) {
    Log("AbortPath", {Ptr(dc)});
    return BOOL(1);
}

BOOL WINAPI FillPath(HDC dc) {
    Log("FillPath", {Ptr(dc)});
    return BOOL(1);
}

BOOL WINAPI StrokePath(HDC dc) {
    Log("StrokePath", {Ptr(dc)});
    return BOOL(1);
}

BOOL WINAPI StrokeAndFillPath(HDC dc) {
    Log("StrokeAndFillPath", {Ptr(dc)});
    return BOOL(1);
}

BOOL WINAPI FlattenPath(HDC dc) {
    Log("FlattenPath", {Ptr(dc)});
    return BOOL(1);
}

BOOL WINAPI WidenPath(HDC dc) {
    Log("WidenPath", {Ptr(dc)});
    return BOOL(1);
}

BOOL WINAPI SelectClipPath(HDC dc, int mode) {
    Log("SelectClipPath", {Ptr(dc), Num(int64_t(mode))});
    return BOOL(1);
}

// The handle numbers tie this line to the calls that made the region and the brush.
BOOL WINAPI FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    Log("FillRgn", {Ptr(dc), Ptr(region), Ptr(brush)});
    return BOOL(1);
}

BOOL WINAPI FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
    Log("FrameRgn", {Ptr(dc), Ptr(region), Ptr(brush), Num(int64_t(width)), Num(int64_t(height))});
    return BOOL(1);
}

BOOL WINAPI InvertRgn(HDC dc, HRGN region) {
    Log("InvertRgn", {Ptr(dc), Ptr(region)});
    return BOOL(1);
}

BOOL WINAPI PaintRgn(HDC dc, HRGN region) {
    Log("PaintRgn", {Ptr(dc), Ptr(region)});
    return BOOL(1);
}

// A null region, which with RGN_COPY removes the clip, is logged as "null".
int WINAPI ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
    Log("ExtSelectClipRgn", {Ptr(dc), Ptr(region), Num(int64_t(mode))});
    return int(1);
}

int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    Log("IntersectClipRect", {Ptr(dc), Num(int64_t(left)), Num(int64_t(top)), Num(int64_t(right)), Num(int64_t(bottom))});
    return int(1);
}

int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    Log("ExcludeClipRect", {Ptr(dc), Num(int64_t(left)), Num(int64_t(top)), Num(int64_t(right)), Num(int64_t(bottom))});
    return int(1);
}

int WINAPI OffsetClipRgn(HDC dc, int x, int y) {
    Log("OffsetClipRgn", {Ptr(dc), Num(int64_t(x)), Num(int64_t(y))});
    return int(1);
}

int WINAPI SetMetaRgn(HDC dc) {
    Log("SetMetaRgn", {Ptr(dc)});
    return int(1);
}

// The raster operation is in decimal: SRCCOPY, 0x00CC0020, appears as 13369376. A source that is a
// memory DC appears as its handle number.
BOOL WINAPI BitBlt(HDC dc, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    Log("BitBlt", {Ptr(dc), Num(int64_t(x)), Num(int64_t(y)), Num(int64_t(width)), Num(int64_t(height)), Ptr(src), Num(int64_t(xSrc)), Num(int64_t(ySrc)), Num(int64_t(rop))});
    return BOOL(1);
}

BOOL WINAPI StretchBlt(HDC dc, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
    Log("StretchBlt", {Ptr(dc), Num(int64_t(x)), Num(int64_t(y)), Num(int64_t(width)), Num(int64_t(height)), Ptr(src), Num(int64_t(xSrc)), Num(int64_t(ySrc)), Num(int64_t(wSrc)), Num(int64_t(hSrc)), Num(int64_t(rop))});
    return BOOL(1);
}

// A blit without a mask shows "null" in the mask's place.
BOOL WINAPI MaskBlt(HDC dc, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, HBITMAP mask, int xMask, int yMask, DWORD rop) {
    Log("MaskBlt", {Ptr(dc), Num(int64_t(x)), Num(int64_t(y)), Num(int64_t(width)), Num(int64_t(height)), Ptr(src), Num(int64_t(xSrc)), Num(int64_t(ySrc)), Ptr(mask), Num(int64_t(xMask)), Num(int64_t(yMask)), Num(int64_t(rop))});
    return BOOL(1);
}

BOOL WINAPI PlgBlt(HDC dc, const POINT *points, HDC src, int xSrc, int ySrc, int width, int height, HBITMAP mask, int xMask, int yMask) {
    Log("PlgBlt", {Ptr(dc), Ptr(points), Ptr(src), Num(int64_t(xSrc)), Num(int64_t(ySrc)), Num(int64_t(width)), Num(int64_t(height)), Ptr(mask), Num(int64_t(xMask)), Num(int64_t(yMask))});
    return BOOL(1);
}

// The unsigned sizes are widened to 64 bits, so a value above INT_MAX prints as a large positive
// number.
int WINAPI SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan, UINT scanLines, const void *bits, const BITMAPINFO *info, UINT usage) {
    Log("SetDIBitsToDevice", {Ptr(dc), Num(int64_t(xDest)), Num(int64_t(yDest)), Num(int64_t(width)), Num(int64_t(height)), Num(int64_t(xSrc)), Num(int64_t(ySrc)), Num(int64_t(startScan)), Num(int64_t(scanLines)), Ptr(bits), Ptr(info), Num(int64_t(usage))});
    return int(1);
}

// Of the blend function only the constant alpha is logged; its operation, flags and alpha format
// are not.
BOOL WINAPI AlphaBlend(HDC dc, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc, BLENDFUNCTION blend) {
    Log("AlphaBlend", {Ptr(dc), Num(int64_t(x)), Num(int64_t(y)), Num(int64_t(width)), Num(int64_t(height)), Ptr(src), Num(int64_t(xSrc)), Num(int64_t(ySrc)), Num(int64_t(wSrc)), Num(int64_t(hSrc)), Num(int64_t(blend.SourceConstantAlpha))});
    return BOOL(1);
}

BOOL WINAPI TransparentBlt(HDC dc, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc, UINT transparent) {
    Log("TransparentBlt", {Ptr(dc), Num(int64_t(x)), Num(int64_t(y)), Num(int64_t(width)), Num(int64_t(height)), Ptr(src), Num(int64_t(xSrc)), Num(int64_t(ySrc)), Num(int64_t(wSrc)), Num(int64_t(hSrc)), Num(int64_t(transparent))});
    return BOOL(1);
}

// Logs the counts and the mode, but the vertices and mesh only as "ptr".
BOOL WINAPI GradientFill(HDC dc, TRIVERTEX *vertices, ULONG count, void *mesh, ULONG meshCount, ULONG mode) {
    Log("GradientFill", {Ptr(dc), Ptr(vertices), Num(int64_t(count)), Ptr(mesh), Num(int64_t(meshCount)), Num(int64_t(mode))});
    return BOOL(1);
}

BOOL WINAPI Rectangle(HDC dc, int l, int t, int r, int b) {
    Log("Rectangle", {Ptr(dc), Num(int64_t(l)), Num(int64_t(t)), Num(int64_t(r)), Num(int64_t(b))});
    return 1;
}

}  // extern "C"

// Keeps no mode and returns 0 on every call.
extern "C" int WINAPI ZephSetTextRecordMode(HDC dc, int mode) {
    rec::Log("ZephSetTextRecordMode", {rec::Ptr(dc), rec::Num(int64_t(mode))});
    return 0;
}

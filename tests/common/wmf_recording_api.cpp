/*
 * Defines GDI functions under their own names with C linkage, so a caller linked with them gets
 * its drawing calls turned into text. The functions that create pens, brushes, fonts, palettes,
 * regions and bitmaps take a record from Make and hand out its address as the handle, and later
 * calls turn a handle back into its number through Find or Id. Add writes the log lines and keeps
 * the call count. Everything shares the one State behind S(), whichever HDC is passed, and without
 * a lock, so calls must come from one thread at a time. Reset has to run first, since it puts the
 * initial objects in the selection table.
 */
#include "wmf_recording_api.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <memory>

namespace rec {
namespace {

// One created or stock object. Its address is the handle the caller holds, so a record must not
// move or be freed while the caller may still use it.
struct Object {
    int id = 0;
    // An OBJ_ constant: GetObjectType returns it, and SelectObject uses it to pick the slot.
    DWORD type = 0;
    // Filled only by CreateFontIndirectW and read back by GetObjectW; it stays zeroed for other
    // types and for the stock font.
    LOGFONTW font{};
    // DeleteObject sets this flag instead of freeing the record, so a later call with the same
    // handle still logs the right number.
    bool deleted = false;
};

struct State {
    std::vector<std::string> log;
    // Owns the records until Reset. The unique_ptr keeps each address fixed when the vector grows,
    // which the handles depend on.
    std::vector<std::unique_ptr<Object>> objects;
    // The handles known since the last Reset. Looking a pointer up here means a null or foreign
    // handle is never dereferenced.
    std::unordered_map<const void *, Object *> byHandle;
    // The current object for each OBJ_ type. There is one table for all DCs, and RestoreDC does
    // not roll it back.
    std::map<UINT, HGDIOBJ> selected;
    // Only its address matters: it serves as the non-null HDC that Reset returns.
    int dcTag = 0;
    int nextId = 1;
    bool quiet = false;
    size_t calls = 0;
};

// A function-local static, so the state is built on first use and does not depend on the order in
// which globals are initialised.
State &S() {
    static State s;
    return s;
}

// Formats one call into the log. The count goes up before the quiet check, so CallCount works in
// both modes. The buffer holds 511 characters and the terminator; vsnprintf cuts longer text
// there, so a test comparing whole lines should keep its point lists and palettes short.
void Add(const char *format, ...) {
    ++S().calls;
    if (S().quiet) return;
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    S().log.push_back(line);
}

// Creates a record with the next number and registers its address as a handle. It logs nothing
// itself: callers run it before Add so that the line can end in the new number, such as "->#1".
Object *Make(DWORD type) {
    auto o = std::make_unique<Object>();
    o->id = S().nextId++;
    o->type = type;
    Object *raw = o.get();
    S().byHandle[raw] = raw;
    S().objects.push_back(std::move(o));
    return raw;
}

// Gives null for a null handle, or for one not made since the last Reset. Deleted objects are
// still found, so callers that care check the flag themselves.
Object *Find(HGDIOBJ h) {
    auto it = S().byHandle.find(h);
    return it == S().byHandle.end() ? nullptr : it->second;
}

// The number to log for a handle; "#0" in a line means a null or unknown one.
int Id(HGDIOBJ h) {
    Object *o = Find(h);
    return o ? o->id : 0;
}

// Joins points as "x,y" with single spaces: (0,0) and (10,5) give "0,0 10,5". A count of zero or
// less gives an empty string.
std::string Points(const POINT *p, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        char b[32];
        snprintf(b, sizeof b, "%s%d,%d", i ? " " : "", int(p[i].x), int(p[i].y));
        s += b;
    }
    return s;
}

std::string Narrow(const WCHAR *w, size_t n) {
    std::string s;
    for (size_t i = 0; i < n && w[i]; ++i) {
        if (w[i] < 0x80) s += char(w[i]);
        else {
            char b[12];
            snprintf(b, sizeof b, "\\u%04x", unsigned(w[i]));
            s += b;
        }
    }
    return s;
}

}  // namespace

// Handles from before this call become invalid, as their records are freed here. The quiet flag is
// not touched, so a test that sets it must clear it again. The returned HDC is the same on each
// call.
HDC Reset() {
    State &s = S();
    s.log.clear();
    s.objects.clear();
    s.byHandle.clear();
    s.selected.clear();
    s.nextId = 1;
    s.calls = 0;
    // Stock-like objects already selected, as a fresh DC has them.
    s.selected[OBJ_PEN] = Make(OBJ_PEN);
    s.selected[OBJ_BRUSH] = Make(OBJ_BRUSH);
    s.selected[OBJ_FONT] = Make(OBJ_FONT);
    s.selected[OBJ_PAL] = Make(OBJ_PAL);
    // The four stock objects used up numbers 1 to 4; starting over makes the first object the
    // caller creates "#1".
    s.nextId = 1;
    for (auto &o : s.objects) o->id = 100 + int(o->type);  // stock: #101 pen, #102 brush, ...
    return reinterpret_cast<HDC>(&s.dcTag);
}

const std::vector<std::string> &Log() { return S().log; }
void SetQuiet(bool quiet) { S().quiet = quiet; }
// Counts what went through Add since Reset. Queries such as GetObjectW and GetCurrentObject don't
// pass through it and are not included.
size_t CallCount() { return S().calls; }

// Keeps log order, not the order of the prefixes. The break adds a line once even if two prefixes
// fit it. The prefix "Poly" picks up Polyline, Polygon and PolyPolygon alike; "Polygon(" picks
// just the one.
std::vector<std::string> Calls(std::initializer_list<const char *> prefixes) {
    std::vector<std::string> out;
    for (const std::string &line : S().log)
        for (const char *p : prefixes)
            if (line.rfind(p, 0) == 0) {
                out.push_back(line);
                break;
            }
    return out;
}

// Tests use this to find leaked objects. Ids from 100 up count as stock and are left out, so a pen
// and a brush created and one of them deleted give 1.
int LiveObjects() {
    int n = 0;
    for (auto &o : S().objects)
        if (!o->deleted && o->id < 100) ++n;
    return n;
}

}  // namespace rec

using rec::Add;
using rec::Id;

extern "C" {

int WINAPI SaveDC(HDC) { Add("SaveDC"); return 1; }
// Only the call is logged: objects selected since SaveDC remain the current ones.
BOOL WINAPI RestoreDC(HDC, int n) { Add("RestoreDC(%d)", n); return TRUE; }
// Colours are logged as the COLORREF value in hex, which has red in the low byte: RGB(255,0,0)
// reads "0000ff". This setter and the mode setters below return 0, not the previous value.
COLORREF WINAPI SetBkColor(HDC, COLORREF c) { Add("SetBkColor(%06x)", unsigned(c)); return 0; }
int WINAPI SetBkMode(HDC, int m) { Add("SetBkMode(%d)", m); return 0; }
COLORREF WINAPI SetTextColor(HDC, COLORREF c) { Add("SetTextColor(%06x)", unsigned(c)); return 0; }
int WINAPI SetROP2(HDC, int m) { Add("SetROP2(%d)", m); return 0; }
int WINAPI SetPolyFillMode(HDC, int m) { Add("SetPolyFillMode(%d)", m); return 0; }
int WINAPI SetStretchBltMode(HDC, int m) { Add("SetStretchBltMode(%d)", m); return 0; }
UINT WINAPI SetTextAlign(HDC, UINT a) { Add("SetTextAlign(%u)", a); return 0; }
int WINAPI SetTextCharacterExtra(HDC, int e) { Add("SetTextCharacterExtra(%d)", e); return 0; }
BOOL WINAPI SetTextJustification(HDC, int e, int c) { Add("SetTextJustification(%d,%d)", e, c); return TRUE; }
DWORD WINAPI SetMapperFlags(HDC, DWORD f) { Add("SetMapperFlags(%u)", unsigned(f)); return 0; }
DWORD WINAPI SetLayout(HDC, DWORD l) { Add("SetLayout(%u)", unsigned(l)); return 0; }
int WINAPI SetMapMode(HDC, int m) { Add("SetMapMode(%d)", m); return 0; }
// The origin and extent calls log the raw numbers, do no mapping, and leave the optional output
// for the old value unwritten.
BOOL WINAPI SetWindowOrgEx(HDC, int x, int y, LPPOINT) { Add("SetWindowOrgEx(%d,%d)", x, y); return TRUE; }
BOOL WINAPI SetWindowExtEx(HDC, int x, int y, LPSIZE) { Add("SetWindowExtEx(%d,%d)", x, y); return TRUE; }
BOOL WINAPI SetViewportOrgEx(HDC, int x, int y, LPPOINT) { Add("SetViewportOrgEx(%d,%d)", x, y); return TRUE; }
BOOL WINAPI SetViewportExtEx(HDC, int x, int y, LPSIZE) { Add("SetViewportExtEx(%d,%d)", x, y); return TRUE; }
BOOL WINAPI OffsetWindowOrgEx(HDC, int x, int y, LPPOINT) { Add("OffsetWindowOrgEx(%d,%d)", x, y); return TRUE; }
BOOL WINAPI OffsetViewportOrgEx(HDC, int x, int y, LPPOINT) { Add("OffsetViewportOrgEx(%d,%d)", x, y); return TRUE; }
BOOL WINAPI ScaleWindowExtEx(HDC, int a, int b, int c, int d, LPSIZE) { Add("ScaleWindowExtEx(%d,%d,%d,%d)", a, b, c, d); return TRUE; }
BOOL WINAPI ScaleViewportExtEx(HDC, int a, int b, int c, int d, LPSIZE) { Add("ScaleViewportExtEx(%d,%d,%d,%d)", a, b, c, d); return TRUE; }
int WINAPI IntersectClipRect(HDC, int l, int t, int r, int b) { Add("IntersectClipRect(%d,%d,%d,%d)", l, t, r, b); return SIMPLEREGION; }
int WINAPI ExcludeClipRect(HDC, int l, int t, int r, int b) { Add("ExcludeClipRect(%d,%d,%d,%d)", l, t, r, b); return SIMPLEREGION; }
int WINAPI OffsetClipRgn(HDC, int x, int y) { Add("OffsetClipRgn(%d,%d)", x, y); return SIMPLEREGION; }
int WINAPI SelectClipRgn(HDC, HRGN r) { Add("SelectClipRgn(#%d)", Id(r)); return SIMPLEREGION; }
// 0 is GDI's answer for a DC without a clip region, so a caller sees none even after
// SelectClipRgn. The query is not logged.
int WINAPI GetClipRgn(HDC, HRGN) { return 0; }

HPEN WINAPI CreatePenIndirect(const LOGPEN *p) {
    rec::Object *o = rec::Make(OBJ_PEN);
    Add("CreatePenIndirect(%u,%d,%06x)->#%d", p->lopnStyle, int(p->lopnWidth.x), unsigned(p->lopnColor), o->id);
    return reinterpret_cast<HPEN>(o);
}
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *b) {
    rec::Object *o = rec::Make(OBJ_BRUSH);
    Add("CreateBrushIndirect(%u,%06x,%u)->#%d", b->lbStyle, unsigned(b->lbColor), unsigned(b->lbHatch), o->id);
    return reinterpret_cast<HBRUSH>(o);
}
HFONT WINAPI CreateFontIndirectW(const LOGFONTW *f) {
    rec::Object *o = rec::Make(OBJ_FONT);
    // Kept whole so that GetObjectW can return the same LOGFONTW later.
    o->font = *f;
    // Italic, underline and strikeout are three adjacent digits, so "100" is italic only. The face
    // name is bounded by LF_FACESIZE in case it fills the array without a NUL.
    Add("CreateFontIndirectW(%d,%d,%d,%d,%d,%u%u%u,cs=%u,'%s')->#%d", int(f->lfHeight), int(f->lfWidth),
        int(f->lfEscapement), int(f->lfOrientation), int(f->lfWeight), f->lfItalic, f->lfUnderline,
        f->lfStrikeOut, f->lfCharSet, rec::Narrow(f->lfFaceName, LF_FACESIZE).c_str(), o->id);
    return reinterpret_cast<HFONT>(o);
}
// Entries are logged as red, green, blue, the reverse of the COLORREF lines: pure red is "ff0000"
// here.
HPALETTE WINAPI CreatePalette(const LOGPALETTE *p) {
    rec::Object *o = rec::Make(OBJ_PAL);
    std::string e;
    for (int i = 0; i < p->palNumEntries; ++i) {
        char b[16];
        snprintf(b, sizeof b, " %02x%02x%02x", p->palPalEntry[i].peRed, p->palPalEntry[i].peGreen, p->palPalEntry[i].peBlue);
        e += b;
    }
    Add("CreatePalette(%u:%s)->#%d", p->palNumEntries, e.c_str(), o->id);
    return reinterpret_cast<HPALETTE>(o);
}
HRGN WINAPI CreateRectRgn(int l, int t, int r, int b) {
    rec::Object *o = rec::Make(OBJ_REGION);
    Add("CreateRectRgn(%d,%d,%d,%d)->#%d", l, t, r, b, o->id);
    return reinterpret_cast<HRGN>(o);
}
// Takes the rectangles straight from the data buffer, so it must hold nCount RECTs. The transform
// and the byte count are ignored.
HRGN WINAPI ExtCreateRegion(const XFORM *, DWORD, const RGNDATA *d) {
    rec::Object *o = rec::Make(OBJ_REGION);
    std::string s;
    const RECT *r = reinterpret_cast<const RECT *>(d->Buffer);
    for (DWORD i = 0; i < d->rdh.nCount; ++i) {
        char b[64];
        snprintf(b, sizeof b, " %d,%d,%d,%d", int(r[i].left), int(r[i].top), int(r[i].right), int(r[i].bottom));
        s += b;
    }
    Add("ExtCreateRegion(%u:%s)->#%d", unsigned(d->rdh.nCount), s.c_str(), o->id);
    return reinterpret_cast<HRGN>(o);
}
// The packed DIB has to start with a BITMAPINFOHEADER; only its size and depth are logged, and the
// pixels after it are not read.
HBRUSH WINAPI CreateDIBPatternBrushPt(const void *packed, UINT usage) {
    rec::Object *o = rec::Make(OBJ_BRUSH);
    const BITMAPINFOHEADER *h = static_cast<const BITMAPINFOHEADER *>(packed);
    Add("CreateDIBPatternBrushPt(%dx%d,%u,%u)->#%d", int(h->biWidth), int(h->biHeight), h->biBitCount, usage, o->id);
    return reinterpret_cast<HBRUSH>(o);
}
HBITMAP WINAPI CreateBitmap(int w, int h, UINT planes, UINT bpp, const void *) {
    rec::Object *o = rec::Make(OBJ_BITMAP);
    Add("CreateBitmap(%d,%d,%u,%u)->#%d", w, h, planes, bpp, o->id);
    return reinterpret_cast<HBITMAP>(o);
}
HBRUSH WINAPI CreatePatternBrush(HBITMAP b) {
    rec::Object *o = rec::Make(OBJ_BRUSH);
    Add("CreatePatternBrush(#%d)->#%d", Id(b), o->id);
    return reinterpret_cast<HBRUSH>(o);
}
// Each memory DC is the same handle, distinct from the one Reset returns. Selecting into it still
// changes the shared selection table.
HDC WINAPI CreateCompatibleDC(HDC) { Add("CreateCompatibleDC"); static int tag; return reinterpret_cast<HDC>(&tag); }
BOOL WINAPI DeleteDC(HDC) { Add("DeleteDC"); return TRUE; }
// Marks the record and keeps it. An unknown handle is logged as "#0" and returns FALSE.
BOOL WINAPI DeleteObject(HGDIOBJ h) {
    rec::Object *o = rec::Find(h);
    Add("DeleteObject(#%d)", o ? o->id : 0);
    if (o) o->deleted = true;
    return o != nullptr;
}
HGDIOBJ WINAPI SelectObject(HDC, HGDIOBJ h) {
    rec::Object *o = rec::Find(h);
    // A null or unknown handle leaves no line and changes nothing.
    if (!o) return nullptr;
    Add("SelectObject(#%d)", o->id);
    // Extended pens share the pen slot, so selecting one replaces the current pen.
    UINT type = o->type == OBJ_EXTPEN ? OBJ_PEN : o->type;
    // Reset seeds no bitmap, so the first bitmap selected after it gets null back as the previous
    // object.
    HGDIOBJ previous = rec::S().selected[type];
    rec::S().selected[type] = h;
    return previous;
}
// Unlike SelectObject, this logs and stores the handle as it comes, even a null one, which shows
// as "#0".
HPALETTE WINAPI SelectPalette(HDC, HPALETTE p, BOOL) {
    Add("SelectPalette(#%d)", Id(p));
    HGDIOBJ previous = rec::S().selected[OBJ_PAL];
    rec::S().selected[OBJ_PAL] = p;
    return static_cast<HPALETTE>(previous);
}
HGDIOBJ WINAPI GetCurrentObject(HDC, UINT type) { return rec::S().selected[type]; }
// A deleted object reports type 0, as an unknown handle does, although its record is still there.
DWORD WINAPI GetObjectType(HGDIOBJ h) {
    rec::Object *o = rec::Find(h);
    return o && !o->deleted ? o->type : 0;
}
// Answers for fonts only, and only if the buffer holds a whole LOGFONTW; otherwise it returns 0
// and leaves the buffer alone.
int WINAPI GetObjectW(HGDIOBJ h, int size, LPVOID out) {
    rec::Object *o = rec::Find(h);
    if (!o || o->type != OBJ_FONT || size < int(sizeof(LOGFONTW))) return 0;
    std::memcpy(out, &o->font, sizeof(LOGFONTW));
    return sizeof(LOGFONTW);
}
// No realised font here: the player falls back to the selected font's charset.
BOOL WINAPI GetTextMetricsW(HDC, TEXTMETRICW *) { return FALSE; }
UINT WINAPI RealizePalette(HDC) { Add("RealizePalette"); return 0; }
// Logs just the first new colour along with the range, so the caller must pass at least one entry.
UINT WINAPI SetPaletteEntries(HPALETTE p, UINT start, UINT n, const PALETTEENTRY *e) {
    Add("SetPaletteEntries(#%d,%u,%u,%02x%02x%02x)", Id(p), start, n, e[0].peRed, e[0].peGreen, e[0].peBlue);
    return n;
}
BOOL WINAPI AnimatePalette(HPALETTE p, UINT start, UINT n, const PALETTEENTRY *) {
    Add("AnimatePalette(#%d,%u,%u)", Id(p), start, n);
    return TRUE;
}
BOOL WINAPI ResizePalette(HPALETTE p, UINT n) { Add("ResizePalette(#%d,%u)", Id(p), n); return TRUE; }

BOOL WINAPI MoveToEx(HDC, int x, int y, LPPOINT) { Add("MoveToEx(%d,%d)", x, y); return TRUE; }
BOOL WINAPI LineTo(HDC, int x, int y) { Add("LineTo(%d,%d)", x, y); return TRUE; }
BOOL WINAPI Polyline(HDC, const POINT *p, int n) { Add("Polyline(%s)", rec::Points(p, n).c_str()); return TRUE; }
BOOL WINAPI Polygon(HDC, const POINT *p, int n) { Add("Polygon(%s)", rec::Points(p, n).c_str()); return TRUE; }
// The counts come first, joined by "|", then the points of all polygons in one run. A triangle and
// a square give "3|4:" followed by seven points.
BOOL WINAPI PolyPolygon(HDC, const POINT *p, const INT *counts, int polys) {
    std::string s;
    int total = 0;
    for (int i = 0; i < polys; ++i) {
        s += (i ? "|" : "") + std::to_string(counts[i]);
        total += counts[i];
    }
    Add("PolyPolygon(%s:%s)", s.c_str(), rec::Points(p, total).c_str());
    return TRUE;
}
BOOL WINAPI Rectangle(HDC, int l, int t, int r, int b) { Add("Rectangle(%d,%d,%d,%d)", l, t, r, b); return TRUE; }
BOOL WINAPI Ellipse(HDC, int l, int t, int r, int b) { Add("Ellipse(%d,%d,%d,%d)", l, t, r, b); return TRUE; }
BOOL WINAPI RoundRect(HDC, int l, int t, int r, int b, int w, int h) { Add("RoundRect(%d,%d,%d,%d,%d,%d)", l, t, r, b, w, h); return TRUE; }
// For Arc, Chord and Pie the first four numbers are the bounding box and the last four the start
// and end points, in GDI's argument order.
BOOL WINAPI Arc(HDC, int l, int t, int r, int b, int a, int c, int d, int e) { Add("Arc(%d,%d,%d,%d,%d,%d,%d,%d)", l, t, r, b, a, c, d, e); return TRUE; }
BOOL WINAPI Chord(HDC, int l, int t, int r, int b, int a, int c, int d, int e) { Add("Chord(%d,%d,%d,%d,%d,%d,%d,%d)", l, t, r, b, a, c, d, e); return TRUE; }
BOOL WINAPI Pie(HDC, int l, int t, int r, int b, int a, int c, int d, int e) { Add("Pie(%d,%d,%d,%d,%d,%d,%d,%d)", l, t, r, b, a, c, d, e); return TRUE; }
BOOL WINAPI SetPixelV(HDC, int x, int y, COLORREF c) { Add("SetPixelV(%d,%d,%06x)", x, y, unsigned(c)); return TRUE; }
BOOL WINAPI FloodFill(HDC, int x, int y, COLORREF c) { Add("FloodFill(%d,%d,%06x)", x, y, unsigned(c)); return TRUE; }
BOOL WINAPI ExtFloodFill(HDC, int x, int y, COLORREF c, UINT t) { Add("ExtFloodFill(%d,%d,%06x,%u)", x, y, unsigned(c), t); return TRUE; }
BOOL WINAPI FillRgn(HDC, HRGN r, HBRUSH b) { Add("FillRgn(#%d,#%d)", Id(r), Id(b)); return TRUE; }
BOOL WINAPI FrameRgn(HDC, HRGN r, HBRUSH b, int w, int h) { Add("FrameRgn(#%d,#%d,%d,%d)", Id(r), Id(b), w, h); return TRUE; }
BOOL WINAPI InvertRgn(HDC, HRGN r) { Add("InvertRgn(#%d)", Id(r)); return TRUE; }
BOOL WINAPI PaintRgn(HDC, HRGN r) { Add("PaintRgn(#%d)", Id(r)); return TRUE; }
// A missing rectangle or advance array is logged as "-". If given, the array must hold n values.
// The text "Hi" at 10,20 with advances 7 and 3 gives "ExtTextOutW(10,20,0,-,'Hi',7 3)" when there
// are no options and no rectangle.
BOOL WINAPI ExtTextOutW(HDC, int x, int y, UINT options, const RECT *r, LPCWSTR s, UINT n, const INT *dx) {
    std::string rect = r ? "[" + std::to_string(r->left) + "," + std::to_string(r->top) + "," +
                               std::to_string(r->right) + "," + std::to_string(r->bottom) + "]"
                         : "-";
    std::string d = "-";
    if (dx) {
        d.clear();
        for (UINT i = 0; i < n; ++i) d += (i ? " " : "") + std::to_string(dx[i]);
    }
    Add("ExtTextOutW(%d,%d,%u,%s,'%s',%s)", x, y, options, rect.c_str(), rec::Narrow(s, n).c_str(), d.c_str());
    return TRUE;
}
// Raster operations are logged as eight hex digits, so PATCOPY reads "00f00021".
BOOL WINAPI PatBlt(HDC, int x, int y, int w, int h, DWORD rop) { Add("PatBlt(%d,%d,%d,%d,%08x)", x, y, w, h, unsigned(rop)); return TRUE; }
BOOL WINAPI BitBlt(HDC, int x, int y, int w, int h, HDC, int xs, int ys, DWORD rop) {
    Add("BitBlt(%d,%d,%d,%d,%d,%d,%08x)", x, y, w, h, xs, ys, unsigned(rop));
    return TRUE;
}
BOOL WINAPI StretchBlt(HDC, int x, int y, int w, int h, HDC, int xs, int ys, int ws, int hs, DWORD rop) {
    Add("StretchBlt(%d,%d,%d,%d,%d,%d,%d,%d,%08x)", x, y, w, h, xs, ys, ws, hs, unsigned(rop));
    return TRUE;
}
// Logs the header fields and the first pixel byte, which lets a test see where the caller's bits
// pointer landed. The bits must therefore hold at least one byte. Returning the source height
// reports all lines as copied.
int WINAPI StretchDIBits(HDC, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void *bits,
                         const BITMAPINFO *info, UINT usage, DWORD rop) {
    const BITMAPINFOHEADER &b = info->bmiHeader;
    Add("StretchDIBits(%d,%d,%d,%d,%d,%d,%d,%d,%dx%dx%u,c%u,clr%u,img%u,first=%02x,%u,%08x)", x, y, w, h, xs, ys, ws, hs,
        int(b.biWidth), int(b.biHeight), b.biBitCount, unsigned(b.biCompression), unsigned(b.biClrUsed),
        unsigned(b.biSizeImage), static_cast<const uint8_t *>(bits)[0], usage, unsigned(rop));
    return hs;
}
// The pixel data is not read here. The result is the number of lines asked for, so the caller sees
// full success.
int WINAPI SetDIBitsToDevice(HDC, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT start, UINT lines,
                             const void *, const BITMAPINFO *info, UINT usage) {
    Add("SetDIBitsToDevice(%d,%d,%u,%u,%d,%d,%u,%u,%dx%d,%u)", x, y, unsigned(w), unsigned(h), xs, ys, start,
        lines, int(info->bmiHeader.biWidth), int(info->bmiHeader.biHeight), usage);
    return int(lines);
}

}  // extern "C"

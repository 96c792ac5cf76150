// Device contexts and objects: creation, selection, deletion, queries, SaveDC.
#include <algorithm>
#include <cstring>
#include <new>

#include "dc/dc.h"
#include "util/limits.h"
#include "util/work_budget.h"
#include "zephwin.h"
#include "zephwin_play.h"

using namespace zeph;

namespace zeph {

namespace {

// Assigning a fresh DcState first drops the old selections, clip and path and gives the scalars
// their defaults. The stock objects are then selected so that the pen, brush, font and palette
// pointers are set before any drawing. Object and handle are stored in pairs: drawing reads the
// object, while SelectObject and GetCurrentObject hand back the handle, so a change to one must
// change the other.
void ResetState(DcState &s, bool memory) {
    s = DcState{};
    s.pen = LookupAs<PenObject>(StockObject(BLACK_PEN), OBJ_PEN);
    s.penHandle = StockObject(BLACK_PEN);
    s.brush = LookupAs<BrushObject>(StockObject(WHITE_BRUSH), OBJ_BRUSH);
    s.brushHandle = StockObject(WHITE_BRUSH);
    s.font = LookupAs<FontObject>(StockObject(SYSTEM_FONT), OBJ_FONT);
    s.fontHandle = StockObject(SYSTEM_FONT);
    s.palette = LookupAs<PaletteObject>(StockObject(DEFAULT_PALETTE), OBJ_PAL);
    s.paletteHandle = StockObject(DEFAULT_PALETTE);
    // A screen DC keeps a null bitmap and a null bitmap handle.
    if (memory) {
        s.bitmap = LookupAs<BitmapObject>(StockBitmap(), OBJ_BITMAP);
        s.bitmapHandle = StockBitmap();
    }
}

}  // namespace

HDC NewDc(bool memory) {
    auto dc = std::make_shared<DeviceContext>();
    dc->type = memory ? OBJ_MEMDC : OBJ_DC;
    dc->memory = memory;
    dc->screen = !memory;
    // The state is filled in before the DC is registered, so no handle ever leads to a DC without
    // its objects.
    ResetState(dc->s, memory);
    return static_cast<HDC>(RegisterObject(dc));
}

}  // namespace zeph

namespace {

// Unselects the bitmap a DC holds (the DC keeps nothing drawable).
void ReleaseBitmap(DeviceContext &dc, const std::shared_ptr<BitmapObject> &b) {
    // The mark is cleared only if it names this DC: a saved level can still hold a bitmap that
    // another DC has selected since. Stock bitmaps carry no mark, because many DCs share them.
    if (b && !b->stock && b->selectedInto == static_cast<HDC>(dc.handle)) b->selectedInto = nullptr;
}

// Follows the GetObject convention: a null buffer asks for the full size, and a short buffer gets
// a truncated copy with the number of bytes written. A two-byte WORD read with size 1 copies one
// byte and returns 1.
template <typename T>
int CopyOut(const T &value, int size, LPVOID out) {
    if (!out) return static_cast<int>(sizeof(T));
    if (size <= 0) return 0;
    size_t n = static_cast<size_t>(size) < sizeof(T) ? static_cast<size_t>(size) : sizeof(T);
    std::memcpy(out, &value, n);
    return static_cast<int>(n);
}

}  // namespace

extern "C" {

HDC WINAPI GetDC(HWND window) try {
    // Only the screen exists here; a window handle names nothing.
    if (window) return nullptr;
    return NewDc(false);
} catch (const std::bad_alloc &) {
    return nullptr;  // out of memory: the call fails
}

int WINAPI ReleaseDC(HWND, HDC dc) {
    auto d = LookupDc(dc);
    // Only DCs from GetDC are accepted; a memory DC gives 0 and stays registered, since DeleteDC
    // is its way out.
    if (!d || !d->screen) return 0;
    UnregisterObject(dc);
    return 1;
}

HDC WINAPI CreateCompatibleDC(HDC dc) try {
    // Null is accepted, but any other handle must name a live DC. Nothing is copied from that DC:
    // the new one starts with the default state.
    if (dc && !LookupDc(dc)) return nullptr;
    return NewDc(true);
} catch (const std::bad_alloc &) {
    return nullptr;  // out of memory: the call fails
}

BOOL WINAPI DeleteDC(HDC dc) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    ReleaseBitmap(*d, d->s.bitmap);
    // Saved levels may hold bitmaps other than the current one. A mark left behind would make
    // SelectObject refuse that bitmap for every other DC. A bitmap met twice does no harm, as its
    // mark is already null the second time.
    for (DcState &st : d->saved) ReleaseBitmap(*d, st.bitmap);
    UnregisterObject(dc);
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC dc, int index) {
    auto d = LookupDc(dc);
    if (!d) return 0;
    // The DC is only checked for being live: screen and memory DCs report the same display,
    // whatever bitmap is selected. An unknown index gives 0, just as a dead handle does.
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return DisplayCaps::kHorzSize;
    case VERTSIZE: return DisplayCaps::kVertSize;
    case HORZRES: return DisplayCaps::kHorzRes;
    case VERTRES: return DisplayCaps::kVertRes;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case NUMCOLORS: return -1;
    case ASPECTX: return 36;
    case ASPECTY: return 36;
    // The diagonal of the two aspects above: the square root of 36*36 + 36*36 is about 50.9.
    case ASPECTXY: return 51;
    case LOGPIXELSX: return DisplayCaps::kLogPixels;
    case LOGPIXELSY: return DisplayCaps::kLogPixels;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    case RASTERCAPS: return 0x7E99;  // bit blits, bitmaps over 64K, DIBs, stretching, flood fill
    case DESKTOPHORZRES: return DisplayCaps::kHorzRes;
    case DESKTOPVERTRES: return DisplayCaps::kVertRes;
    default: return 0;
    }
}

}  // extern "C"

uint64_t zeph::SurfacePixelsOf(HDC dc) {
    auto d = LookupDc(dc);
    const Surface *s = d ? DcSurface(*d) : nullptr;
    // Negative sizes are clamped before the cast, which would otherwise turn them into huge
    // counts. Both sides are widened before multiplying, so 65536 x 65536 gives 2^32 rather than
    // overflowing.
    return s ? uint64_t(std::max(0, s->width)) * uint64_t(std::max(0, s->height)) : 0;
}

extern "C" {

int WINAPI SaveDC(HDC dc) {
    auto d = LookupDc(dc);
    if (!d) return 0;
    if (d->saved.size() >= PlatformLimits::kMaxSavedDcs) return 0;
    // Every level keeps its own copy of the clip, the meta region and an
    // open path: their bytes are budgeted, so a deep stack over a big clip
    // runs out of levels rather than of memory.
    const uint64_t bytes = SavedStateBytes(d->s), limit = CurrentPlaybackLimits().savedStateBytes;
    // A limit of 0 means no byte limit. The test comes before the push, so a refused save leaves
    // the DC as it was.
    if (limit != 0 && bytes + d->savedBytes > limit) return 0;
    // The regions and the path are copied, while the selected objects are shared, so a saved level
    // keeps them alive even after DeleteObject. The byte total grows only after the push, and
    // stays right if the push throws.
    d->saved.push_back(d->s);
    d->savedBytes += bytes;
    return static_cast<int>(d->saved.size());
}

BOOL WINAPI RestoreDC(HDC dc, int which) {
    auto d = LookupDc(dc);
    if (!d) return FALSE;
    int64_t depth = static_cast<int64_t>(d->saved.size());
    // Positive values name a level as SaveDC returned it; negative ones count back from the
    // newest. With three levels, -1 gives 3 and -3 gives 1, while -4 gives 0 and is rejected. The
    // 64-bit sum cannot overflow for any int.
    int64_t target = which < 0 ? depth + which + 1 : which;  // the level to restore
    if (which == 0 || target < 1 || target > depth) return FALSE;
    std::shared_ptr<BitmapObject> before = d->s.bitmap;
    // The restored level and all above it leave the total: restoring level 2 of 3 subtracts levels
    // 2 and 3. This must precede the move below, because the sizes are read from the regions and
    // path that the move empties.
    for (size_t i = static_cast<size_t>(target - 1); i < d->saved.size(); ++i)
        d->savedBytes -= SavedStateBytes(d->saved[i]);
    DcState restored = std::move(d->saved[static_cast<size_t>(target - 1)]);
    d->saved.resize(static_cast<size_t>(target - 1));
    // A bitmap that has since gone to another DC stays where it is.
    if (restored.bitmap != before) {
        if (restored.bitmap && !restored.bitmap->stock && restored.bitmap->selectedInto &&
            restored.bitmap->selectedInto != dc) {
            // Object and handle are both taken from the current state, which is still in place
            // until the move below. The rest of the saved level is restored as usual.
            restored.bitmap = before;
            restored.bitmapHandle = d->s.bitmapHandle;
        } else {
            ReleaseBitmap(*d, before);
            // The bitmap may have been unselected since the save, which cleared its mark, so it is
            // claimed again here.
            if (restored.bitmap && !restored.bitmap->stock) restored.bitmap->selectedInto = dc;
        }
    }
    d->s = std::move(restored);
    d->s.hatchBkFixed = false;  // the restored brush and pen are selected afresh
    d->s.penHatchBkFixed = false;
    d->InvalidateXform();
    d->InvalidateClip();
    return TRUE;
}

// Returns the handle that was selected before, or null on failure. Regions differ: they return the
// kind of the resulting clip.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    auto d = LookupDc(dc);
    if (!d) return nullptr;
    auto o = LookupObject(object);
    if (!o) return nullptr;
    DcState &s = d->s;
    HGDIOBJ previous = nullptr;
    switch (o->type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        // Both pen types share one slot. Clearing the flag even when the same pen is selected
        // again lets its hatch pick up the current background at the next use.
        previous = s.penHandle;
        s.pen = std::static_pointer_cast<PenObject>(o);
        s.penHandle = object;
        s.penHatchBkFixed = false;
        return previous;
    case OBJ_BRUSH:
        previous = s.brushHandle;
        s.brush = std::static_pointer_cast<BrushObject>(o);
        s.brushHandle = object;
        s.hatchBkFixed = false;
        return previous;
    case OBJ_FONT:
        previous = s.fontHandle;
        s.font = std::static_pointer_cast<FontObject>(o);
        s.fontHandle = object;
        return previous;
    case OBJ_BITMAP: {
        if (!d->memory) return nullptr;
        auto b = std::static_pointer_cast<BitmapObject>(o);
        // Selecting the current bitmap again changes nothing and returns its own handle.
        if (b == s.bitmap) return object;
        // A bitmap that is not stock belongs to one DC at a time. Refusing before anything is
        // released leaves the current bitmap selected.
        if (!b->stock && b->selectedInto && b->selectedInto != dc) return nullptr;
        previous = s.bitmapHandle;
        ReleaseBitmap(*d, s.bitmap);
        if (!b->stock) b->selectedInto = dc;
        s.bitmap = b;
        s.bitmapHandle = object;
        // The effective clip includes the surface bounds, and the new bitmap may have another
        // size.
        d->InvalidateClip();
        return previous;
    }
    case OBJ_REGION: {
        int kind = SelectClipRgn(dc, static_cast<HRGN>(object));
        // This is a small integer in a handle's type, not an object that can be selected back.
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(kind));
    }
    default: return nullptr;  // palettes go through SelectPalette
    }
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    auto o = LookupObject(object);
    if (!o) return FALSE;
    if (o->stock) return TRUE;
    if (o->type == OBJ_DC || o->type == OBJ_MEMDC) return FALSE;
    if (o->type == OBJ_BITMAP) {
        auto b = std::static_pointer_cast<BitmapObject>(o);
        // A mark that names a DC which no longer exists does not block the deletion.
        if (b->selectedInto && LookupDc(b->selectedInto)) return FALSE;
    }
    // Only the handle goes away. A DC that has the pen, brush or font selected holds its own
    // reference and can go on using it.
    UnregisterObject(object);
    return TRUE;
}

HGDIOBJ WINAPI GetStockObject(int index) { return StockObject(index); }

DWORD WINAPI GetObjectType(HGDIOBJ object) {
    auto o = LookupObject(object);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return o->type;
}

HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type) {
    auto d = LookupDc(dc);
    if (!d) return nullptr;
    switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return d->s.penHandle;
    case OBJ_BRUSH: return d->s.brushHandle;
    case OBJ_FONT: return d->s.fontHandle;
    case OBJ_PAL: return d->s.paletteHandle;
    case OBJ_BITMAP: return d->memory ? d->s.bitmapHandle : nullptr;
    default: return nullptr;
    }
}

int WINAPI GetObjectW(HGDIOBJ object, int size, LPVOID out) {
    auto o = LookupObject(object);
    if (!o) return 0;
    switch (o->type) {
    case OBJ_PEN: {
        auto &p = static_cast<PenObject &>(*o);
        LOGPEN lp{p.style, POINT{p.width, 0}, p.color};
        return CopyOut(lp, size, out);
    }
    case OBJ_EXTPEN: {
        auto &p = static_cast<PenObject &>(*o);
        size_t entries = p.userStyle.size();
        // The size ends where the style entries end, not at sizeof(EXTLOGPEN), which includes one
        // entry. A pen with no entries needs only the header, and one with three needs 12 bytes
        // more.
        size_t need = offsetof(EXTLOGPEN, elpStyleEntry) + entries * sizeof(DWORD);
        if (!out) return static_cast<int>(need);
        // Unlike CopyOut, a short buffer fails with 0 and is left untouched. The sign is tested
        // first because a negative size would become huge as size_t.
        if (size < 0 || static_cast<size_t>(size) < need) return 0;
        EXTLOGPEN e{};
        e.elpPenStyle = p.style;
        e.elpWidth = static_cast<DWORD>(p.width);
        e.elpBrushStyle = p.brushStyle;
        e.elpColor = p.color;
        e.elpHatch = p.hatch;
        e.elpNumEntries = static_cast<DWORD>(entries);
        // Copies the header only, since the buffer may end right where the entries would begin.
        std::memcpy(out, &e, offsetof(EXTLOGPEN, elpStyleEntry));
        if (entries)
            std::memcpy(static_cast<uint8_t *>(out) + offsetof(EXTLOGPEN, elpStyleEntry),
                        p.userStyle.data(), entries * sizeof(DWORD));
        return static_cast<int>(need);
    }
    case OBJ_BRUSH: {
        auto &b = static_cast<BrushObject &>(*o);
        LOGBRUSH lb{b.style, b.color, b.hatch};
        return CopyOut(lb, size, out);
    }
    case OBJ_FONT: return CopyOut(static_cast<FontObject &>(*o).font, size, out);
    case OBJ_PAL: {
        // For a palette the result is the number of entries, not the entries themselves.
        WORD count = static_cast<WORD>(static_cast<PaletteObject &>(*o).entries.size());
        return CopyOut(count, size, out);
    }
    case OBJ_BITMAP: {
        auto &b = static_cast<BitmapObject &>(*o);
        BITMAP bm{};
        bm.bmType = 0;
        bm.bmWidth = b.surface.width;
        bm.bmHeight = b.surface.height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(b.surface.bpp);
        // Only a DIB section exposes its stride and pixel pointer; otherwise bmBits stays null.
        // The padded row of a 5-pixel, 24-bit bitmap is (120 + 15) / 16 = 8 words, or 16 bytes.
        if (b.dibSection) {
            bm.bmWidthBytes = static_cast<LONG>(b.surface.stride);
            bm.bmBits = b.surface.bits;
        } else {
            // Device-dependent bitmaps report rows padded to 16 bits.
            bm.bmWidthBytes = static_cast<LONG>(((int64_t{b.surface.width} * b.surface.bpp + 15) / 16) * 2);
        }
        if (!out) return static_cast<int>(b.dibSection ? sizeof(DIBSECTION) : sizeof(BITMAP));
        // A DIB section read into a smaller buffer falls through to the plain BITMAP, provided
        // that fits.
        if (b.dibSection && size >= static_cast<int>(sizeof(DIBSECTION))) {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih = b.header;
            std::memcpy(ds.dsBitfields, b.bitfields, sizeof(ds.dsBitfields));
            std::memcpy(out, &ds, sizeof(ds));
            return static_cast<int>(sizeof(DIBSECTION));
        }
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        std::memcpy(out, &bm, sizeof(bm));
        return static_cast<int>(sizeof(BITMAP));
    }
    default: return 0;
    }
}

BOOL WINAPI GdiFlush(void) { return TRUE; }

}  // extern "C"

extern "C" ZWAPI int WINAPI ZephSetTextRecordMode(HDC dc, int mode) {
    auto d = zeph::LookupDc(dc);
    if (!d) return 0;
    int previous = d->textRecordMode;
    d->textRecordMode = mode;
    // The flag is derived from the mode and must change with it. Setting 0, the initial mode,
    // turns it off again, and the returned previous mode lets a caller put the old one back.
    d->compatibleText = mode == GM_COMPATIBLE;
    return previous;
}

// Logical palettes.  The display here is true-colour: realising a palette
// maps nothing, and PALETTEINDEX colours are looked up in the selected one.
#include <algorithm>
#include <cstring>
#include <new>

#include "dc/dc.h"
#include "util/limits.h"
#include "zephwin.h"
#include "util/memory_budget.h"

using namespace zeph;

extern "C" {

// Creates logical palettes, selects them into device contexts, and reads or edits their entries.
// Palettes are found through the handle table, and a DC shares the object it has selected, so an
// edit made through the handle reaches it without selecting again. Calls that take a range of
// entries cut it at the end of the palette instead of failing. The calls that change entries
// refuse stock palettes.
HPALETTE WINAPI CreatePalette(const LOGPALETTE *palette) try {
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) return nullptr;
    auto p = std::make_shared<PaletteObject>();
    p->type = OBJ_PAL;
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return static_cast<HPALETTE>(RegisterObject(p));
} catch (const std::bad_alloc &) {
    return nullptr;  // out of memory: the call fails
}

HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    auto d = LookupDc(dc);
    if (!d) return nullptr;
    auto p = LookupAs<PaletteObject>(palette, OBJ_PAL);
    if (!p) return nullptr;
    HPALETTE previous = static_cast<HPALETTE>(d->s.paletteHandle);
    // The pointer keeps the entries alive if the handle is deleted; the handle is stored beside it
    // to be returned by the next selection.
    d->s.palette = p;
    d->s.paletteHandle = palette;
    return previous;
}

UINT WINAPI RealizePalette(HDC dc) {
    auto d = LookupDc(dc);
    if (!d) return 0xFFFFFFFFu;  // GDI_ERROR
    return 0;  // no system palette entries change on a true-colour display
}

UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY *entries) {
    auto p = LookupAs<PaletteObject>(palette, OBJ_PAL);
    if (!p || !entries || p->stock) return 0;
    size_t n = p->entries.size();
    if (start >= n) return 0;
    // `start` is below n by now, so the subtraction cannot wrap. With 16 entries, start 10 and
    // count 20, 6 entries are copied.
    UINT copy = static_cast<UINT>(std::min<size_t>(count, n - start));
    std::copy(entries, entries + copy, p->entries.begin() + start);
    return copy;
}

UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
    auto p = LookupAs<PaletteObject>(palette, OBJ_PAL);
    if (!p) return 0;
    size_t n = p->entries.size();
    // A null buffer asks for the number of entries; `start` and `count` are then ignored.
    if (!entries) return static_cast<UINT>(n);
    if (start >= n) return 0;
    UINT copy = static_cast<UINT>(std::min<size_t>(count, n - start));
    std::copy(p->entries.begin() + start, p->entries.begin() + start + copy, entries);
    return copy;
}

BOOL WINAPI ResizePalette(HPALETTE palette, UINT count) {
    auto p = LookupAs<PaletteObject>(palette, OBJ_PAL);
    if (!p || p->stock || count == 0 || count > PlatformLimits::kMaxPaletteEntries) return FALSE;
    // Growing adds black entries and shrinking drops the tail.
    p->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
    return TRUE;
}

BOOL WINAPI AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY *entries) {
    auto p = LookupAs<PaletteObject>(palette, OBJ_PAL);
    if (!p || !entries || p->stock) return FALSE;
    size_t n = p->entries.size();
    if (start >= n) return FALSE;
    UINT copy = static_cast<UINT>(std::min<size_t>(count, n - start));
    // Only entries marked PC_RESERVED take part in animation.
    for (UINT i = 0; i < copy; ++i) {
        PALETTEENTRY &e = p->entries[start + i];
        // Entries without the flag are skipped but still use up their place in the source. peFlags
        // is left as it was, so an entry stays open to later animation.
        if (e.peFlags & PC_RESERVED) {
            e.peRed = entries[i].peRed;
            e.peGreen = entries[i].peGreen;
            e.peBlue = entries[i].peBlue;
        }
    }
    return TRUE;
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
    auto p = LookupAs<PaletteObject>(palette, OBJ_PAL);
    if (!p || p->entries.empty()) return 0xFFFFFFFFu;  // CLR_INVALID
    // The entries are repacked as 0x00RRGGBB, so pure red becomes 0xFF0000, to match the form the
    // COLORREF is converted to.
    BudgetVector<uint32_t> rgb(p->entries.size());
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = (uint32_t{p->entries[i].peRed} << 16) | (uint32_t{p->entries[i].peGreen} << 8) |
                 p->entries[i].peBlue;
    // The mask drops the top byte of the COLORREF, which is not part of the colour.
    return NearestColorIndex(rgb.data(), rgb.size(), ColorRefToRgb(colour & 0xFFFFFF));
}

}  // extern "C"

// Graphics objects and their handle table.
//
// A handle is a number that the table maps to a live object; it is never
// dereferenced, and numbers are not reused, so a stale or forged handle finds
// nothing and the call fails instead of touching freed memory.  Objects are
// held by shared pointers: a DC keeps what it has selected alive even if the
// handle is deleted under it (the object then dies when it is deselected).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/region.h"
#include "raster/surface.h"
#include "zephwin.h"
#include "util/memory_budget.h"

namespace zeph {

struct GdiObject {
    DWORD type = 0;  // OBJ_PEN, OBJ_BRUSH, ... as GetObjectType answers
    HGDIOBJ handle = nullptr;
    bool stock = false;  // stock objects ignore DeleteObject
    virtual ~GdiObject() = default;
};

// Registers an object and gives it a handle (null when the table is full).
HGDIOBJ RegisterObject(std::shared_ptr<GdiObject> object);
// The live object behind a handle, or null; `type` 0 accepts any type.
std::shared_ptr<GdiObject> LookupObject(HGDIOBJ handle, DWORD type = 0);
// Removes a handle from the table (the object lives on while referenced).
std::shared_ptr<GdiObject> UnregisterObject(HGDIOBJ handle);
// Handles in the table.
size_t LiveObjectCount();

template <typename T>
std::shared_ptr<T> LookupAs(HGDIOBJ handle, DWORD type) {
    return std::static_pointer_cast<T>(LookupObject(handle, type));
}

// ---- Object kinds ---------------------------------------------------------

struct PenObject : GdiObject {
    // Full style word (PS_* style, end cap, join, cosmetic/geometric).
    DWORD style = PS_SOLID;
    int32_t width = 0;  // logical width; 0 (and cosmetic pens) draw one pixel
    COLORREF color = 0;
    bool extended = false;  // made by ExtCreatePen (GetObjectType answers OBJ_EXTPEN)
    // Geometric pens' brush.
    UINT brushStyle = BS_SOLID;
    ULONG_PTR hatch = 0;
    BudgetVector<DWORD> userStyle;  // PS_USERSTYLE dash and gap lengths
    std::shared_ptr<struct BrushPattern> pattern;  // geometric pens with a pattern brush
    bool dcPen = false;            // the DC_PEN stock object: colour comes from the DC
    DWORD Style() const { return style & PS_STYLE_MASK; }
    bool Geometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
};

// A brush's pattern in resolved colours.  A monochrome pattern (CreatePatternBrush
// over a 1-bit bitmap) keeps its bits instead: 0 draws in the DC's text colour
// and 1 in its background colour when used.
struct BrushPattern {
    int32_t width = 0, height = 0;
    BudgetVector<uint32_t> rgb;   // 0x00RRGGBB, row 0 at the top
    BudgetVector<uint8_t> bits;   // monochrome: one byte per pixel, 0 or 1
    bool mono = false;
    bool palIndices = false;     // DIB_PAL_COLORS: rgb holds palette indices
};

struct BrushObject : GdiObject {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    ULONG_PTR hatch = 0;
    std::shared_ptr<BrushPattern> pattern;  // BS_PATTERN, BS_DIBPATTERN*
    bool dcBrush = false;                   // the DC_BRUSH stock object
};

// Fonts are realised by the text layer; it keeps what it builds in `realized`.
struct FontObject : GdiObject {
    LOGFONTW font{};
    std::shared_ptr<void> realized;
};

struct BitmapObject : GdiObject {
    Surface surface;
    ZeroedBytes storage;  // owns surface.bits
    bool dibSection = false;
    BITMAPINFOHEADER header{};     // what GetObject reports for a DIB section
    DWORD bitfields[3] = {0, 0, 0};
    HDC selectedInto = nullptr;    // a bitmap is selected into at most one DC
};

struct PaletteObject : GdiObject {
    std::vector<PALETTEENTRY> entries;
};

struct RegionObject : GdiObject {
    Region region;
};

// ---- Stock objects ----------------------------------------------------------

// The handle of a stock object (index as GetStockObject takes), or null.
HGDIOBJ StockObject(int index);
// The 1x1 monochrome bitmap a new memory DC holds.
HBITMAP StockBitmap();

// The default palette's 20 colours.
const std::vector<PALETTEENTRY> &DefaultPaletteEntries();

// Creates a bitmap object with zeroed storage of that depth (1..32 bits);
// null when over the bitmap budget.  Rows are bottom-up unless topDown.
std::shared_ptr<BitmapObject> NewBitmap(int32_t width, int32_t height, int bpp, bool topDown);

}  // namespace zeph

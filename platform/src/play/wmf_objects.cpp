// WMF object records: creation into the metafile's object table, selection,
// deletion, palettes.
#include <cstring>
#include "play/dib_view.h"
#include "play/wmf_internal.h"
#include "play/wmf_text_bytes.h"
#include "util/memory_budget.h"

namespace zeph::wmf {

// LogPen: style, width as a POINTS (only x counts), colour.
void Play_CREATEPENINDIRECT(Player &p, const RecordView &r) {
    LOGPEN pen{};
    pen.lopnStyle = ParamU(r, 0);
    pen.lopnWidth.x = ParamI(r, 1);
    pen.lopnWidth.y = ParamI(r, 2);
    pen.lopnColor = ParamU32(r, 3);
    AddObject(p, CreatePenIndirect(&pen));
}

// LogBrush: style, colour, hatch.  Pattern styles cannot be made from this
// record (it carries no bitmap, and its hatch field cannot be a handle):
// the platform makes no object of them, so they take no slot.
void Play_CREATEBRUSHINDIRECT(Player &p, const RecordView &r) {
    LOGBRUSH brush{};
    brush.lbStyle = ParamU(r, 0);
    brush.lbColor = ParamU32(r, 1);
    brush.lbHatch = ParamU(r, 3);
    if (brush.lbStyle == BS_PATTERN || brush.lbStyle == BS_DIBPATTERN ||
        brush.lbStyle == BS_DIBPATTERNPT || brush.lbStyle == BS_PATTERN8X8 ||
        brush.lbStyle == BS_DIBPATTERN8X8)
        return;
    AddObject(p, CreateBrushIndirect(&brush));
}

// LogFont16: height, width, escapement, orientation, weight (16 bits each),
// eight bytes of flags, then the face name (up to 32 bytes, NUL-terminated
// or cut by the record) in the code page of the font's charset.
void Play_CREATEFONTINDIRECT(Player &p, const RecordView &r) {
    LOGFONTW font{};
    font.lfHeight = ParamI(r, 0);
    font.lfWidth = ParamI(r, 1);
    font.lfEscapement = ParamI(r, 2);
    font.lfOrientation = ParamI(r, 3);
    font.lfWeight = ParamI(r, 4);
    constexpr uint64_t kFlags = kRecordHeaderBytes + 10;
    font.lfItalic = r.u8(kFlags);
    font.lfUnderline = r.u8(kFlags + 1);
    font.lfStrikeOut = r.u8(kFlags + 2);
    font.lfCharSet = r.u8(kFlags + 3);
    font.lfOutPrecision = r.u8(kFlags + 4);
    font.lfClipPrecision = r.u8(kFlags + 5);
    font.lfQuality = r.u8(kFlags + 6);
    font.lfPitchAndFamily = r.u8(kFlags + 7);
    ByteView face = r.tail(kFlags + 8);
    size_t length = 0;
    while (length < face.size && length < LF_FACESIZE - 1 && face.data[length]) ++length;
    WideText name = DecodeTextBytes(face.data, length, font.lfCharSet == SYMBOL_CHARSET
                                                           ? ANSI_CHARSET : font.lfCharSet, nullptr);
    for (size_t i = 0; i < name.chars.size() && i < LF_FACESIZE - 1; ++i)
        font.lfFaceName[i] = name.chars[i];
    AddObject(p, CreateFontIndirectW(&font));
}

// LogPalette: version, count, entries of red, green, blue, flags.
void Play_CREATEPALETTE(Player &p, const RecordView &r) {
    uint64_t count = ElementsThatFit(r, kRecordHeaderBytes + 4, 4, ParamU(r, 1));
    BudgetVector<uint32_t> storage(1 + (count ? count : 1), 0);
    LOGPALETTE *palette = reinterpret_cast<LOGPALETTE *>(storage.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(count);
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t at = kRecordHeaderBytes + 4 + 4 * i;
        palette->palPalEntry[i] = PALETTEENTRY{r.u8(at), r.u8(at + 1), r.u8(at + 2), r.u8(at + 3)};
    }
    AddObject(p, CreatePalette(palette));
}

// Region object: nextInChain, ObjectType, ObjectCount (32 bits), RegionSize,
// ScanCount, maxScan, bounding rectangle, then ScanCount scans of
// (Count, Top, Bottom, Count/2 pairs of Left and Right, Count again).
void Play_CREATEREGION(Player &p, const RecordView &r) {
    constexpr uint64_t kScans = kRecordHeaderBytes + 22;
    uint32_t scanCount = ParamU(r, 5);
    BudgetVector<RECT> rects;
    LeCursor c = r.cursor(kScans);
    for (uint32_t s = 0; s < scanCount; ++s) {
        uint16_t xs = c.u16le();
        int top = c.i16le();
        int bottom = c.i16le();
        if (!c.ok()) break;
        // A scan's pairs cannot outnumber the bytes left.
        if (uint64_t{xs} * 2 > c.remaining()) break;
        for (uint16_t i = 0; i + 1 < xs; i += 2) {
            int left = c.i16le();
            int right = c.i16le();
            if (left < right && top < bottom) rects.push_back(RECT{left, top, right, bottom});
        }
        if (xs & 1) c.u16le();
        c.u16le();  // Count repeated after the scan
        if (!c.ok()) break;
    }
    HRGN region = nullptr;
    if (rects.empty()) {
        region = CreateRectRgn(0, 0, 0, 0);
    } else {
        size_t bytes = sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT);
        BudgetVector<uint32_t> storage((bytes + 3) / 4, 0);
        RGNDATA *data = reinterpret_cast<RGNDATA *>(storage.data());
        data->rdh.dwSize = sizeof(RGNDATAHEADER);
        data->rdh.iType = RDH_RECTANGLES;
        data->rdh.nCount = static_cast<DWORD>(rects.size());
        data->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
        RECT bound = rects[0];
        for (const RECT &q : rects) {
            if (q.left < bound.left) bound.left = q.left;
            if (q.top < bound.top) bound.top = q.top;
            if (q.right > bound.right) bound.right = q.right;
            if (q.bottom > bound.bottom) bound.bottom = q.bottom;
        }
        data->rdh.rcBound = bound;
        std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
        region = ExtCreateRegion(nullptr, static_cast<DWORD>(bytes), data);
    }
    AddObject(p, region);
}

// Style, colour usage, packed DIB.  For BS_PATTERN the DIB's own colours are
// used whatever the usage says.
void Play_DIBCREATEPATTERNBRUSH(Player &p, const RecordView &r) {
    uint16_t style = ParamU(r, 0);
    UINT usage = style == BS_PATTERN ? DIB_RGB_COLORS : ParamU(r, 1);
    PreparedDib dib;
    if (!PreparePackedDib(r.tail(kRecordHeaderBytes + 4), usage, 0, DibRows::kShrinkHeight, &dib))
        return;
    BudgetVector<uint32_t> packed = PackDib(dib);
    AddObject(p, CreateDIBPatternBrushPt(packed.data(), usage));
}

// The 16-bit form: a Bitmap16 header (type, width, height, width in bytes,
// planes, bits per pixel, and a pointer slot), 18 unused bytes, the bits.
void Play_CREATEPATTERNBRUSH(Player &p, const RecordView &r) {
    int width = ParamI(r, 1);
    int height = ParamI(r, 2);
    int widthBytes = ParamI(r, 3);
    uint8_t planes = r.u8(kRecordHeaderBytes + 8);
    uint8_t bitsPixel = r.u8(kRecordHeaderBytes + 9);
    if (width <= 0 || height <= 0 || widthBytes <= 0 || planes != 1) return;
    if (bitsPixel != 1 && bitsPixel != 4 && bitsPixel != 8 && bitsPixel != 16 && bitsPixel != 24 &&
        bitsPixel != 32)
        return;
    // CreateBitmap takes rows padded to 16 bits.
    uint64_t rowBytes = ((uint64_t(width) * bitsPixel + 15) / 16) * 2;
    if (uint64_t(widthBytes) < rowBytes) return;
    BudgetVector<uint8_t> rows;
    if (!Bitmap16Rows(r.tail(kRecordHeaderBytes + 32), widthBytes, rowBytes, width, height, &rows)) return;
    HBITMAP bitmap = CreateBitmap(width, height, planes, bitsPixel, rows.data());
    if (!bitmap) return;
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);  // the brush keeps its own copy
    AddObject(p, brush);
}

// Regions selected as objects become the clip region; palettes are selected
// only through META_SELECTPALETTE.
void Play_SELECTOBJECT(Player &p, const RecordView &r) {
    HGDIOBJ object = ObjectAt(p, ParamU(r, 0));
    if (!object) return;
    switch (GetObjectType(object)) {
    case OBJ_REGION: SelectClipRgn(p.dc, static_cast<HRGN>(object)); break;
    case OBJ_PAL: break;
    default: SelectObject(p.dc, object); break;
    }
}

void Play_DELETEOBJECT(Player &p, const RecordView &r) {
    uint16_t index = ParamU(r, 0);
    HGDIOBJ object = ObjectAt(p, index);
    if (!object) return;
    DWORD type = GetObjectType(object);
    bool selected = false;
    if (type == OBJ_PEN || type == OBJ_EXTPEN) selected = GetCurrentObject(p.dc, OBJ_PEN) == object;
    else if (type == OBJ_BRUSH) selected = GetCurrentObject(p.dc, OBJ_BRUSH) == object;
    else if (type == OBJ_FONT) selected = GetCurrentObject(p.dc, OBJ_FONT) == object;
    else if (type == OBJ_PAL) selected = GetCurrentObject(p.dc, OBJ_PAL) == object;
    // The slot lets go only once the object is held elsewhere (the list can
    // run out of memory) or deleted.
    if (selected) p.lateDeletes.push_back(object);
    ClearSlot(p, index);
    if (!selected) DeleteObject(object);
}

// SelectPalette's arguments stored in reverse: the force-background flag,
// then the palette's index.  The platform takes the index from the second
// word, so the one-word form that some writers emit selects nothing (its
// PALETTEINDEX colours then come from the default palette).
void Play_SELECTPALETTE(Player &p, const RecordView &r) {
    if (!r.has(kRecordHeaderBytes, 4)) return;
    HGDIOBJ object = ObjectAt(p, ParamU(r, 1));
    if (!object || GetObjectType(object) != OBJ_PAL) return;
    SelectPalette(p.dc, static_cast<HPALETTE>(object), ParamU(r, 0) ? TRUE : FALSE);
}

void Play_REALIZEPALETTE(Player &p, const RecordView &) { RealizePalette(p.dc); }

namespace {

// Start, count, entries: applied to the palette selected into the DC.
std::vector<PALETTEENTRY> PaletteEntries(const RecordView &r, uint32_t *start) {
    *start = ParamU(r, 0);
    uint64_t count = ElementsThatFit(r, kRecordHeaderBytes + 4, 4, ParamU(r, 1));
    std::vector<PALETTEENTRY> entries(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t at = kRecordHeaderBytes + 4 + 4 * i;
        entries[i] = PALETTEENTRY{r.u8(at), r.u8(at + 1), r.u8(at + 2), r.u8(at + 3)};
    }
    return entries;
}

HPALETTE SelectedPalette(const Player &p) {
    return static_cast<HPALETTE>(GetCurrentObject(p.dc, OBJ_PAL));
}

}  // namespace

void Play_SETPALENTRIES(Player &p, const RecordView &r) {
    uint32_t start;
    std::vector<PALETTEENTRY> entries = PaletteEntries(r, &start);
    HPALETTE palette = SelectedPalette(p);
    if (palette && !entries.empty())
        SetPaletteEntries(palette, start, static_cast<UINT>(entries.size()), entries.data());
}

void Play_ANIMATEPALETTE(Player &p, const RecordView &r) {
    uint32_t start;
    std::vector<PALETTEENTRY> entries = PaletteEntries(r, &start);
    HPALETTE palette = SelectedPalette(p);
    if (palette && !entries.empty())
        AnimatePalette(palette, start, static_cast<UINT>(entries.size()), entries.data());
}

void Play_RESIZEPALETTE(Player &p, const RecordView &r) {
    HPALETTE palette = SelectedPalette(p);
    if (palette) ResizePalette(palette, ParamU(r, 0));
}

}  // namespace zeph::wmf

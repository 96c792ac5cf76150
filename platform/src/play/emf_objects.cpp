// EMF records that create, select and delete objects: pens, brushes,
// palettes (fonts are with the text records).
#include <algorithm>
#include <cstring>

#include "play/emf_internal.h"
#include "util/memory_budget.h"

namespace zeph::emf {

namespace {

constexpr uint32_t kDibPalMono = 2;  // usage of a monochrome DIB without colour table

// A 1-bit DIB whose colours are black then white is a monochrome pattern:
// drawn in the DC's text and background colours at the time of use, as a
// pattern brush over a 1-bit device bitmap (rows top-down, padded to 16
// bits).  A 1-bit DIB of other colours keeps them (the reference draws both so).
bool IsBlackAndWhite(const PreparedDib &dib, uint32_t usage) {
    if (dib.bitCount != 1 || dib.compression != BI_RGB || usage != DIB_RGB_COLORS) return false;
    const BITMAPINFO *info = dib.bmi();
    if (info->bmiHeader.biClrUsed < 2) return false;
    const uint8_t *table = reinterpret_cast<const uint8_t *>(info) + 40;
    static const uint8_t kBlackWhite[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    for (int i = 0; i < 8; i++)
        if (i % 4 != 3 && table[i] != kBlackWhite[i]) return false;
    return true;
}

// A pattern brush over a 1-bit device bitmap of these rows (top down, padded
// to 16 bits): drawn in the text and background colours of each use.
HBRUSH MonoPatternBrush(int32_t w, int32_t h, const uint8_t *rows) {
    HBITMAP bitmap = CreateBitmap(w, h, 1, 1, rows);
    if (!bitmap) return nullptr;
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return brush;
}

HBRUSH MonoBrush(const PreparedDib &dib) {
    int32_t w = dib.width, h = int32_t(dib.rows);
    size_t srcStride = ((size_t(w) + 31) / 32) * 4;
    size_t dstStride = ((size_t(w) + 15) / 16) * 2;
    BudgetVector<uint8_t> rows(dstStride * size_t(h));
    for (int32_t y = 0; y < h; y++) {
        size_t src = size_t(dib.height < 0 ? y : h - 1 - y) * srcStride;
        std::memcpy(rows.data() + size_t(y) * dstStride, dib.bits + src, dstStride);
    }
    return MonoPatternBrush(w, h, rows.data());
}

// EMR_CREATEMONOBRUSH with DIB_PAL_MONO (no colour table): the reference
// takes the record's bits as they lie for a 1-bit device bitmap (rows top
// down, padded to 16 bits) whatever the DIB header says of its rows, drawn in
// the text and background colours.  Bits the record lacks are 0.
HBRUSH MonoBrushFromBits(const PreparedDib &dib) {
    int32_t w = dib.width, h = int32_t(dib.rows);
    size_t stride = ((size_t(w) + 15) / 16) * 2;
    BudgetVector<uint8_t> rows(stride * size_t(h), 0);
    if (dib.bits) std::memcpy(rows.data(), dib.bits, std::min(rows.size(), dib.bitsSize));
    return MonoPatternBrush(w, h, rows.data());
}

bool CreateExtPen(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    uint32_t index = c.u32le();
    uint32_t offBmi = c.u32le(), cbBmi = c.u32le(), offBits = c.u32le(), cbBits = c.u32le();
    uint32_t style = c.u32le();
    uint32_t width = c.u32le();
    LOGBRUSH brush;
    brush.lbStyle = c.u32le();
    brush.lbColor = c.u32le();
    brush.lbHatch = c.u32le();
    uint32_t entries = c.u32le();
    BudgetVector<DWORD> dashes;
    if ((style & PS_STYLE_MASK) == PS_USERSTYLE) {
        constexpr size_t kStyleEntries = 52;  // elpStyleEntry, after the EXTLOGPEN32 fields
        if (entries == 0 || entries > 16 || !r.holds(kStyleEntries, uint64_t(entries) * 4)) return false;
        dashes.resize(entries);
        for (DWORD &d : dashes) d = c.u32le();
    }
    // A pen whose brush is a bitmap (BS_PATTERN, BS_DIBPATTERN, BS_DIBPATTERNPT,
    // the DIB carried in the record) is not made: the platform's playback
    // leaves the slot empty, so the lines that follow keep the pen before it.
    if (brush.lbStyle == BS_DIBPATTERN || brush.lbStyle == BS_DIBPATTERNPT ||
        brush.lbStyle == BS_PATTERN)
        return false;
    (void)offBmi, (void)cbBmi, (void)offBits, (void)cbBits;
    HPEN pen = ExtCreatePen(style, width, &brush, DWORD(dashes.size()),
                            dashes.empty() ? nullptr : dashes.data());
    return StoreObject(pb, index, pen);
}

bool CreateBitmapBrush(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    uint32_t index = c.u32le();
    uint32_t usage = c.u32le();
    uint32_t offBmi = c.u32le(), cbBmi = c.u32le(), offBits = c.u32le(), cbBits = c.u32le();
    PreparedDib dib;
    if (!ReadDib(r, offBmi, cbBmi, offBits, cbBits, usage, 0, DibRows::kShrinkHeight, &dib))
        return false;
    // EMR_CREATEMONOBRUSH is documented as a brush in the text and background
    // colours; the reference draws it so only when its DIB is black and white,
    // and from the DIB's own colour table otherwise, as a DIB pattern brush.
    if (r.type == FMT_EMR_CREATEMONOBRUSH && IsBlackAndWhite(dib, usage))
        return StoreObject(pb, index, MonoBrush(dib));
    if (r.type == FMT_EMR_CREATEMONOBRUSH && usage == kDibPalMono && dib.bitCount == 1 &&
        dib.compression == BI_RGB)
        return StoreObject(pb, index, MonoBrushFromBits(dib));
    BudgetVector<uint32_t> packed = PackDib(dib);
    return StoreObject(pb, index, CreateDIBPatternBrushPt(packed.data(), usage));
}

HPALETTE PaletteAt(const Playback &pb, uint32_t index) {
    HGDIOBJ object = LookupObject(pb, index);
    if (!object || GetObjectType(object) != OBJ_PAL) return nullptr;
    return static_cast<HPALETTE>(object);
}

std::vector<PALETTEENTRY> ReadEntries(LeCursor &c, uint32_t count) {
    std::vector<PALETTEENTRY> entries(count);
    for (PALETTEENTRY &e : entries) {
        e.peRed = c.u8();
        e.peGreen = c.u8();
        e.peBlue = c.u8();
        e.peFlags = c.u8();
    }
    return entries;
}

}  // namespace

// ihObject.
void Play_SELECTOBJECT(Playback &pb, const Record &r) {
    HGDIOBJ object = LookupObject(pb, r.view.u32(kRecordParams));
    if (object) SelectObject(pb.dc, object);
}

// ihObject.
void Play_DELETEOBJECT(Playback &pb, const Record &r) {
    uint32_t index = r.view.u32(kRecordParams);
    if (index == 0 || index >= pb.handles.size() || !pb.handles[index]) return;
    if (!DeleteObject(pb.handles[index])) pb.orphans.push_back(pb.handles[index]);
    pb.handles[index] = nullptr;
}

// ihPen, LOGPEN (lopnStyle, lopnWidth, lopnColor).
void Play_CREATEPEN(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    uint32_t index = c.u32le();
    LOGPEN pen;
    pen.lopnStyle = c.u32le();
    pen.lopnWidth.x = c.i32le();
    pen.lopnWidth.y = c.i32le();
    pen.lopnColor = c.u32le();
    StoreObject(pb, index, CreatePenIndirect(&pen));
}

// ihBrush, LOGBRUSH32 (lbStyle, lbColor, lbHatch).
void Play_CREATEBRUSHINDIRECT(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    uint32_t index = c.u32le();
    LOGBRUSH brush;
    brush.lbStyle = c.u32le();
    brush.lbColor = c.u32le();
    brush.lbHatch = c.u32le();
    // Only the styles that need no bitmap can be described here.
    if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_NULL && brush.lbStyle != BS_HATCHED)
        brush.lbStyle = BS_SOLID;
    StoreObject(pb, index, CreateBrushIndirect(&brush));
}

void Play_EXTCREATEPEN(Playback &pb, const Record &r) { CreateExtPen(pb, r); }
void Play_CREATEMONOBRUSH(Playback &pb, const Record &r) { CreateBitmapBrush(pb, r); }
void Play_CREATEDIBPATTERNBRUSHPT(Playback &pb, const Record &r) { CreateBitmapBrush(pb, r); }

// ihPal, LOGPALETTE (palVersion, palNumEntries, the entries).
void Play_CREATEPALETTE(Playback &pb, const Record &r) {
    constexpr size_t kEntries = kRecordParams + 8;
    LeCursor c = r.at(kRecordParams);
    uint32_t index = c.u32le();
    uint16_t version = c.u16le();
    uint16_t count = c.u16le();
    if (count == 0 || !r.holds(kEntries, uint64_t(count) * 4)) return;
    BudgetVector<uint64_t> store((4 + size_t(count) * 4 + 7) / 8);
    auto *lp = reinterpret_cast<LOGPALETTE *>(store.data());
    lp->palVersion = version;
    lp->palNumEntries = count;
    std::vector<PALETTEENTRY> entries = ReadEntries(c, count);
    std::memcpy(lp->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
    StoreObject(pb, index, CreatePalette(lp));
}

// ihPal.
void Play_SELECTPALETTE(Playback &pb, const Record &r) {
    HPALETTE palette = PaletteAt(pb, r.view.u32(kRecordParams));
    if (!palette) return;
    pb.palette = palette;
    SelectPalette(pb.dc, palette, TRUE);
}

// ihPal, iStart, cEntries, the entries.
void Play_SETPALETTEENTRIES(Playback &pb, const Record &r) {
    constexpr size_t kEntries = kRecordParams + 12;
    LeCursor c = r.at(kRecordParams);
    HPALETTE palette = PaletteAt(pb, c.u32le());
    uint32_t start = c.u32le(), count = c.u32le();
    if (!palette || count > 1024 || !r.holds(kEntries, uint64_t(count) * 4)) return;
    std::vector<PALETTEENTRY> entries = ReadEntries(c, count);
    SetPaletteEntries(palette, start, count, entries.data());
}

// ihPal, cEntries.
void Play_RESIZEPALETTE(Playback &pb, const Record &r) {
    LeCursor c = r.at(kRecordParams);
    HPALETTE palette = PaletteAt(pb, c.u32le());
    uint32_t count = c.u32le();
    if (!palette || count > 1024) return;
    ResizePalette(palette, count);
}

void Play_REALIZEPALETTE(Playback &pb, const Record &) { RealizePalette(pb.dc); }

}  // namespace zeph::emf

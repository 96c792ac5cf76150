// WMF bitmap records.  The blit records come in two forms told apart by
// their size: with a source bitmap, and without one (a pattern-only
// operation), whose rdSize is exactly the function's parameter count (its
// high byte) plus the three header words and which carries one unused word
// before the destination.  Only META_DIBBITBLT's sourceless form is played
// (as PatBlt): the reference draws nothing for the sourceless META_BITBLT,
// META_STRETCHBLT and META_DIBSTRETCHBLT, whatever their raster operation.
#include <cstring>
#include <vector>
#include "play/dib_view.h"
#include "play/wmf_internal.h"
#include "util/memory_budget.h"
#include "util/work_budget.h"

namespace zeph::wmf {

bool Bitmap16Rows(ByteView bits, uint64_t widthBytes, uint64_t rowBytes, int width, int height,
                  BudgetVector<uint8_t> *rows) {
    const uint64_t present = std::min<uint64_t>(height, (bits.size + widthBytes - 1) / widthBytes);
    if (!ChargeWork(4 * (uint64_t(height) - present) * uint64_t(width))) return false;
    rows->assign(static_cast<size_t>(rowBytes * height), 0);
    for (uint64_t y = 0; y < present; ++y) {
        ByteView row = SubView(bits, y * widthBytes, rowBytes);
        if (row.size) std::memcpy(rows->data() + y * rowBytes, row.data, row.size);
    }
    return true;
}

namespace {

bool HasNoSource(const RecordView &r, uint16_t function) {
    return r.size() == (uint64_t(function >> 8) + 3) * 2;
}

// An old device-dependent bitmap (Bitmap16: type, width, height, width in
// bytes, planes, bits per pixel, then the bits) made into a bitmap selected
// into a memory DC, so that it can be the source of BitBlt or StretchBlt.
struct SourceDc {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    ~SourceDc() {
        if (dc && previous) SelectObject(dc, previous);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
};

bool MakeBitmap16Source(HDC target, const RecordView &r, uint64_t at, SourceDc *out) {
    int width = r.i16(at + 2);
    int height = r.i16(at + 4);
    int widthBytes = r.i16(at + 6);
    uint8_t planes = r.u8(at + 8);
    uint8_t bitsPixel = r.u8(at + 9);
    if (r.overrun || width <= 0 || height <= 0 || widthBytes <= 0 || planes != 1) return false;
    if (bitsPixel != 1 && bitsPixel != 4 && bitsPixel != 8 && bitsPixel != 16 && bitsPixel != 24 &&
        bitsPixel != 32)
        return false;
    uint64_t rowBytes = ((uint64_t(width) * bitsPixel + 15) / 16) * 2;
    if (uint64_t(widthBytes) < rowBytes) return false;
    ByteView bits = r.tail(at + 10);
    if (bits.size < uint64_t(widthBytes)) return false;
    BudgetVector<uint8_t> rows;
    if (!Bitmap16Rows(bits, widthBytes, rowBytes, width, height, &rows)) return false;
    out->bitmap = CreateBitmap(width, height, planes, bitsPixel, rows.data());
    if (!out->bitmap) return false;
    out->dc = CreateCompatibleDC(target);
    if (!out->dc) return false;
    out->previous = SelectObject(out->dc, out->bitmap);
    return true;
}

// Where a packed DIB's pixels would begin if its colour table held 2-byte
// palette indices: header, bit-field masks after a 40-byte header, then two
// bytes per colour.
uint64_t IndexTableEnd(ByteView packed) {
    LeCursor c(packed);
    uint32_t size = c.u32le();
    uint32_t bitCount, compression = BI_RGB, used = 0;
    if (size == 12) {
        c.skip(6);
        bitCount = c.u16le();
    } else {
        c.skip(10);
        bitCount = c.u16le();
        compression = c.u32le();
        c.skip(12);
        used = c.u32le();
    }
    uint64_t masks = size == 40 && compression == BI_BITFIELDS ? 12 : size == 40 && compression == 6 ? 16 : 0;
    uint64_t entries;
    if (bitCount <= 8) {
        uint32_t full = 1u << bitCount;
        entries = size == 12 || used == 0 || used > full ? full : used;
    } else {
        entries = used > 256 ? 256 : used;
    }
    return uint64_t{size} + masks + 2 * entries;
}

}  // namespace

// ROP, height, width, y, x.
void Play_PATBLT(Player &p, const RecordView &r) {
    PatBlt(p.dc, ParamI(r, 5), ParamI(r, 4), ParamI(r, 3), ParamI(r, 2), ParamU32(r, 0));
}

// ROP, ySrc, xSrc, [unused,] height, width, yDest, xDest, [Bitmap16].
void Play_BITBLT(Player &p, const RecordView &r) {
    DWORD rop = ParamU32(r, 0);
    if (HasNoSource(r, FMT_META_BITBLT)) return;
    SourceDc src;
    if (!MakeBitmap16Source(p.dc, r, kRecordHeaderBytes + 16, &src)) return;
    BitBlt(p.dc, ParamI(r, 7), ParamI(r, 6), ParamI(r, 5), ParamI(r, 4), src.dc, ParamI(r, 3),
           ParamI(r, 2), rop);
}

// ROP, source height, width, y, x, [unused,] destination height, width, y, x, [Bitmap16].
void Play_STRETCHBLT(Player &p, const RecordView &r) {
    DWORD rop = ParamU32(r, 0);
    if (HasNoSource(r, FMT_META_STRETCHBLT)) return;
    SourceDc src;
    if (!MakeBitmap16Source(p.dc, r, kRecordHeaderBytes + 20, &src)) return;
    StretchBlt(p.dc, ParamI(r, 9), ParamI(r, 8), ParamI(r, 7), ParamI(r, 6), src.dc, ParamI(r, 5),
               ParamI(r, 4), ParamI(r, 3), ParamI(r, 2), rop);
}

// ROP, ySrc, xSrc, [unused,] height, width, yDest, xDest, [packed DIB].
void Play_DIBBITBLT(Player &p, const RecordView &r) {
    DWORD rop = ParamU32(r, 0);
    if (HasNoSource(r, FMT_META_DIBBITBLT)) {
        PatBlt(p.dc, ParamI(r, 8), ParamI(r, 7), ParamI(r, 6), ParamI(r, 5), rop);
        return;
    }
    // The reference finds this record's pixels where they would start if the
    // colour table held 16-bit palette indices (2 bytes an entry, not 4), while
    // it reads the colours themselves as RGB: a paletted bitmap is drawn from
    // bytes that begin inside its own colour table.  Played the same way.
    ByteView packed = r.tail(kRecordHeaderBytes + 16);
    PreparedDib dib;
    if (!PrepareDib(packed, SubView(packed, IndexTableEnd(packed), UINT64_MAX), DIB_RGB_COLORS, 0,
                    DibRows::kShrinkHeight, &dib))
        return;
    int width = ParamI(r, 5), height = ParamI(r, 4);
    StretchDIBits(p.dc, ParamI(r, 7), ParamI(r, 6), width, height, ParamI(r, 3), ParamI(r, 2), width,
                  height, dib.bits, dib.bmi(), DIB_RGB_COLORS, rop);
}

// ROP, source height, width, y, x, [unused,] destination height, width, y, x, [packed DIB].
void Play_DIBSTRETCHBLT(Player &p, const RecordView &r) {
    DWORD rop = ParamU32(r, 0);
    if (HasNoSource(r, FMT_META_DIBSTRETCHBLT)) return;
    PreparedDib dib;
    if (!PreparePackedDib(r.tail(kRecordHeaderBytes + 20), DIB_RGB_COLORS, 0, DibRows::kShrinkHeight,
                          &dib))
        return;
    StretchDIBits(p.dc, ParamI(r, 9), ParamI(r, 8), ParamI(r, 7), ParamI(r, 6), ParamI(r, 5),
                  ParamI(r, 4), ParamI(r, 3), ParamI(r, 2), dib.bits, dib.bmi(), DIB_RGB_COLORS, rop);
}

// ROP, colour usage, source height, width, y, x, destination height, width,
// y, x, packed DIB.
void Play_STRETCHDIB(Player &p, const RecordView &r) {
    DWORD rop = ParamU32(r, 0);
    UINT usage = ParamU(r, 2);
    PreparedDib dib;
    if (!PreparePackedDib(r.tail(kRecordHeaderBytes + 22), usage, 0, DibRows::kShrinkHeight, &dib))
        return;
    StretchDIBits(p.dc, ParamI(r, 10), ParamI(r, 9), ParamI(r, 8), ParamI(r, 7), ParamI(r, 6),
                  ParamI(r, 5), ParamI(r, 4), ParamI(r, 3), dib.bits, dib.bmi(),
                  usage == DIB_PAL_COLORS ? DIB_PAL_COLORS : DIB_RGB_COLORS, rop);
}

// Colour usage, scan count, start scan, yDib, xDib, height, width, yDest,
// xDest, packed DIB holding `scan count` rows.
void Play_SETDIBTODEV(Player &p, const RecordView &r) {
    UINT usage = ParamU(r, 0);
    uint16_t scans = ParamU(r, 1);
    if (scans == 0) return;
    PreparedDib dib;
    if (!PreparePackedDib(r.tail(kRecordHeaderBytes + 18), usage, scans, DibRows::kKeepHeight, &dib))
        return;
    SetDIBitsToDevice(p.dc, ParamI(r, 8), ParamI(r, 7), static_cast<DWORD>(ParamI(r, 6)),
                      static_cast<DWORD>(ParamI(r, 5)), ParamI(r, 4), ParamI(r, 3), ParamU(r, 2),
                      dib.rows, dib.bits, dib.bmi(),
                      usage == DIB_PAL_COLORS ? DIB_PAL_COLORS : DIB_RGB_COLORS);
}

}  // namespace zeph::wmf

// Device-independent bitmaps read from untrusted bytes: the header forms
// (BITMAPCOREHEADER, BITMAPINFOHEADER and its V2..V5 growths), every bit
// depth, RLE4/RLE8, bit fields, top-down rows, RGB and palette-index colour
// tables.  Everything is decoded to 32-bit pixels 0xAARRGGBB (blue in the
// lowest byte, as a 32-bit DIB stores them), row 0 at the top of the picture.
#pragma once
#include <cstdint>
#include <vector>
#include "le_cursor.h"
#include "util/dib_header.h"
#include "util/memory_budget.h"

namespace zeph {

// The logical palette that DIB_PAL_COLORS indices select from, as 0x00RRGGBB.
struct DibPalette {
    const uint32_t *colors = nullptr;
    uint32_t count = 0;
    // Keep DIB_PAL_COLORS indices as they are (pixels then hold palette
    // indices, for brushes resolved against the palette of the DC that draws).
    bool keepIndices = false;
};

// The 20 colours of the platform's default palette.
DibPalette DefaultDibPalette();

struct DecodedDib {
    int32_t width = 0;
    int32_t height = 0;
    BudgetVector<uint32_t> pixels;    // width * height, row 0 at the top
    // RLE sources only: 1 where the stream set the pixel.  Pixels that a
    // delta, end of line or end of bitmap skips leave the destination alone.
    BudgetVector<uint8_t> coverage;
    // 1-bit sources only: the bit of each pixel, so that a blit onto a colour
    // device can map 0 and 1 through the text and background colours.
    BudgetVector<uint8_t> indices;
    uint32_t monoColors[2] = {0, 0};  // the colour table's two entries
    uint16_t bitCount = 0;   // the DIB's bits per pixel
    bool hasAlpha = false;   // 32-bit source: the top byte holds its alpha
    bool shortBits = false;  // fewer pixel bytes than the rows need: the rest read as 0
};

// The rows of an uncompressed DIB decoded one at a time, each pixel as
// DecodeDib gives it: what draws a DIB at its own size straight onto a
// surface, without a picture of it in between.
class DibRowDecoder {
public:
    // False for a header the platform does not draw or a run-length DIB.
    bool Open(ByteView info, ByteView bits, uint32_t usage, const DibPalette *palette);
    const DibFormat &Format() const { return f_; }
    // Pixels x0 .. x0 + n of stored row `stored` (0: the first row of the
    // bits) as 0xAARRGGBB; inside the row.  A 1-bit DIB also gives each
    // pixel's bit in `bitsOut` when it is not null.
    void Read(int32_t stored, int32_t x0, int32_t n, uint32_t *out, uint8_t *bitsOut = nullptr) const;
    // A 24-bit DIB: the stored bytes of row `stored`, or null where the bits
    // stop short of it (the row then reads through Read, its missing bytes 0).
    const uint8_t *Row24(int32_t stored) const;
    // An 8-bit DIB whose bits hold row `stored` whole: pixels x0 .. x0 + n of
    // it written as 24-bit pixels from `p` on; false (nothing written) for
    // any other DIB or row.
    bool Write8To24(int32_t stored, int32_t x0, int32_t n, uint8_t *p) const;
    // Stored row of picture row `row` (top row 0).
    int32_t StoredRow(int32_t row) const { return f_.topDown ? row : f_.height - 1 - row; }

private:
    // The stored bytes of a row the bits hold whole, or null.
    const uint8_t *WholeRow(int32_t stored) const;
    // The stored bytes of a row, zeros past the end of the bits.
    const uint8_t *RowBytes(int32_t stored, BudgetVector<uint8_t> *shortRow) const;

    DibFormat f_;
    ByteView bits_;
    BudgetVector<uint32_t> table_;
    uint32_t lut_[256] = {};  // indexed pixels through all 256 indices, those past the table black
    uint32_t masks_[4][3] = {};  // red, green, blue, alpha: mask, shift, bits
};

// Decodes a DIB given as header-plus-colour-table bytes and pixel bytes.
// `rows`, when given, flags the rows (top row 0) the caller will read: the
// others of an uncompressed DIB are left 0 instead of being decoded.
DibStatus DecodeDib(ByteView info, ByteView bits, uint32_t usage, const DibPalette *palette,
                    DecodedDib *out, const uint8_t *rows = nullptr);

// Decodes a packed DIB (header, colour table, then the pixels).
DibStatus DecodePackedDib(ByteView packed, uint32_t usage, const DibPalette *palette,
                          DecodedDib *out);

// Colour table of an already parsed DIB as 0x00RRGGBB, tableEntries long
// (missing entries read as black).
BudgetVector<uint32_t> ReadDibColorTable(ByteView info, const DibFormat &format,
                                        const DibPalette *palette);

}  // namespace zeph

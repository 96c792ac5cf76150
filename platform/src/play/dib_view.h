// Device-independent bitmaps out of metafile records, made ready for the
// drawing API (StretchDIBits, SetDIBitsToDevice, CreateDIBPatternBrushPt).
//
// The API takes a BITMAPINFO and a bits pointer with no lengths, so nothing
// from a file may reach it unchecked: the header is decoded field by field
// into a normalised BITMAPINFOHEADER (a BITMAPCOREHEADER and the larger
// V4/V5 headers become a plain 40-byte header; bit-field masks follow it;
// the colour table is cut to what the bit count can index, its entries past
// the record read as zeros), and the bits are checked against what the header
// implies.  Both players normalise every DIB their records carry here, and
// the header is read by the same parser the rasteriser decodes with.  When a
// record holds fewer bits than the header claims, the missing ones are zeros
// (as long as that at most doubles the bits present, or stays under
// PlatformLimits::kDibPadAllowance, and the copy within kMaxDibCopyBytes);
// beyond that, only the rows present (the last partial one zero-filled) are
// passed on: the header's height or the scan count shrinks, which keeps the
// source coordinates of the remaining rows where they were.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "le_cursor.h"
#include "zephwin.h"
#include "util/memory_budget.h"

namespace zeph {

struct PreparedDib {
    BudgetVector<uint32_t> info;      // normalised BITMAPINFO, 4-byte aligned
    size_t infoBytes = 0;            // its exact length (header, masks, colour table)
    const uint8_t *bits = nullptr;   // into the record, or into ownBits
    size_t bitsSize = 0;
    BudgetVector<uint8_t> ownBits;    // a zero-padded copy when the last row was cut
    int32_t width = 0;
    int32_t height = 0;              // as the header gives it (negative: top-down)
    uint16_t bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t rows = 0;               // rows of bits passed on
    uint64_t stride = 0;             // bytes per row (uncompressed)

    const BITMAPINFO *bmi() const { return reinterpret_cast<const BITMAPINFO *>(info.data()); }
};

// How the rows that a record lacks are handled.
enum class DibRows {
    kShrinkHeight,  // the header's height becomes the rows present (StretchDIBits)
    kKeepHeight,    // the caller shrinks its scan count to `rows` (SetDIBitsToDevice), or
                    // copies the rows present into a bitmap of the full height
};

// Decodes the BITMAPINFO at the start of `header` (its colour table after it)
// and takes the bits from `bits`; `rowsWanted` rows of bits are expected
// (0: the header's height).  False when the header is not one the platform
// draws or no row of bits is present.
bool PrepareDib(ByteView header, ByteView bits, UINT usage, uint32_t rowsWanted, DibRows mode,
                PreparedDib *out);

// The same for a packed DIB, whose bits follow its colour table.
bool PreparePackedDib(ByteView packed, UINT usage, uint32_t rowsWanted, DibRows mode,
                      PreparedDib *out);

// A normalised packed DIB in one aligned block (info, then bits), as
// CreateDIBPatternBrushPt takes it.
BudgetVector<uint32_t> PackDib(const PreparedDib &dib);

}  // namespace zeph
